// Removals of lock files take turns through the folder's removal turn: an owner's give-back and a lift
// after the user's "Ja" never act in each other's gap, the turn is judged by what this computer saw and not
// by a clock, and the ways a share without hard links or without the exchange is served are chosen on the
// error numbers it answers.
#include "LockFixture.h"
#include "support/StoreFixture.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/store/LockDialogs.h"
#include "core/store/LockFiles.h"
#include "core/store/LockTurn.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordLockBracket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>

using namespace testsupport;

namespace {

const QString kOwner = QStringLiteral("BESITZER-PC");  // its lock looks stale to the others
const QString kWorking = QStringLiteral("ARBEITS-PC");
const QString kThird = QStringLiteral("DRITTER-PC");
const QString kTurn = QStringLiteral(".BLOCKED.TXT.lift");

// A pause of the test's own thread costs nothing and is counted (as the fixture's sleeper counts, and it moves
// the monotonic clock as well); a pause of any other thread really sleeps a millisecond and is counted apart,
// so that a thread waiting for the removal turn lets the test go on, and the test sees that it waits.
class ThreadSleeper : public Sleeper {
public:
    explicit ThreadSleeper(FixedMonotonicClock& monotonic) : m_monotonic(monotonic) {}
    void sleep(int ms) override
    {
        if (std::this_thread::get_id() == m_main) {
            ++mainPauses;
            mainMs += ms;
            if (movesClock)
                m_monotonic.advanceMs(ms);
            return;
        }
        ++otherPauses;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits until another thread has paused `pauses` times more (then true), or until `finished`.
    bool otherWaits(const std::atomic<bool>& finished, int pauses = 3) const
    {
        const int start = otherPauses;
        while (!finished && otherPauses - start < pauses)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return otherPauses - start >= pauses;
    }
    std::atomic<int> mainPauses{0}, otherPauses{0};
    std::atomic<qint64> mainMs{0};
    // False while the test's own thread acts as another computer inside a remover's hold: that computer's
    // waiting is no time the remover stalls for.
    bool movesClock = true;

private:
    FixedMonotonicClock& m_monotonic;
    std::thread::id m_main = std::this_thread::get_id();
};

// A removal turn left behind by a computer that died holding it; every turn carries a random number of its own.
QByteArray deadTurn(int nonce)
{
    return "[Worker]\r\nWorker=TOTER-PC\r\nBlocked=45429,25\r\nProcess=4711\r\nNonce=1f2e3d" + QByteArray::number(nonce)
           + "\r\n";
}

bool endsWith(const char* path, const char* name)
{
    const size_t n = std::strlen(path), m = std::strlen(name);
    return n >= m && std::strcmp(path + n - m, name) == 0;
}

// The system calls as a share answers them: one call on names ending with `name` fails with `error`;
// the others go to the system. Records the moves it was asked for.
class ShareCalls : public LockSystemCalls {
public:
    enum class Call { None, Link, Exchange };
    Call failing = Call::None;
    int error = 0;
    const char* name = "";
    int failed = 0;
    QStringList moved;        // "from -> to", file names only
    QStringList failedLinks;  // the names a link was refused for

    int link(const char* from, const char* to) override
    {
        if (failing == Call::Link && endsWith(to, name)) {
            failedLinks << QFileInfo(QFile::decodeName(to)).fileName();
            return ++failed, -error;
        }
        return LockSystemCalls::link(from, to);
    }
    int exchange(const char* a, const char* b) override
    {
        if (failing == Call::Exchange && (endsWith(a, name) || endsWith(b, name)))
            return ++failed, -error;
        return LockSystemCalls::exchange(a, b);
    }
    int rename(const char* from, const char* to) override
    {
        moved << QFileInfo(QFile::decodeName(from)).fileName() + " -> " + QFileInfo(QFile::decodeName(to)).fileName();
        return LockSystemCalls::rename(from, to);
    }
};

// The system calls of a share whose reads or writes of some files fail: a read (or a write) of a file opened
// under a name ending with `readName` (`writeName`) answers `error`. With `noLinks` every link is refused as
// a file system without hard links refuses it (EPERM).
class FailingIo : public LockSystemCalls {
public:
    const char* readName = nullptr;
    const char* writeName = nullptr;
    int error = EIO;
    bool noLinks = false;
    int failed = 0;

    int open(const char* path, int flags, mode_t mode) override
    {
        const int fd = LockSystemCalls::open(path, flags, mode);
        const bool reading = (flags & O_ACCMODE) == O_RDONLY;
        const char* name = reading ? readName : writeName;
        if (fd >= 0 && name && endsWith(path, name))
            (reading ? m_readFails : m_writeFails).insert(fd);
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        if (m_readFails.count(fd))
            return ++failed, -ssize_t(error);
        return LockSystemCalls::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        if (m_writeFails.count(fd))
            return ++failed, -ssize_t(error);
        return LockSystemCalls::write(fd, buffer, size);
    }
    int close(int fd) override
    {
        m_readFails.erase(fd);
        m_writeFails.erase(fd);
        return LockSystemCalls::close(fd);
    }
    int link(const char* from, const char* to) override
    {
        return noLinks ? -EPERM : LockSystemCalls::link(from, to);
    }

private:
    std::set<int> m_readFails, m_writeFails;
};

// The system calls of a disk that takes no new files while it still takes new names (a full XFS or btrfs
// volume, an inode or file quota on a share): every create, an open with O_CREAT, is refused with `error`;
// links, reads, renames and removals go through. With `noExchange` the share refuses the exchange (EINVAL).
class NoNewFiles : public LockSystemCalls {
public:
    int error = ENOSPC;
    bool noExchange = false;
    int refused = 0;

