#include "core/store/LockTurn.h"
#include "core/common/AtomicFile.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/LockHolder.h"
#include "core/store/LockMessages.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

// The removal turn of a lift, UnlockFolder, UnlockRecordFile and of a lock file's removal after a failed
// write: a file of its own. (An owner giving its lock back takes the turn by linking its lock under the
// turn's name, and waits and replaces a turn left behind as here: GiveBackTurn.cpp.)
//
// What each name holds at each step: the table in TurnSteps.cpp, which the code reports step by step
// (step()) and the store's tests check.
//
// The turn is judged left behind only by what this computer saw (the same turn for RemovalTurnLeftBehindMs
// of its own monotonic clock), never by another computer's clock. A remover that takes the turn at t0 issues
// its last removal call by t0 + RemovalTurnSafeHoldMs; a waiter can first see the turn after t0 and judges
// it no earlier than RemovalTurnLeftBehindMs later: a removal call that hangs up to RemovalCallHangMs (and
// ten seconds more) after the check is done before anyone replaces the turn. What stays open: a call that
// hangs longer than that after the last check (RemovalTurnLeftBehindMs minus the hold at the check), and on
// file systems without the exchange the moment of a move (TurnStep::PutBack).

namespace {

using lockfiles::Created;
using lockfiles::FileRead;

qint64 monotonicNow() { return appMonotonicClock().elapsedMs(); }

// A turn this program writes carries a random number; an owner's lock linked as its turn, or an empty turn
// (its write failed), does not.
bool carriesNonce(const QByteArray& bytes) { return bytes.contains("\r\nNonce="); }

// The same turn as one looked at before: the same bytes, and without a random number the same file with the
// same change time (a lock linked under the turn's name again later, whose bytes are the same, is another
// turn: the new name moved its change time).
bool sameTurn(const FileRead& a, const FileRead& b)
{
    if (a.state != FileRead::State::Read || b.state != FileRead::State::Read || a.bytes != b.bytes)
        return false;
    return carriesNonce(a.bytes)
           || (a.id.device == b.id.device && a.id.inode == b.id.inode && a.id.changedNs == b.id.changedNs);
}

// What came out of an exchange or a move is the turn watched: the same bytes, and without a random number the
// same file (the move itself moved its change time).
bool cameOut(const FileRead& out, const FileRead& watched)
{
    if (out.state != FileRead::State::Read || watched.state != FileRead::State::Read || out.bytes != watched.bytes)
        return false;
    return carriesNonce(out.bytes) || (out.id.device == watched.id.device && out.id.inode == watched.id.inode);
}

// A turn of its own is written as a lock is, a computer and a time, and carries the process and a random
// number: two turns never have the same bytes. The time is when the turn is taken, but a give-back's turn of
// its own starts with its lock's bytes, and the owner's linked turn is its lock's own file (GiveBackTurn.cpp):
// both carry the time the lock was taken, which may be hours ago. No computer of this version reads that time:
// a turn is judged only by how long this computer has seen it unchanged (lookAtRemovalTurn). The first
// version with a turn (which only lifts took) judged it by that time, one older than a minute left behind: to
// such a program a give-back's turn may look left behind at once; a later one judged it after 10.25 s of
// seeing it. The guarantees hold when every computer runs this version (README).
QByteArray turnContent(const QString& computer, const QByteArray& lockBytes)
{
    const auto draw = [] { return QByteArray::number(quint64(appRandom().next() * 9007199254740992.0), 16); };
    return (lockBytes.isEmpty() ? lockFileContent(computer, appClock().now()) : lockBytes) + "Process="
           + QByteArray::number(qint64(::getpid())) + "\r\nNonce=" + draw() + draw() + "\r\n";
}

// How often a turn that vanished between the create and the look (given back in that moment) is taken
// again at once, before the waiter pauses.
constexpr int TurnVanishedRetries = 100;

// The turns this thread has seen, with the monotonic time of the first look that saw each. In the program every
// lock operation runs on the window's thread: these are the computer's; in the stress run, where each thread
// stands for a computer, each its own.
struct SeenTurn {
    FileRead turn;
    qint64 since = 0;
};

} // namespace

RemovalTurnCounts& removalTurnCounts()
{
    static RemovalTurnCounts counts;
    return counts;
}

RemovalTurnLook lookAtRemovalTurn(const QString& folder)
{
    thread_local QHash<QString, SeenTurn> seen;
    const QString path = folder + RemovalTurnFile;
    RemovalTurnLook look;
    look.turn = lockfiles::readFile(path);
    const qint64 now = monotonicNow();
    if (look.turn.state != FileRead::State::Read) {
        seen.remove(path);
        return look;
    }
    const auto it = seen.constFind(path);
    if (it != seen.constEnd() && sameTurn(it->turn, look.turn))
        look.unchangedMs = now - it->since;
    else
        seen.insert(path, {look.turn, now});
    return look;
}

