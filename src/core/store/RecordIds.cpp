/*
 * Hands out record ids and daily document numbers for a folder of record files. A record id starts
 * from the highest id in a grid column and is raised past any file already on disk;
 * ClaimNewRecordId then creates the file exclusively, so computers adding at once do not share an
 * id. A document number comes from scanning every record file's creation date and number for
 * today's highest counter. NumberRecord and TakeDocumentNumber run that scan, and the write of the
 * number, inside underFolderLock. GetNextDocumentNumber and FindDocumentNumberHolder take no lock
 * themselves.
 */
#include "core/store/RecordIds.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/Error.h"
#include "core/common/SafePath.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordLockCheck.h"
#include "core/store/RecordReaders.h"

#include <QFileInfo>
#include <set>

namespace {

bool isAsciiDigits(QStringView s)
{
    // Empty text is no digit string, so an empty counter or date part is rejected.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// The counter of a document number: everything from character 10 on, three digits or more (the
// first 999 of a day have three, later ones more). A counter of more than MaxCounterDigits digits is
// no counter of ours (a text typed by hand), so that it cannot spoil the numbering of the day.
bool counterOf(const QString& number, qint64& counter)
{
    // The counter is what follows the kind letter and the eight date digits. A 12-character number
    // has 3 counter digits. One of 19 characters has 10, more than MaxCounterDigits, and is
    // rejected, so toLongLong never reads more than nine digits.
    const QStringView digits = QStringView(number).mid(9);
    if (number.size() < 12 || digits.size() > MaxCounterDigits || !isAsciiDigits(digits))
        return false;
    counter = digits.toLongLong();
    return true;
}

// The date in characters 2 to 9 of a document number.
bool dateOf(const QString& number, QDate& date)
{
    // Only the digits are checked here. QDate is invalid for an impossible date such as month 13,
    // so isValid decides.
    if (number.size() < 9 || !isAsciiDigits(QStringView(number).mid(1, 8)))
        return false;
    date = QDate(number.mid(1, 4).toInt(), number.mid(5, 2).toInt(), number.mid(7, 2).toInt());
    return date.isValid();
}

} // namespace

QString GetNextGridNumber(const StringGrid& grid, int column)
{
    qint64 m = 0;
    // Starts at row 1 and skips non-integers. Because m starts at 0, v >= m also drops negatives,
    // and values from MaxRecordId on are ignored so that m + 1 stays in range.
    for (int row = 1; row < grid.rowCount(); ++row) {
        bool ok = false;
        const qint64 v = grid.cell(column, row).toLongLong(&ok);
        if (ok && v >= m && v < MaxRecordId)
            m = v;
    }
    // Without any id, two rows give "1" and three rows give max(1, 3) = "3". With ids 2 and 7 in
    // five rows the result is 8; with ids 1 and 2 in five rows it is 5.
    if (m == 0 && grid.rowCount() == 2)
        return QStringLiteral("1");
    return QString::number(std::max<qint64>(m + 1, grid.rowCount()));
}

QString GetNextRecordId(const StringGrid& grid, int column, const QString& folder)
{
    qint64 id = GetNextGridNumber(grid, column).toLongLong();
    // Raised one by one past existing files; ClaimNewRecordId adds the exclusive creation on top
    // of this.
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
    // A std::set keeps the counters sorted by value and without repeats, so the last text is the
    // highest counter.
    std::set<qint64> counters;
    int unnumbered = 0;
    for (const QString& name : recordFileNames(folder)) {
        if (name == excludeFileName)
            continue;
        try {
            // When the key is missing the number stays NoDocumentNumber, so the record is handled
            // as one without a number.
            QString values[2] = {QString(), NoDocumentNumber};
            picker.pickFile(folder + name, values);
            const QDateTime created = parseDateTime(values[0]);
            // A record without a valid creation date is skipped entirely.
            if (!created.isValid())
                continue;
            const QString& n = values[1];
            qint64 counter = 0;
            // For a record created today, a real number counts by its counter whatever date it
            // carries, and each unnumbered record takes the next of 1, 2, 3. Example: two
            // unnumbered records and one numbered 005 give 1, 2 and 5. For a record created
            // earlier, its number counts only if its own date is today.
            if (created.date() == today) {
                if (n != NoDocumentNumber) {
                    if (counterOf(n, counter))
                        counters.insert(counter);
                } else {
                    counters.insert(++unnumbered);
                }
            } else if (n != NoDocumentNumber) {
                QDate d;
                if (dateOf(n, d) && d == today && counterOf(n, counter))
                    counters.insert(counter);
            }
        } catch (const std::exception&) {
            // Its number is unknown: any number made now could be the one it holds.
            throw ZError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden. Solange sie nicht gelesen werden "
                                        "kann, wird in diesem Ordner keine neue Nummer vergeben, denn sie könnte "
                                        "die nächste Nummer tragen.")
                             .arg(folder + name));
        }
    }
    QStringList texts;
    for (qint64 c : counters)
        texts << PadLeft(QString::number(c), QLatin1Char('0'), 3);
    return texts;
}