    int open(const char* path, int flags, mode_t mode) override
    {
        if (flags & O_CREAT)
            return ++refused, -error;
        return LockSystemCalls::open(path, flags, mode);
    }
    int exchange(const char* a, const char* b) override
    {
        return noExchange ? -EINVAL : LockSystemCalls::exchange(a, b);
    }
};

// The system calls of a share that makes a link but answers EEXIST: its first reply was lost and the call
// sent again, which found the name taken by the link itself. So it answers every link to a lock's name, and
// with `turnOnce` the first link to the removal turn's name as well.
class LostLinkReplies : public LockSystemCalls {
public:
    bool turnOnce = false;
    int lost = 0;

    int link(const char* from, const char* to) override
    {
        const int r = LockSystemCalls::link(from, to);
        const bool turn = endsWith(to, "/.BLOCKED.TXT.lift");
        if (r == 0 && (endsWith(to, "/BLOCKED.TXT") || endsWith(to, ".BLK") || (turn && turnOnce))) {
            if (turn)
                turnOnce = false;
            return ++lost, -EEXIST;
        }
        return r;
    }
};

// A share that removes the lock file but answers ENOENT: its first reply was lost and the call sent again,
// which found the name gone (on NFS a retransmitted unlink that the server's reply cache missed).
class LostUnlinkReplies : public LockSystemCalls {
public:
    int lost = 0;

    int unlink(const char* path) override
    {
        const int r = LockSystemCalls::unlink(path);
        if (r == 0 && (endsWith(path, "/BLOCKED.TXT") || endsWith(path, ".BLK")))
            return ++lost, -ENOENT;
        return r;
    }
};

} // namespace

class LockRemovalTest : public LockFixture {
protected:
    LockRemovalTest()
    {
        makeDataFolder();
        QDir().mkpath(folder);
        setAppSleeper(&threads);
    }
    ~LockRemovalTest() override
    {
        setLockRemovalHook(nullptr);
        setLockSystemCalls(nullptr);
    }

    ThreadSleeper threads{monotonic};
};

// The owner gives its lock back: it has read the lock and found its own bytes, and removes it next. In
// that gap another computer's user, whose question showed this lock (it looks stale: the owner's clock
// is behind, or an editor has been open for hours), answers "Ja", and a third computer tries to take the
// lock. The lift waits for the give-back, the third finds the lock held, and nobody ever holds the lock
// beside another.
TEST_F(LockRemovalTest, LiftAndTakeInTheGapOfAGiveBackWaitForIt)
{
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        SCOPED_TRACE(kind == Kind::Folder ? "folder lock" : "record lock");
        OwnLock lock;
        const QDateTime now = clock.now();
        clock.set(stale);  // the owner's clock is three hours behind
        const bool held = lock.take(kind, folder, kOwner);
        clock.set(now);
        ASSERT_TRUE(held);
        const QString owner = kind == Kind::Folder ? kOwner : computer;

        ScriptedMessages lifter;
        lifter.answers = {ui::mrYes};
        std::thread lift;
        std::atomic<bool> liftDone{false};
        bool liftWaited = false, thirdGot = false;
        setLockRemovalHook([&](LockRemover by, const QString& path) {
            if (by != LockRemover::Owner || path != lockPath(kind) || lift.joinable())
                return;
            lift = std::thread([&] {
                show(kind, owner, stale);
                liftDone = true;
            });
            liftWaited = threads.otherWaits(liftDone);
            threads.movesClock = false;
            thirdGot = takes(kind, kThird);
            threads.movesClock = true;
        });
        EXPECT_TRUE(lock.release());
        ASSERT_TRUE(lift.joinable());
        lift.join();
        setLockRemovalHook(nullptr);

        EXPECT_TRUE(liftWaited);
        EXPECT_FALSE(thirdGot);
        if (thirdGot) {
            // Its lock is intact, and nobody else gets in while it works.
            EXPECT_EQ(tmp.read(rel(lockName(kind))), lockText(kThird, clock.now()));
            EXPECT_FALSE(takes(kind, kWorking));
        } else {
            EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        }
        EXPECT_EQ(lifter.all,
                  (QStringList{question(kind, owner, stale), "Die Blockierung wurde inzwischen aufgehoben."}));
        EXPECT_EQ(leftOver(), QStringList());
        QFile::remove(lockPath(kind));
    }
}

