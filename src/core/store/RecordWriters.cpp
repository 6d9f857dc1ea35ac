/*
 * Writes and deletes the INI record files of one folder, each inside underFolderLock. Every writer
 * hands a lambda to writeRecord, which checks the id, builds the path, requires this program's own
 * record lock where it holds one, lets the lambda set keys on a cached IniFile, then writes it
 * with one updateFile call and notes the write with ownlocks. The helpers below fill the create
 * date and the [Data] address block, so calculation, invoice and measuring records lay those keys
 * down in the same order. A throw inside the lambda skips updateFile and the note.
 */
#include "core/store/RecordWriters.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockCheck.h"
#include "core/store/RecordReaders.h"

#include <QFileInfo>

namespace {

// Section names of the record format: [Data] holds most keys, [TEdit] the order number and the
// state bits.
const QString kData = QStringLiteral("Data");
const QString kTEdit = QStringLiteral("TEdit");

// The common frame: folder lock, the record file in cached mode, the writer's keys, one write, the
// folder lock given back however the work ends.
template <class Work>
bool writeRecord(const QString& id, const QString& folder, const QString& computer, QDateTime& since,
                 QString& worker, Work&& work)
{
    // The id is checked before the folder lock is sought or any path is built from it.
    checkedPathPart(id);
    // The lambda's true becomes the result; when the folder lock is not obtained, underFolderLock
    // gives false with since and worker filled, and the lambda never runs.
    return underFolderLock(folder, computer, since, worker, [&] {
        // The id is appended directly, so the folder must end with "/": folder "/data/" and id
        // "12" give "/data/12.INI".
        const QString path = folder + id + QStringLiteral(".INI");
        // A record whose lock this program holds (a payment, a measurement) is written only while that
        // lock is still its own.
        requireOwnRecordLock(path);
        // In cached mode the lambda's reads and writes go to the cached copy until updateFile, so
        // a key read after an earlier write in the same lambda sees that write.
        IniFile ini(path, IniFile::Mode::Cached);
        work(ini);
        // The single write of the record; reached only when work returned without throwing.
        ini.updateFile();
        // Runs only after updateFile returned, so the note never covers a write that did not
        // happen.
        ownlocks::noteRecordWritten(path);
        return true;
    });
}

// An empty stored CreateDate counts as none, so rewriting an existing record keeps its first
// create date and only a new one takes the app clock's time.
void writeCreateDate(IniFile& ini)
{
    if (ini.readString(kData, QStringLiteral("CreateDate"), QString()).isEmpty())
        ini.writeString(kData, QStringLiteral("CreateDate"), formatDateTime(appClock().now()));
}

// Writes the ten address keys to [Data] in one fixed order, shared by every writer that carries an
// address.
void writeAddress(IniFile& ini, const QString& firma, const QString& name, const QString& partner,
                  const QString& adressOne, const QString& adressTwo, const QString& city, const QString& country,
                  const QString& eMail, const QString& number, const QString& salutation)
{
    ini.writeString(kData, QStringLiteral("Firma"), firma);
    ini.writeString(kData, QStringLiteral("Name"), name);
    ini.writeString(kData, QStringLiteral("Partner"), partner);
    ini.writeString(kData, QStringLiteral("AdressOne"), adressOne);
    ini.writeString(kData, QStringLiteral("AdressTwo"), adressTwo);
    ini.writeString(kData, QStringLiteral("City"), city);
    ini.writeString(kData, QStringLiteral("Country"), country);
    ini.writeString(kData, QStringLiteral("EMail"), eMail);
    ini.writeString(kData, QStringLiteral("Number"), number);
    ini.writeString(kData, QStringLiteral("Salutation"), salutation);
}

} // namespace

// Removes one record file under the folder lock; a name that is neither an existing entry nor a
// dangling link counts as already deleted and gives true.
bool DeleteRecordFile(const QString& id, const QString& folder, const QString& computer, QDateTime& since,
                      QString& worker)
{
    checkedPathPart(id);
    return underFolderLock(folder, computer, since, worker, [&] {
        const QString path = folder + id + QStringLiteral(".INI");
        const QFileInfo fi(path);
        // QFileInfo::exists follows symbolic links, so a link whose target is gone reports false;
        // isSymLink keeps such a link from being taken as missing, and it goes on to be removed.
        if (!fi.exists() && !fi.isSymLink())
            return true;
        // Under a record lock (a new document left without saving, a delete from a list) only while that
        // lock is still this program's.
        requireOwnRecordLock(path, true);
        // Removed only while the folder lock allows it (FolderLock: not held too long, not lifted).
        QString reason;
        // A folder under the record's name is refused before removal is tried; the throw leaves
        // the lambda and the folder lock is given back.
        if (fi.isDir())
            throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht gelöscht werden.").arg(path));
        // removeFileGuarded fills reason when it refuses or fails, and that text ends the message.
        if (!removeFileGuarded(path, &reason))
            throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht gelöscht werden: %2").arg(path, reason));
        return true;
    });
}

// Create date first (kept if already set), then the address block and the customer id, all in one
// write.
bool CreateCalculationRecord(const QString& id, const QString& folder, const QString& computer,
                             const QString& customerId, const QString& firma, const QString& name,
                             const QString& partner, const QString& adressOne, const QString& adressTwo,
                             const QString& city, const QString& country, const QString& eMail,
                             const QString& number, const QString& salutation, QDateTime& since, QString& worker)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        writeCreateDate(ini);
        writeAddress(ini, firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation);
        ini.writeString(kData, QStringLiteral("CustomerID"), customerId);
    });
}

