#include "core/store/LockTurn.h"
#include "core/common/AtomicFile.h"
#include "core/common/Seams.h"
#include "core/store/LockHolder.h"

#include <cerrno>
#include <unistd.h>

// What each name holds, step by step. "turn" is ".BLOCKED.TXT.lift"; "S" is a temporary of this waiter
// (stagingFileName of the turn); T is the turn this waiter watched, N its own, X whatever else.
//
//   step                                                        turn        S
//   take: create the turn exclusively, one write of N           N           -      held
//     the name is taken: look at it every pause                 T           -
//     T changes (given back, another's now): watch afresh       X           -
//   T unchanged (the same bytes) across the whole wait:
//     write N into S, look at the turn once more (still T)      T           N
//     exchange S and turn in one step                           N           T
//     T came out: remove S                                      N           -      held
//     X came out instead (another waiter replaced T in the
//     same moment): exchange back                               X           N
//     remove S when it holds N                                  X           -      wait again
//   without the exchange (a network share refuses it):
//     look at the turn once more (still T), move it to S        (empty)     T
//     T came out: remove S, take as above                       N or X      -
//     X came out: put X back (a hard link to it, or a copy      X           -      wait again
//     with its bytes), remove S
//       From the move to the put-back the name is empty: when another waiter replaced T in the very
//       moment between this waiter's last look and its move, and a third remover creates its turn in
//       that empty moment, X's holder and the third hold the turn at once. That window stays on file
//       systems without the exchange; it is counted in putBack (and putBackTaken when the third is still
//       there at the put-back).
//   give back: only while the turn is still the file N          (empty)     -
//   (that this holder keeps open) remove it
//
// A lock's owner giving it back takes the turn by linking its lock file L under the turn's name (no new
// file, as a give-back comes with every save); that fails while another holds the turn, and the owner then
// waits as above.
//
//   step                                                        lock        turn
//   link the lock under the turn's name                         L           L
//     the lock is gone (lifted): nothing to give back           (empty)     -
//   open the lock's name; the turn's name names that file       L           L      held
//     (another waiter swapped the link away for a moment:       L           X
//     looked at again; away for good: wait as above)
//   L holds the owner's bytes: remove the lock's name           (empty)     L
//   give back as above                                          (empty)     (empty)
//
// The turn is judged left behind only by what this computer saw (the same turn for its own whole wait),
// never by a time: another computer's clock may be ahead or behind. What no file protocol closes: a
// holder that stalls (a stopped process, a suspended machine) for longer than the whole wait while
// holding the turn can have it replaced, and then acts beside the new holder when it wakes.

namespace {

using lockfiles::Created;
using lockfiles::FileRead;

// The same turn: the same bytes, and (when it holds none: a turn whose write failed, or whose holder
// broke off before it) the same file.
bool sameTurn(const FileRead& a, const FileRead& b)
{
    if (a.state != FileRead::State::Read || b.state != FileRead::State::Read || a.bytes != b.bytes)
        return false;
    return !a.bytes.isEmpty()
           || (a.id.device == b.id.device && a.id.inode == b.id.inode && a.id.modifiedNs == b.id.modifiedNs);
}

// The turn names its holder and the time as a lock does (a program of an older version judges a turn by
// that time), and carries a random number: two turns never have the same bytes.
QByteArray turnContent(const QString& computer, const QByteArray& lockBytes)
{
    const auto draw = [] { return QByteArray::number(quint64(appRandom().next() * 9007199254740992.0), 16); };
    return (lockBytes.isEmpty() ? lockFileContent(computer, appClock().now()) : lockBytes) + "Process="
           + QByteArray::number(qint64(::getpid())) + "\r\nNonce=" + draw() + draw() + "\r\n";
}

// How often the turn's name is looked at for the link of a give-back before the link counts as away.
constexpr int LinkedTurnLooks = 3;

// How often a turn that vanished between the create and the look (given back in that moment) is taken
// again at once, before the waiter pauses.
constexpr int TurnVanishedRetries = 100;

} // namespace

RemovalTurnCounts& removalTurnCounts()
{
    static RemovalTurnCounts counts;
    return counts;
}

LockTurn::LockTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes)
    : m_path(folder + RemovalTurnFile)
{
    take(computer, lockBytes);
}

LockTurn::LockTurn(const QString& folder, const QString& computer, const QByteArray& lockBytes,
                   const QString& ownLock)
    : m_path(folder + RemovalTurnFile)
{
    const int err = lockfiles::linkFile(ownLock, m_path);
    if (err == ENOENT) {
        m_ownLockGone = true;  // the lock is gone (lifted): nothing to give back
        return;
    }
    if (err == 0) {
        // The turn is the lock's own file. It is read through the lock's own name, and the turn is held
        // while the turn's name names that very file (under the turn nobody else removes the lock, and no
        // taker can put another file under an existing name). Two waiters replacing a turn left behind at
        // the same moment may have swapped the link away for a few file operations: looked at again.
        m_ownLock = lockfiles::readFileKeptOpen(ownLock, m_fd);
        if (m_fd >= 0) {
            for (int look = 0; look < LinkedTurnLooks; ++look) {
                if (lockfiles::sameFile(m_fd, m_path)) {
                    m_held = true;
                    return;
                }
                appSleeper().sleep(RemovalTurnPauseMs);
            }
            // Away for good: the link stands elsewhere or comes back as a turn nobody holds, which the
            // wait below judges left behind.
            lockfiles::closeFile(m_fd);
            m_fd = -1;
        } else {
            lockfiles::removeFile(m_path);  // cannot be opened: not kept as the turn
        }
    }
    take(computer, lockBytes);
    if (m_held)
        m_ownLock = lockfiles::readFile(ownLock, false);
}