// A lift has read the lock its question showed and found it, and removes it next. In that gap the lock's
// owner (alive, its clock behind) gives it back, and a working computer takes the folder and gives it back
// again: the give-back waits for the lift and finds its lock lifted, the working computer takes the folder
// after the lift and gives it back, and no lock of nobody remains. The same when the lift first had to
// replace a removal turn left behind, with the exchange and on a share without it.
TEST_F(LockRemovalTest, GiveBackAndTakeDuringALiftLeaveNoLockOfNobody)
{
    struct Case {
        const char* name;
        bool turnLeftBehind;
        bool withoutExchange;
    };
    int round = 0;
    for (const Case c : {Case{"turn free", false, false}, Case{"a turn left behind, replaced by the exchange", true, false},
                         Case{"a turn left behind, replaced without the exchange", true, true}}) {
        SCOPED_TRACE(c.name);
        ++round;
        ShareCalls share;
        share.failing = c.withoutExchange ? ShareCalls::Call::Exchange : ShareCalls::Call::None;
        share.error = EINVAL;
        share.name = ".BLOCKED.TXT.lift";
        setLockSystemCalls(&share);
        if (c.turnLeftBehind)
            tmp.write(rel(kTurn), deadTurn(round));
        const QDateTime now = clock.now();
        clock.set(stale);  // the owner's clock is behind
        FolderLock owner(folder, kOwner);
        clock.set(now);
        ASSERT_TRUE(owner.held());

        std::thread others;
        std::atomic<bool> othersDone{false};
        bool othersWaited = false, ownerRemoved = true, workingHeld = false, workingRemoved = false;
        setLockRemovalHook([&](LockRemover by, const QString&) {
            if (by != LockRemover::Lift || others.joinable())
                return;
            others = std::thread([&] {
                ownerRemoved = owner.release();
                FolderLock working(folder, kWorking);
                workingHeld = working.held();
                workingRemoved = working.release();
                othersDone = true;
            });
            othersWaited = threads.otherWaits(othersDone);
        });
        ScriptedMessages user;
        user.answers = {ui::mrYes};
        threads.mainMs = 0;
        ShowFolderLockMessage(folder, kOwner, stale);
        ASSERT_TRUE(others.joinable());
        others.join();
        setLockRemovalHook(nullptr);
        setLockSystemCalls(nullptr);

        EXPECT_EQ(user.all, (QStringList{question(Kind::Folder, kOwner, stale), "Blockierung aufgehoben."}));
        EXPECT_TRUE(othersWaited);
        EXPECT_FALSE(ownerRemoved);  // found lifted
        EXPECT_TRUE(workingHeld);
        EXPECT_TRUE(workingRemoved);
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
        EXPECT_EQ(leftOver(), QStringList());
        // The turn left behind was replaced after the lift had seen it unchanged for the limit, on a share
        // without the exchange by moving it away.
        EXPECT_EQ(threads.mainMs, c.turnLeftBehind ? RemovalTurnLeftBehindMs : 0);
        EXPECT_EQ(share.failed > 0, c.withoutExchange);
        EXPECT_EQ(share.moved.filter(QRegularExpression("^\\.BLOCKED\\.TXT\\.lift -> ")).size(), c.withoutExchange ? 1 : 0);
    }
}

// The removal turn is judged by what this computer saw, never by a time: a lifter whose clock runs two
// minutes ahead (or behind) of the computer holding the turn waits for that running turn however old its
// time looks, and replaces a turn left behind only when the same turn stayed for the limit of the lifter's
// own monotonic clock (80 s).
TEST_F(LockRemovalTest, TurnIsJudgedByWhatThisComputerSawNotByAClock)
{
    setAppSleeper(&sleeper);  // single-threaded: the fixture's counting sleeper, which moves the clocks
    const qint64 wholeWait = RemovalTurnLeftBehindMs;
    struct Case {
        const char* name;
        int aheadSeconds;      // the lifter's clock against the turn holder's
        qint64 givenBackAfter;  // ms of the lifter's pauses after which the holder gives its turn back; 0: never
    };
    const Case cases[] = {
        {"running turn, lifter's clock two minutes ahead", 120, 5000},
        {"running turn, lifter's clock two minutes behind", -120, 5000},
        {"turn left behind, lifter's clock two minutes ahead", 120, 0},
        {"turn left behind, lifter's clock two minutes behind", -120, 0},
    };
    const QDateTime base = clock.now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(base.addSecs(c.aheadSeconds));
        sleeper.totalMs = 0;
        tmp.write(rel("BLOCKED.TXT"), lockText(kOwner, stale));
        // The turn as its holder wrote it (an older program wrote its time into it).
        const QByteArray turn = lockText(kThird, base);
        tmp.write(rel(kTurn), turn);
        bool disturbed = false, givenBack = false;
        sleeper.onSleep = [&](int) {
            if (givenBack)
                return;
            // Until it is given back (or the whole wait is over), the holder's turn stays as it is.
            if (tmp.read(rel(kTurn)) != turn && sleeper.totalMs <= wholeWait)
                disturbed = true;
            if (c.givenBackAfter > 0 && sleeper.totalMs >= c.givenBackAfter) {
                QFile::remove(folder + kTurn);
                givenBack = true;
            }
        };
        ScriptedMessages user;
        user.answers = {ui::mrYes};
        ShowFolderLockMessage(folder, kOwner, stale);
        sleeper.onSleep = nullptr;
        EXPECT_FALSE(disturbed);
        EXPECT_EQ(givenBack, c.givenBackAfter > 0);  // the running turn lasted until its holder gave it back
        EXPECT_EQ(sleeper.totalMs, c.givenBackAfter > 0 ? c.givenBackAfter : wholeWait);
        EXPECT_EQ(user.infos, QStringList{"Blockierung aufgehoben."});
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
        EXPECT_FALSE(tmp.exists(rel(kTurn)));
        QFile::remove(folder + kTurn);
    }
}

