#pragma once
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class IniFile;
class StringGrid;

// Lists whose records are edited in place in their detail panel (customers and articles): a row is
// saved into its record file when a detail field is left and something differs from the row. The
// detail values are the row's cells 0 .. fieldCount - 1, the last of them LastChanged.

// A folder lock that stood in the way of a store operation (for the folder-lock message).
struct RecordLockInfo {
    QString folder;
    QString worker;
    QDateTime since;
};

// What an in-place list needs of the store, for its kind folder of the current company.
class InPlaceRecordStore {
public:
    virtual ~InPlaceRecordStore() = default;
    virtual QString folder() const = 0;
    // Writes the record `id` with the values (created when missing). False when the folder lock
    // could not be had; `lock` then names its holder.
    virtual bool write(const QString& id, const QStringList& values, RecordLockInfo& lock) = 0;
    // The first write of a new record: under one folder lock the id is raised while a file of that
    // number exists, then the record is written; `id` receives the id written.
    virtual bool writeNew(QString& id, const QStringList& values, RecordLockInfo& lock) = 0;
    // Deletes the record file; a missing file is success.
    virtual bool remove(const QString& id, RecordLockInfo& lock) = 0;
    // The folder-lock message for a folder with the lock's holder and time (none: the cause that happened);
    // `lead` (when given) first says what could not be done, in the same window.
    virtual void showFolderLockMessage(const RecordLockInfo& lock, const QString& lead = QString()) = 0;
};

// The store of an in-place list on the record files of one kind folder: the folder, the delete and
// the folder-lock message. A kind adds its two writers (runWriter and writeNewRecordFile help).
class FolderRecordStore : public InPlaceRecordStore {
public:
    // `folder` gives the kind folder of the current company (ending with "/").
    explicit FolderRecordStore(std::function<QString()> folder);

    QString folder() const override;
    bool remove(const QString& id, RecordLockInfo& lock) override;
    void showFolderLockMessage(const RecordLockInfo& lock, const QString& lead = QString()) override;

protected:
    // Runs a store writer on the folder with this computer's name; `lock` gets the folder and what
    // the writer said of the folder lock.
    using Writer =
        std::function<bool(const QString& folder, const QString& computer, QDateTime& since, QString& worker)>;
    bool runWriter(const Writer& writer, RecordLockInfo& lock) const;

private:
    std::function<QString()> m_folder;
};

// The first write of a new record in `folder`: under one folder lock, the id (the number before its
// first ".") is raised while "<id>.INI" exists, then `writeKeys` fills the new file, which is written
// once. False when the folder lock was not had (`lock` names its holder); `id` receives the id
// written. Errors of the file are thrown after the lock was given back.
bool writeNewRecordFile(const QString& folder, QString& id, const std::function<void(IniFile&)>& writeKeys,
                        RecordLockInfo& lock);

// Saving and dropping rows of one in-place list, without any widget.
class InPlaceEditor {
public:
    // `notCreated` is the sentence the user reads when a new record could not be written, for example
    // "Der neue Kunde wurde nicht angelegt."
    InPlaceEditor(StringGrid& grid, InPlaceRecordStore& store, int fieldCount, int idCol,
                  QString notCreated = QStringLiteral("Der neue Datensatz wurde nicht angelegt."));

    enum class SaveResult {
        Unchanged,  // all values equal the row: nothing written
        Saved,      // the row holds the values with a new LastChanged, the record is written
        NotSaved,   // the folder lock was not had: the row keeps the new values and its old LastChanged (it is
                    // not shown as stored); the message is shown once while the user stays on the record
        NoId,       // "Interner Fehler - Keine ID gefunden!!": nothing changed, nothing written
        NotCreated, // the first write of a new record failed (a full disk, no rights, the folder lock not had):
                    // nothing of it is left, neither a file nor its row; the message has been shown, once
    };
    // Leaving a detail field with the panel's values. On a change the row gets the values and the record is
    // written; once it is, the row's LastChanged is the new one (handed back in `values`). A new row's first
    // write raises its id past existing files. When that first write fails, the row goes again (a record that
    // was never stored is neither shown nor counted) and the user reads why in one window, with the values
    // not stored. A row whose last save failed is written again even when nothing differs from it. Row 1
    // without an id becomes "1"; another row without one is refused.
    SaveResult saveOnLeave(QStringList& values);

    // The current row was made by an insert (its file does not exist yet): its first save writes a
    // new record under the folder lock.
    void noteNewCurrentRow();
    // After the list was read again: no row is new or unsaved any more.
    void forgetRowStates();
    bool isNewRecord(const QString& id) const { return m_newIds.contains(id); }
    bool isUnsaved(const QString& id) const { return m_unsavedIds.contains(id); }

    // Deletes the record file of `id`, then its row (found again by its id, `row` first; with fewer
    // than three rows row 1 is emptied). False when the folder lock was not had (message shown).
    bool removeRecord(const QString& id, int row);

    QStringList rowValues(int row) const;

private:
    // Drops the row of record `id` (`row` first; with fewer than three rows row 1 is emptied).
    void dropRow(const QString& id, int row);

    StringGrid& m_grid;
    InPlaceRecordStore& m_store;
    int m_fieldCount;
    int m_idCol;
    QString m_notCreated;
    QSet<QString> m_newIds;      // rows made by an insert whose record was never written
    QSet<QString> m_unsavedIds;  // rows whose last save failed
    QString m_toldId;            // the record whose failed save the user was told of while staying on it
};

namespace inplacetexts {
inline const QString NoId = QStringLiteral("Interner Fehler - Keine ID gefunden!!");
}
