#include "LockFixture.h"
#include "core/store/LockFiles.h"
#include "core/store/LockTurn.h"
#include "core/store/OwnLocks.h"
#include "core/store/RecordLockBracket.h"
#include "support/RefusingShare.h"

#include <QFile>

#include <optional>

class LeftLocksTest : public LockFixture {
protected:
    LeftLocksTest() { makeDataFolder(); }
    ~LeftLocksTest() override
    {
        setLockSystemCalls(nullptr);
        for (const ownlocks::LeftLock& l : ownlocks::leftLocks(QString()))
            ownlocks::noteLeftDone(l.path);  // what a test left is no other test's
    }
};

// A lock this program could not give back (the folder took no writes) is not waited for a second time and
// told about once; once the folder takes writes again, the program's next lock there gives it back first,
// so that this computer is never held up by its own left-over lock: the folder lock's next taking is had at
// once, the record is taken again at once.
TEST_F(LeftLocksTest, ALockLeftBehindIsGivenBackBeforeTheNextLockInItsFolder)
{
    struct Case {
        const char* name;
        Kind kind;
        bool readOnly;
        int waits;  // the pauses of the give-back that failed
    };
    const Case cases[] = {
        {"folder lock, read-only folder", Kind::Folder, true, 0},
        {"folder lock, its removal refused", Kind::Folder, false, 0},
        {"record lock, read-only folder", Kind::Record, true, 0},
        {"record lock, its removal refused", Kind::Record, false, FolderLockTests - 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QFile::remove(lockPath(Kind::Folder));  // what a row before left (the program before this one did)
        QFile::remove(lockPath(Kind::Record));
        messages.infos.clear();
        messages.all.clear();
        RefusingShare share;
        share.folder = QFile::encodeName(folder);
        share.lock = QFile::encodeName(lockPath(k.kind));
        share.readOnly = k.readOnly;
        OwnLock lock;
        ASSERT_TRUE(lock.take(k.kind, folder, computer));
        const QByteArray mine = tmp.read(rel(lockName(k.kind)));
        setLockSystemCalls(&share);
        sleeper.calls = 0;
        EXPECT_FALSE(lock.release());
        lock.reset();  // no second try, no second wait
        EXPECT_EQ(sleeper.calls, k.waits);
        EXPECT_EQ(tmp.read(rel(lockName(k.kind))), mine);
        const QString what = k.kind == Kind::Folder ? "des Ordners \"" + folder + "\"" : "der Datei \"" + lockPath(k.kind) + "\"";
        EXPECT_EQ(messages.all,
                  QStringList{"Die Blockierung " + what + " konnte nicht aufgehoben werden: In den Ordner \"" + folder
                              + "\" kann zurzeit nicht geschrieben werden (er ist nicht zu erreichen, schreibgeschützt "
                                "oder voll). "
                              + (k.kind == Kind::Folder ? "Der Ordner" : "Die Datei") + " bleibt deshalb im Namen dieses "
                              "Rechners \"" + computer + "\" blockiert, bis das Programm die Blockierung aufheben kann: "
                              "bei der nächsten Arbeit in diesem Ordner, beim Beenden oder beim nächsten Start des "
                              "Programms."});

        // The folder takes writes again: the next lock there is had at once.
        setLockSystemCalls(nullptr);
        messages.all.clear();
        sleeper.calls = 0;
        if (k.kind == Kind::Folder) {
            FolderLock next(folder, computer);
            EXPECT_TRUE(next.held());
        } else {
            RecordLockBracket next(appState().dataPath, "Invoice", folder, "12");
            EXPECT_TRUE(next.held());
        }
        EXPECT_EQ(sleeper.calls, 0);
        EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
        EXPECT_FALSE(tmp.exists(rel(lockName(k.kind))));
        EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    }
}

// What the program left behind is given back only while it still holds the bytes this program wrote: a
// left record lock that a user lifted meanwhile, and that another computer holds now, stays that
// computer's.
TEST_F(LeftLocksTest, ALockLeftBehindThatWasLiftedMeanwhileStaysTheNewHolders)
{
    std::optional<RecordLockBracket> lock;
    lock.emplace(appState().dataPath, "Invoice", folder, "12");
    ASSERT_TRUE(lock->held());
    RefusingShare share;
    share.folder = QFile::encodeName(folder);
    share.readOnly = true;
    setLockSystemCalls(&share);
    EXPECT_FALSE(lock->release());
    lock.reset();
    setLockSystemCalls(nullptr);
    // Another computer's user lifts it after two hours and takes the record.
    QFile::remove(lockPath(Kind::Record));
    put(Kind::Record, "ANDERER", clock.now().addSecs(7300));
    giveBackLeftLocks(folder);
    EXPECT_EQ(tmp.read(rel("12.BLK")), lockText("ANDERER", clock.now().addSecs(7300)));
    // Nothing of this program's is left to give back: the main window's last try leaves it alone, too.
    giveBackLeftLocks();
    EXPECT_EQ(tmp.read(rel("12.BLK")), lockText("ANDERER", clock.now().addSecs(7300)));
}

namespace {
// A removal turn left by a computer that died holding it; `n` makes each one another turn.
QByteArray deadTurn(int n)
{
    return "[Worker]\r\nWorker=TOTER-PC\r\nBlocked=45429,25\r\nProcess=4711\r\nNonce=5e" + QByteArray::number(n) + "\r\n";
}
const QString kTurn = QStringLiteral(".BLOCKED.TXT.lift");
} // namespace

// A lock that stays is told with the cause that kept it: a give-back that stalled past its safe hold, a turn
// not had within the longest wait (other computers removing all the time), a wait the user gave up. None of
// them is a folder that takes no writes.
TEST_F(LeftLocksTest, ALockLeftIsToldWithTheCauseThatKeptIt)
{
    enum class Cause { Stalled, Busy, Cancelled };
    struct Case {
        const char* name;
        Cause cause;
        const char* told;
    };
    const Case cases[] = {
        {"stalled past its safe hold", Cause::Stalled, "hat länger als 10 Sekunden gedauert"},
        {"turn not had within the longest wait", Cause::Busy, "in der längsten Wartezeit nicht an die Reihe gekommen"},
        {"the wait given up", Cause::Cancelled, "Sie haben das Warten darauf abgebrochen."},
    };
    quint64 action = 0;
    for (const Case& c : cases) {
        for (const Kind kind : {Kind::Folder, Kind::Record}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Folder ? ", folder lock" : ", record lock"));
            messages.all.clear();
            OwnLock lock;
            ASSERT_TRUE(lock.take(kind, folder, computer));
            RecordingWaits waits;
            waits.current = ++action;
            switch (c.cause) {
            case Cause::Stalled:
                setLockRemovalHook([&](LockRemover, const QString&) { monotonic.advanceMs(RemovalTurnSafeHoldMs + 1); });
                break;
            case Cause::Busy:  // a new turn at every pause
                tmp.write(rel(kTurn), deadTurn(0));
                sleeper.onSleep = [&](int call) { tmp.write(rel(kTurn), deadTurn(call)); };
                break;
            case Cause::Cancelled:
                tmp.write(rel(kTurn), deadTurn(0));
                waits.cancelAt = 3;
                break;
            }
            EXPECT_FALSE(lock.release());
            lock.reset();
            setLockRemovalHook(nullptr);
            sleeper.onSleep = nullptr;
            QFile::remove(folder + kTurn);
            EXPECT_TRUE(tmp.exists(rel(lockName(kind))));
            ASSERT_EQ(messages.all.size(), 1) << messages.all.join('|').toStdString();
            EXPECT_TRUE(messages.all[0].contains(QString::fromUtf8(c.told))) << messages.all[0].toStdString();
            EXPECT_FALSE(messages.all[0].contains("kann zurzeit nicht geschrieben werden"));
            giveBackLeftLocks(folder);
            EXPECT_FALSE(tmp.exists(rel(lockName(kind))));
        }
    }
}

