/*
 * Tests the folder lock (BLOCKED.TXT) and the record locks (<id>.BLK) against the fixture's data
 * folder, fixed clock, counting sleeper and recorded messages. Each test writes or removes lock
 * files directly, or by sleeper callbacks in the middle of a wait, to play another computer. It
 * then checks what the lock calls return, which files remain, and which German message is shown.
 * The calls are covered both directly and through the FolderLock and RecordLockBracket guards. The
 * guards must give back only their own lock. Each test then verifies the result of a failed write
 * or of an unsafe name.
 */
#include "support/StoreFixture.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/store/LockDialogs.h"
#include "core/store/RecordLockBracket.h"

#include <QDir>
#include <QFileInfo>

using namespace testsupport;

namespace {
// The other computer's name, as it appears in the lock texts and in the expected messages.
const QString kOther = QStringLiteral("OTHERPC");
}

// Every test runs on the StoreFixture as it stands; none adds state of its own.
class LocksTest : public StoreFixture {};

TEST_F(LocksTest, FreeFolderIsTakenAtOnceAndGivenBack)
{
    makeDataFolder();
    QDateTime since;
    QString worker;
    ASSERT_TRUE(AcquireFolderLock(folder, computer, since, worker));
    // A free folder is taken on the first test, without a single pause of the sleeper.
    EXPECT_EQ(sleeper.calls, 0);
    // An empty worker reports that nobody else held the folder.
    EXPECT_TRUE(worker.isEmpty());
    // The kind folder did not exist yet: it is created in the company's folder together with the lock.
    IniFile lock(folder + QStringLiteral("BLOCKED.TXT"));
    // The lock is an ini file whose Worker section holds exactly the keys Worker and Blocked, in
    // that order.
    EXPECT_EQ(lock.readSection(QStringLiteral("Worker")), (QStringList{"Worker", "Blocked"}));
    EXPECT_EQ(lock.readString("Worker", "Worker", ""), computer);
    // Blocked is stored as a day-number float and must convert back to exactly the fixed clock's
    // moment.
    EXPECT_EQ(dayNumberToDateTime(lock.readFloat("Worker", "Blocked", 0)), clock.now());
    EXPECT_TRUE(UnlockFolder(folder));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_FALSE(UnlockFolder(folder));  // nothing left to delete
}

TEST_F(LocksTest, OwnLeftOverLockCountsAsHeldAfterTheFullWait)
{
    // A lock naming this very computer, left from an earlier session, is still treated as held by
    // someone.
    const QDateTime taken(QDate(2024, 5, 17), QTime(9, 58, 0));
    tmp.write(rel("BLOCKED.TXT"), lockText(computer, taken));
    struct Case {
        int tests;
        int sleeps;
    };
    // The number of tests decides the length of the wait. FolderLockTests pauses 41 times of 250
    // ms (10250 ms); EditorSaveLockTests pauses 10 times (2500 ms).
    for (const Case c : {Case{FolderLockTests, 41}, Case{EditorSaveLockTests, 10}}) {
        // The sleeper belongs to the fixture, so its counters are reset for each case.
        sleeper.calls = 0;
        sleeper.totalMs = 0;
        QDateTime since;
        QString worker;
        EXPECT_FALSE(AcquireFolderLock(folder, computer, since, worker, c.tests));
        EXPECT_EQ(sleeper.calls, c.sleeps);
        EXPECT_EQ(sleeper.totalMs, c.sleeps * 250);
        // The holder reported is this computer itself, with the time from the file.
        EXPECT_EQ(worker, computer);
        EXPECT_EQ(since, taken);
        // The contents stay byte for byte the same, so the failed wait never rewrote the lock.
        EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(computer, taken));  // never taken over
    }
}

TEST_F(LocksTest, LockGivenBackDuringTheWaitIsTakenByTheTakingCall)
{
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    // The callback gets the number of the pause. At the 7th pause the holder's lock disappears, so
    // the next test finds the folder free.
    sleeper.onSleep = [&](int call) {
        if (call == 7)
            QFile::remove(folder + QStringLiteral("BLOCKED.TXT"));
    };
    QDateTime since;
    QString worker;
    EXPECT_TRUE(AcquireFolderLock(folder, computer, since, worker));
    // The wait ends at the pause where the lock vanished; it does not run its full length.
    EXPECT_EQ(sleeper.calls, 7);
    // The taking call wrote this computer's name into the freed lock.
    EXPECT_EQ(IniFile(folder + "BLOCKED.TXT").readString("Worker", "Worker", ""), computer);
}

