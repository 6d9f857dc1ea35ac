#include "LockFixture.h"
#include "core/store/LockFiles.h"
#include "core/store/RecordLockBracket.h"
#include "support/RefusingShare.h"

#include <QFile>

#include <optional>

class LeftLocksTest : public LockFixture {
protected:
    LeftLocksTest() { makeDataFolder(); }
    ~LeftLocksTest() override { setLockSystemCalls(nullptr); }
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
        {"record lock, its removal refused", Kind::Record, false, FolderLockTests},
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
                              "sobald in den Ordner wieder geschrieben werden kann, bei der nächsten Arbeit in diesem "
                              "Ordner, spätestens beim Beenden des Programms."});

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
