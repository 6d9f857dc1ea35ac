// Locks under many computers and after crashes: what once left records blocked, reported a busy
// folder as unreachable or filled the share with temporaries.
#include "LockFixture.h"
#include "support/StoreFixture.h"
#include "core/common/AtomicFile.h"
#include "core/common/IniFile.h"
#include "core/store/LockTurn.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <utility>

using namespace testsupport;

namespace {
const QString kOther = QStringLiteral("ANDERER-PC");
}

class LockHardeningTest : public StoreFixture {
protected:
    LockHardeningTest() { makeDataFolder(); }
    ~LockHardeningTest() override { setLockFoundHook(nullptr); }
};

// Our own record lock is given back even while another computer holds the folder lock for the whole
// wait; the other's folder lock is left alone, and so is a record lock that is no longer ours.
TEST_F(LockHardeningTest, OwnRecordLockIsGivenBackWhileAnotherHoldsTheFolder)
{
    {
        RecordLockBracket b(appState().dataPath, "Invoice", folder, "5");
        ASSERT_TRUE(b.held());
        tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
        EXPECT_TRUE(b.release());
        EXPECT_FALSE(b.held());
    }
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(kOther, clock.now()));
    ASSERT_TRUE(QFile::remove(tmp.file(rel("BLOCKED.TXT"))));

    // Lifted by a user and taken by another meanwhile: that lock stays.
    {
        RecordLockBracket b(appState().dataPath, "Invoice", folder, "6");
        ASSERT_TRUE(b.held());
        tmp.write(rel("6.BLK"), lockText(kOther, clock.now()));
    }
    EXPECT_EQ(tmp.read(rel("6.BLK")), lockText(kOther, clock.now()));
    EXPECT_TRUE(messages.all.isEmpty());
}

// A lock file that is gone by the time its holder is to be read was given back in that moment: the
// create is tried again instead of reporting the folder as unreachable.
TEST_F(LockHardeningTest, LockThatVanishesBeforeItsHolderIsReadIsTakenAgain)
{
    int found = 0;
    setLockFoundHook([&](const QString& path) {
        ++found;
        QFile::remove(path);  // the holder gives it back just now
    });
    for (const char* lock : {"BLOCKED.TXT", "7.BLK"}) {
        tmp.write(rel(lock), lockText(kOther, clock.now()));
        QDateTime since;
        QString worker;
        if (QByteArray(lock) == "BLOCKED.TXT") {
            EXPECT_TRUE(TryLockFolder(folder, computer, true, since, worker));
            EXPECT_TRUE(UnlockFolder(folder));
        } else {
            bool recordHeld = true;
            EXPECT_TRUE(LockRecordFile(folder, computer, "7", since, worker, &recordHeld));
            EXPECT_FALSE(recordHeld);
            IniFile ini(folder + "7.BLK");
            EXPECT_EQ(ini.readString("Worker", "Worker", ""), computer);
        }
        EXPECT_TRUE(worker.isEmpty()) << lock;
    }
    EXPECT_EQ(found, 2);

    // A lock that stays is reported with its holder, as before.
    setLockFoundHook(nullptr);
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    QDateTime since;
    QString worker;
    EXPECT_FALSE(TryLockFolder(folder, computer, true, since, worker));
    EXPECT_EQ(worker, kOther);
}