TEST_F(LocksTest, LockTakenBetweenTestAndTakeIsNotOverwritten)
{
    makeDataFolder();
    // The test finds the folder free; another computer creates the lock before the taking call.
    QDateTime since;
    QString worker;
    // With false the call only tests: the folder is free, and the lock is left for the other
    // computer to write first.
    ASSERT_TRUE(TryLockFolder(folder, computer, false, since, worker));
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    // With true the call takes the lock. It finds the other's file, reports its holder and time,
    // and leaves it untouched.
    EXPECT_FALSE(TryLockFolder(folder, computer, true, since, worker));
    EXPECT_EQ(worker, kOther);
    EXPECT_EQ(since, clock.now());
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(kOther, clock.now()));
}

TEST_F(LocksTest, UnreachableDataFolderIsNotWaitedForAndNothingIsCreated)
{
    // The data folder itself is missing (an unmounted share).
    QDateTime since;
    // The worker is preset to a value so that the test can see the call clears it.
    QString worker = QStringLiteral("x");
    EXPECT_FALSE(AcquireFolderLock(folder, computer, since, worker));
    // A missing data folder fails at once, with no pause, rather than being waited for like a held
    // lock.
    EXPECT_EQ(sleeper.calls, 0);
    EXPECT_TRUE(worker.isEmpty());
    EXPECT_EQ(since, noLockTime());
    // Neither the failed attempt nor the message creates any part of the data folder.
    EXPECT_FALSE(QFileInfo::exists(appState().dataPath));

    // An empty worker together with noLockTime makes the message report that the folder cannot be
    // reached, rather than naming a holder.
    ShowFolderLockMessage(folder, worker, since);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_EQ(messages.infos[0], QStringLiteral("Der Ordner \"") + folder
                                     + QStringLiteral("\" ist nicht zu erreichen: die Datei oder der Ordner ist nicht "
                                                      "vorhanden."));
    EXPECT_FALSE(QFileInfo::exists(appState().dataPath));
}

TEST_F(LocksTest, FolderLockMessagesFollowTheAgeOfTheLock)
{
    const QString head = QStringLiteral("Der Rechner \"OTHERPC\" blockiert den Ordner \"") + folder
                         + QStringLiteral("\" seit 17.05.2024 10:00:00. ");
    const QString later = head
                          + QStringLiteral("Bitte versuchen Sie es zu einem späteren Zeitpunkt erneut. Falls die "
                                           "Blockierung länger als fünf Minuten bestehen sollte, haben Sie die "
                                           "Möglichkeit, diese aufzuheben.");
    const QString question = head
                             + QStringLiteral("Das sind mehr als fünf Minuten, eine ungewöhnlich lange Zeit. Soll "
                                              "die Blockierung aufgehoben werden?");
    const QDateTime since(QDate(2024, 5, 17), QTime(10, 0, 0));
    struct Case {
        int ageSeconds;
        bool asks;
    };
    // The limit is strict. A lock exactly 300 s old still gets the try-later text, and from 301 s
    // on the user is asked whether to lift it.
    for (const Case c : {Case{4 * 60, false}, Case{5 * 60, false}, Case{5 * 60 + 1, true}, Case{6 * 60, true}}) {
        SCOPED_TRACE(c.ageSeconds);
        tmp.write(rel("BLOCKED.TXT"), lockText(kOther, since));
        clock.set(since.addSecs(c.ageSeconds));
        ScriptedMessages m;  // answers "Nein"
        ShowFolderLockMessage(folder, kOther, since);
        EXPECT_EQ(m.all, QStringList{c.asks ? question : later});
        // Answering Nein leaves the lock in place.
        EXPECT_TRUE(tmp.exists(rel("BLOCKED.TXT")));
    }
}

TEST_F(LocksTest, StaleFolderLockIsLiftedOnlyOnYes)
{
    const QDateTime since(QDate(2024, 5, 17), QTime(10, 0, 0));
    clock.set(since.addSecs(6 * 60));
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, since));
    // The user answers Ja to the question about the six-minute-old lock, so it is deleted and
    // confirmed.
    messages.answers = {ui::mrYes};
    ShowFolderLockMessage(folder, kOther, since);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_EQ(messages.infos, QStringList{"Blockierung aufgehoben."});

    // A lock that cannot be deleted (here a folder in its place).
    tmp.write(rel("BLOCKED.TXT/inner"), "x");
    // A fresh recorder, so that only the messages of this second lift are compared.
    ScriptedMessages m;
    m.answers = {ui::mrYes};
    ShowFolderLockMessage(folder, kOther, since);
    EXPECT_EQ(m.infos, QStringList{QStringLiteral("Die Blockierung des Ordners \"") + folder
                                   + QStringLiteral("\" konnte nicht aufgehoben werden, bitte informieren Sie den "
                                                    "Systemadministrator!")});
}