LockTurn::LockTurn(const QString& folder, const QString& computer, TurnWait wait)
    : LockTurn(folder, computer, QByteArray(), wait)
{
    take();
}

LockTurn::LockTurn(const QString& folder, const QString& computer, const QByteArray& contentHead, TurnWait wait)
    : m_folder(folder), m_path(folder + RemovalTurnFile), m_computer(computer), m_wait(wait),
      m_contentHead(contentHead)
{
}

const QByteArray& LockTurn::content()
{
    if (m_content.isEmpty())
        m_content = turnContent(m_computer, m_contentHead);
    return m_content;
}

bool LockTurn::withinSafeHold() const { return monotonicNow() - m_since <= RemovalTurnSafeHoldMs; }

void LockTurn::step(TurnStep s, const QString& staged, const QString& lock) const
{
    turnStepReached(s, {m_path, lock.isEmpty() ? m_stepLock : lock, m_contentHead, m_content, staged});
}

LockTurn::Put LockTurn::take()
{
    // The folders whose turn this thread (in the program: the window's) waited for in vain, with the user's
    // action that waited and how the wait ended: that action does not wait for it again, and tells the same.
    struct InVain {
        quint64 action = 0;
        Missed why = Missed::NotHad;
    };
    thread_local QHash<QString, InVain> waitedInVain;
    const auto it = waitedInVain.constFind(m_folder);
    const bool waitedInThisAction = it != waitedInVain.constEnd() && it->action == ui::waits().action();
    const bool mayWait = m_wait == TurnWait::Wait && !waitedInThisAction;
    const auto notHad = [&](Missed why) {
        step(mayWait ? TurnStep::GivenUp : TurnStep::NotWaited);
        m_missed = waitedInThisAction ? it->why : why;
        if (mayWait)
            waitedInVain.insert(m_folder, {ui::waits().action(), why});
        return Put::Failed;
    };
    const auto failed = [&] {
        step(TurnStep::NotReached);
        m_missed = Missed::Unreachable;
        return Put::Failed;
    };
    ui::Waiting waiting;
    const qint64 start = monotonicNow();
    qint64 paused = 0, pausedOnPassing = 0;
    int vanished = 0;
    // A random part of a second more, so that waiters that saw a turn left behind at the same moment replace it
    // one after the other (on a share without the exchange, two replacing it at the same moment open the
    // window below).
    const qint64 leftBehindMs = RemovalTurnLeftBehindMs + qint64(appRandom().next() * RemovalTurnStandingMs);
    for (;;) {
        const Put attempt = put();
        if (attempt == Put::Held) {
            m_held = true;
            return Put::Held;
        }
        if (attempt == Put::Gone)
            return Put::Gone;
        const RemovalTurnLook look = lookAtRemovalTurn(m_folder);
        // A folder in its place is no turn that ends; a turn that cannot be read now (another computer's
        // rights) is waited for as any turn, but never judged left behind.
        if (look.turn.state == FileRead::State::Unreadable && look.turn.error == EISDIR)
            return failed();
        if (look.turn.state == FileRead::State::Missing) {
            // Nothing in the way, and the turn could not be made: the folder cannot be reached or written.
            if (attempt == Put::Failed)
                return failed();
            if (++vanished < TurnVanishedRetries)
                continue;
        }
        vanished = 0;
        const Met met = meet(look);
        if (met == Met::End)
            return failed();
        if (met == Met::Turn)
            step(TurnStep::InTheWay);
        if (met == Met::Turn && look.unchangedMs >= leftBehindMs) {
            switch (replace(look.turn)) {
            case Replaced::Held:
                m_held = true;
                return Put::Held;
            case Replaced::Gone:
                return Put::Gone;
            case Replaced::Failed:
                return failed();
            case Replaced::Changed:
                continue;
            }
        }
        if (!mayWait)
            return notHad(Missed::NotHad);
        // Passing turns, or one that cannot be read: given up after RemovalTurnGiveUpMs of pauses. A turn that
        // stands is waited out until it is judged.
        const bool passing =
            look.turn.state != FileRead::State::Read || look.unchangedMs < RemovalTurnStandingMs;
        if (std::max(monotonicNow() - start, paused) >= RemovalTurnLongestWaitMs
            || (passing && pausedOnPassing >= RemovalTurnGiveUpMs))
            return notHad(Missed::NotHad);
        const QString holder = look.turn.state == FileRead::State::Read
                                   ? lockHolderOf(look.turn.bytes, QString(), QDateTime()).worker
                                   : QString();
        if (!waiting.pause({removalTurnWaitText(m_folder, holder), RemovalTurnLongestWaitMs}, RemovalTurnPauseMs))
            return notHad(Missed::Cancelled);
        paused += RemovalTurnPauseMs;
        if (passing)
            pausedOnPassing += RemovalTurnPauseMs;
    }
}