// Temporaries of this program (its naming pattern) older than an hour are removed when the folder's
// lock is next taken; young ones and other files stay.
TEST_F(LockHardeningTest, StaleTemporariesAreRemovedWhenTheFolderLockIsTaken)
{
    const QDateTime old = clock.now().addSecs(-2 * 3600), young = clock.now().addSecs(-10 * 60);
    const struct {
        const char* name;
        QDateTime time;
        bool stays;
    } files[] = {
        {".17.INI.4711.1f3a9c.tmp", old, false},        {".BLOCKED.TXT.99.ab.tmp", old, false},
        {".5.BLK.123.ffffffffffffffff.tmp", old, false}, {".18.INI.4711.1f3a9d.tmp", young, true},
        {"notes.tmp", old, true},                        {".17.INI.x.1f.tmp", old, true},
        {".17.INI.12.xyz.tmp", old, true},               {"17.INI", old, true},
    };
    for (const auto& f : files) {
        tmp.write(rel(f.name), "x");
        QFile file(tmp.file(rel(f.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(f.time, QFileDevice::FileModificationTime));
    }
    QDateTime since;
    QString worker;
    ASSERT_TRUE(WriteArticleRecord("A", "1", "19", "1,19", "", "x", "20", folder, computer, since, worker));
    for (const auto& f : files)
        EXPECT_EQ(tmp.exists(rel(f.name)), f.stays) << f.name;
    // The program's own writes go through such temporaries and leave none behind.
    EXPECT_TRUE(isStagingFileName(QFileInfo(stagingFileName(folder + "20.INI")).fileName()));
    EXPECT_EQ(QDir(folder).entryList({".20.INI*"}, QDir::Files | QDir::Hidden), QStringList());
}

// ---- A user's "Ja" to the question about a stale lock S ----
// Two users may be shown the same stale lock. Whatever happened to it between the question and the lift,
// the lift removes S and nothing else: a lock given back is reported as such, and a lock another computer
// took since stays with its holder, whom the user is told about.
namespace {

// The user's side: answers from the script and, while the question is open, lets `atQuestion` happen
// (what other computers do before the "Ja" arrives).
class UserAtTheQuestion : public ScriptedMessages {
public:
    std::function<void()> atQuestion;
    int messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons) override
    {
        const int answer = ScriptedMessages::messageDlg(msg, kind, buttons);
        if (auto act = std::exchange(atQuestion, nullptr))
            act();
        return answer;
    }
};

const QString kWorking = QStringLiteral("ARBEITS-PC");  // takes the lock after S was lifted by someone else
const QString kDead = QStringLiteral("TOTER-PC");       // took it and never gave it back
const QString kThird = QStringLiteral("DRITTER-PC");

} // namespace

class LockLiftTest : public LockFixture {
protected:
    LockLiftTest() { makeDataFolder(); }
    ~LockLiftTest() override { setLockRemovalHook(nullptr); }

    const QDateTime deadSince = clock.now().addSecs(-4 * 3600);

    // A third computer tries to take the lock; when it gets it, it gives it back.
    bool thirdTakes(Kind kind) const { return takes(kind, kThird) && QFile::remove(lockPath(kind)); }
};

TEST_F(LockLiftTest, OnlyTheLockTheQuestionShowedIsLifted)
{
    enum class At { Never, Question, Check };
    enum class Then { Nothing, GivenBack, TakenByWorking, TakenByDead };
    struct Case {
        const char* name;
        At at;
        Then then;
    };
    const Case cases[] = {
        {"plain", At::Never, Then::Nothing},
        {"given back before the Ja", At::Question, Then::GivenBack},
        {"taken by a working computer before the Ja", At::Question, Then::TakenByWorking},
        {"taken by a computer that died before the Ja", At::Question, Then::TakenByDead},
        // Removed without the removal turn, as a program of an older version gives its lock back.
        {"given back between check and removal", At::Check, Then::GivenBack},
    };
    for (const Kind kind : {Kind::Folder, Kind::Record}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Folder ? ", folder lock" : ", record lock"));
            put(kind, kOther, stale);
            auto happen = [&] {
                switch (c.then) {
                case Then::Nothing:
                    break;
                case Then::GivenBack:
                    QFile::remove(lockPath(kind));
                    break;
                case Then::TakenByWorking:
                    put(kind, kWorking, clock.now());
                    break;
                case Then::TakenByDead:
                    put(kind, kDead, deadSince);
                    break;
                }
            };
            UserAtTheQuestion user;
            user.answers = {ui::mrYes};  // the second question (a dead computer's lock) is answered "Nein"
            if (c.at == At::Question)
                user.atQuestion = happen;
            setLockRemovalHook([&](LockRemover by, const QString& path) {
                if (by != LockRemover::Lift)
                    return;  // the folder lock a record lock's lift holds is given back
                EXPECT_EQ(path, lockPath(kind));
                if (c.at == At::Check)
                    happen();
            });
            show(kind, kOther, stale);

            QStringList expected{question(kind, kOther, stale)};
            switch (c.then) {
            case Then::Nothing:
                expected << "Blockierung aufgehoben.";
                break;
            case Then::GivenBack:
                expected << "Die Blockierung wurde inzwischen aufgehoben.";
                break;
            case Then::TakenByWorking:
                expected << later(kind, kWorking, clock.now());
                break;
            case Then::TakenByDead:
                expected << question(kind, kDead, deadSince);
                break;
            }
            EXPECT_EQ(user.all, expected);
            EXPECT_EQ(leftOver(), QStringList());
            if (c.then == Then::TakenByWorking || c.then == Then::TakenByDead) {
                const QByteArray holder = c.then == Then::TakenByWorking ? lockText(kWorking, clock.now())
                                                                           : lockText(kDead, deadSince);
                EXPECT_EQ(tmp.read(rel(lockName(kind))), holder);
                EXPECT_FALSE(thirdTakes(kind));
                EXPECT_EQ(tmp.read(rel(lockName(kind))), holder);
                QFile::remove(lockPath(kind));
            } else {
                EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
                EXPECT_TRUE(thirdTakes(kind));
            }
            setLockRemovalHook(nullptr);
        }
    }
}

// Removers of one folder take turns: a lift waits while another remover holds the turn and lifts after it;
// a turn that stays the same for the limit (80 s of the lift's monotonic clock) was left behind by a remover
// that broke off and is replaced, whatever time it names.
TEST_F(LockLiftTest, FolderLockLiftsTakeTurns)
{
    const QString turn = QStringLiteral(".BLOCKED.TXT.lift");
    const int wholeWait = int(RemovalTurnLeftBehindMs / 10);  // pauses of 10 ms
    struct Case {
        QDateTime turnSince;
        int givenBackAt;  // the pause after which the other remover gives its turn back; 0: never
        int sleeps;
    };
    const Case cases[] = {
        {clock.now(), 2, 2},
        {clock.now(), 0, wholeWait},
        {clock.now().addSecs(-61), 0, wholeWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sleeps);
        sleeper.calls = 0;
        put(Kind::Folder, kOther, stale);
        tmp.write(rel(turn), lockText(kThird, c.turnSince));
        sleeper.onSleep = [&](int call) {
            if (call == c.givenBackAt)
                QFile::remove(folder + turn);
        };
        ScriptedMessages user;
        user.answers = {ui::mrYes};
        show(Kind::Folder, kOther, stale);
        EXPECT_EQ(sleeper.calls, c.sleeps);
        EXPECT_EQ(user.infos, QStringList{QStringLiteral("Blockierung aufgehoben.")});
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
        EXPECT_FALSE(tmp.exists(rel(turn)));
        EXPECT_EQ(leftOver(), QStringList());
    }
}