// The choices on a share's answers. A lock is linked into place from a temporary, and its owner gives it
// back under the removal turn that it takes by linking the lock under the turn's name. A file system
// without hard links refuses the link (EPERM on FAT and many shares, EOPNOTSUPP/ENOTSUP, EMLINK, ENOSYS):
// the lock is then created with an exclusive open, and the turn as a file of its own. Any other error is a
// real failure (the folder cannot be written), reported as such, with nothing left behind.
TEST_F(LockRemovalTest, LinkRefusedByTheShareFallsBackOnlyForErrorsOfAMissingLink)
{
    struct Case {
        int error;
        bool fallsBack;
    };
    const Case cases[] = {{EPERM, true},   {ENOTSUP, true}, {EOPNOTSUPP, true}, {EMLINK, true}, {ENOSYS, true},
                          {EACCES, false}, {ENOSPC, false}, {EIO, false},        {EROFS, false}, {EXDEV, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strerror(c.error));
        ShareCalls share;
        share.failing = ShareCalls::Call::Link;
        share.error = c.error;
        share.name = "";  // every link
        setLockSystemCalls(&share);
        {
            FolderLock lock(folder, computer);
            EXPECT_EQ(lock.held(), c.fallsBack);
            if (c.fallsBack)
                EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(computer, clock.now()));
            else
                EXPECT_TRUE(lock.worker().isEmpty());  // reported as a folder that cannot be written
            EXPECT_TRUE(!c.fallsBack || lock.release());
        }
        // Taken at once and given back under a turn of its own, or tried again after the wait.
        EXPECT_EQ(share.failedLinks, (c.fallsBack ? QStringList{"BLOCKED.TXT", ".BLOCKED.TXT.lift"}
                                                  : QStringList{"BLOCKED.TXT", "BLOCKED.TXT"}));
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
        EXPECT_EQ(leftOver(), QStringList());
        // Record files are created the same way.
        if (c.fallsBack) {
            EXPECT_TRUE(CreateFileExclusively(folder + "7.INI", "[Data]\r\n"));
            EXPECT_EQ(tmp.read(rel("7.INI")), "[Data]\r\n");
            QFile::remove(folder + "7.INI");
        } else {
            EXPECT_THROW(CreateFileExclusively(folder + "7.INI", "[Data]\r\n"), ZError);
        }
        EXPECT_EQ(leftOver(), QStringList());
        setLockSystemCalls(nullptr);
    }
}

// A removal turn left behind is replaced by exchanging a new turn with it in one step; a share without the
// exchange refuses it (EINVAL, and ENOSYS, EOPNOTSUPP, ENOTSUP) and the turn is moved away instead. Any other
// error is a real failure: the turn stays as it is, and so does the lock the user wanted lifted.
TEST_F(LockRemovalTest, ExchangeRefusedByTheShareMovesTheTurnAwayOnlyForErrorsOfAMissingExchange)
{
    setAppSleeper(&sleeper);
    struct Case {
        int error;
        bool byMove;
    };
    const Case cases[] = {{EINVAL, true},  {ENOSYS, true}, {EOPNOTSUPP, true}, {ENOTSUP, true},
                          {EACCES, false}, {EPERM, false}, {EIO, false},       {EBUSY, false}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(strerror(c.error));
        const QByteArray leftBehind = deadTurn(++round);
        ShareCalls share;
        share.failing = ShareCalls::Call::Exchange;
        share.error = c.error;
        share.name = ".BLOCKED.TXT.lift";
        setLockSystemCalls(&share);
        tmp.write(rel("BLOCKED.TXT"), lockText(kOwner, stale));
        tmp.write(rel(kTurn), leftBehind);
        ScriptedMessages user;
        user.answers = {ui::mrYes};
        ShowFolderLockMessage(folder, kOwner, stale);
        setLockSystemCalls(nullptr);
        EXPECT_EQ(share.failed, 1);
        EXPECT_EQ(share.moved.filter(QRegularExpression("^\\.BLOCKED\\.TXT\\.lift -> ")).size(), c.byMove ? 1 : 0);
        if (c.byMove) {
            EXPECT_EQ(user.infos, QStringList{"Blockierung aufgehoben."});
            EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
            EXPECT_FALSE(tmp.exists(rel(kTurn)));
        } else {
            EXPECT_EQ(user.infos, QStringList{QStringLiteral("Die Blockierung des Ordners \"") + folder
                                              + "\" konnte nicht aufgehoben werden, bitte informieren Sie den "
                                                "Systemadministrator!"});
            EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(kOwner, stale));
            EXPECT_EQ(tmp.read(rel(kTurn)), leftBehind);
        }
        EXPECT_EQ(leftOver(), c.byMove ? QStringList() : QStringList{kTurn});
        QFile::remove(folder + kTurn);
        QFile::remove(folder + "BLOCKED.TXT");
    }
}

// The turn's holder removes it only while it is still its own: a holder that stalled past the others' whole
// wait and had its turn replaced leaves the new holder's turn alone when it wakes.
TEST_F(LockRemovalTest, TurnIsGivenBackOnlyWhileItIsTheHoldersOwn)
{
    LockTurn stalled(folder, computer);
    ASSERT_TRUE(stalled.held());
    const QByteArray mine = tmp.read(rel(kTurn));
    EXPECT_TRUE(mine.startsWith(lockText(computer, clock.now()) + "Process=")) << mine.toStdString();
    const QByteArray replacing = "[Worker]\r\nWorker=ANDERER-PC\r\nBlocked=45429,25\r\nProcess=1\r\nNonce=abc\r\n";
    ASSERT_TRUE(writeFileAtomically(folder + kTurn, replacing));  // a new file in its place, as a replacement puts it
    stalled.giveBack();
    EXPECT_EQ(tmp.read(rel(kTurn)), replacing);
    QFile::remove(folder + kTurn);

    // Two turns never have the same bytes.
    LockTurn a(folder, computer);
    const QByteArray first = tmp.read(rel(kTurn));
    a.giveBack();
    LockTurn b(folder, computer);
    EXPECT_NE(tmp.read(rel(kTurn)), first);
}

