/*
 * Reads and writes measurement lines kept in an INI file inside a data folder, and derives
 * quantities and summaries from them. loadLines reads the numbered Line sections leniently and
 * reports damage through an optional message. saveLines erases every section and rewrites
 * Lines/Count and Line1 to LineN from scratch. loadLines, saveLines and writeRemark refuse files
 * that are symbolic links, either reporting them or throwing ZError. The last three functions read
 * or write fields of one measurement's own .INI file, named by its id.
 */
#include "measuring/MeasuringData.h"

#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace measuring {

namespace {

const QString LinesFile = QStringLiteral("Aufmass.ini");

QString linkedFileText(const QString& file)
{
    return QStringLiteral("Die Aufmaß-Datei \"%1\" ist ein Verweis auf eine andere Datei und wird weder gelesen noch "
                          "beschrieben.")
        .arg(file);
}

} // namespace

// The unit follows how many measures are filled in: none gives Stk, one m, two m², three m³; the
// count only multiplies. Length 2, width 4 and count 3 give 24 m². An unparsable field returns
// with ok still false.
Quantity quantityOf(const Line& line)
{
    Quantity q;
    // The value starts at 1, so a line with no measures and no count gives 1 Stk.
    q.value = 1;
    int measures = 0;
    for (const QString* t : {&line.length, &line.width, &line.height}) {
        if (t->trimmed().isEmpty())
            continue;
        const auto v = parseGermanNumber(t->trimmed());
        if (!v)
            return q;
        q.value *= *v;
        ++measures;
    }
    if (!line.count.trimmed().isEmpty()) {
        const auto c = parseGermanNumber(line.count.trimmed());
        if (!c)
            return q;
        q.value *= *c;
    }
    static const char* const units[] = {"Stk", "m", "m²", "m³"};
    q.unit = QString::fromUtf8(units[measures]);
    q.ok = true;
    return q;
}

QString quantityText(const Line& line)
{
    const Quantity q = quantityOf(line);
    // A line that cannot be read shows as a question mark instead of a number.
    return q.ok ? formatFixed(q.value, 2) + QLatin1Char(' ') + q.unit : QStringLiteral("?");
}