// Every wait of the lock code goes through the wait port, which shows it when it lasts, says what is waited for
// and how long at most, and lets the user give it up: a folder lock held by another computer, the removal turn
// of another. Given up, the action is not done and nothing more is said; the next action waits again.
TEST_F(LeftLocksTest, AWaitSaysWhatItWaitsForAndCanBeGivenUp)
{
    RecordingWaits waits;
    waits.cancelAt = 5;
    const QDateTime taken = clock.now();
    put(Kind::Folder, "ANDERER", taken);
    {
        FolderLock lock(folder, computer);
        EXPECT_FALSE(lock.held());
        ShowFolderLockMessage(folder, lock.worker(), lock.since());  // as every caller does
    }
    EXPECT_EQ(waits.pauses, 5);
    EXPECT_EQ(waits.ended, 1);
    EXPECT_EQ(waits.reasons, QStringList{head(Kind::Folder, "ANDERER", taken)
                                         + "Das Programm wartet, bis der Ordner wieder frei ist."});
    EXPECT_EQ(waits.longest, QList<qint64>{FolderLockTests * LockPauseMs});
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText("ANDERER", taken));
    QFile::remove(lockPath(Kind::Folder));

    // Another computer's removal turn in the way of a lift: named, and given up.
    waits.current = 2;
    waits.reasons.clear();
    waits.longest.clear();
    waits.pauses = 0;
    waits.cancelAt = 2;
    put(Kind::Record, "ANDERER", stale);
    tmp.write(rel(kTurn), lockText("DRITTER", clock.now()) + "Nonce=1\r\n");
    messages.answers = {ui::mrYes};
    show(Kind::Record, "ANDERER", stale);
    EXPECT_EQ(waits.reasons, QStringList{"Im Ordner \"" + folder + "\" hebt gerade der Rechner \"DRITTER\" eine "
                                         "Blockierung auf. Das Programm wartet, bis es selbst an der Reihe ist."});
    EXPECT_EQ(waits.longest, QList<qint64>{RemovalTurnLongestWaitMs});
    // Nothing lifted, and no word of it; the folder lock the lift took stays, as that action waits no more for the
    // turn: it is left to be given back later, and the user is told why.
    EXPECT_EQ(tmp.read(rel("12.BLK")), lockText("ANDERER", stale));
    ASSERT_EQ(messages.all.size(), 2) << messages.all.join('|').toStdString();
    EXPECT_EQ(messages.all[0], question(Kind::Record, "ANDERER", stale));
    EXPECT_TRUE(messages.all[1].startsWith("Die Blockierung des Ordners \"" + folder + "\" konnte nicht aufgehoben "
                                           "werden: Sie haben das Warten darauf abgebrochen."))
        << messages.all[1].toStdString();
    QFile::remove(folder + kTurn);
    waits.current = 3;
    giveBackLeftLocks();
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