TEST_F(LocksTest, LockWithoutTimeIsOfferedForLiftingAtOnce)
{
    // An invalid time writes a lock without a usable Blocked value.
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, QDateTime()));
    QDateTime since;
    QString worker;
    EXPECT_FALSE(AcquireFolderLock(folder, computer, since, worker));
    EXPECT_EQ(worker, kOther);
    // The missing time is read as noLockTime, so the age check treats the lock as older than the
    // limit and asks about it at once.
    EXPECT_EQ(since, noLockTime());
    ShowFolderLockMessage(folder, worker, since);
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_TRUE(messages.questions[0].contains(QStringLiteral("seit 30.12.1899 00:00:00. Das sind mehr als")));
}

TEST_F(LocksTest, RecordLockIsTakenTestedAndGivenBack)
{
    makeDataFolder();
    QDateTime since, fSince, rSince;
    QString worker, fWorker, rWorker;
    // False together with an empty folder holder means the record is free and the folder is free.
    EXPECT_FALSE(GetRecordFileLock(folder, computer, "12", fSince, fWorker, rSince, rWorker));
    EXPECT_TRUE(fWorker.isEmpty());

    ASSERT_TRUE(LockRecordFile(folder, computer, "12", since, worker));
    // The folder lock is held only while the record lock is created, and it is gone again
    // afterwards.
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));  // the folder lock is given back
    EXPECT_EQ(tmp.read(rel("12.BLK")), lockText(computer, clock.now()));

    // The own record lock counts as held.
    clock.advanceMs(60000);
    // The own record lock counts as held, unlike how the own folder lock is treated while waiting.
    EXPECT_TRUE(GetRecordFileLock(folder, computer, "12", fSince, fWorker, rSince, rWorker));
    EXPECT_EQ(rWorker, computer);
    EXPECT_EQ(rSince, clock.now().addSecs(-60));

    ASSERT_TRUE(UnlockRecordFile(folder, computer, "12", since, worker));
    EXPECT_FALSE(tmp.exists(rel("12.BLK")));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

TEST_F(LocksTest, RecordLockTakenMeanwhileIsNotOverwritten)
{
    const QDateTime other(QDate(2024, 5, 17), QTime(9, 30, 0));
    tmp.write(rel("12.BLK"), lockText(kOther, other));
    QDateTime since;
    QString worker;
    bool recordHeld = false;
    // recordHeld separates a record held by another from a refused folder lock. It is true here
    // because only 12.BLK stands.
    EXPECT_FALSE(LockRecordFile(folder, computer, "12", since, worker, &recordHeld));
    EXPECT_TRUE(recordHeld);
    EXPECT_EQ(worker, kOther);
    EXPECT_EQ(since, other);
    EXPECT_EQ(tmp.read(rel("12.BLK")), lockText(kOther, other));
    // The folder lock taken to check the record is given back even though the call fails.
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

TEST_F(LocksTest, RecordLockWithoutKeysReadsAsThisComputerNow)
{
    // A lock file with its section but no keys.
    tmp.write(rel("4.BLK"), "[Worker]\r\n");
    QDateTime fSince, rSince;
    QString fWorker, rWorker;
    EXPECT_TRUE(GetRecordFileLock(folder, computer, "4", fSince, fWorker, rSince, rWorker));
    // Missing keys default to this computer and the current moment; they are not read as an empty
    // holder.
    EXPECT_EQ(rWorker, computer);
    EXPECT_EQ(rSince, clock.now());
}

TEST_F(LocksTest, FolderLockedByAnotherIsReportedAndLeftAlone)
{
    const QDateTime t = clock.now();
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, t));
    tmp.write(rel("12.BLK"), lockText(kOther, t));
    QDateTime since, fSince, rSince;
    QString worker, fWorker, rWorker;
    // A folder held by another stops the check before the record is read, so only the folder's
    // holder is reported.
    EXPECT_FALSE(GetRecordFileLock(folder, computer, "12", fSince, fWorker, rSince, rWorker));
    EXPECT_EQ(fWorker, kOther);
    EXPECT_TRUE(rWorker.isEmpty());
    EXPECT_FALSE(LockRecordFile(folder, computer, "12", since, worker));
    EXPECT_EQ(worker, kOther);
    // Giving the record back also needs the folder, so it fails and leaves 12.BLK in place.
    EXPECT_FALSE(UnlockRecordFile(folder, computer, "12", since, worker));
    EXPECT_TRUE(tmp.exists(rel("12.BLK")));
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(kOther, t));
}

