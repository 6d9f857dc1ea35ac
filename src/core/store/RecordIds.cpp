#include "core/store/RecordIds.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/Error.h"
#include "core/common/SafePath.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"

#include <QFileInfo>
#include <set>

namespace {

bool isAsciiDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Characters 10 to 12 of a document number, when they are its whole counter and three digits.
bool counterOf(const QString& number, QString& counter)
{
    if (number.size() != 12 || !isAsciiDigits(QStringView(number).mid(9, 3)))
        return false;
    counter = number.mid(9, 3);
    return true;
}

// The date in characters 2 to 9 of a document number.
bool dateOf(const QString& number, QDate& date)
{
    if (number.size() < 9 || !isAsciiDigits(QStringView(number).mid(1, 8)))
        return false;
    date = QDate(number.mid(1, 4).toInt(), number.mid(5, 2).toInt(), number.mid(7, 2).toInt());
    return date.isValid();
}

} // namespace

QString GetNextGridNumber(const StringGrid& grid, int column)
{
    qint64 m = 0;
    for (int row = 1; row < grid.rowCount(); ++row) {
        bool ok = false;
        const qint64 v = grid.cell(column, row).toLongLong(&ok);
        if (ok && v >= m)
            m = v;
    }
    if (m == 0 && grid.rowCount() == 2)
        return QStringLiteral("1");
    return QString::number(std::max<qint64>(m + 1, grid.rowCount()));
}

QString GetNextRecordId(const StringGrid& grid, int column, const QString& folder)
{
    qint64 id = GetNextGridNumber(grid, column).toLongLong();
    while (QFileInfo::exists(folder + QString::number(id) + QStringLiteral(".INI")))
        ++id;
    return QString::number(id);
}

QString documentKindLetter(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("A");
    case 1: return QStringLiteral("R");
    case 2: return QStringLiteral("M");
    default: return QString();
    }
}

QStringList CollectTodaysCounters(const QString& folder, const QString& excludeFileName, const QDate& today)
{
    static const IniKeyPicker picker({{QStringLiteral("Data"), QStringLiteral("CreateDate")},
                                      {QStringLiteral("TEdit"), QStringLiteral("OrderNumber")}});
    std::set<QString> counters;
    int unnumbered = 0;
    for (const QString& name : recordFileNames(folder)) {
        if (name == excludeFileName)
            continue;
        try {
            QString values[2] = {QString(), NoDocumentNumber};
            picker.pickFile(folder + name, values);
            const QDateTime created = parseDateTime(values[0]);
            if (!created.isValid())
                continue;
            const QString& n = values[1];
            QString counter;
            if (created.date() == today) {
                if (n != NoDocumentNumber) {
                    if (counterOf(n, counter))
                        counters.insert(counter);
                } else {
                    counters.insert(PadLeft(QString::number(++unnumbered), QLatin1Char('0'), 3));
                }
            } else if (n != NoDocumentNumber) {
                QDate d;
                if (dateOf(n, d) && d == today && counterOf(n, counter))
                    counters.insert(counter);
            }
        } catch (const std::exception&) {
            // An unreadable file is skipped.
        }
    }
    return QStringList(counters.begin(), counters.end());
}

QString ClaimNewRecordId(const StringGrid& grid, int column, const QString& folder)
{
    qint64 id = GetNextRecordId(grid, column, folder).toLongLong();
    const QByteArray content =
        "[Data]\r\nCreateDate=" + formatDateTime(appClock().now()).toUtf8() + "\r\n";
    while (!CreateFileExclusively(folder + QString::number(id) + QStringLiteral(".INI"), content))
        ++id;
    return QString::number(id);
}

bool NumberRecord(const QString& folder, const QString& computer, const QString& id, int kind, QString& number,
                  QDateTime& since, QString& worker)
{
    checkedPathPart(id);
    return underFolderLock(folder, computer, since, worker, [&] {
        const QString name = id + QStringLiteral(".INI");
        IniFile ini(folder + name, IniFile::Mode::Cached);
        const QString kTEdit = QStringLiteral("TEdit"), kOrder = QStringLiteral("OrderNumber");
        number = ini.readString(kTEdit, kOrder, QString());
        if (!number.isEmpty() && number != NoDocumentNumber)
            return true;
        number = GetNextDocumentNumber(folder, name, kind);
        if (number.isEmpty())
            throw ZError(QStringLiteral("Für \"%1\" kann keine Nummer vergeben werden.").arg(folder + name));
        ini.writeString(kTEdit, kOrder, number);
        ini.updateFile();
        return true;
    });
}

QString GetNextDocumentNumber(const QString& folder, const QString& excludeFileName, int kind)
{
    const QDate today = appClock().today();
    QStringList counters = CollectTodaysCounters(folder, excludeFileName, today);
    if (counters.isEmpty())
        counters << QStringLiteral("000");
    bool ok = false;
    const int last = counters.last().toInt(&ok);
    if (!ok)
        return QString();
    const QChar zero = QLatin1Char('0');
    return documentKindLetter(kind) + PadLeft(QString::number(today.year()), zero, 4)
           + PadLeft(QString::number(today.month()), zero, 2) + PadLeft(QString::number(today.day()), zero, 2)
           + PadLeft(QString::number(last + 1), zero, 3);
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}
