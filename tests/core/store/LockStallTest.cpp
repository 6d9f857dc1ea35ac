// A remover that stalls while it holds the removal turn (a share that hangs for a minute after a reconnect,
// a suspended laptop, a stopped process) removes no lock that another computer holds. Each system call of an
// owner's give-back and of a lift is made to hang, before it is made or before its answer comes back, while
// the other computers go on: a lifter that has watched the turn from the moment it appeared replaces it once
// it has seen it unchanged for its limit, lifts the lock (it looks stale), and a third computer takes it.
#include "LockFixture.h"
#include "support/StoreFixture.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/LockLift.h"
#include "core/store/LockTurn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const QString kOwner = QStringLiteral("BESITZER-PC");  // its clock runs behind: its locks look stale at once
const QString kDead = QStringLiteral("TOTER-PC");      // died holding a lock long ago
const QString kLifter = QStringLiteral("HEBER-PC");    // the remover that stalls, when it is a lift
const QString kOther = QStringLiteral("ANDERER-PC");   // the other computer's user, who lifts meanwhile
const QString kThird = QStringLiteral("DRITTER-PC");   // takes the lock after that lift

// The system calls of a remover that stalls at given moments: moment 2k is just before its call k is made,
// 2k+1 just after it was made, before its answer comes back. A stall moves the clocks on by its milliseconds,
// and in that time `meanwhile` lets the other computers act. After each call the other computers look at the turn
// (`look`), as a waiting remover looks every pause, so that they know it from the moment it appeared. Calls
// made by the other computers pass through, neither counted nor stalled.
class StallingCalls : public LockSystemCalls {
public:
    StallingCalls(FixedClock& clock, FixedMonotonicClock& monotonic) : m_clock(clock), m_monotonic(monotonic) {}

    bool counting = false;
    std::map<int, qint64> stalls;  // moment -> milliseconds
    std::function<void()> meanwhile, look;
    std::vector<std::string> calls;  // "unlink BLOCKED.TXT", "create .BLOCKED.TXT.lift", ...

    int open(const char* path, int flags, mode_t mode) override
    {
        return step((flags & O_CREAT) ? "create" : "open", path, [&] { return LockSystemCalls::open(path, flags, mode); });
    }
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        return step("read", nullptr, [&] { return LockSystemCalls::read(fd, buffer, size); });
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        return step("write", nullptr, [&] { return LockSystemCalls::write(fd, buffer, size); });
    }
    int close(int fd) override { return step("close", nullptr, [&] { return LockSystemCalls::close(fd); }); }
    int fstat(int fd, struct stat* st) override
    {
        return step("fstat", nullptr, [&] { return LockSystemCalls::fstat(fd, st); });
    }
    int ftruncate(int fd, off_t length) override
    {
        return step("ftruncate", nullptr, [&] { return LockSystemCalls::ftruncate(fd, length); });
    }
    int stat(const char* path, struct stat* st) override
    {
        return step("stat", path, [&] { return LockSystemCalls::stat(path, st); });
    }
    int lstat(const char* path, struct stat* st) override
    {
        return step("lstat", path, [&] { return LockSystemCalls::lstat(path, st); });
    }
    int mkdir(const char* path, mode_t mode) override
    {
        return step("mkdir", path, [&] { return LockSystemCalls::mkdir(path, mode); });
    }
    int link(const char* from, const char* to) override
    {
        return step("link", to, [&] { return LockSystemCalls::link(from, to); });
    }
    int unlink(const char* path) override { return step("unlink", path, [&] { return LockSystemCalls::unlink(path); }); }
    int rename(const char* from, const char* to) override
    {
        return step("rename", from, [&] { return LockSystemCalls::rename(from, to); });
    }
    int exchange(const char* a, const char* b) override
    {
        return step("exchange", b, [&] { return LockSystemCalls::exchange(a, b); });
    }
    int listFolder(const char* path, std::vector<std::string>& names) override
    {
        return step("list", path, [&] { return LockSystemCalls::listFolder(path, names); });
    }