TEST_F(LocksTest, RecordLockMessagesFollowTheAgeOfTheLock)
{
    const QString blk = appState().dataPath + QStringLiteral("DataBase/Firma/Invoice/12.BLK");
    const QString head = QStringLiteral("Der Rechner \"OTHERPC\" blockiert die Datei \"") + blk
                         + QStringLiteral("\" seit 17.05.2024 08:00:00. ");
    const QString later = head
                          + QStringLiteral("Bitte versuchen Sie es zu einem späteren Zeitpunkt erneut. Falls die "
                                           "Blockierung länger als zwei Stunden bestehen sollte, haben Sie die "
                                           "Möglichkeit, diese aufzuheben.");
    const QString question = head
                             + QStringLiteral("Das sind mehr als zwei Stunden, eine ungewöhnlich lange Zeit. Soll "
                                              "die Blockierung aufgehoben werden?");
    const QDateTime since(QDate(2024, 5, 17), QTime(8, 0, 0));
    tmp.write(rel("12.BLK"), lockText(kOther, since));
    struct Case {
        int ageSeconds;
        bool asks;
    };
    // The limit for records is two hours and strict. 7200 s still gets the try-later text, and
    // 7201 s asks.
    for (const Case c : {Case{3600, false}, Case{7200, false}, Case{7201, true}}) {
        SCOPED_TRACE(c.ageSeconds);
        clock.set(since.addSecs(c.ageSeconds));
        ScriptedMessages m;
        ShowRecordLockMessage(appState().dataPath, "Invoice", "12", kOther, since);
        EXPECT_EQ(m.all, QStringList{c.asks ? question : later});
    }
    EXPECT_TRUE(tmp.exists(rel("12.BLK")));

    ScriptedMessages m;
    // With an empty worker the text reports that the folder is unreachable or lacks read and write
    // rights, rather than naming a holder.
    ShowRecordLockMessage(appState().dataPath, "Invoice", "12", QString(), since);
    EXPECT_EQ(m.infos, QStringList{QStringLiteral("Der angegebene Ordner \"") + folder
                                   + QStringLiteral("\" ist nicht zu erreichen oder es fehlen Berechtigungen zum "
                                                    "Schreiben und Lesen!")});
}

TEST_F(LocksTest, StaleRecordLockIsLiftedOnYesUnlessTheFolderIsLocked)
{
    const QDateTime since(QDate(2024, 5, 17), QTime(7, 0, 0));
    tmp.write(rel("12.BLK"), lockText(kOther, since));
    {
        // The folder is locked by someone else: lifting fails after the wait.
        tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
        ScriptedMessages m;
        m.answers = {ui::mrYes};
        ShowRecordLockMessage(appState().dataPath, "Invoice", "12", kOther, since);
        ASSERT_EQ(m.infos.size(), 1);
        EXPECT_EQ(m.infos[0], QStringLiteral("Die Blockierung der Datei \"") + folder
                                  + QStringLiteral("12.BLK\" konnte nicht aufgehoben werden, bitte informieren Sie "
                                                   "den Systemadministrator!"));
        EXPECT_TRUE(tmp.exists(rel("12.BLK")));
        EXPECT_TRUE(tmp.exists(rel("BLOCKED.TXT")));
        // Clears the folder for the second lift below.
        QFile::remove(tmp.file(rel("BLOCKED.TXT")));
    }
    // Registers the fixture's recorder again, so the answer and the info below go through it.
    ui::setMessages(&messages);
    messages.answers = {ui::mrYes};
    ShowRecordLockMessage(appState().dataPath, "Invoice", "12", kOther, since);
    EXPECT_EQ(messages.infos, QStringList{"Blockierung aufgehoben."});
    EXPECT_FALSE(tmp.exists(rel("12.BLK")));
}