std::vector<Line> loadLines(const QString& dataFolder, QString* problem)
{
    std::vector<Line> lines;
    const QString file = dataFolder + LinesFile;
    // A symbolic link is neither read nor followed; the caller gets no lines and the message.
    if (QFileInfo(file).isSymLink()) {
        if (problem)
            *problem = linkedFileText(file);
        return lines;
    }
    const IniFile ini(file);
    // The count is a hint only: the lines are the sections "Line1" ... that the file holds, up to the
    // count, in their order. So a damaged count can neither make the loader loop nor allocate.
    const QString countText = ini.readString(QStringLiteral("Lines"), QStringLiteral("Count"), QString()).trimmed();
    bool countOk = false;
    const qint64 count = countText.toLongLong(&countOk);
    // A negative or non-numeric count is treated as missing by the checks below.
    countOk = countOk && count >= 0;
    std::vector<std::pair<qint64, QString>> present;
    bool pastTheCount = false;  // lines the count leaves out: named in the message, as a save drops them
    qint64 found = 0;
    for (const QString& section : ini.readSections()) {
        if (!section.startsWith(QStringLiteral("Line"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // Takes the digits after the prefix, which matches in any case; the number must read back
        // identically, so Line01 and Line+1 are skipped.
        const qint64 n = QStringView(section).mid(4).toLongLong(&ok);
        if (!ok || n < 1 || section.mid(4) != QString::number(n))
            continue;
        ++found;
        // Sections numbered above a valid count are counted in found but not loaded.
        if (countOk && n > count)
            pastTheCount = true;
        else
            present.emplace_back(n, section);
    }
    // Sorting, then keeping the first entry of equal numbers, means a number given twice yields
    // one line, taken from the section whose name sorts first.
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  present.end());
    // Gaps close up: sections Line1, Line2 and Line5 with a count of 5 give three lines in that
    // order, and the damage message follows.
    for (const auto& [n, s] : present)
        lines.push_back({ini.readString(s, QStringLiteral("Bezeichnung"), QString()),
                         ini.readString(s, QStringLiteral("Laenge"), QString()),
                         ini.readString(s, QStringLiteral("Breite"), QString()),
                         ini.readString(s, QStringLiteral("Hoehe"), QString()),
                         ini.readString(s, QStringLiteral("Anzahl"), QString())});
    // A file with neither a count nor any line section, such as one not yet written, is not
    // treated as damaged.
    const bool empty = countText.isEmpty() && present.empty();
    // With a count of 2 and sections Line1 to Line3, two lines load, pastTheCount is set, and the
    // message names 2 and 3; left(20) caps the echoed count text.
    if (problem && !empty && (!countOk || qint64(lines.size()) != count || pastTheCount))
        *problem = QStringLiteral("Die Aufmaß-Datei \"%1\" ist beschädigt: sie nennt %2 Zeilen, enthält aber %3. "
                                  "Geöffnet wird, was sich lesen ließ; beim Speichern wird die Datei neu geschrieben.")
                       .arg(file, countText.isEmpty() ? QStringLiteral("keine") : countText.left(20))
                       .arg(found);
    return lines;
}

void saveLines(const QString& dataFolder, const std::vector<Line>& lines)
{
    QString bare = dataFolder;
    // Trailing slashes are cut so that the link check and mkdir see the folder itself.
    while (bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    if (QFileInfo(bare).isSymLink())
        throw ZError(QStringLiteral("Der Aufmaß-Ordner \"%1\" ist ein Verweis und wird nicht beschrieben.").arg(bare));
    // mkdir creates only the last level of the path, and the process umask reduces the 0777 mode;
    // errno is read right after the failing call.
    if (!QFileInfo(bare).isDir() && ::mkdir(QFile::encodeName(bare).constData(), 0777) != 0)
        throw ZError(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden: %2").arg(dataFolder, systemErrorText(errno)));
    if (QFileInfo(dataFolder + LinesFile).isSymLink())
        throw ZError(linkedFileText(dataFolder + LinesFile));
    IniFile ini(dataFolder + LinesFile, IniFile::Mode::Cached);
    // Every existing section is erased, not only the Line sections, so nothing of the old file is
    // carried into the rewrite.
    for (const QString& s : ini.readSections())
        ini.eraseSection(s);
    // Numbering starts at 1, which matches what loadLines accepts.
    ini.writeInteger(QStringLiteral("Lines"), QStringLiteral("Count"), int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString s = QStringLiteral("Line%1").arg(i + 1);
        ini.writeString(s, QStringLiteral("Bezeichnung"), lines[i].name);
        ini.writeString(s, QStringLiteral("Laenge"), lines[i].length);
        ini.writeString(s, QStringLiteral("Breite"), lines[i].width);
        ini.writeString(s, QStringLiteral("Hoehe"), lines[i].height);
        ini.writeString(s, QStringLiteral("Anzahl"), lines[i].count);
    }
    ini.updateFile();
}

QString summaryText(const std::vector<Line>& lines)
{
    QStringList out;
    for (const Line& l : lines) {
        // A line with no name and no measures is left out even when it has a count.
        if (l.name.trimmed().isEmpty() && l.length.trimmed().isEmpty() && l.width.trimmed().isEmpty()
            && l.height.trimmed().isEmpty())
            continue;
        const QString name = l.name.trimmed().isEmpty() ? QStringLiteral("(ohne Bezeichnung)") : l.name.trimmed();
        out << name + QStringLiteral(": ") + quantityText(l);
    }
    // The singular heading is used for exactly one position, and the plural for any other number,
    // including zero.
    const QString head = out.size() == 1 ? QStringLiteral("Aufmaß mit 1 Position")
                                         : QStringLiteral("Aufmaß mit %1 Positionen").arg(out.size());
    out.prepend(head);
    return out.join(QStringLiteral("\r\n"));
}

void writeRemark(const QString& measurementFolder, const QString& id, const QString& remark)
{
    const QString file = measurementFolder + id + QStringLiteral(".INI");
    if (QFileInfo(file).isSymLink())
        throw ZError(linkedFileText(file));
    // Only an existing measurement file takes a remark; a missing one is an error and is not
    // created.
    if (!QFileInfo(file).isFile())
        throw ZError(QStringLiteral("Die Aufmaß-Datei \"%1\" fehlt.").arg(file));
    IniFile ini(file, IniFile::Mode::Cached);
    ini.writeString(QStringLiteral("Data"), QStringLiteral("Remark"), remark);
    ini.updateFile();
}

QString orderNumberOf(const QString& measurementFolder, const QString& id)
{
    const IniFile ini(measurementFolder + id + QStringLiteral(".INI"));
    return ini.readString(QStringLiteral("TEdit"), QStringLiteral("OrderNumber"), QString());
}

QString customerOf(const QString& measurementFolder, const QString& id)
{
    const IniFile ini(measurementFolder + id + QStringLiteral(".INI"));
    QStringList parts;
    // Firma, Name and City are read from Data, trimmed, with empty ones left out: an empty Firma
    // with Name and City filled gives "Name, City".
    for (const char* key : {"Firma", "Name", "City"}) {
        const QString v = ini.readString(QStringLiteral("Data"), QLatin1String(key), QString()).trimmed();
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace measuring