// A full disk must not keep a lock from being given back: the removal turn that cannot be written is taken
// empty, and lock and turn are both removed. The same when a removal turn left behind stands in the way: it
// is replaced after the limit.
TEST_F(LockRemovalTest, LockIsGivenBackOnAFullDisk)
{
    for (const bool turnLeftBehind : {false, true}) {
        SCOPED_TRACE(turnLeftBehind ? "a turn left behind" : "turn free");
        std::optional<RecordLockBracket> recordLock(std::in_place, appState().dataPath, "Invoice", folder, "12");
        std::optional<FolderLock> folderLock(std::in_place, folder, computer);
        ASSERT_TRUE(folderLock->held());
        ASSERT_TRUE(recordLock->held());
        if (turnLeftBehind)
            tmp.write(rel(kTurn), deadTurn(1));
        threads.mainMs = 0;
        {
            FileSizeLimit full(0);
            EXPECT_TRUE(folderLock->release());
            EXPECT_TRUE(recordLock->release());
        }
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
        EXPECT_FALSE(tmp.exists(rel("12.BLK")));
        EXPECT_EQ(leftOver(), QStringList());
        EXPECT_EQ(threads.mainMs, turnLeftBehind ? RemovalTurnLeftBehindMs : 0);
    }
}

// A disk that takes no new files (ENOSPC or EDQUOT on every create) still takes new names: the owner gives its
// folder or record lock back without asking for any new file, whether the removal turn is free, held by
// another remover that gives it back a moment later (the link of the lock under the turn's name is tried
// again), or left behind by a remover that died (replaced by the lock linked under a temporary name and
// exchanged in, or on a share without the exchange moved away). A give-back that needed a new file would
// leave the record locked in this computer's name for two hours, the folder for five minutes.
TEST_F(LockRemovalTest, OwnLockIsGivenBackOnADiskThatTakesNoNewFiles)
{
    setAppSleeper(&sleeper);
    enum class Turn { Free, Busy, LeftBehind, LeftBehindNoExchange };
    const char* const turnText[] = {"turn free", "turn held by another remover, given back after three pauses",
                                    "turn left behind", "turn left behind, share without the exchange"};
    int round = 0;
    for (const int error : {ENOSPC, EDQUOT}) {
        for (const Kind kind : {Kind::Folder, Kind::Record}) {
            for (const Turn turn : {Turn::Free, Turn::Busy, Turn::LeftBehind, Turn::LeftBehindNoExchange}) {
                SCOPED_TRACE(std::string(strerror(error)) + ", " + (kind == Kind::Folder ? "folder" : "record")
                             + " lock, " + turnText[int(turn)]);
                OwnLock lock;
                ASSERT_TRUE(lock.take(kind, folder, computer));
                if (turn != Turn::Free)
                    tmp.write(rel(kTurn), deadTurn(++round));
                sleeper.calls = 0;
                sleeper.totalMs = 0;
                sleeper.onSleep = [&](int call) {
                    if (turn == Turn::Busy && call == 3)
                        QFile::remove(folder + kTurn);
                };
                NoNewFiles disk;
                disk.error = error;
                disk.noExchange = turn == Turn::LeftBehindNoExchange;
                setLockSystemCalls(&disk);
                EXPECT_TRUE(lock.release());
                setLockSystemCalls(nullptr);
                sleeper.onSleep = nullptr;
                EXPECT_EQ(disk.refused, 0);  // no new file asked for
                EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
                EXPECT_EQ(leftOver(), QStringList());
                EXPECT_EQ(sleeper.totalMs, turn == Turn::Free   ? 0
                                           : turn == Turn::Busy ? 3 * RemovalTurnPauseMs
                                                                : RemovalTurnLeftBehindMs);
            }
        }
    }
}

// A lift meets another remover's turn while the share takes no new file (an inode quota at its end: the
// turn in the way holds the last file). The refused create is a turn in the way like any other: the lift
// waits for it, and takes the turn once its holder has given it back and so made room.
TEST_F(LockRemovalTest, RemovalTurnWhoseCreateIsRefusedWhileAnotherHoldsItIsWaitedFor)
{
    setAppSleeper(&sleeper);
    class FullWhileATurnStands : public LockSystemCalls {
    public:
        QByteArray turn;
        int refused = 0;
        int open(const char* path, int flags, mode_t mode) override
        {
            struct stat st {};
            if ((flags & O_CREAT) && ::stat(turn.constData(), &st) == 0)
                return ++refused, -EDQUOT;
            return LockSystemCalls::open(path, flags, mode);
        }
    } share;
    share.turn = QFile::encodeName(folder + kTurn);
    put(Kind::Folder, kOwner, stale);
    tmp.write(rel(kTurn), deadTurn(1));
    sleeper.onSleep = [&](int call) {
        if (call == 3)
            QFile::remove(folder + kTurn);
    };
    setLockSystemCalls(&share);
    ScriptedMessages user;
    user.answers = {ui::mrYes};
    show(Kind::Folder, kOwner, stale);
    setLockSystemCalls(nullptr);
    EXPECT_GT(share.refused, 0);
    EXPECT_EQ(sleeper.calls, 3);
    EXPECT_EQ(user.infos, QStringList{"Blockierung aufgehoben."});
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_EQ(leftOver(), QStringList());
}