private:
    template <class Call>
    auto step(const char* what, const char* path, Call&& call) -> decltype(call())
    {
        if (!counting || m_inside)
            return call();
        const int k = int(calls.size());
        calls.push_back(std::string(what) + (path ? " " + QFileInfo(QFile::decodeName(path)).fileName().toStdString() : ""));
        stall(2 * k);
        const auto r = call();
        others(look);
        stall(2 * k + 1);
        return r;
    }
    void stall(int moment)
    {
        const auto it = stalls.find(moment);
        if (it == stalls.end())
            return;
        m_clock.advanceMs(it->second);
        m_monotonic.advanceMs(it->second);
        others(meanwhile);
    }
    void others(const std::function<void()>& act)
    {
        m_inside = true;
        if (act)
            act();
        m_inside = false;
    }

    FixedClock& m_clock;
    FixedMonotonicClock& m_monotonic;
    bool m_inside = false;
};

} // namespace

class LockStallTest : public LockFixture {
protected:
    LockStallTest()
    {
        makeDataFolder();
        QDir().mkpath(folder);
    }
    ~LockStallTest() override { setLockSystemCalls(nullptr); }

    // Who stalls.
    enum class Remover {
        OwnerFolder,  // the owner giving its folder lock back (FolderLock::release)
        OwnerRecord,  // the owner giving its record lock back (RecordLockBracket::release)
        LiftFolder,   // a user's "Ja" lifting a dead computer's folder lock
        LiftRecord,   // a user's "Ja" lifting a dead computer's record lock (under its own folder lock)
    };
    static const char* name(Remover r)
    {
        switch (r) {
        case Remover::OwnerFolder:
            return "owner's give-back of the folder lock";
        case Remover::OwnerRecord:
            return "owner's give-back of the record lock";
        case Remover::LiftFolder:
            return "lift of the folder lock";
        case Remover::LiftRecord:
            return "lift of the record lock";
        }
        return "";
    }
    static Kind kindOf(Remover r)
    {
        return r == Remover::OwnerFolder || r == Remover::LiftFolder ? Kind::Folder : Kind::Record;
    }

