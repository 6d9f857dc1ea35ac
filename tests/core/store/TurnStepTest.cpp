// The removal turn's protocol is the table in TurnSteps.cpp. Every store test that takes or waits for a turn
// reports its steps: at each step what the names hold is checked against the step's row, and once the store's
// tests have run (all of them, or the lock tests together as ctest's store_turn_step_table runs them) every row
// must have been reached by them. The steps that only
// a race between two computers reaches are reached here on purpose, through the seam of system calls.
#include "LockFixture.h"
#include "core/store/LockFiles.h"
#include "core/store/LockTurn.h"
#include "core/store/TurnSteps.h"

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// What a name holds, in the table's letters ("?": there, but not readable: any letter but "-" fits).
char holds(const QString& path, const QByteArray& lockBytes, const QByteArray& ownTurn, bool lockName)
{
    QFile f(path);
    if (!f.exists())
        return '-';
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray bytes = f.readAll();
    if (!ownTurn.isEmpty() && (bytes == ownTurn || bytes.isEmpty()))
        return 'N';
    if (!lockBytes.isEmpty() && bytes == lockBytes)
        return 'L';
    return lockName ? 'Y' : 'X';
}

bool fits(const char* alternatives, char found)
{
    if (std::strcmp(alternatives, "*") == 0)
        return true;
    if (found == '?')
        return std::strcmp(alternatives, "-") != 0;
    return std::strchr(alternatives, found) != nullptr;
}

std::array<std::atomic<bool>, size_t(TurnStep::Count)> g_reached{};

// Installed for the whole test program: checks every step against its row, and at the end that each row was
// reached.
class TurnStepCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        setTurnStepHook([](TurnStep step, const TurnStepNames& n) {
            g_reached[size_t(step)] = true;
            // The stall tests freeze a remover inside a call far past the turn's limits while other computers
            // go on: past its safe hold a remover's names hold whatever the others left, and it removes nothing
            // (which those tests check themselves).
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            if (test && std::strcmp(test->test_suite_name(), "LockStallTest") == 0)
                return;
            const TurnStepRow& row = turnStepRow(step);
            const char lock = n.lock.isEmpty() ? '*' : holds(n.lock, n.lockBytes, QByteArray(), true);
            const char turn = holds(n.turn, n.lockBytes, n.ownTurn, false);
            const char staged = n.staged.isEmpty() ? '*' : holds(n.staged, n.lockBytes, n.ownTurn, false);
            if ((lock != '*' && !fits(row.lock, lock)) || !fits(row.turn, turn) || (staged != '*' && !fits(row.staged, staged)))
                ADD_FAILURE() << "removal turn step " << int(step) << " (" << row.what << "): lock " << lock << " turn "
                              << turn << " S " << staged << ", the table says lock " << row.lock << " turn " << row.turn
                              << " S " << row.staged;
        });
    }
    void TearDown() override
    {
        setTurnStepHook(nullptr);
        // A part of the tests reaches a part of the table: the run of them all, or of the lock tests together
        // (ctest's store_turn_step_table, which sets ZOLMAR_TURN_STEP_TABLE), checks that each row is reached.
        if (::testing::GTEST_FLAG(filter) != "*" && !qEnvironmentVariableIsSet("ZOLMAR_TURN_STEP_TABLE"))
            return;
        for (size_t i = 0; i < g_reached.size(); ++i)
            if (!g_reached[i])
                ADD_FAILURE() << "no store test reached the removal turn's step " << i << ": "
                              << turnStepRow(TurnStep(i)).what;
    }
};
[[maybe_unused]] ::testing::Environment* const g_check = ::testing::AddGlobalTestEnvironment(new TurnStepCheck);

const QString kTurn = QStringLiteral(".BLOCKED.TXT.lift");

QByteArray turnOf(const char* who, int n)
{
    return "[Worker]\r\nWorker=" + QByteArray(who) + "\r\nBlocked=45429,25\r\nProcess=4711\r\nNonce=7a" + QByteArray::number(n)
           + "\r\n";
}

} // namespace

class TurnStepTest : public LockFixture {
protected:
    TurnStepTest()
    {
        makeDataFolder();
        QDir().mkpath(folder);
    }
    ~TurnStepTest() override { setLockSystemCalls(nullptr); }
};

