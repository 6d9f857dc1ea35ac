#pragma once
#include "core/common/AtomicFile.h"
#include "core/store/FolderTrouble.h"
#include "core/store/GridLayouts.h"
#include "core/store/GiveBackTurn.h"
#include "core/store/LockConstants.h"
#include "core/store/LockMessages.h"
#include "core/store/LockTurn.h"
#include "core/store/OwnLocks.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Folder and record locks on the shared data folder.
//
// Two kinds of lock file keep several computers apart:
// - the folder lock "BLOCKED.TXT" in a record folder, held for the moments of one store operation;
// - the record lock "<id>.BLK", held while a user works on one calculation, invoice, reminder or
//   measurement.
// Both are INI files with one section "Worker": "Worker" = the holder's computer name, "Blocked" = the
// time taken as a day number (days since 30.12.1899 with the time as fraction, written with ",").
//
// Lock files are taken with an exclusive create (the complete file is linked into place, so it can
// never be seen half written and two computers can never both take it). A lock is never taken over,
// not even one this computer left behind; only the user's explicit "Ja" lifts a foreign lock, and that
// lift removes only the very lock its question showed (the same holder and time): a lock given back or
// taken by another computer since is left alone, and the user is told about the lock there now.
// Every removal of a lock file in a record folder (a give-back by the lock's owner, a lift, UnlockFolder,
// UnlockRecordFile) happens while the remover holds the folder's removal turn ".BLOCKED.TXT.lift"
// (LockTurn.h): under it, reading a lock and removing it is one step, so that no give-back ever removes a
// lock another computer took after a lift, and no lift ever removes a lock other than the one shown.
// A record lock is lifted under the folder lock as well, as every record lock is taken.
//
// The rooms of the lock code, each on its floor (no room includes one of a floor above its own; see
// docs/ARCHITECTURE.md): LockConstants.h (the files' names, waits and limits), LockFiles.h (the file
// operations behind one seam of system calls), LockMessages.h (the German texts), LockHolder.h (the lock
// file's format), LockTurn.h (the removal turn), GiveBackTurn.h (the owner's give-back under its linked
// turn), this file (taking, waiting for and giving back a lock), LockLift.h (the lift after the user's "Ja"),
// LockDialogs.h (the messages and questions that offer the lift), RecordLockBracket.h (the list tabs'
// record lock with its messages).
//
// Folder arguments are record folders ending with "/". Since and Worker describe the lock that stood
// in the way; "no lock" is day 0 (30.12.1899 00:00) and an empty Worker. An empty Worker on a failed
// take means the folder cannot be reached or written.

// The lock files' names, the waits and the staleness limits: LockConstants.h.

// This computer's name as every lock writes and compares it.
QString GetLocalComputerName();

// The time of "no lock": day number 0.
QDateTime noLockTime();

// The record folder of a kind: DataPath + "DataBase/" + company + "/" + kind folder + "/".
// The company name is checked as a path part (throws ZError when unsafe).
QString recordFolder(const QString& dataPath, const QString& company, RecordKind kind);
QString recordFolder(const QString& dataPath, const QString& company, const QString& kindFolder);
// The record folder of a kind for the current data folder and company (appState()).
QString currentRecordFolder(RecordKind kind);

// One test of the folder lock; with doLock the taking of it (creating missing folders below the data
// folder, never the data folder itself). False when the lock is held (by anyone, this computer too)
// or the folder cannot be reached; Since and Worker then name the holder (empty when unreachable).
// A taking that fails while nobody holds the lock notes what the folder answered (notedFolderTrouble:
// unreachable, no writes, the company's folder missing) for the messages; one that succeeds forgets it.
bool TryLockFolder(const QString& folder, const QString& computer, bool doLock, QDateTime& since, QString& worker);

// Why a folder lock could not be taken in `folder` while nobody held it: what the last taking there noted,
// else a look at the folder and the folders above it (nothing is written).
FolderTrouble folderTroubleOf(const QString& folder);

// Removes the folder lock, whoever holds it (under the removal turn); true when a file was deleted. Not
// for lifting a foreign lock (ShowFolderLockMessage lifts only the lock it showed).
bool UnlockFolder(const QString& folder);

// The store's wait for the folder lock: up to `tests` tests, each failed one followed by a pause of
// 250 ms on appSleeper(), then one taking call.
bool AcquireFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                       int tests = FolderLockTests);

// Takes the record lock under the folder lock. False when the folder lock was not obtained (Since and
// Worker name its holder) or when the record lock already exists: then `recordHeld` (when given) is
// set and Since and Worker name the record lock's holder; an existing lock is never overwritten.
// An error while writing the lock file is thrown after the folder lock is given back. `written` (when
// given) receives the lock's bytes, for its owner's give-back (GiveBackTurn.h).
bool LockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                    QString& worker, bool* recordHeld = nullptr, QByteArray* written = nullptr);

// Deletes the record lock "<id>.BLK", whoever holds it, under the folder lock and the removal turn. False
// when the folder lock was not obtained (or the removal turn not had). Not for lifting a foreign lock
// (ShowRecordLockMessage lifts only the lock it showed).
bool UnlockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                      QString& worker);