// One action of the user waits at most once for the turn of a folder: after a wait for it was given up, the
// same action tries once more without waiting; the next action waits again. The give-back of the locks left
// earlier never waits before a folder lock, and waits when the main window closes.
TEST_F(LeftLocksTest, OneActionWaitsOnceForATurnAndTheLocksLeftWaitOnlyAtTheClose)
{
    RecordingWaits waits;
    tmp.write(rel(kTurn), deadTurn(0));
    sleeper.onSleep = [&](int call) { tmp.write(rel(kTurn), deadTurn(call)); };  // ever new turns: a busy folder
    const auto giveBack = [&] {
        const QByteArray mine = lockText(computer, clock.now());
        tmp.write(rel("12.BLK"), mine);
        return giveBackOwnLock(folder, computer, folder + "12.BLK", mine);
    };
    sleeper.calls = 0;
    EXPECT_EQ(giveBack(), GiveBack::NoTurn);
    EXPECT_EQ(sleeper.calls * RemovalTurnPauseMs, RemovalTurnGiveUpMs);
    sleeper.calls = 0;
    EXPECT_EQ(giveBack(), GiveBack::NoTurn);  // the same action
    EXPECT_EQ(sleeper.calls, 0);
    waits.current = 2;
    EXPECT_EQ(giveBack(), GiveBack::NoTurn);  // the next one
    EXPECT_EQ(sleeper.calls * RemovalTurnPauseMs, RemovalTurnGiveUpMs);

    // A lock left earlier: the next folder lock there is had without a wait for the turn (which another holds
    // for the moment of the work); the close waits.
    waits.current = 3;
    sleeper.onSleep = nullptr;
    ownlocks::noteLeft({folder, folder + "12.BLK", computer, tmp.read(rel("12.BLK"))});
    sleeper.calls = 0;
    {
        FolderLock next(folder, computer);
        EXPECT_TRUE(next.held());
        QFile::remove(folder + kTurn);
    }
    EXPECT_EQ(sleeper.calls, 0);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    tmp.write(rel(kTurn), deadTurn(0));
    EXPECT_TRUE(tmp.exists(rel("12.BLK")));
    sleeper.onSleep = [&](int call) {
        if (call == 5)
            QFile::remove(folder + kTurn);  // the others are done
        else if (call < 5)
            tmp.write(rel(kTurn), deadTurn(call));
    };
    waits.current = 4;
    giveBackLeftLocks();
    sleeper.onSleep = nullptr;
    EXPECT_EQ(sleeper.calls, 5);
    EXPECT_FALSE(tmp.exists(rel("12.BLK")));
    EXPECT_FALSE(ownlocks::anyLeft());
}