// A share makes the link that puts a lock into place but answers EEXIST (its first reply was lost and the call
// sent again). The lock is the very file the taker staged: it holds it (nobody is told that this computer
// blocks the folder, for five minutes or a record for two hours) and gives it back. The same when the owner's
// link under the removal turn's name is answered so: the turn is the owner's own lock, held by nobody, and is
// moved away and linked again at once, not waited for as a turn left behind.
TEST_F(LockRemovalTest, LockWhoseLinkReplyIsLostIsHeldByItsTaker)
{
    setAppSleeper(&sleeper);
    for (const bool turnToo : {false, true}) {
        for (const Kind kind : {Kind::Folder, Kind::Record}) {
            SCOPED_TRACE(std::string(kind == Kind::Folder ? "folder lock" : "record lock")
                         + (turnToo ? ", the turn's link as well" : ""));
            LostLinkReplies share;
            setLockSystemCalls(&share);
            OwnLock lock;
            EXPECT_TRUE(lock.take(kind, folder, computer));
            EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
            EXPECT_EQ(tmp.read(rel(lockName(kind))), lockText(computer, clock.now()));
            EXPECT_EQ(leftOver(), QStringList());
            sleeper.totalMs = 0;
            share.turnOnce = turnToo;  // the give-back's link under the turn's name
            EXPECT_TRUE(lock.release());
            setLockSystemCalls(nullptr);
            EXPECT_GT(share.lost, 0);
            EXPECT_FALSE(share.turnOnce);
            EXPECT_EQ(sleeper.totalMs, turnToo ? RemovalTurnPauseMs : 0);
            EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
            EXPECT_EQ(leftOver(), QStringList());
        }
    }
}

// The owner's lock was lifted (it looked stale) and a third computer took the folder since; the third is giving
// its lock back, and holds the turn as a link of its lock, when the first owner gives its own back. The turn
// then names the file under the lock's name, but it is the third's turn, not the owner's left over: the
// owner waits for it, and finds its lock gone afterwards.
TEST_F(LockRemovalTest, AnOwnerWhoseLockWasTakenSinceLeavesTheNewOwnersTurnAlone)
{
    const QDateTime now = clock.now();
    clock.set(stale);
    FolderLock owner(folder, kOwner);
    clock.set(now);
    ASSERT_TRUE(owner.held());
    ScriptedMessages user;
    user.answers = {ui::mrYes};
    show(Kind::Folder, kOwner, stale);
    ASSERT_EQ(user.infos, QStringList{"Blockierung aufgehoben."});
    std::optional<FolderLock> third(std::in_place, folder, kThird);
    ASSERT_TRUE(third->held());
    const QByteArray thirds = tmp.read(rel("BLOCKED.TXT"));

    std::thread first;
    std::atomic<bool> firstDone{false};
    bool firstWaited = false, turnStayed = false, firstRemoved = true;
    setLockRemovalHook([&](LockRemover by, const QString&) {
        if (by != LockRemover::Owner || first.joinable())
            return;
        first = std::thread([&] {
            firstRemoved = owner.release();
            firstDone = true;
        });
        firstWaited = threads.otherWaits(firstDone);
        turnStayed = tmp.read(rel(kTurn)) == thirds;
    });
    EXPECT_TRUE(third->release());
    ASSERT_TRUE(first.joinable());
    first.join();
    setLockRemovalHook(nullptr);
    EXPECT_TRUE(firstWaited);
    EXPECT_TRUE(turnStayed);
    EXPECT_FALSE(firstRemoved);  // found gone
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_EQ(leftOver(), QStringList());
}

// Where a share has no hard links, a lock is written under its own name. When that write fails (the disk is
// full), the file is not left there empty or half written: such a lock names no holder, so that every
// computer would be told that the folder cannot be reached (or, for a record lock, that this computer holds
// it since now) for good, and nobody could ever lift it. Once there is room, the lock is taken whole.
TEST_F(LockRemovalTest, LockThatCannotBeWrittenIsNotLeftBehindOnAShareWithoutHardLinks)
{
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        SCOPED_TRACE(kind == Kind::Folder ? "folder lock" : "record lock");
        FailingIo share;
        share.noLinks = true;
        share.writeName = kind == Kind::Folder ? "/BLOCKED.TXT" : "/12.BLK";
        share.error = ENOSPC;
        setLockSystemCalls(&share);
        if (kind == Kind::Folder) {
            FolderLock lock(folder, computer);
            EXPECT_FALSE(lock.held());
            EXPECT_TRUE(lock.worker().isEmpty());  // reported as a folder that cannot be written
        } else {
            EXPECT_THROW(takes(kind, computer), ZError);
        }
        EXPECT_GT(share.failed, 0);
        EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        EXPECT_EQ(leftOver(), QStringList());

        share.writeName = nullptr;  // room again
        EXPECT_TRUE(takes(kind, computer));
        EXPECT_EQ(tmp.read(rel(lockName(kind))), lockText(computer, clock.now()));
        setLockSystemCalls(nullptr);
        QFile::remove(lockPath(kind));
    }
}

// The owner giving its record lock back cannot read the lock (the share answers EIO): it cannot tell whether
// the lock is still its own, so the lock is not counted as given back; the program keeps it as left behind
// and gives it back with its next work in the folder. Counted as given back, it would stay on the share as a
// lock of nobody and keep everyone, its owner too, from the record for two hours.
TEST_F(LockRemovalTest, OwnLockThatCannotBeReadIsNotCountedAsGivenBack)
{
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "share without hard links" : "turn linked to the lock");
        RecordLockBracket lock(appState().dataPath, "Invoice", folder, "12");
        ASSERT_TRUE(lock.held());
        const QByteArray mine = tmp.read(rel("12.BLK"));
        FailingIo share;
        share.noLinks = noLinks;
        share.readName = "";  // every read
        share.error = EIO;
        setLockSystemCalls(&share);
        EXPECT_FALSE(lock.release());
        EXPECT_GT(share.failed, 0);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(tmp.read(rel("12.BLK")), mine);
        EXPECT_EQ(leftOver(), QStringList());
        setLockSystemCalls(nullptr);
        giveBackLeftLocks(folder);
        EXPECT_FALSE(tmp.exists(rel("12.BLK")));
        QFile::remove(lockPath(Kind::Record));
    }
}

