#include "core/store/GiveBackTurn.h"
#include "core/common/AtomicFile.h"
#include "core/common/Seams.h"

#include <cerrno>

// A lock's owner giving it back takes the turn by linking its lock file L under the turn's name: no new file
// (a give-back comes with every save, and a disk that takes no new files must not keep a lock from being
// given back). While another holds the turn the link is tried again at every pause; a turn left behind is
// replaced by L linked under a temporary name. What each name holds at each step, with the wait and the
// replacement shared with every remover (LockTurn.cpp): the table in TurnSteps.cpp, rows Linked to
// LockUnopenable, which the code reports step by step and the store's tests check.
//
// So the owner leaves no link of its lock under the turn's name as a turn that nobody holds, except where the
// rules of every removal forbid the removal: a link it made that comes back or stands past the safe hold (the
// owner stalled, or a waiter had it away that long), a link the owner cannot see (the share answers errors to
// every look until the wait gives up), a link it did not make in this give-back whose move the share refuses,
// and a link of another's lock (Y) that is gone too when the owner reads it (it cannot be told from Y's owner's
// own link). Such a link is a turn left behind: the others judge it after RemovalTurnLeftBehindMs, and the
// owner's next give-back moves a link of its own away at once (its lock's bytes, under the lock's name).
// What stays open: a link of Y (the row NotOwnLinkRemoved) looks to Y's owner, should it give Y back in the
// very moment, like its own left-over link: it moves it away and links Y again, and the first owner, finding
// the turn's name naming Y, may then remove that link while Y's owner holds it as its turn (the turn's name is
// empty for the few file operations of its give-back). It needs both give-backs of one lock within those few
// file operations of each other, after a lift.

namespace {

using lockfiles::FileRead;

qint64 monotonicNow() { return appMonotonicClock().elapsedMs(); }

// How often the turn's name is looked at for the link of a give-back before the link counts as away.
constexpr int LinkedTurnLooks = 3;

} // namespace

GiveBackTurn::GiveBackTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes,
                           const QString& ownLock, TurnWait wait)
    : LockTurn(folder, computer, lockBytes, wait), m_ownLockPath(ownLock), m_lockBytes(lockBytes)
{
    m_stepLock = ownLock;
    if (take() == Put::Gone)
        m_ownLockGone = true;
    // A turn of its own (no hard links): the lock is read under it.
    if (m_held && !m_linkOwnLock)
        m_ownLock = lockfiles::readFile(ownLock, false);
}

LockTurn::Put GiveBackTurn::put()
{
    if (!m_linkOwnLock)
        return LockTurn::put();
    const qint64 before = monotonicNow();
    const int err = lockfiles::linkFile(m_ownLockPath, m_path);
    if (err == 0) {
        step(TurnStep::Linked);
        return holdOwnLink(before);
    }
    if (err == ENOENT) {
        step(TurnStep::LinkLockGone);
        return Put::Gone;  // the lock is gone (lifted): nothing to give back
    }
    if (err == EEXIST)
        return Put::Taken;
    // No hard links here (or the link refused otherwise): the turn is a file of its own from now on.
    step(TurnStep::LinkRefused);
    m_linkOwnLock = false;
    return LockTurn::put();
}

LockTurn::Put GiveBackTurn::holdOwnLink(qint64 since)
{
    // The turn is the lock's own file. It is read through the lock's own name, and the turn is held while
    // the turn's name names that very file (under the turn nobody else removes the lock, and no taker can
    // put another file under an existing name). Two waiters replacing a turn left behind at the same moment
    // may have swapped the link away for a few file operations: looked at again.
    m_since = since;
    m_linkedAt = since;
    m_ownLock = lockfiles::readFileKeptOpen(m_ownLockPath, m_fd);
    if (m_fd < 0) {
        if (m_ownLock.state == FileRead::State::Missing) {
            // The lock is gone (lifted): nothing to give back. The link made a moment ago may be had away
            // already: the lock's other owner (it was lifted and taken since) took it for its own left-over link
            // and gave its lock back, and another remover's turn stands under the name now. So the turn's name
            // is read through itself and removed only while it holds a file with this owner's bytes (only this
            // owner links a file with them), checked on the file held open, within the safe hold.
            int turnFd = -1;
            const FileRead turn = lockfiles::readFileKeptOpen(m_path, turnFd);
            if (turnFd >= 0) {
                if (turn.state == FileRead::State::Read && turn.bytes == m_lockBytes
                    && lockfiles::sameFile(turnFd, m_path) && withinSafeHold())
                    lockfiles::removeFile(m_path);
                lockfiles::closeFile(turnFd);
            }
            step(TurnStep::LockGoneAfterLink);
            return Put::Gone;
        }
        // It cannot be opened (another's rights): the link is removed while the turn's name and the lock's name
        // name one file, within the safe hold, and the lock is read under a turn of its own, which tells.
        if (lockfiles::sameFile(m_path, m_ownLockPath) && withinSafeHold())
            lockfiles::removeFile(m_path);
        step(TurnStep::LockUnopenable);
        m_linkOwnLock = false;
        return Put::Taken;
    }
    if (m_ownLock.state == FileRead::State::Read && m_ownLock.bytes != m_lockBytes) {
        // The lock is not its own: lifted, and another computer's now, whose lock is what the link put under
        // the turn's name. Nothing to give back, and the link is no turn of this owner: it is removed while
        // the turn's name names that file, within the safe hold (checked right before the call). A waiter
        // that has it away for a moment is waited for, every pause while the safe hold lasts.
        for (;;) {
            if (lockfiles::sameFile(m_fd, m_path)) {
                if (withinSafeHold())
                    lockfiles::removeFile(m_path);
                break;
            }
            if (!withinSafeHold())
                break;
            appSleeper().sleep(RemovalTurnPauseMs);
        }
        lockfiles::closeFile(m_fd);
        m_fd = -1;
        step(TurnStep::NotOwnLinkRemoved);
        return Put::Gone;
    }
    for (int look = 0; look < LinkedTurnLooks; ++look) {
        if (lockfiles::sameFile(m_fd, m_path)) {
            step(TurnStep::HeldOwnLink);
            return Put::Held;
        }
        appSleeper().sleep(RemovalTurnPauseMs);
    }
    step(TurnStep::LinkAway);
    // Away for good: the link stands elsewhere or comes back as a turn nobody holds, which the wait moves
    // away (it is this owner's lock).
    lockfiles::closeFile(m_fd);
    m_fd = -1;
    return Put::Taken;
}