// A waiter replaces a turn left behind, and another waiter replaced it in the very same moment: with the
// exchange, what comes out is the other's new turn, exchanged back; without it (a share), the other's turn is
// moved away for a moment and put back. Either way the other's turn stands again, and the waiter waits for it
// as for any turn (here until its longest wait is over).
TEST_F(TurnStepTest, AReplacementMeetingAnotherOfTheSameMomentGivesItsTurnBack)
{
    // The other waiter's replacement lands right before this waiter's first exchange (or move).
    class SameMoment : public LockSystemCalls {
    public:
        QByteArray turn, others;
        bool withExchange = true, done = false;
        int exchange(const char* a, const char* b) override
        {
            if (!withExchange)
                return -EINVAL;
            if (!done && (turn == a || turn == b))
                replaceNow();
            return LockSystemCalls::exchange(a, b);
        }
        int rename(const char* from, const char* to) override
        {
            if (!done && turn == from)
                replaceNow();
            return LockSystemCalls::rename(from, to);
        }
        void replaceNow()
        {
            done = true;
            const QByteArray staged = turn + ".other.tmp";
            QFile f(QFile::decodeName(staged));
            f.open(QIODevice::WriteOnly);
            f.write(others);
            f.close();
            LockSystemCalls::rename(staged.constData(), turn.constData());
        }
    };
    for (const bool withExchange : {true, false}) {
        SCOPED_TRACE(withExchange ? "with the exchange" : "without the exchange");
        tmp.write(rel(kTurn), turnOf("TOTER-PC", withExchange));
        SameMoment share;
        share.turn = QFile::encodeName(folder + kTurn);
        share.others = turnOf("ANDERER", 10 + withExchange);
        share.withExchange = withExchange;
        setLockSystemCalls(&share);
        {
            const LockTurn turn(folder, computer);
            EXPECT_TRUE(share.done);
            EXPECT_FALSE(turn.held());
            EXPECT_EQ(turn.missed(), LockTurn::Missed::NotHad);
        }
        setLockSystemCalls(nullptr);
        EXPECT_EQ(tmp.read(rel(kTurn)), share.others);
        QFile::remove(folder + kTurn);
        EXPECT_EQ(leftOver(), QStringList());
    }
    EXPECT_TRUE(g_reached[size_t(TurnStep::ExchangedBack)]);
    EXPECT_TRUE(g_reached[size_t(TurnStep::PutBack)]);
}

// The owner's own lock cannot be opened once linked (another's rights on the share): the link is removed while
// the turn's name and the lock's name name one file, and the lock is read under a turn of its own, which tells
// that it cannot be read; nothing is removed and no turn is left. A link of the owner's lock that an earlier
// give-back left under the turn's name, whose move the share refuses, is not this give-back's to remove: it
// stays, as a turn left behind, and the turn is not had.
TEST_F(TurnStepTest, AGiveBackLeavesWhatItCannotTellAsItsOwn)
{
    class Refusing : public LockSystemCalls {
    public:
        QByteArray lock, turn;
        bool refuseOpen = false, refuseMove = false;
        int open(const char* path, int flags, mode_t mode) override
        {
            return refuseOpen && lock == path ? -EACCES : LockSystemCalls::open(path, flags, mode);
        }
        int rename(const char* from, const char* to) override
        {
            return refuseMove && turn == from ? -EIO : LockSystemCalls::rename(from, to);
        }
    } share;
    share.lock = QFile::encodeName(lockPath(Kind::Record));
    share.turn = QFile::encodeName(folder + kTurn);
    const QByteArray mine = lockText(computer, clock.now());
    tmp.write(rel("12.BLK"), mine);

    share.refuseOpen = true;
    setLockSystemCalls(&share);
    EXPECT_EQ(giveBackOwnLock(folder, computer, lockPath(Kind::Record), mine), GiveBack::Failed);
    setLockSystemCalls(nullptr);
    EXPECT_TRUE(g_reached[size_t(TurnStep::LockUnopenable)]);
    EXPECT_EQ(tmp.read(rel("12.BLK")), mine);
    EXPECT_EQ(leftOver(), QStringList());

    share.refuseOpen = false;
    share.refuseMove = true;
    ASSERT_TRUE(QFile::link(lockPath(Kind::Record), folder + kTurn));  // left by an earlier give-back
    setLockSystemCalls(&share);
    EXPECT_EQ(giveBackOwnLock(folder, computer, lockPath(Kind::Record), mine), GiveBack::Unreachable);
    setLockSystemCalls(nullptr);
    EXPECT_TRUE(g_reached[size_t(TurnStep::LeftOverLinkStays)]);
    EXPECT_EQ(tmp.read(rel("12.BLK")), mine);
    EXPECT_EQ(tmp.read(rel(kTurn)), mine);
    EXPECT_EQ(giveBackOwnLock(folder, computer, lockPath(Kind::Record), mine), GiveBack::Removed);  // moved away now
    EXPECT_EQ(leftOver(), QStringList());
}