// A removal turn that cannot be read (another computer's file rights) is waited for, never judged left
// behind; the owner giving its record lock back then gives up after the turn's own wait and does not
// try again and again (the editor's window would hang for many minutes). The lock is left behind, and
// the program gives it back once the turn can be had.
TEST_F(LockRemovalTest, RecordLockGiveBackWaitsForAnUnreadableTurnOnlyOnce)
{
    RecordLockBracket lock(appState().dataPath, "Invoice", folder, "12");
    ASSERT_TRUE(lock.held());
    tmp.write(rel(kTurn), lockText("ANDERER", clock.now()));
    FailingIo share;
    share.readName = "/.BLOCKED.TXT.lift";
    share.error = EACCES;
    setLockSystemCalls(&share);
    const qint64 before = threads.mainMs;
    EXPECT_FALSE(lock.release());
    EXPECT_LE(threads.mainMs - before, RemovalTurnGiveUpMs + LockPauseMs);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(tmp.exists(rel("12.BLK")));
    setLockSystemCalls(nullptr);
    QFile::remove(folder + kTurn);
    giveBackLeftLocks(folder);
    EXPECT_FALSE(tmp.exists(rel("12.BLK")));
}

// Two waiters replace a turn left behind at the same moment, and one of them has the owner's freshly
// linked turn away for a few file operations (it swaps it back when it sees that the turn is not the
// one it watched). The owner reads its lock through the lock's own name and holds the turn only while
// the turn's name names that file: it gives its lock back. Read through the turn's name it would find
// the other waiter's turn, take its lock for another's, and leave it behind as a lock of nobody.
TEST_F(LockRemovalTest, LinkedTurnSwappedAwayForAMomentIsLookedAtAgain)
{
    // The other waiter: right after the owner's link it swaps its own turn in, and swaps back after the
    // owner's first look at the turn's name.
    class SwappingWaiter : public LockSystemCalls {
    public:
        QString folder;
        bool away = false, done = false;
        int link(const char* from, const char* to) override
        {
            const int r = LockSystemCalls::link(from, to);
            if (r == 0 && !done && endsWith(to, "/.BLOCKED.TXT.lift")) {
                const QByteArray decoy = QFile::encodeName(folder + ".BLOCKED.TXT.lift.waiter.tmp");
                QFile f(QFile::decodeName(decoy));
                f.open(QIODevice::WriteOnly);
                f.write(lockText("WARTENDER", QDateTime(QDate(2024, 5, 17), QTime(9, 0))));
                f.close();
                away = LockSystemCalls::exchange(decoy.constData(), to) == 0;
                done = true;
            }
            return r;
        }
        int stat(const char* path, struct stat* st) override
        {
            const int r = LockSystemCalls::stat(path, st);
            if (away && endsWith(path, "/.BLOCKED.TXT.lift")) {
                const QByteArray decoy = QFile::encodeName(folder + ".BLOCKED.TXT.lift.waiter.tmp");
                LockSystemCalls::exchange(decoy.constData(), path);
                LockSystemCalls::unlink(decoy.constData());
                away = false;
            }
            return r;
        }
    } waiter;
    waiter.folder = folder;
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        SCOPED_TRACE(kind == Kind::Folder ? "folder lock" : "record lock");
        waiter.done = false;
        OwnLock lock;
        ASSERT_TRUE(lock.take(kind, folder, computer));
        setLockSystemCalls(&waiter);
        EXPECT_TRUE(lock.release());
        setLockSystemCalls(nullptr);
        EXPECT_TRUE(waiter.done);
        EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// The owner's link under the turn's name is had away by a waiter for longer than the owner's three looks (the
// waiter replaced a turn left behind in that very moment and stalled between its exchange and the exchange
// back: a share's hiccup). When the link comes back it is a turn that nobody holds. The owner never leaves it
// so: its own lock's link is moved away (or, when the share refuses that, removed while the name still names
// the lock's file, within the safe hold) and linked again, and a link of a lock that is no longer its own
// (lifted, and taken by a third computer since) is removed once it is back. Left there, every remover would
// wait for it until it is judged left behind, the owner first.
TEST_F(LockRemovalTest, GiveBackLeavesNoLinkOfItsLockAsATurnNobodyHolds)
{
    setAppSleeper(&sleeper);
    // The waiter: right after the owner's link (armed once) it exchanges its own turn with it; at the owner's
    // `backAt` pause it exchanges back and removes its turn. With `refuseMove` the share refuses the first move
    // of the turn's name (EIO).
    class AwayWaiter : public LockSystemCalls {
    public:
        QByteArray turn, decoy;
        bool armed = false, away = false, refuseMove = false;
        int refused = 0;
        int link(const char* from, const char* to) override
        {
            const int r = LockSystemCalls::link(from, to);
            if (r == 0 && armed && turn == to) {
                armed = false;
                QFile f(QFile::decodeName(decoy));
                f.open(QIODevice::WriteOnly);
                f.write(deadTurn(77));
                f.close();
                away = LockSystemCalls::exchange(decoy.constData(), to) == 0;
            }
            return r;
        }
        int rename(const char* from, const char* to) override
        {
            if (refuseMove && turn == from) {
                refuseMove = false;
                return ++refused, -EIO;
            }
            return LockSystemCalls::rename(from, to);
        }
        void comeBack()
        {
            if (away && LockSystemCalls::exchange(decoy.constData(), turn.constData()) == 0)
                LockSystemCalls::unlink(decoy.constData());
            away = false;
        }
    };
    struct Case {
        const char* name;
        bool own;         // false: lifted, and the third computer's lock stands under its name now
        int backAt;       // the owner's pause at which the link comes back
        bool refuseMove;
    };
    const Case cases[] = {
        {"own lock, link back before the third look", true, 2, false},
        {"own lock, link back after the three looks", true, 4, false},
        {"own lock, link back after the three looks, its move refused", true, 4, true},
        {"lock not its own, link back before the third look", false, 2, false},
        {"lock not its own, link back after the three looks", false, 4, false},
    };
    for (const Case& c : cases) {
        for (const Kind kind : {Kind::Folder, Kind::Record}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Folder ? ", folder lock" : ", record lock"));
            OwnLock lock;
            ASSERT_TRUE(lock.take(kind, folder, kOwner));
            const QByteArray thirds = lockText(kThird, clock.now());
            if (!c.own) {
                QFile::remove(lockPath(kind));
                tmp.write(rel(lockName(kind)), thirds);
            }
            AwayWaiter waiter;
            waiter.turn = QFile::encodeName(folder + kTurn);
            waiter.decoy = QFile::encodeName(folder + kTurn + ".waiter.tmp");
            waiter.armed = true;
            waiter.refuseMove = c.refuseMove;
            sleeper.calls = 0;
            sleeper.totalMs = 0;
            sleeper.onSleep = [&](int call) {
                if (call == c.backAt)
                    waiter.comeBack();
            };
            setLockSystemCalls(&waiter);
            const bool released = lock.release();
            setLockSystemCalls(nullptr);
            sleeper.onSleep = nullptr;
            EXPECT_FALSE(waiter.armed);
            EXPECT_FALSE(waiter.away);
            EXPECT_EQ(waiter.refused, c.refuseMove ? 1 : 0);
            // Given back; a lock not its own is left to its holder (the record's bracket counts it as lifted).
            EXPECT_EQ(released, c.own || kind == Kind::Record);
            EXPECT_EQ(tmp.read(rel(lockName(kind))), c.own ? QByteArray() : thirds);
            EXPECT_EQ(leftOver(), QStringList());  // no turn that nobody holds
            EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
            EXPECT_LT(sleeper.totalMs, RemovalTurnStandingMs);  // nobody's link waited for
            messages.all.clear();
            QFile::remove(lockPath(kind));
            QFile::remove(folder + kTurn);
            giveBackLeftLocks(folder);
        }
    }
}

