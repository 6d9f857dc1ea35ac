#pragma once
#include "core/common/Error.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Writes `data` to `fileName` through a temporary file in the same folder and one rename, so that the
// old file stays whole when anything fails (a full disk, a missing folder, a folder in its place, the
// program killed in the middle). Returns false with the reason in `error`: the German text of the
// failing call's error number (systemErrorText), which `errorNumber` (when given) receives as well
// (0 for a refusal of this program's own, such as the link below, or a guard's, FolderWriteGuard).
//
// A file that is a link is written through (the file it points to gets the content, the link stays),
// except when `linkBoundary` (a folder) is given, the link lies in it and points outside it: then
// nothing is written and `error` says so. The store passes the data folder, so that a record or
// settings file linked to a place outside the data folder is never written there.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr,
                         const QString& linkBoundary = QString(), int* errorNumber = nullptr);

// The same for a writer that streams its content: an unbuffered device over the temporary file beside
// `fileName` (made by open(WriteOnly), with the mode of the file it replaces); commit() puts it in place
// with one rename, and a writer destroyed without a commit removes it. Every failing system call keeps
// its error number (errorNumber()) and its German text (errorString()). The file name is used as
// given (a link in its place is replaced, not written through).
class AtomicFileWriter : public QIODevice {
public:
    // `guardedAs`: the name whose guards are asked before the rename (writeFileAtomically writes a link's
    // target under the link's name); empty: `fileName`.
    explicit AtomicFileWriter(const QString& fileName, const QString& guardedAs = QString());
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(OpenMode mode) override;
    // Every byte on the disk, then the rename once the guards of the file allow it (FolderWriteGuard); false (the
    // temporary removed) when anything failed or a guard refused (errorNumber() 0, its reason in errorString()).
    bool commit();
    int errorNumber() const { return m_errno; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int err);
    void discard();

    QString m_fileName;
    QString m_guardedAs;
    QByteArray m_tempName;
    int m_fd = -1;
    int m_errno = 0;
};

// A guard over the writes of this thread into a folder, asked right before each of them takes effect: right
// before the rename that puts a write of writeFileAtomically or AtomicFileWriter in place, and right before the
// removal of removeFileGuarded, for a file in the folder or below it. The store's folder lock guards its folder
// while it is held (Locks.h): a write that stalled after its look at the locks, so long that another computer
// may have lifted the folder lock and written meanwhile, puts nothing in place.
class FolderWriteGuard {
public:
    FolderWriteGuard() = default;
    virtual ~FolderWriteGuard() { stopGuarding(); }
    FolderWriteGuard(const FolderWriteGuard&) = delete;
    FolderWriteGuard& operator=(const FolderWriteGuard&) = delete;

    // From now on, on this thread: `folder` (ending with "/") and everything below it. The guards of a file
    // are asked in the order they began guarding.
    void guard(const QString& folder);
    void stopGuarding();
    // True lets the write or removal of `fileName` take effect; false refuses it with `reason`, a German clause
    // that follows "Die Datei … kann nicht geschrieben werden: " (or "… gelöscht werden: ").
    virtual bool allowsWrite(const QString& fileName, QString& reason) const = 0;

private:
    bool m_guarding = false;
};

// Asks the guards of `fileName` (see above): true when every one allows its write, else false with the first
// refusal's reason.
bool writeAllowed(const QString& fileName, QString& reason);

// Removes `fileName` once its guards allow it (asked right before the removal). False with the reason in `error`:
// a refusal's (errorNumber 0) or the German text of the system's error number.
bool removeFileGuarded(const QString& fileName, QString* error = nullptr, int* errorNumber = nullptr);

// The temporary file beside `fileName` that a write goes through: "." + file name + "." + process id +
// "." + random hex digits + ".tmp". A crash may leave one behind; the store recognises its own by this
// pattern (isStagingFileName, on the name alone) and removes old ones.
QString stagingFileName(const QString& fileName);
bool isStagingFileName(const QString& name);
