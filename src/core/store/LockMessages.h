#pragma once
#include <QDateTime>
#include <QString>

// The German texts of the lock code: texts only. The dialogs that show them and lift a lock after the
// user's "Ja" are in LockDialogs.h.

// A lock or record file that could not be created; `error` is the system's reason.
QString lockFileNotWrittenText(const QString& path, const QString& error);
// A lock file that is there but cannot be read.
QString lockFileNotReadText(const QString& path);

// What the messages about a lock name: the thing that is locked ("die Datei "…"", "den Ordner "…""), the
// same in the genitive ("der Datei "…""), and the lock's limit in words.
struct LockedThing {
    QString blocked;
    QString liftFailed;
    QString limit;
};
// The record lock `lockPath` (folder + id + ".BLK"), its limit two hours.
LockedThing lockedRecordFile(const QString& lockPath);
// The folder lock of `folder`, its limit five minutes.
LockedThing lockedFolder(const QString& folder);

// "Der Rechner "…" blockiert … seit …": who holds the lock on the thing, since when.
QString lockHolderText(const LockedThing& thing, const QString& worker, const QDateTime& since);
// The folder (a record folder, or the one a record lock lies in) cannot be reached or written.
QString folderUnreachableText(const QString& folder);
// The lock is held by `worker` since `since` and not older than its limit: patience.
QString lockHeldText(const LockedThing& thing, const QString& worker, const QDateTime& since);
// The lock is older than its limit: the question whether to lift it.
QString lockLiftQuestion(const LockedThing& thing, const QString& worker, const QDateTime& since);
// After "Ja": lifted; given back or lifted meanwhile; not lifted.
QString lockLiftedText();
QString lockGoneMeanwhileText();
QString lockLiftFailedText(const LockedThing& thing);

// Why a write under the folder lock of `folder` put nothing in place, as the clause after "Die Datei … kann nicht
// geschrieben werden: ": this computer held the lock longer than its safe part (it stood still), or the lock no
// longer holds what this computer wrote (lifted), or it cannot be read.
QString folderLockHeldTooLongText(const QString& folder);
QString folderLockLiftedText(const QString& folder);
QString folderLockUnreadableText(const QString& folder);

// What a wait is for (the wait window adds how long at most): the folder lock held by `worker` since `since`; the
// removal turn of `folder` held by `worker` (empty: not known); a lock this program gives back in a folder that
// takes no changes at the moment.
QString folderLockWaitText(const QString& folder, const QString& worker, const QDateTime& since);
QString removalTurnWaitText(const QString& folder, const QString& worker);
QString giveBackWaitText(const LockedThing& thing, const QString& folder);

// Why a lock of this program could not be given back.
enum class LeftCause {
    NoWrites,     // the folder took no writes (not reached, read-only, full) or is gone
    HeldTooLong,  // the give-back stalled past its safe hold: nothing removed
    NoTurn,       // the removal turn was not had within the longest wait (others removing all the time)
    Cancelled,    // the user gave the wait up
};
// The cause as a sentence, for the messages about a lock left; `folder` is the lock's folder, `safeHoldSeconds`
// the removal turn's safe hold.
QString leftCauseText(LeftCause cause, const QString& folder, int safeHoldSeconds);