// Like the calculation record, with the calculation id added after the customer id.
bool CreateInvoiceRecord(const QString& id, const QString& folder, const QString& computer,
                         const QString& customerId, const QString& calculationId, const QString& firma,
                         const QString& name, const QString& partner, const QString& adressOne,
                         const QString& adressTwo, const QString& city, const QString& country, const QString& eMail,
                         const QString& number, const QString& salutation, QDateTime& since, QString& worker)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        writeCreateDate(ini);
        writeAddress(ini, firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation);
        ini.writeString(kData, QStringLiteral("CustomerID"), customerId);
        ini.writeString(kData, QStringLiteral("CalculationID"), calculationId);
    });
}

// With drawnNumber null, orderNumber is written as given; otherwise the number is drawn inside
// this same folder lock, so no other writer under that lock can take it between drawing and
// writing.
bool WriteMeasuringRecord(const QString& orderNumber, const QString& id, const QString& folder,
                          const QString& computer, const QString& customerId, const QString& firma,
                          const QString& name, const QString& partner, const QString& adressOne,
                          const QString& adressTwo, const QString& city, const QString& country,
                          const QString& eMail, const QString& number, const QString& salutation,
                          const QString& lastChanged, QDateTime& since, QString& worker, QString* drawnNumber)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        QString order = orderNumber;
        if (drawnNumber) {
            // id + ".INI" is the record's file name as the listing shows it, for instance "7.INI"
            // for id "7".
            order = GetNextDocumentNumber(folder, id + QStringLiteral(".INI"), 2);
            // An empty number throws before any key is set or updateFile runs, so the record file
            // stays as it was and drawnNumber is not touched.
            if (order.isEmpty())
                throw ZError(QStringLiteral("Für \"%1\" kann keine Nummer vergeben werden.").arg(folder + id));
            *drawnNumber = order;
        }
        // The drawn or given number goes to [TEdit], every other key to [Data].
        writeCreateDate(ini);
        writeAddress(ini, firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation);
        ini.writeString(kData, QStringLiteral("CustomerID"), customerId);
        ini.writeString(kTEdit, QStringLiteral("OrderNumber"), order);
        ini.writeString(kData, QStringLiteral("LastChanged"), lastChanged);
    });
}

bool WriteInvoicePayment(const QString& id, const QString& folder, const QString& computer,
                         const QString& lastChanged, const QString& payedValue, int bits, QString& newState,
                         QDateTime& since, QString& worker)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        // storedStateBits reads the cached record; when it gives nothing, the stored text plays no
        // part in the new state.
        const std::optional<int> stored = storedStateBits(ini);
        // Bits are only added, never cleared: stored 1 with bits 4 gives 5, stored 5 with bits 4
        // stays 5, no stored value with bits 4 gives 4.
        const int state = stored ? (*stored | bits) : bits;
        // newState receives the same decimal text that is written to State, for instance "5".
        newState = QString::number(state);
        ini.writeString(kTEdit, QStringLiteral("State"), newState);
        ini.writeString(kData, QStringLiteral("LastChanged"), lastChanged);
        ini.writeString(kData, QStringLiteral("PayedValue"), payedValue);
        // PaymentDate is set once: when bit value 4 is in the combined state and no date is stored
        // yet, it takes lastChanged; a later payment on the same invoice keeps the first date.
        if ((state & 4) && ini.readString(kData, QStringLiteral("PaymentDate"), QString()).isEmpty())
            ini.writeString(kData, QStringLiteral("PaymentDate"), lastChanged);
    });
}

// Customer records get no CreateDate; the address block comes first, then Remark, Status, Kind and
// LastChanged.
bool WriteCustomerRecord(const QString& firma, const QString& name, const QString& partner,
                         const QString& adressOne, const QString& adressTwo, const QString& city,
                         const QString& country, const QString& eMail, const QString& number,
                         const QString& salutation, const QString& status, const QString& kind,
                         const QString& remark, const QString& lastChanged, const QString& id, const QString& folder,
                         const QString& computer, QDateTime& since, QString& worker)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        writeAddress(ini, firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation);
        ini.writeString(kData, QStringLiteral("Remark"), remark);
        ini.writeString(kData, QStringLiteral("Status"), status);
        ini.writeString(kData, QStringLiteral("Kind"), kind);
        ini.writeString(kData, QStringLiteral("LastChanged"), lastChanged);
    });
}

// Article records carry no address and no CreateDate; each field is written as the text given,
// with no check that netto, UST and brutto agree.
bool WriteArticleRecord(const QString& name, const QString& netto, const QString& ust, const QString& brutto,
                        const QString& remark, const QString& lastChanged, const QString& id, const QString& folder,
                        const QString& computer, QDateTime& since, QString& worker)
{
    return writeRecord(id, folder, computer, since, worker, [&](IniFile& ini) {
        ini.writeString(kData, QStringLiteral("Name"), name);
        ini.writeString(kData, QStringLiteral("Netto"), netto);
        ini.writeString(kData, QStringLiteral("UST"), ust);
        ini.writeString(kData, QStringLiteral("Brutto"), brutto);
        ini.writeString(kData, QStringLiteral("Remark"), remark);
        ini.writeString(kData, QStringLiteral("LastChanged"), lastChanged);
    });
}
