/*
 * Connects customer records to their folder files. write() updates an existing record through
 * WriteCustomerRecord inside runWriter. writeNew() creates a new record file with keys taken from
 * the customer layout. gridHoldsEveryRecord checks whether a loaded grid covers every record file
 * of a folder. When it does not, it fills `lock` with the folder and, if a lock file can be read,
 * the worker and time, so the caller can name what stood in the way.
 */
#include "core/customers/CustomerStoreBinding.h"

#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The keys of a customer record in the order they are written: the address block, "Remark",
// "Status", "Kind", "LastChanged".
void writeCustomerKeys(IniFile& ini, const QStringList& values)
{
    int count = 0;
    // `count` is not checked; cols is indexed by the column constants, so the layout needs an
    // entry for every customer column.
    const LayoutColumn* cols = layoutColumns(RecordKind::Customer, count);
    // The write order differs from the column order: Remark comes before Status and Kind.
    const int order[] = {ColCustomerFirma,      ColCustomerName,   ColCustomerPartner, ColCustomerAdressOne,
                         ColCustomerAdressTwo,  ColCustomerCity,   ColCustomerCountry, ColCustomerEMail,
                         ColCustomerNumber,     ColCustomerSalutation, ColCustomerRemark, ColCustomerStatus,
                         ColCustomerKind,       ColCustomerLastChanged};
    for (int c : order)
        ini.writeString(QString::fromLatin1(cols[c].section), QString::fromLatin1(cols[c].key), values[c]);
}

} // namespace

bool FolderCustomerStore::write(const QString& id, const QStringList& values, CustomerLockInfo& lock)
{
    // runWriter calls the lambda and reports into `lock`; the lambda maps the panel values, by
    // column, to WriteCustomerRecord's arguments.
    return runWriter([&](const QString& f, const QString& computer, QDateTime& since, QString& worker) {
        return WriteCustomerRecord(values[ColCustomerFirma], values[ColCustomerName], values[ColCustomerPartner],
                                   values[ColCustomerAdressOne], values[ColCustomerAdressTwo], values[ColCustomerCity],
                                   values[ColCustomerCountry], values[ColCustomerEMail], values[ColCustomerNumber],
                                   values[ColCustomerSalutation], values[ColCustomerStatus], values[ColCustomerKind],
                                   values[ColCustomerRemark], values[ColCustomerLastChanged], id, f, computer, since,
                                   worker);
    }, lock);
}

bool FolderCustomerStore::writeNew(QString& id, const QStringList& values, CustomerLockInfo& lock)
{
    // `id` is passed by reference to writeNewRecordFile, and the keys are written by
    // writeCustomerKeys.
    return writeNewRecordFile(folder(), id, [&](IniFile& ini) { writeCustomerKeys(ini, values); }, lock);
}

bool gridHoldsEveryRecord(const StringGrid& grid, int idCol, const QString& folder, CustomerLockInfo& lock)
{
    // Set first, so every false return names at least the folder, with no worker and noLockTime().
    lock = CustomerLockInfo{folder, QString(), noLockTime()};
    const QDir dir(folder);
    // A missing folder counts as complete (empty) when its parent directory exists, and as a
    // failure when it does not.
    if (!dir.exists()) {
        // A kind folder that was never written holds no records; an unreachable data folder is an error.
        const QFileInfo parent(QFileInfo(QDir::cleanPath(folder)).path());
        return parent.isDir();
    }
    if (!QFileInfo(folder).isReadable())
        return false;
    QSet<QString> ids;
    // Ids are taken from every row, hidden ones included. Grid rows without a file do not matter;
    // only files missing from the grid make the grid incomplete.
    for (int r = 1; r < grid.rowCount(); ++r)
        ids.insert(grid.cell(idCol, r));
    // The record files as the readers see them.
    bool complete = true;
    for (const QString& name : recordFileNames(folder)) {
        // The part of the file name before the first dot is the id: "17.ini" is matched against
        // "17".
        if (!ids.contains(name.section(QLatin1Char('.'), 0, 0))) {
            complete = false;
            break;
        }
    }
    if (!complete) {
        // The lock file is read only when records are missing, to name who may be writing them.
        const QString lockFile = folder + FolderLockFile;
        if (QFileInfo(lockFile).isFile()) {
            try {
                const IniFile ini(lockFile);
                lock.worker = ini.readString(QStringLiteral("Worker"), QStringLiteral("Worker"), QString());
                // "Blocked" is read as a day number, and 0 is used when the key is missing.
                lock.since =
                    dayNumberToDateTime(ini.readFloat(QStringLiteral("Worker"), QStringLiteral("Blocked"), 0));
            } catch (const std::exception&) {
                // A lock file that cannot be read: the message names the folder alone.
            }
        }
    }
    return complete;
}