// A's lock was lifted and C took it. A's give-back links the lock's name (C's file now) under the turn's name;
// in that very moment C gives its lock back: C takes A's link for its own left-over link, moves it away, links
// again, removes its lock and gives its turn back, and a third remover E takes the turn. When A then finds the
// lock gone, the turn's name holds E's turn, which A did not link and must not remove (else a fourth remover
// would take the turn beside E).
TEST_F(LockRemovalTest, AGiveBackRemovesNoTurnItDidNotLink)
{
    setAppSleeper(&sleeper);
    class GiveBackMeanwhile : public LockSystemCalls {
    public:
        QByteArray turn;
        std::function<void()> meanwhile;
        int link(const char* from, const char* to) override
        {
            const int r = LockSystemCalls::link(from, to);
            if (r == 0 && turn == to && meanwhile)
                std::exchange(meanwhile, nullptr)();
            return r;
        }
    } share;
    share.turn = QFile::encodeName(folder + kTurn);
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        SCOPED_TRACE(kind == Kind::Folder ? "folder lock" : "record lock");
        OwnLock lock;
        ASSERT_TRUE(lock.take(kind, folder, kOwner));
        QFile::remove(lockPath(kind));  // lifted
        const QByteArray thirds = lockText(kThird, clock.now());
        tmp.write(rel(lockName(kind)), thirds);  // and taken by C
        std::optional<LockTurn> e;
        GiveBack c = GiveBack::Failed;
        share.meanwhile = [&] {
            c = giveBackOwnLock(folder, kThird, lockPath(kind), thirds);
            e.emplace(folder, QStringLiteral("E-PC"));
        };
        setLockSystemCalls(&share);
        lock.release();
        setLockSystemCalls(nullptr);
        EXPECT_EQ(c, GiveBack::Removed);
        ASSERT_TRUE(e && e->held());
        EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        EXPECT_TRUE(tmp.read(rel(kTurn)).contains("Worker=E-PC")) << tmp.read(rel(kTurn)).toStdString();
        e.reset();  // E gives its turn back: nothing is left
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// The owner's removal of its lock is done, but the share answers that the name is not there (the reply lost,
// the call sent again). Under the turn, with its own bytes read just before, nobody else removed it: the lock is
// given back, and the user is not told that the folder or the record stays blocked in this computer's name.
TEST_F(LockRemovalTest, LockWhoseRemovalReplyIsLostIsGivenBack)
{
    setAppSleeper(&sleeper);
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        SCOPED_TRACE(kind == Kind::Folder ? "folder lock" : "record lock");
        messages.all.clear();
        OwnLock lock;
        ASSERT_TRUE(lock.take(kind, folder, computer));
        LostUnlinkReplies share;
        setLockSystemCalls(&share);
        EXPECT_TRUE(lock.release());
        setLockSystemCalls(nullptr);
        EXPECT_EQ(share.lost, 1);
        EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        EXPECT_EQ(leftOver(), QStringList());
        EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
        EXPECT_FALSE(ownlocks::anyLeft());
    }
}