    // One run: the lock stands (the owner's, taken with its clock three hours behind, or a dead computer's),
    // the remover acts through `calls`, and `calls` stalls where it is told to.
    struct Run {
        bool removed = false;      // the remover reports the lock removed (given back, lifted)
        QByteArray lockAfter;      // what the lock's name holds when the remover is done
        bool othersActed = false;  // the other computer lifted the lock (or found it gone)
        bool thirdTook = false;    // and the third computer took it
        QByteArray thirdLock;      // what the third computer's lock held when it took it
    };
    Run run(Remover who, StallingCalls& calls)
    {
        Run r;
        const Kind kind = kindOf(who);
        // Every run in a record folder of its own, so that every run makes the same calls (what a run before
        // left in its folder, or a folder lock's sweep of old temporaries once an hour, is not met again).
        folder = recordFolder(appState().dataPath, QStringLiteral("Firma"), QStringLiteral("Invoice%1").arg(++m_runs));
        QDir().mkpath(folder);
        const QDateTime now = clock.now();
        OwnLock lock;
        const QString shownWorker = shownWorkerOf(who);
        const QDateTime shownSince = stale;
        if (who == Remover::OwnerFolder || who == Remover::OwnerRecord) {
            clock.set(stale);
            EXPECT_TRUE(lock.take(kind, folder, kOwner));
            clock.set(now);
        } else {
            QFile f(folder + lockName(kind));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(lockText(kDead, stale)) > 0);
        }
        // The other computers: their user lifts the lock that looks stale when no remover holds the turn, or
        // when they have seen the same turn for their limit; a third computer then takes the lock.
        calls.meanwhile = [&] {
            clock.advanceMs(behindMs);  // the others' clocks are right
            const RemovalTurnLook turn = lookAtRemovalTurn(folder);
            if (turn.turn.state == lockfiles::FileRead::State::Missing
                || (turn.turn.state == lockfiles::FileRead::State::Read && turn.unchangedMs >= RemovalTurnLeftBehindMs)) {
                if (who == Remover::LiftRecord) {
                    // The stalled lift's folder lock looks stale (its clock is behind): lifted first.
                    const LockHolder holder = readLockHolder(folder + FolderLockFile, QString(), noLockTime());
                    if (holder.read())
                        liftFolderLock(folder, kOther, holder.worker, holder.since);
                }
                if (kind == Kind::Folder)
                    liftFolderLock(folder, kOther, shownWorker, shownSince);
                else
                    liftRecordLock(folder, kOther, "12", shownWorker, shownSince);
                r.othersActed = true;
                r.thirdTook = takes(kind, kThird);
                if (r.thirdTook)
                    r.thirdLock = readLock(kind);
            }
            clock.advanceMs(-behindMs);
        };
        calls.look = [&] { lookAtRemovalTurn(folder); };
        calls.calls.clear();
        setLockSystemCalls(&calls);
        calls.counting = true;
        switch (who) {
        case Remover::OwnerFolder:
            r.removed = lock.release();
            EXPECT_FALSE(lock.folderLock->held());
            break;
        case Remover::OwnerRecord:
            r.removed = lock.release();
            break;
        case Remover::LiftFolder:
            r.removed = liftFolderLock(folder, kLifter, shownWorker, shownSince).outcome == Lift::Lifted;
            break;
        case Remover::LiftRecord:
            behindMs = 3 * 3600 * 1000;  // the stalled lift's clock is behind: its folder lock looks stale
            clock.advanceMs(-behindMs);
            r.removed = liftRecordLock(folder, kLifter, "12", shownWorker, shownSince).outcome == Lift::Lifted;
            clock.advanceMs(behindMs);
            behindMs = 0;
            break;
        }
        calls.counting = false;
        setLockSystemCalls(nullptr);
        r.lockAfter = readLock(kind);
        return r;
    }

    // The position of a call among the remover's calls; -1 when it made none such.
    static int stepOf(const std::vector<std::string>& steps, const std::string& call)
    {
        const auto it = std::find(steps.begin(), steps.end(), call);
        return it == steps.end() ? -1 : int(it - steps.begin());
    }

    // What the lock's name holds in the run's folder.
    QByteArray readLock(Kind kind) const
    {
        QFile f(folder + lockName(kind));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString shownWorkerOf(Remover r)
    {
        return r == Remover::OwnerFolder ? kOwner : r == Remover::OwnerRecord ? GetLocalComputerName() : kDead;
    }

    qint64 behindMs = 0;  // how far the stalled remover's clock is behind the others'
    int m_runs = 0;
};

