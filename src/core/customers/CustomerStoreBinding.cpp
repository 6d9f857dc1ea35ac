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

const QString kIni = QStringLiteral(".INI");

void setLock(CustomerLockInfo& lock, const QString& folder, const QString& worker, const QDateTime& since)
{
    lock.folder = folder;
    lock.worker = worker;
    lock.since = since;
}

// The keys of a customer record in the order they are written: the address block, "Remark",
// "Status", "Kind", "LastChanged".
void writeCustomerKeys(IniFile& ini, const QStringList& values)
{
    int count = 0;
    const LayoutColumn* cols = layoutColumns(RecordKind::Customer, count);
    const int order[] = {ColCustomerFirma,      ColCustomerName,   ColCustomerPartner, ColCustomerAdressOne,
                         ColCustomerAdressTwo,  ColCustomerCity,   ColCustomerCountry, ColCustomerEMail,
                         ColCustomerNumber,     ColCustomerSalutation, ColCustomerRemark, ColCustomerStatus,
                         ColCustomerKind,       ColCustomerLastChanged};
    for (int c : order)
        ini.writeString(QString::fromLatin1(cols[c].section), QString::fromLatin1(cols[c].key), values[c]);
}

// The next id: the number before the first "." plus one.
QString nextId(const QString& id)
{
    bool ok = false;
    const qlonglong n = id.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    return QString::number(ok ? n + 1 : 1);
}

} // namespace

FolderCustomerStore::FolderCustomerStore(std::function<QString()> folder) : m_folder(std::move(folder)) {}

QString FolderCustomerStore::folder() const
{
    return m_folder();
}

bool FolderCustomerStore::write(const QString& id, const QStringList& values, CustomerLockInfo& lock)
{
    const QString f = folder();
    QDateTime since;
    QString worker;
    const bool ok = WriteCustomerRecord(values[ColCustomerFirma], values[ColCustomerName], values[ColCustomerPartner],
                                        values[ColCustomerAdressOne], values[ColCustomerAdressTwo],
                                        values[ColCustomerCity], values[ColCustomerCountry], values[ColCustomerEMail],
                                        values[ColCustomerNumber], values[ColCustomerSalutation],
                                        values[ColCustomerStatus], values[ColCustomerKind], values[ColCustomerRemark],
                                        values[ColCustomerLastChanged], id, f, GetLocalComputerName(), since, worker);
    setLock(lock, f, worker, since);
    return ok;
}

bool FolderCustomerStore::writeNew(QString& id, const QStringList& values, CustomerLockInfo& lock)
{
    const QString f = folder();
    checkedPathPart(id);
    // One folder lock over the test and the first write: no other computer can take the id between.
    FolderLock folderLock(f, GetLocalComputerName());
    setLock(lock, f, folderLock.worker(), folderLock.since());
    if (!folderLock.held())
        return false;
    QString candidate = id;
    while (QFileInfo::exists(f + candidate + kIni))
        candidate = nextId(candidate);
    IniFile ini(f + checkedPathPart(candidate) + kIni, IniFile::Mode::Cached);
    writeCustomerKeys(ini, values);
    ini.updateFile();
    id = candidate;
    return true;
}

bool FolderCustomerStore::remove(const QString& id, CustomerLockInfo& lock)
{
    const QString f = folder();
    QDateTime since;
    QString worker;
    const bool ok = DeleteRecordFile(id, f, GetLocalComputerName(), since, worker);
    setLock(lock, f, worker, since);
    return ok;
}

void FolderCustomerStore::showFolderLockMessage(const CustomerLockInfo& lock)
{
    ShowFolderLockMessage(lock.folder, lock.worker, lock.since);
}

bool gridHoldsEveryRecord(const StringGrid& grid, int idCol, const QString& folder, CustomerLockInfo& lock)
{
    lock = CustomerLockInfo{folder, QString(), noLockTime()};
    const QDir dir(folder);
    if (!dir.exists()) {
        // A kind folder that was never written holds no records; an unreachable data folder is an error.
        const QFileInfo parent(QFileInfo(QDir::cleanPath(folder)).path());
        return parent.isDir();
    }
    if (!QFileInfo(folder).isReadable())
        return false;
    QSet<QString> ids;
    for (int r = 1; r < grid.rowCount(); ++r)
        ids.insert(grid.cell(idCol, r));
    // The record files as the readers see them.
    bool complete = true;
    for (const QString& name : recordFileNames(folder)) {
        if (!ids.contains(name.section(QLatin1Char('.'), 0, 0))) {
            complete = false;
            break;
        }
    }
    if (!complete) {
        const QString lockFile = folder + FolderLockFile;
        if (QFileInfo(lockFile).isFile()) {
            try {
                const IniFile ini(lockFile);
                lock.worker = ini.readString(QStringLiteral("Worker"), QStringLiteral("Worker"), QString());
                lock.since =
                    dayNumberToDateTime(ini.readFloat(QStringLiteral("Worker"), QStringLiteral("Blocked"), 0));
            } catch (const std::exception&) {
                // A lock file that cannot be read: the message names the folder alone.
            }
        }
    }
    return complete;
}