void LockTurn::take(const QString& computer, const QByteArray& lockBytes)
{
    m_content = turnContent(computer, lockBytes);
    FileRead watched;
    int watchedMs = 0, waitedMs = 0, vanished = 0;
    for (;;) {
        bool complete = false;
        QString error;
        // Taken also when its write failed (a full disk must not keep a lock from being given back): the
        // empty file is this turn as well.
        switch (lockfiles::createDirectly(m_path, m_content, complete, error, &m_fd)) {
        case Created::Yes:
            m_held = true;
            return;
        case Created::Failed:
            return;
        case Created::Exists:
            break;
        }
        const FileRead now = lockfiles::readFile(m_path);
        // A folder in its place is no turn that ends; a turn that cannot be read now (another computer's
        // rights) is waited for as any turn, but never judged left behind.
        if (now.state == FileRead::State::Unreadable && now.error == EISDIR)
            return;
        if (now.state == FileRead::State::Missing && ++vanished < TurnVanishedRetries)
            continue;
        vanished = 0;
        if (!sameTurn(now, watched)) {
            watched = now;
            watchedMs = 0;
        } else if (watchedMs >= RemovalTurnLeftBehindMs) {
            switch (replace(watched)) {
            case Replaced::Held:
                m_held = true;
                return;
            case Replaced::Failed:
                return;
            case Replaced::Changed:
                watched = FileRead();
                continue;
            }
        }
        if (waitedMs >= RemovalTurnGiveUpMs)
            return;
        appSleeper().sleep(RemovalTurnPauseMs);
        watchedMs += RemovalTurnPauseMs;
        waitedMs += RemovalTurnPauseMs;
    }
}

void LockTurn::giveBack()
{
    if (!m_held)
        return;
    m_held = false;
    if (lockfiles::sameFile(m_fd, m_path))
        lockfiles::removeFile(m_path);
    lockfiles::closeFile(m_fd);
    m_fd = -1;
}

LockTurn::Replaced LockTurn::replace(const FileRead& watched)
{
    const QString staged = stagingFileName(m_path);
    bool complete = false;
    QString error;
    int fd = -1;
    // An empty new turn (its write failed: a full disk) replaces as well, as take() takes one: it is known by
    // its file.
    if (lockfiles::createDirectly(staged, m_content, complete, error, &fd) != Created::Yes)
        return Replaced::Failed;
    const auto drop = [&](Replaced r) {
        if (lockfiles::sameFile(fd, staged))
            lockfiles::removeFile(staged);
        lockfiles::closeFile(fd);
        return r;
    };
    // Looked at once more right before the exchange: another waiter may have replaced it just now.
    if (!sameTurn(lockfiles::readFile(m_path), watched))
        return drop(Replaced::Changed);
    const int err = lockfiles::exchangeFiles(staged, m_path);
    if (err == 0) {
        if (sameTurn(lockfiles::readFile(staged), watched)) {
            lockfiles::removeFile(staged);
            ++removalTurnCounts().replaced;
            m_fd = fd;
            return Replaced::Held;
        }
        // Not the turn watched (another waiter replaced it in the same moment): back in one step. What
        // comes out is this waiter's own, removed; anything else is left for the sweep of temporaries.
        lockfiles::exchangeFiles(staged, m_path);
        return drop(Replaced::Changed);
    }
    if (err == ENOENT)
        return drop(Replaced::Changed);  // given back in this moment
    if (!lockfiles::exchangeUnsupported(err))
        return drop(Replaced::Failed);
    drop(Replaced::Changed);
    return replaceByMove(watched);
}

LockTurn::Replaced LockTurn::replaceByMove(const FileRead& watched)
{
    // The name is empty from the move to the put-back: looked at once more right before the move, so that
    // a turn replaced by another waiter just now is not moved.
    if (!sameTurn(lockfiles::readFile(m_path), watched))
        return Replaced::Changed;
    const QString moved = stagingFileName(m_path);
    const int err = lockfiles::moveFile(m_path, moved);
    if (err == ENOENT)
        return Replaced::Changed;
    if (err != 0)
        return Replaced::Failed;
    const FileRead out = lockfiles::readFile(moved);
    if (sameTurn(out, watched) || out.state != FileRead::State::Read) {
        // The turn left behind is gone; the name is taken as any turn is (another may be first).
        if (lockfiles::removeFile(moved) == 0 && out.state == FileRead::State::Read)
            ++removalTurnCounts().replaced;
        return Replaced::Changed;
    }
    // Another's turn, taken after the one watched went: back under its name (its holder knows it by its
    // bytes), unless a third took the name meanwhile.
    ++removalTurnCounts().putBack;
    QString error;
    if (lockfiles::putBack(moved, m_path, out.bytes, error) == Created::Exists)
        ++removalTurnCounts().putBackTaken;
    lockfiles::removeFile(moved);
    return Replaced::Changed;
}

namespace {
std::function<void(LockRemover, const QString&)>& removalHook()
{
    static std::function<void(LockRemover, const QString&)> hook;
    return hook;
}
} // namespace

void lockRemovalMoment(LockRemover by, const QString& path)
{
    if (removalHook())
        removalHook()(by, path);
}

void setLockRemovalHook(std::function<void(LockRemover by, const QString& path)> hook)
{
    removalHook() = std::move(hook);
}
