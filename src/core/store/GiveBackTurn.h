#pragma once
#include "core/store/LockFiles.h"
#include "core/store/LockTurn.h"

#include <QByteArray>
#include <QString>

// An owner giving its lock back (FolderLock, RecordLockBracket, the locks this program gives back later):
// under the folder's removal turn (LockTurn.h), the lock file is removed only while it holds the bytes its
// owner wrote, so that a lock that a user lifted and another computer took since is never removed.

// The owner's turn for the give-back of the lock file `ownLock`, into which it wrote `lockBytes`. A give-back
// comes with every save: the lock file itself is linked under the turn's name, which makes no new file (also
// on a disk that takes no new file); while another holds the turn the link is tried again, and a turn left
// behind is replaced by the lock linked under a temporary name. Without hard links the turn is a file of its
// own (LockTurn), which starts with the lock's bytes. What each name holds at each step: the table in TurnSteps.cpp.
class GiveBackTurn : public LockTurn {
public:
    GiveBackTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes, const QString& ownLock,
                 TurnWait wait = TurnWait::Wait);

    // What the lock's name holds while the turn is held. When the lock is gone already there is nothing to
    // give back, and the turn is not taken (held() false, ownLockGone() true).
    const lockfiles::FileRead& ownLock() const { return m_ownLock; }
    bool ownLockGone() const { return m_ownLockGone; }

private:
    Put put() override;
    Met meet(const RemovalTurnLook& look) override;
    Staged stage(const QString& staged, int& fd) override;
    Replaced holdExchanged(int fd, qint64 before) override;
    Put holdOwnLink(qint64 since);

    QString m_ownLockPath;
    QByteArray m_lockBytes;
    bool m_linkOwnLock = true;  // the turn is taken as a link of the lock (until hard links are refused)
    qint64 m_linkedAt = -1;     // monotonic, just before the last call that linked the lock under the turn's name
    lockfiles::FileRead m_ownLock;
    bool m_ownLockGone = false;
};

// How an owner's give-back ended. Each but Removed and NotOwn leaves the lock there, for a cause of its own.
enum class GiveBack {
    Removed,      // the lock held the bytes its owner wrote and is removed
    NotOwn,       // it is gone (lifted) or holds another's bytes (lifted and taken since), or is no lock of its
                  // owner's (a folder, a file far larger than a lock)
    Failed,       // the lock could not be read (it may still be the owner's), or the removal failed
    Unreachable,  // the removal turn could not be made: the folder cannot be reached or written
    NoTurn,       // the removal turn was not had: another's stood there all the longest wait (or, without
                  // waiting, at the one try)
    HeldTooLong,  // the turn was held too long (the owner stalled while it held it: a share that hangs, a
                  // suspended machine; its lock may have been lifted and taken by another meanwhile, so
                  // nothing was removed)
    Cancelled,    // the user gave the wait for the turn up
};

// The owner's give-back of the lock file `path` in the record folder `folder`, taken in the name of `computer`
// with the bytes `written`: under its GiveBackTurn the lock is read and removed only while it holds them. No
// lift can come between the read and the removal. `wait`: whether it waits for a turn another holds.
GiveBack giveBackOwnLock(const QString& folder, const QString& computer, const QString& path, const QByteArray& written,
                         TurnWait wait = TurnWait::Wait);