LockTurn::Put LockTurn::put()
{
    const qint64 before = monotonicNow();
    bool complete = false;
    QString error;
    // Taken also when its write failed (a full disk must not keep a lock from being given back): the empty
    // file is this turn as well.
    switch (lockfiles::createDirectly(m_path, content(), complete, error, &m_fd)) {
    case Created::Yes:
        m_since = before;
        step(TurnStep::Created);
        return Put::Held;
    case Created::Exists:
        return Put::Taken;
    case Created::Failed:
        break;
    }
    return Put::Failed;
}

LockTurn::Met LockTurn::meet(const RemovalTurnLook&) { return Met::Turn; }

LockTurn::Staged LockTurn::stage(const QString& staged, int& fd)
{
    bool complete = false;
    QString error;
    // An empty new turn (its write failed: a full disk) replaces as well, as take() takes one: it is known by
    // its file.
    return lockfiles::createDirectly(staged, content(), complete, error, &fd) == Created::Yes ? Staged::Ready
                                                                                               : Staged::Failed;
}

LockTurn::Replaced LockTurn::holdExchanged(int fd, qint64 before)
{
    m_fd = fd;
    m_since = before;
    return Replaced::Held;
}

LockTurn::Removal LockTurn::remove(const QString& path) const
{
    if (!m_held)
        return Removal::Failed;
    if (!withinSafeHold()) {
        ++removalTurnCounts().heldTooLong;
        step(TurnStep::HeldTooLong);
        return Removal::HeldTooLong;
    }
    step(TurnStep::LockRemoved, QString(), path);
    const int err = lockfiles::removeFile(path);
    return err == 0 ? Removal::Removed : err == ENOENT ? Removal::Missing : Removal::Failed;
}

void LockTurn::giveBack()
{
    if (!m_held)
        return;
    m_held = false;
    if (lockfiles::sameFile(m_fd, m_path)) {
        if (withinSafeHold()) {
            lockfiles::removeFile(m_path);
            step(TurnStep::GivenBack);
        } else {
            ++removalTurnCounts().heldTooLong;
            step(TurnStep::LeftStanding);
        }
    }
    lockfiles::closeFile(m_fd);
    m_fd = -1;
}

LockTurn::Replaced LockTurn::replace(const FileRead& watched)
{
    const QString staged = stagingFileName(m_path);
    int fd = -1;
    switch (stage(staged, fd)) {
    case Staged::Ready:
        break;
    case Staged::Failed:
        return Replaced::Failed;
    case Staged::Gone:
        return Replaced::Gone;
    }
    const auto drop = [&](Replaced r) {
        if (lockfiles::sameFile(fd, staged))
            lockfiles::removeFile(staged);
        lockfiles::closeFile(fd);
        return r;
    };
    // Looked at once more right before the exchange: another waiter may have replaced it just now.
    if (!sameTurn(lockfiles::readFile(m_path), watched))
        return drop(Replaced::Changed);
    step(TurnStep::Staged, staged);
    const qint64 before = monotonicNow();
    const int err = lockfiles::exchangeFiles(staged, m_path);
    if (err == 0) {
        if (cameOut(lockfiles::readFile(staged), watched)) {
            step(TurnStep::Exchanged, staged);
            lockfiles::removeFile(staged);
            ++removalTurnCounts().replaced;
            return holdExchanged(fd, before);
        }
        // Not the turn watched (another waiter replaced it in the same moment): back in one step. What
        // comes out is this waiter's own, removed; anything else is left for the sweep of temporaries.
        lockfiles::exchangeFiles(staged, m_path);
        step(TurnStep::ExchangedBack, staged);
        return drop(Replaced::Changed);
    }
    if (err == ENOENT)
        return drop(Replaced::Changed);  // given back in this moment
    if (!lockfiles::exchangeUnsupported(err))
        return drop(Replaced::Failed);
    drop(Replaced::Changed);
    return replaceByMove(watched, true);
}

LockTurn::Replaced LockTurn::replaceByMove(const FileRead& watched, bool counted)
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
    step(TurnStep::MovedAway, moved);
    const FileRead out = lockfiles::readFile(moved);
    if (cameOut(out, watched) || out.state != FileRead::State::Read) {
        step(TurnStep::MovedOutWatched, moved);
        // The turn left behind is gone; the name is taken as any turn is (another may be first).
        if (lockfiles::removeFile(moved) == 0 && out.state == FileRead::State::Read && counted)
            ++removalTurnCounts().replaced;
        return Replaced::Changed;
    }
    // Another's turn, taken after the one watched went: back under its name (its holder knows it by its
    // bytes), unless a third took the name meanwhile.
    ++removalTurnCounts().putBack;
    QString error;
    if (lockfiles::putBack(moved, m_path, out.bytes, error) == Created::Exists)
        ++removalTurnCounts().putBackTaken;
    step(TurnStep::PutBack, moved);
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