// The locks this program still owes are kept in the user's own local settings: a program ended before it could
// give them back gives them back at its next start. At the close the user is told which stay blocked and until
// when at most.
TEST_F(LeftLocksTest, ALockLeftOutlivesTheProgramInTheLocalSettings)
{
    appState().localSysDataPath = tmp.path() + "local/";
    OwnLock lock;
    ASSERT_TRUE(lock.take(Kind::Record, folder, computer));
    RefusingShare share;
    share.folder = QFile::encodeName(folder);
    share.readOnly = true;
    setLockSystemCalls(&share);
    EXPECT_FALSE(lock.release());
    lock.reset();
    giveBackLeftLocks();  // the close: still no writes
    setLockSystemCalls(nullptr);
    const std::vector<ownlocks::LeftLock> left = ownlocks::leftLocks(QString());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(leftAtCloseText(left),
              "Beim Beenden konnten diese Blockierungen nicht aufgehoben werden:\n\nDie Datei \"" + folder
                  + "12.BLK\" bleibt im Namen des Rechners \"" + computer + "\" blockiert, längstens bis "
                  + formatDateTime(clock.now().addSecs(2 * 3600)) + ". In den Ordner \"" + folder
                  + "\" kann zurzeit nicht geschrieben werden (er ist nicht zu erreichen, schreibgeschützt oder voll)."
                    "\n\nDas Programm hebt sie beim nächsten Start auf. Nach der genannten Zeit kann jeder Benutzer "
                    "sie auch selbst aufheben.");
    const QByteArray kept = tmp.read("local/LeftLocks.INI");
    EXPECT_TRUE(kept.contains(("Path=" + folder + "12.BLK").toUtf8())) << kept.toStdString();

    // The program ends; the next run knows nothing but its local settings.
    ownlocks::noteLeftDone(folder + "12.BLK");
    EXPECT_FALSE(tmp.exists("local/LeftLocks.INI"));
    tmp.write("local/LeftLocks.INI", kept);
    EXPECT_FALSE(ownlocks::anyLeft());
    takeUpLeftLocksOfLastRun();
    EXPECT_FALSE(tmp.exists(rel("12.BLK")));
    EXPECT_FALSE(ownlocks::anyLeft());
    EXPECT_FALSE(tmp.exists("local/LeftLocks.INI"));
}