// A folder lock names the moment it is taken, at once and after a wait.
TEST_F(LocksTest, FolderLockNamesTheMomentItIsTaken)
{
    makeDataFolder();
    {
        FolderLock lock(folder, computer, EditorSaveLockTests);
        ASSERT_TRUE(lock.held());
        // Taken at once, the lock names the clock's moment at the first attempt.
        EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(computer, clock.now()));
    }
    const QDateTime before = clock.now();
    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    sleeper.onSleep = [&](int call) {
        // The other computer's lock vanishes at the second pause.
        if (call == 2)
            QFile::remove(folder + QStringLiteral("BLOCKED.TXT"));
    };
    FolderLock lock(folder, computer, EditorSaveLockTests);
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(sleeper.calls, 2);
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(computer, clock.now()));
    // The clock moved during the wait. The lock therefore names the moment it was finally taken,
    // not the moment the wait began.
    EXPECT_NE(clock.now(), before);
}

TEST_F(LocksTest, FolderLockGuardGivesBackOnlyItsOwnLock)
{
    makeDataFolder();
    try {
        FolderLock lock(folder, computer);
        ASSERT_TRUE(lock.held());
        ASSERT_TRUE(tmp.exists(rel("BLOCKED.TXT")));
        // The throw leaves the scope early; the guard's destructor must still give the lock back.
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    {
        FolderLock lock(folder, computer);
        ASSERT_TRUE(lock.held());
        // A user lifted it and another computer took the folder meanwhile.
        tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    }
    // On leaving the scope the guard finds a lock that is not its own, and it leaves that lock
    // standing.
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(kOther, clock.now()));
}

TEST_F(LocksTest, RecordLockBracketTakesShowsAndGivesBack)
{
    makeDataFolder();
    {
        RecordLockBracket b(appState().dataPath, "Invoice", folder, "5");
        ASSERT_TRUE(b.held());
        EXPECT_TRUE(tmp.exists(rel("5.BLK")));
        // Someone else holding it meets the message and does not take it.
        RecordLockBracket other(appState().dataPath, "Invoice", folder, "5");
        EXPECT_FALSE(other.held());
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].startsWith(QStringLiteral("Der Rechner \"") + computer));
    }
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));
    // Closing the bracket removes its record lock and leaves no folder lock behind.
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    tmp.write(rel("BLOCKED.TXT"), lockText(kOther, clock.now()));
    ScriptedMessages m;
    RecordLockBracket b(appState().dataPath, "Invoice", folder, "5");
    EXPECT_FALSE(b.held());
    ASSERT_EQ(m.infos.size(), 1);
    // When another computer holds the folder, the bracket shows the folder message instead of a
    // record message.
    EXPECT_TRUE(m.infos[0].contains(QStringLiteral("blockiert den Ordner")));
}

TEST_F(LocksTest, UnsafeIdsAndCompaniesAreRefusedBeforeAnyPathIsBuilt)
{
    QDateTime since;
    QString worker;
    // An empty id, "..", a path separator and a line break are each refused with a ZError, before
    // any file name is formed.
    for (const QString& id : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("1\n")})
        EXPECT_THROW(LockRecordFile(folder, computer, id, since, worker), ZError);
    EXPECT_THROW(recordFolder(appState().dataPath, QStringLiteral("../x"), RecordKind::Customer), ZError);
    // Nothing is created on disk by any of the refused calls.
    EXPECT_FALSE(QFileInfo::exists(appState().dataPath));
}

// A lock file that cannot be written whole (the disk is full) never appears, not even in part, and
// the temporary it was written into is removed. Once there is
// room, the lock is taken with its complete content.
TEST_F(LocksTest, LockThatCannotBeWrittenWholeLeavesNothingBehind)
{
    makeDataFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    auto leftOver = [&] {
        // Lists hidden and system entries too, so a dot-named temporary left behind would be
        // caught.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    QDateTime since;
    QString worker;
    {
        // While this object lives, the lock's contents cannot be written whole.
        testsupport::FileSizeLimit limit(8);
        EXPECT_FALSE(AcquireFolderLock(folder, computer, since, worker));
    }
    // After the failed take, the folder holds neither a partial lock nor its temporary.
    EXPECT_EQ(leftOver(), QStringList());
    ASSERT_TRUE(AcquireFolderLock(folder, computer, since, worker));
    // With room again, the lock holds its complete text.
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText(computer, clock.now()));
    EXPECT_TRUE(UnlockFolder(folder));
    EXPECT_EQ(leftOver(), QStringList());
}
