#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The data of one measurement as the measuring program keeps it: lines of Bezeichnung, Länge,
// Breite, Höhe and Anzahl in "Aufmass.ini" of the measurement's data folder
// (measurement folder + id + "/"), and the summary written into the record's "Remark".
namespace measuring {

struct Line {
    QString name;
    QString length, width, height;  // metres, German number texts; empty: not measured
    QString count;                  // empty counts as 1
    bool operator==(const Line&) const = default;
};

// Length x width x height (the measured ones) x count, and its unit: "Stk" without a measure,
// "m", "m²" or "m³". False when a text that is given is no German number.
struct Quantity {
    bool ok = false;
    double value = 0;
    QString unit;
};
Quantity quantityOf(const Line& line);
// "12,50 m²", or "?" for a line with a text that is no number.
QString quantityText(const Line& line);

// Reads and writes the lines of "<dataFolder>Aufmass.ini" (dataFolder ends with "/"). Writing
// creates the data folder (one level, inside the measurement folder). Throws ZError on file errors.
// A file that is a link is neither read nor written (writing throws ZError). Reading takes the
// sections "Line1", "Line2", ... the file holds, up to [Lines] "Count": the count is never a loop bound
// or a size. A damaged file (a count that is no number or differs from the lines there, a link) gives
// what could be read and, in `problem`, a German text for the user.
std::vector<Line> loadLines(const QString& dataFolder, QString* problem = nullptr);
void saveLines(const QString& dataFolder, const std::vector<Line>& lines);

// The summary for the record's "Remark": one line per measured line ("Wand Nord: 12,50 m²") and
// the number of lines; lines without a name and measure are left out.
QString summaryText(const std::vector<Line>& lines);

// Writes [Data] "Remark" of the record file and nothing else; the caller holds the folder lock of the
// measurement folder. A record file that is a link or missing is refused (ZError); throws ZError on file
// errors.
void writeRemark(const QString& measurementFolder, const QString& id, const QString& remark);

// The record's [TEdit] "OrderNumber" (the number shown in the window title).
QString orderNumberOf(const QString& measurementFolder, const QString& id);
// The record's customer as one line ("Firma, Name, City", empty parts left out).
QString customerOf(const QString& measurementFolder, const QString& id);

} // namespace measuring