QString ClaimNewRecordId(const StringGrid& grid, int column, const QString& folder)
{
    qint64 id = GetNextRecordId(grid, column, folder).toLongLong();
    const QByteArray content =
        "[Data]\r\nCreateDate=" + formatDateTime(appClock().now()).toUtf8() + "\r\n";
    // A false result moves on to the next id. The file created holds only the CreateDate line.
    while (!CreateFileExclusively(folder + QString::number(id) + QStringLiteral(".INI"), content))
        ++id;
    return QString::number(id);
}

bool NumberRecord(const QString& folder, const QString& computer, const QString& id, int kind, QString& number,
                  QDateTime& since, QString& worker, bool drawNew, bool wentOut)
{
    // The id is checked by checkedPathPart before it becomes part of a path.
    checkedPathPart(id);
    return underFolderLock(folder, computer, since, worker, [&] {
        const QString name = id + QStringLiteral(".INI");
        IniFile ini(folder + name, IniFile::Mode::Cached);
        const QString kTEdit = QStringLiteral("TEdit"), kOrder = QStringLiteral("OrderNumber");
        number = ini.readString(kTEdit, kOrder, QString());
        // A record that already has a real number keeps it unless drawNew asks for a new one.
        if (!drawNew && !number.isEmpty() && number != NoDocumentNumber)
            return true;
        // A number that went out stays above the next one: the record's own number counts then.
        bool printed = wentOut;
        // The printed state is read only when drawing anew. For a printed record nothing is
        // excluded, so its own counter counts and the new number lies above it. Otherwise the
        // record itself is excluded, and its old number may be given again.
        if (drawNew && !printed)
            printed = storedStateBits(ini).value_or(0) & InvoiceStatePrinted;
        number = GetNextDocumentNumber(folder, printed ? QString() : name, kind);
        if (number.isEmpty())
            throw ZError(QStringLiteral("Für \"%1\" kann keine Nummer vergeben werden.").arg(folder + name));
        // The editor's number goes into its record only while the record's lock is still its own.
        requireOwnRecordLock(folder + name);
        ini.writeString(kTEdit, kOrder, number);
        ini.updateFile();
        // Updates the held lock's known record content, so this write is not later taken for
        // someone else's change.
        ownlocks::noteRecordWritten(folder + name);
        return true;
    });
}

QString TakeDocumentNumber(const QString& folder, const QString& fileName, int kind, bool drawNew, bool wentOut)
{
    const QString computer = GetLocalComputerName();
    QString number, worker;
    QDateTime since;
    bool had = false;
    // An existing "<id>.INI" file is numbered and written; for any other name the number is only
    // computed under the folder lock, and nothing is written. The ".INI" check is case-sensitive.
    if (fileName.endsWith(QStringLiteral(".INI")) && QFileInfo(folder + fileName).isFile()) {
        had = NumberRecord(folder, computer, fileName.chopped(4), kind, number, since, worker, drawNew, wentOut);
    } else {
        had = underFolderLock(folder, computer, since, worker, [&] {
            number = GetNextDocumentNumber(folder, fileName, kind);
            return true;
        });
    }
    // False means the folder lock was not obtained. The user is shown the holder and since when,
    // and no number is returned.
    if (!had) {
        ShowFolderLockMessage(folder, worker, since);
        return QString();
    }
    return number;
}

DocumentNumberHolder FindDocumentNumberHolder(const QString& folder, const QString& excludeFileName,
                                              const QString& number)
{
    static const IniKeyPicker picker({{QStringLiteral("TEdit"), QStringLiteral("OrderNumber")}});
    // One buffer is reused for every file read.
    QByteArray buffer;
    DocumentNumberHolder unreadable;
    for (const QString& name : recordFileNames(folder)) {
        if (name == excludeFileName)
            continue;
        try {
            QString value;
            picker.pickFile(folder + name, &value, nullptr, &buffer);
            // The first record whose number equals the text ends the search. An unreadable file is
            // returned only when no record holds the number, and then it is the first such file.
            if (value == number)
                return {DocumentNumberHolder::Record, name};
        } catch (const std::exception&) {
            // A record that holds it is the clearer answer: look on.
            if (unreadable.kind == DocumentNumberHolder::Nobody)
                unreadable = {DocumentNumberHolder::Unreadable, name};
        }
    }
    return unreadable;
}

QString GetNextDocumentNumber(const QString& folder, const QString& excludeFileName, int kind)
{
    const QDate today = appClock().today();
    const QStringList counters = CollectTodaysCounters(folder, excludeFileName, today);
    bool ok = true;
    // The list is sorted by value, so its last entry is the highest counter. A folder with no
    // counters today starts at 0 and gives "001".
    const qint64 last = counters.isEmpty() ? 0 : counters.last().toLongLong(&ok);
    // A counter past nine digits would not be read back as one (see counterOf): no number then.
    if (!ok || last + 1 >= 1'000'000'000)
        return QString();
    const QChar zero = QLatin1Char('0');
    // The kind letter, four-digit year, two-digit month and day, then the counter padded to three
    // digits. A last counter of 4 gives "005", and 999 gives "1000". Other kinds have no letter.
    return documentKindLetter(kind) + PadLeft(QString::number(today.year()), zero, 4)
           + PadLeft(QString::number(today.month()), zero, 2) + PadLeft(QString::number(today.day()), zero, 2)
           + PadLeft(QString::number(last + 1), zero, 3);
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    // Example: "7" with '0' and width 3 gives "007"; "1234" stays as it is.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}
