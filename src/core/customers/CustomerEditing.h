#pragma once
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class StringGrid;

// A folder lock that stood in the way of a store operation (for the folder-lock message).
struct CustomerLockInfo {
    QString folder;
    QString worker;
    QDateTime since;
};

// What the customers tab needs of the store, for the customer folder of the current company.
class CustomerStore {
public:
    virtual ~CustomerStore() = default;
    virtual QString folder() const = 0;
    // Writes the record `id` with the fourteen values (created when missing). False when the folder
    // lock could not be had; `lock` then names its holder.
    virtual bool write(const QString& id, const QStringList& values, CustomerLockInfo& lock) = 0;
    // The first write of a new record: under one folder lock the id is raised while a file of that
    // number exists, then the record is written; `id` receives the id written.
    virtual bool writeNew(QString& id, const QStringList& values, CustomerLockInfo& lock) = 0;
    // Deletes the record file; a missing file is success.
    virtual bool remove(const QString& id, CustomerLockInfo& lock) = 0;
    // The folder-lock message for a folder with the lock's holder and time.
    virtual void showFolderLockMessage(const CustomerLockInfo& lock) = 0;
};

// The other lists that the delete's link rule checks.
class CustomerLinkedLists {
public:
    virtual ~CustomerLinkedLists() = default;
    // Loads every list that is not loaded yet and empties the filters of the others (not the
    // customer list), and rebuilds the reminder lists. False when one of the lists could not be read
    // completely in this call; `failed` then names its folder and the lock that stood in the way.
    virtual bool loadAll(CustomerLockInfo& failed) = 0;
    struct Linked {
        const StringGrid* grid;
        int customerCol;
    };
    // Calculations, invoices, the three reminder lists and measurements, in this order.
    virtual std::vector<Linked> lists() const = 0;
};

// Saving, inserting and deleting customers on the customer grid, without any widget.
class CustomerEditor {
public:
    CustomerEditor(StringGrid& grid, CustomerStore& store);

    enum class SaveResult {
        Unchanged,  // all fourteen values equal the row: nothing written
        Saved,      // written (the current-customer line is to be rebuilt)
        NotSaved,   // the folder lock was not had: message shown, the row keeps the new values
        NoId,       // "Interner Fehler - Keine ID gefunden!!": nothing changed, nothing written
    };
    // Leaving a detail field with the panel's fourteen values. `leftMailEdit`: the control left is
    // the e-mail edit, whose address is checked (a warning only). On a change the row gets the values
    // with a new LastChanged (handed back in `values`) and the record is written. A row whose last
    // save failed is written again even when nothing differs from it.
    SaveResult saveOnLeave(QStringList& values, bool leftMailEdit);

    // The current row was made by the insert (its file does not exist yet): its first save writes a
    // new record under the folder lock.
    void noteNewCurrentRow();
    // After the list was read again: no row is new or unsaved any more.
    void forgetRowStates();
    bool isNewRecord(const QString& id) const { return m_newIds.contains(id); }
    bool isUnsaved(const QString& id) const { return m_unsavedIds.contains(id); }

    enum class DeleteResult {
        Nothing,     // no id, hidden row, or the question was not answered with "Ja"
        Incomplete,  // a list of the link rule could not be read completely: refused
        Linked,      // referenced by another record: refused
        NotDeleted,  // the folder lock was not had
        Deleted,     // file deleted, row dropped (the tab empties its filter and shows the row)
    };
    DeleteResult deleteCurrent(CustomerLinkedLists& links);

    // The address check of the e-mail field (replaceable; the program uses the text helpers').
    std::function<bool(const QString&)> isValidMailAddress;

private:
    StringGrid& m_grid;
    CustomerStore& m_store;
    QSet<QString> m_newIds;      // rows made by the insert whose record was never written
    QSet<QString> m_unsavedIds;  // rows whose last save failed
};

// Message texts of the customers tab.
namespace customertexts {
inline const QString InvalidMail = QStringLiteral("Die E-Mail-Adresse scheint ungültig zu sein!");
inline const QString NoId = QStringLiteral("Interner Fehler - Keine ID gefunden!!");
inline const QString ConfirmDelete = QStringLiteral("Soll der Kunde wirklich gelöscht werden?");
inline const QString Linked =
    QStringLiteral("Der Kunde ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!");
} // namespace customertexts
