#pragma once
#include "core/lists/InPlaceEditing.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class StringGrid;

// The customers tab's store is the in-place lists' store of the customer folder.
using CustomerLockInfo = RecordLockInfo;
using CustomerStore = InPlaceRecordStore;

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

    using SaveResult = InPlaceEditor::SaveResult;
    // Leaving a detail field with the panel's fourteen values. `leftMailEdit`: the control left is
    // the e-mail edit, whose address is checked (a warning only). The rest is the in-place save
    // (InPlaceEditor::saveOnLeave).
    SaveResult saveOnLeave(QStringList& values, bool leftMailEdit);

    // The current row was made by the insert (its file does not exist yet): its first save writes a
    // new record under the folder lock.
    void noteNewCurrentRow() { m_rows.noteNewCurrentRow(); }
    // After the list was read again: no row is new or unsaved any more.
    void forgetRowStates() { m_rows.forgetRowStates(); }
    bool isNewRecord(const QString& id) const { return m_rows.isNewRecord(id); }
    bool isUnsaved(const QString& id) const { return m_rows.isUnsaved(id); }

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
    InPlaceEditor m_rows;
};

// Message texts of the customers tab.
namespace customertexts {
inline const QString InvalidMail = QStringLiteral("Die E-Mail-Adresse scheint ungültig zu sein!");
inline const QString NoId = QStringLiteral("Interner Fehler - Keine ID gefunden!!");
inline const QString ConfirmDelete = QStringLiteral("Soll der Kunde wirklich gelöscht werden?");
inline const QString Linked =
    QStringLiteral("Der Kunde ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!");
} // namespace customertexts
