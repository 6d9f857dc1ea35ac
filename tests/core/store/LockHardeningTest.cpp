// Locks under many computers and after crashes: what once left records blocked, reported a busy
// folder as unreachable or filled the share with temporaries.
#include "support/StoreFixture.h"
#include "core/common/AtomicFile.h"
#include "core/common/IniFile.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFile>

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