// Tells whether the record is locked and by whom (true also for this computer's own lock).
// False with an empty folderWorker: not locked. False with a non-empty folderWorker: the folder lock
// was not obtained. A folder lock that was not obtained is never removed.
bool GetRecordFileLock(const QString& folder, const QString& computer, const QString& id, QDateTime& folderSince,
                       QString& folderWorker, QDateTime& recordSince, QString& recordWorker);

// RAII: takes the folder lock on construction (AcquireFolderLock) and gives it back however the
// work ends, but only a lock it took itself and only while the file still holds what it wrote.
// While it is held it guards the writes of this thread into its folder (FolderWriteGuard, AtomicFile.h): right
// before a write's rename or a removal it looks whether the lock still holds the bytes it wrote (a lift removes
// them; a computer whose clock runs behind is judged stale at once by the others) and whether it has been held
// for longer than FolderLockSafeHoldMs on the monotonic clock; then nothing is put in place, and the write
// fails with the German reason (refusedWrite()).
class FolderLock : private FolderWriteGuard {
public:
    // The lock names the moment it is taken: the clock is read at the taking call (after the locks left
    // earlier are given back and after any wait).
    FolderLock(QString folder, QString computer, int tests = FolderLockTests);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_held; }
    const QDateTime& since() const { return m_since; }
    const QString& worker() const { return m_worker; }
    // Not held while nobody holds it (an empty worker): what the folder answered (FolderTrouble.h).
    FolderTrouble trouble() const;
    // Gives the lock back now (under the removal turn); true when it was deleted.
    bool release();
    // A write under this lock was refused (see above): the caller may look at the locks again under a new one.
    bool refusedWrite() const { return m_refused; }

private:
    bool allowsWrite(const QString& fileName, QString& reason) const override;

    QString m_folder;
    QString m_computer;
    bool m_held = false;
    qint64 m_takenAt = 0;  // monotonic, just before the call that took the lock
    mutable bool m_refused = false;
    QByteArray m_written;
    QDateTime m_since;
    QString m_worker;
};

// Does `work` under the folder lock (FolderLock) and gives the lock back however the work ends.
// Since and Worker are those of the lock: its holder when it was not obtained (then the result is
// false and `work` is not run), else "no lock". Otherwise the result is what `work` returns.
// A work whose write the lock refused (it was held too long, or lifted: FolderLock) is done once more under a
// new folder lock, so that it looks at the record and its lock again; refused again, the error is thrown.
template <class Work>
bool underFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                     Work&& work)
{
    for (int attempt = 0;; ++attempt) {
        FolderLock lock(folder, computer);
        since = lock.since();
        worker = lock.worker();
        if (!lock.held())
            return false;
        try {
            return work();
        } catch (...) {
            if (attempt > 0 || !lock.refusedWrite())
                throw;
        }
    }
}

// Gives back the locks this program could not give back earlier (OwnLocks.h) in `folder`, or in every
// folder when it is empty: each only while it still holds the bytes this program wrote. A lock that
// still cannot be given back stays for the next try (with the cause of this one). Every taking of a
// folder lock calls it for its folder first, without waiting for the removal turn; the main window
// when it closes, waiting (shown when it lasts; "Abbrechen" leaves the rest for the next start).
void giveBackLeftLocks(const QString& folder = QString(), TurnWait wait = TurnWait::Wait);
// Why an owner's give-back (`result`) in `folder` left its lock there; nothing when it was given back or
// nothing of this program's is left (lifted meanwhile; a folder that is gone took nothing back, though).
std::optional<LeftCause> leftCause(GiveBack result, const QString& folder);
// The latest moment a lock left blocks others: from then on every user may lift it (its time and its limit).
QDateTime blockedAtMostUntil(const ownlocks::LeftLock& lock);
// The message when the main window closes with locks still left: which stay blocked until when at most, why,
// and that the next start gives them back.
QString leftAtCloseText(const std::vector<ownlocks::LeftLock>& locks);
// The start-up: the locks a run before this one left (kept in the local settings) are taken up and
// given back, without waiting for a removal turn; what stays is tried again as above.
void takeUpLeftLocksOfLastRun();

// Takes the record lock `path` (folder + id + ".BLK") again in the name of `computer`, while the caller
// holds the folder lock: `written` receives the bytes. False when the lock is there (Since and Worker
// name its holder). Throws ZError when it cannot be written or its holder not read.
bool TakeRecordLockAgain(const QString& path, const QString& computer, QByteArray& written, QDateTime& since,
                         QString& worker);

// Creates `path` with `content` only when no file of that name exists, and complete or not at all (the
// content is staged in a temporary file that is then linked into place). False when the name is taken;
// throws ZError when the folder cannot be written.
bool CreateFileExclusively(const QString& path, const QByteArray& content);

// Test seam: called whenever an exclusive create of a lock file found it there, just before its holder
// is read (a test may give the lock back in that moment). Empty: nothing.
void setLockFoundHook(std::function<void(const QString& path)> hook);

// Test seam: called with `held` true just after this process took a folder lock (FolderLock) and with
// false just before it gives it back. Empty: nothing.
void setFolderLockHeldHook(std::function<void(const QString& folder, bool held)> hook);