// Each system call of the give-backs and lifts hangs for 15 s and for 70 s (a share's hiccup of a minute), before
// it is made and before its answer comes back, and for five minutes at each of those moments before the last
// check of the remover's hold. Whenever the other computer could lift the lock meanwhile (no turn stood, or it
// had seen the same turn for its limit) and the third computer took it, the remover never removes the third
// computer's lock, and nobody holds the folder beside the third. Where the others could not act, a remover
// that stalled while it held the turn, before that check, removes nothing (its lock is not given back, and it
// says so); one that stalled anywhere else removes its lock.
TEST_F(LockStallTest, ARemoverThatStallsRemovesNoLockAnotherComputerHolds)
{
    for (const Remover who : {Remover::OwnerFolder, Remover::OwnerRecord, Remover::LiftFolder, Remover::LiftRecord}) {
        SCOPED_TRACE(name(who));
        const Kind kind = kindOf(who);
        const std::string lock = "unlink " + lockName(kind).toStdString();
        // The calls of the remover when nothing stalls; the first removal of the lock is the call right after
        // the last check, and the hold starts just before the call that takes the turn.
        StallingCalls calls(clock, monotonic);
        const Run plain = run(who, calls);
        ASSERT_TRUE(plain.removed);
        const std::vector<std::string> steps = calls.calls;
        const int removal = stepOf(steps, lock);
        const bool owner = who == Remover::OwnerFolder || who == Remover::OwnerRecord;
        const int taking = stepOf(steps, owner ? "link .BLOCKED.TXT.lift" : "create .BLOCKED.TXT.lift");
        ASSERT_GE(removal, 0);
        ASSERT_GE(taking, 0);
        ASSERT_LT(taking, removal);
        int acted = 0;
        for (const qint64 stallMs : {qint64(15000), qint64(70000), qint64(300000)}) {
            for (int moment = 0; moment < 2 * int(steps.size()); ++moment) {
                if (stallMs == 300000 && moment >= 2 * removal)
                    break;  // five minutes only before the last check
                SCOPED_TRACE(std::to_string(stallMs / 1000) + " s " + (moment % 2 ? "after " : "before ")
                             + steps[size_t(moment / 2)]);
                StallingCalls stalling(clock, monotonic);
                stalling.stalls[moment] = stallMs;
                const Run r = run(who, stalling);
                acted += r.thirdTook ? 1 : 0;
                if (r.thirdTook) {
                    EXPECT_EQ(readLock(kind), r.thirdLock) << "the third computer's lock was removed";
                    if (kind == Kind::Folder) {
                        QDateTime since;
                        QString worker;
                        EXPECT_FALSE(TryLockFolder(folder, kOwner, true, since, worker));
                        EXPECT_EQ(worker, kThird);
                    }
                }
                if (!r.othersActed) {
                    // Alone, the remover removes its lock unless it stalled while holding the turn, before the
                    // last check; then the lock stays as it was.
                    const bool stalledHolding = moment >= 2 * taking && moment < 2 * removal;
                    EXPECT_EQ(r.removed, !stalledHolding);
                    EXPECT_EQ(r.lockAfter.isEmpty(), r.removed);
                    if (!r.removed) {
                        EXPECT_TRUE(r.lockAfter.contains(shownWorkerOf(who).toUtf8()));
                    }
                }
            }
        }
        // The other computers did get to act: for the stalls before the turn was taken, and for five minutes.
        EXPECT_GT(acted, 0);
        std::printf("%s: %zu calls, the turn taken at call %d, the lock removed at call %d; the third computer took "
                    "the lock in %d of the stalled runs\n",
                    name(who), steps.size(), taking, removal, acted);
    }
}

// What stays open, measured: the removal call itself, made right after the last check, hangs (a share that
// delivers it a long while later). A hang shorter than the limit minus the hold at the check is done before
// any other computer may judge the turn left behind; a longer one can still remove the lock a third computer
// took meanwhile. Found here by halving, for a check made at once and for one made at the end of the safe hold.
TEST_F(LockStallTest, WhatStaysOpenIsARemovalCallThatHangsPastTheLimitAfterTheLastCheck)
{
    StallingCalls calls(clock, monotonic);
    ASSERT_TRUE(run(Remover::OwnerFolder, calls).removed);
    const int removal = stepOf(calls.calls, "unlink BLOCKED.TXT");
    ASSERT_GT(removal, 0);
    for (const qint64 held : {qint64(0), RemovalTurnSafeHoldMs}) {
        SCOPED_TRACE(held);
        // Whether a hang of `ms` in the removal call lets the owner remove the third computer's lock.
        const auto removesThirds = [&](qint64 ms) {
            StallingCalls stalling(clock, monotonic);
            if (held > 0)
                stalling.stalls[2 * removal - 1] = held;  // the answer of the call before the check comes late
            stalling.stalls[2 * removal] = ms;
            const Run r = run(Remover::OwnerFolder, stalling);
            EXPECT_TRUE(r.removed);  // the check passed
            return r.thirdTook && readLock(Kind::Folder) != r.thirdLock;
        };
        qint64 safe = 0, unsafe = 10 * 60 * 1000;
        ASSERT_FALSE(removesThirds(safe));
        ASSERT_TRUE(removesThirds(unsafe));
        while (unsafe - safe > 1) {
            const qint64 mid = (safe + unsafe) / 2;
            (removesThirds(mid) ? unsafe : safe) = mid;
        }
        std::printf("a removal call that hangs %lld ms or longer after the last check (the turn held %lld ms at "
                    "it) removes the lock a third computer took meanwhile; up to %lld ms it never does\n",
                    static_cast<long long>(unsafe), static_cast<long long>(held), static_cast<long long>(safe));
        EXPECT_EQ(unsafe, RemovalTurnLeftBehindMs - held);
        EXPECT_GT(safe, RemovalCallHangMs);
    }
}