LockTurn::Met GiveBackTurn::meet(const RemovalTurnLook& look)
{
    if (!m_linkOwnLock || look.turn.state != FileRead::State::Read || look.turn.bytes != m_lockBytes
        || !lockfiles::sameFile(look.turn.id, m_ownLockPath))
        return Met::Turn;
    // The turn is this owner's own lock (its bytes, the file under its name), linked by an earlier give-back
    // that left it, or linked just now by a share that answered EEXIST: nobody holds it. Moved away (a waiter
    // replacing it in the same moment gets back what it watched), then linked again after the pause. (A lock
    // lifted and taken by another since, whose give-back holds it as its turn, has that computer's bytes:
    // waited for as any turn.)
    if (replaceByMove(look.turn, false) != Replaced::Failed) {
        step(TurnStep::LeftOverLinkMoved);
        return Met::DealtWith;
    }
    // The share refused the move. The link that this give-back made (its last, within the safe hold since
    // then, checked right before the call) is removed instead while the name names the lock's file, and
    // linked again after the pause; any other is left, and the wait ends.
    if (m_linkedAt >= 0 && lockfiles::sameFile(look.turn.id, m_path)
        && monotonicNow() - m_linkedAt <= RemovalTurnSafeHoldMs && lockfiles::removeFile(m_path) == 0) {
        step(TurnStep::OwnLinkRemoved);
        return Met::DealtWith;
    }
    step(TurnStep::LeftOverLinkStays);
    return Met::End;
}

LockTurn::Staged GiveBackTurn::stage(const QString& staged, int& fd)
{
    if (!m_linkOwnLock)
        return LockTurn::stage(staged, fd);
    // The owner's lock under the temporary name: a new name, no new file.
    const FileRead own = lockfiles::readFileKeptOpen(m_ownLockPath, fd);
    if (fd < 0)
        return own.state == FileRead::State::Missing ? Staged::Gone : Staged::Failed;
    const int err = lockfiles::linkFileToOwnName(m_ownLockPath, staged);
    if (err != 0 || !lockfiles::sameFile(fd, staged)) {
        // Gone, or another lock under its name now (lifted and taken since): nothing to give back.
        if (err == 0)
            lockfiles::removeFile(staged);
        lockfiles::closeFile(fd);
        return err == 0 || err == ENOENT ? Staged::Gone : Staged::Failed;
    }
    return Staged::Ready;
}

LockTurn::Replaced GiveBackTurn::holdExchanged(int fd, qint64 before)
{
    if (!m_linkOwnLock)
        return LockTurn::holdExchanged(fd, before);
    lockfiles::closeFile(fd);
    switch (holdOwnLink(before)) {
    case Put::Held:
        return Replaced::Held;
    case Put::Gone:
        return Replaced::Gone;
    case Put::Taken:
    case Put::Failed:
        break;
    }
    return Replaced::Changed;
}

GiveBack giveBackOwnLock(const QString& folder, const QString& computer, const QString& path,
                         const QByteArray& written, TurnWait wait)
{
    if (written.isEmpty())
        return GiveBack::NotOwn;
    const GiveBackTurn turn(folder, computer, written, path, wait);
    const FileRead& now = turn.ownLock();
    if (!turn.held()) {
        if (turn.ownLockGone())
            return GiveBack::NotOwn;
        switch (turn.missed()) {
        case LockTurn::Missed::Cancelled:
            return GiveBack::Cancelled;
        case LockTurn::Missed::NotHad:
            return GiveBack::NoTurn;
        case LockTurn::Missed::Unreachable:
        case LockTurn::Missed::Nothing:
            break;
        }
        return GiveBack::Unreachable;
    }
    if (now.state == FileRead::State::Unreadable && now.error != EISDIR && now.error != EFBIG)
        return GiveBack::Failed;
    if (now.state != FileRead::State::Read || now.bytes != written)
        return GiveBack::NotOwn;
    lockRemovalMoment(LockRemover::Owner, path);
    switch (turn.remove(path)) {
    case LockTurn::Removal::Removed:
    // Not there, though read with the owner's bytes under the turn just before: the removal was made and its
    // reply lost (a share that sent the call again found the name gone). Nothing of the owner's is left.
    case LockTurn::Removal::Missing:
        return GiveBack::Removed;
    case LockTurn::Removal::HeldTooLong:
        return GiveBack::HeldTooLong;
    case LockTurn::Removal::Failed:
        break;
    }
    return GiveBack::Failed;
}
