// A write under the folder lock that stalls after its look at the locks (a suspended laptop, a share that hangs)
// puts nothing in place once the folder lock may have been lifted meanwhile: the folder lock looks, right before
// the write's rename or removal, whether it still holds this computer's bytes and whether it has been held within
// its safe part on the monotonic clock. Another computer's user who lifted both locks meanwhile, took the record
// and paid it keeps the payment; the writer looks once more under a new folder lock and tells what it met.
#include "LockFixture.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"
#include "support/StalledWrite.h"

#include "StalledDocument.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>

using namespace testsupport;

namespace {

const QString kOther = QStringLiteral("ANDERER-PC");
constexpr qint64 Minute = 60 * 1000, Hour = 60 * Minute;

} // namespace

class StalledWriteTest : public LockFixture {
protected:
    StalledWriteTest() { makeDataFolder(); }
    ~StalledWriteTest() override
    {
        setFolderLockHeldHook({});
        setLockSystemCalls(nullptr);
    }

    // Every run in a record folder of its own: record "12" (an invoice that went out, which the writer works on
    // under its record lock) and record "13" (written without a record lock, as customers and articles are).
    void newFolder()
    {
        kindFolder = QStringLiteral("Invoice%1").arg(++m_runs);
        folder = recordFolder(appState().dataPath, QStringLiteral("Firma"), kindFolder);
        QDir().mkpath(folder);
        for (const char* id : {"12", "13"}) {
            QFile f(folder + id + QStringLiteral(".INI"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Data]\r\nCreateDate=17.05.2024 08:00:00\r\nCustomerID=4\r\nPayedValue=\r\n\r\n[TEdit]\r\n"
                    "OrderNumber=R20240517002\r\nState=3\r\n");
        }
    }
    QString value(const QString& id, const char* section, const char* key) const
    {
        return IniFile(folder + id + QStringLiteral(".INI")).readString(section, key, QStringLiteral("<keiner>"));
    }

    // The other computer's user pays record `id` (its clock `aheadMs` ahead), with a key of its own.
    bool otherPays(const QString& id, qint64 aheadMs)
    {
        return anotherComputerWrites(kOther, folder, kindFolder, id, {{"PayedValue", "99,00"}, {"PaidOn", kOther}},
                                     aheadMs, clock, messages);
    }

    QString kindFolder;
    int m_runs = 0;
};

namespace {

// The writers under the folder lock, each as its caller runs it: what it reports (stored, or what the user was
// told) and whether its own change is in the record afterwards.
struct Outcome {
    bool stored = false;
    QString told;
};

struct Writer {
    const char* name;
    bool underRecordLock;  // record "12" under this program's record lock, else record "13" without one
    // After a lift and the other computer's write, found on the second look: the editor merges its work into the
    // record as it is now, a number goes back only into a record left unchanged (it stays as it is, and the
    // leave is done), the others refuse.
    enum class AfterLift { Refused, Merged, LeftAsItIs } afterLift;
    std::function<Outcome(const QString& folder, ScriptedMessages& messages)> write;
    // The writer's change is in record `id` of `folder` (or the record is gone, for the deletion).
    std::function<bool(const QString& file)> landed;
};

QString keyOf(const QString& file, const char* section, const char* key)
{
    return IniFile(file).readString(section, key, QString());
}

// A writer's call, its ZError told as the caller shows it.
Outcome thrown(const std::function<bool()>& call)
{
    try {
        return {call(), QString()};
    } catch (const std::exception& e) {
        return {false, errorText(e)};
    }
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> list = {
        {"the editor's save", true, Writer::AfterLift::Merged,
         [](const QString& folder, ScriptedMessages& m) {
             documents::WentOutRecord doc = stalledWriterDocument();
             bool told = false;
             const bool saved = documents::SaveDocumentRecord(folder, "12.INI", doc.fields, doc.controls,
                                                              appClock().now(), nullptr, &told);
             return Outcome{saved, told && !m.all.isEmpty() ? m.all.last() : QStringLiteral("(nicht gesichert)")};
         },
         [](const QString& file) { return keyOf(file, "TEdit", "edtClientTopRemark") == "vom Schreiber"; }},
        {"the kept document", true, Writer::AfterLift::Merged,
         [](const QString& folder, ScriptedMessages&) {
             documents::UnsavedLeave leave;
             leave.recordNumber = QStringLiteral("R20240517002");
             leave.wentOut = stalledWriterDocument();
             const documents::LeaveOutcome o = documents::LeaveDocumentUnsaved(
                 folder, "12.INI", documents::DocKind::Invoice, leave, appClock().now());
             return Outcome{o.kind == documents::LeaveOutcome::Done, o.reason};
         },
         [](const QString& file) { return keyOf(file, "TEdit", "edtClientTopRemark") == "vom Schreiber"; }},
        {"the number given back", true, Writer::AfterLift::LeftAsItIs,
         [](const QString& folder, ScriptedMessages&) {
             documents::UnsavedLeave leave;
             leave.recordNumber = QStringLiteral("R20240517002");
             leave.numberBack = QStringLiteral("R20240517001");
             const documents::LeaveOutcome o = documents::LeaveDocumentUnsaved(
                 folder, "12.INI", documents::DocKind::Invoice, leave, appClock().now());
             return Outcome{o.kind == documents::LeaveOutcome::Done, o.reason};
         },
         [](const QString& file) { return keyOf(file, "TEdit", "OrderNumber") == "R20240517001"; }},
        {"a payment", true, Writer::AfterLift::Refused,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString state, worker;
                 QDateTime since;
                 return WriteInvoicePayment("12", folder, GetLocalComputerName(), "17.05.2024 10:00:00", "55,00", 4,
                                            state, since, worker);
             });
         },
         [](const QString& file) { return keyOf(file, "Data", "PayedValue") == "55,00"; }},
        {"a document number", true, Writer::AfterLift::Refused,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] { return !TakeDocumentNumber(folder, "12.INI", 1, true).isEmpty(); });
         },
         // The record went out: its own number stays below the next one.
         [](const QString& file) { return keyOf(file, "TEdit", "OrderNumber") == "R20240517003"; }},
        {"a measurement", true, Writer::AfterLift::Refused,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString worker;
                 QDateTime since;
                 return WriteMeasuringRecord("M20240517001", "12", folder, GetLocalComputerName(), "4", "Firma", "",
                                             "", "", "", "", "", "", "", "", "17.05.2024 10:00:00", since, worker);
             });
         },
         [](const QString& file) { return keyOf(file, "TEdit", "OrderNumber") == "M20240517001"; }},
        {"a deletion", true, Writer::AfterLift::Refused,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString worker;
                 QDateTime since;
                 return DeleteRecordFile("12", folder, GetLocalComputerName(), since, worker);
             });
         },
         [](const QString& file) { return !QFile::exists(file); }},
        {"a new record", false, Writer::AfterLift::Merged,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString worker;
                 QDateTime since;
                 return CreateInvoiceRecord("13", folder, GetLocalComputerName(), "5", "", "Neue Firma", "", "", "",
                                            "", "", "", "", "", "", since, worker);
             });
         },
         [](const QString& file) { return keyOf(file, "Data", "Firma") == "Neue Firma"; }},
        {"a customer", false, Writer::AfterLift::Merged,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString worker;
                 QDateTime since;
                 return WriteCustomerRecord("Kunde", "", "", "", "", "", "", "", "", "", "0", "0", "", "", "13",
                                            folder, GetLocalComputerName(), since, worker);
             });
         },
         [](const QString& file) { return keyOf(file, "Data", "Firma") == "Kunde"; }},
        {"an article", false, Writer::AfterLift::Merged,
         [](const QString& folder, ScriptedMessages&) {
             return thrown([&] {
                 QString worker;
                 QDateTime since;
                 return WriteArticleRecord("Schraube", "1,00", "19", "1,19", "", "", "13", folder,
                                           GetLocalComputerName(), since, worker);
             });
         },
         [](const QString& file) { return keyOf(file, "Data", "Name") == "Schraube"; }},
    };
    return list;
}

} // namespace

// Every writer under the folder lock, stopped right before its write takes effect, while the other computer's
// user meets the writer's locks: with no clock off and a stall of 5 min 20 s (the editor open for 2 h 1 min),
// with the writer's clock three hours behind and a stall of 11 s, and with the other's clock six minutes ahead
// and a stall of a second. The other lifts both locks, takes the record and pays it; the stalled write puts
// nothing in place and the payment stays. A writer under its record lock then looks again under a new folder
// lock and finds its record lock lifted and the record changed: the editor merges its work into the record as it
// is now (the payment stays beside it) and gives a number back only into a record left unchanged; the payment,
// the number, the measurement and the deletion store nothing and tell so. A writer without a record lock writes its change once more over the record as it is now, so that
// the other's payment stays beside it. Alone, a stall past the folder lock's safe part is
// refused as well and written on the second look; a stall within it is written at once.
TEST_F(StalledWriteTest, AWriteThatStallsAfterItsLookLandsOverNoOtherComputersWork)
{
    struct Scenario {
        const char* name;
        qint64 writerBehindMs;  // the writer's clock behind the others'
        qint64 otherAheadMs;    // the other computer's clock ahead of the right time
        qint64 stallMs;
        bool otherComes;
    };
    const Scenario scenarios[] = {
        {"no clock off, a stall of 5 min 20 s", 0, 0, 5 * Minute + 20000, true},
        {"the writer's clock 3 h behind, a stall of 11 s", 3 * Hour, 0, 11000, true},
        {"the other's clock 6 min ahead, a stall of 1 s", 0, 6 * Minute, 1000, true},
        {"alone, a stall of 5 min 20 s", 0, 0, 5 * Minute + 20000, false},
        {"alone, a stall of the safe part", 0, 0, FolderLockSafeHoldMs, false},
    };
    for (const Scenario& s : scenarios) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(s.name) + ": " + w.name);
            newFolder();
            const QString id = w.underRecordLock ? QStringLiteral("12") : QStringLiteral("13");
            const QString file = folder + id + QStringLiteral(".INI");
            clock.advanceMs(-s.writerBehindMs);
            std::optional<RecordLockBracket> recordLock;
            if (w.underRecordLock) {
                clock.advanceMs(-(2 * Hour + Minute));  // the editor was opened 2 h 1 min ago
                recordLock.emplace(appState().dataPath, kindFolder, folder, id);
                clock.advanceMs(2 * Hour + Minute);
                ASSERT_TRUE(recordLock->held());
            }
            bool paid = false;
            WriteStall stall(clock, monotonic);
            stall.stallMs = s.stallMs;
            if (s.otherComes)
                stall.meanwhile = [&] { paid = otherPays(id, s.writerBehindMs + s.otherAheadMs); };
            stall.guard(folder);
            // The folder locks the write takes: a second one when it looks again.
            int locks = 0;
            const std::thread::id writer = std::this_thread::get_id();
            setFolderLockHeldHook([&](const QString& f, bool held) {
                locks += held && f == folder && std::this_thread::get_id() == writer;
            });
            messages.all.clear();
            const Outcome o = w.write(folder, messages);
            setFolderLockHeldHook({});
            stall.stopGuarding();
            recordLock.reset();
            clock.advanceMs(s.writerBehindMs);

            EXPECT_EQ(paid, s.otherComes);
            if (paid) {
                EXPECT_EQ(value(id, "Data", "PaidOn"), kOther) << "the other computer's payment was written over";
                EXPECT_EQ(value(id, "Data", "PayedValue"), "99,00");
                EXPECT_EQ(o.stored, w.afterLift != Writer::AfterLift::Refused) << qPrintable(o.told);
                EXPECT_EQ(w.landed(file), w.afterLift == Writer::AfterLift::Merged);
                if (w.afterLift == Writer::AfterLift::Refused) {
                    // Told what happened: the record lock was lifted and the record written since.
                    EXPECT_TRUE(o.told.contains("wurde inzwischen aufgehoben")) << qPrintable(o.told);
                }
            } else {
                EXPECT_TRUE(o.stored) << qPrintable(o.told);
                EXPECT_TRUE(w.landed(file));
            }
            // Refused after the other's payment, or alone after a stall past the safe part: looked at again under a
            // second folder lock. Within the safe part: written at once.
            EXPECT_EQ(locks, paid || s.stallMs > FolderLockSafeHoldMs ? 2 : 1);
            EXPECT_GE(stall.asked, 1);
            EXPECT_FALSE(QFileInfo::exists(folder + FolderLockFile));
        }
    }
}

// The folder lock's look right before a write takes effect, one case at a time through the test clock and the
// seam of system calls: the write (and the removal) is put in place only while the folder lock still holds this
// computer's bytes, can be read, and has been held for no longer than its safe part; else the file stays as it
// was, no temporary is left, and the reason names what was met. Writes of another folder, and writes after the
// lock was given back, are not its to guard.
TEST_F(StalledWriteTest, TheFolderLockLetsAWriteLandOnlyWhileItIsItsOwnAndHeldWithinItsSafePart)
{
    // Reads of the folder lock fail (a share that answers with an error).
    class UnreadableLock : public LockSystemCalls {
    public:
        int open(const char* path, int flags, mode_t mode) override
        {
            if (!(flags & O_CREAT) && QByteArray(path).endsWith("/BLOCKED.TXT"))
                return -EIO;
            return LockSystemCalls::open(path, flags, mode);
        }
    } unreadable;
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        QString refused;  // the reason's words; empty: written
    };
    newFolder();
    const QString lockFile = folder + FolderLockFile;
    const Case cases[] = {
        {"held for its safe part", [&] { monotonic.advanceMs(FolderLockSafeHoldMs); }, {}},
        {"held a millisecond longer", [&] { monotonic.advanceMs(FolderLockSafeHoldMs + 1); },
         "schon länger als zwei Minuten blockiert"},
        {"the lock lifted", [&] { QFile::remove(lockFile); }, "inzwischen aufgehoben"},
        {"the lock lifted and taken by another",
         [&] {
             QFile::remove(lockFile);
             ASSERT_TRUE(takes(Kind::Folder, kOther));
         },
         "inzwischen aufgehoben"},
        {"the lock unreadable", [&] { setLockSystemCalls(&unreadable); }, "kann nicht gelesen werden"},
    };
    for (const Case& c : cases) {
        for (const bool removal : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (removal ? ", a removal" : ", a write"));
            const QString file = folder + QStringLiteral("13.INI");
            ASSERT_TRUE(writeFileAtomically(file, "alt"));
            QString reason;
            bool done = false;
            {
                FolderLock lock(folder, computer);
                ASSERT_TRUE(lock.held());
                c.meanwhile();
                done = removal ? removeFileGuarded(file, &reason) : writeFileAtomically(file, "neu", &reason);
                setLockSystemCalls(nullptr);
                EXPECT_EQ(lock.refusedWrite(), !c.refused.isEmpty());
                // Another folder's file is not this lock's to guard.
                EXPECT_TRUE(writeFileAtomically(tmp.path() + "data/frei.txt", "neu"));
            }
            if (c.refused.isEmpty()) {
                EXPECT_TRUE(done) << qPrintable(reason);
                EXPECT_EQ(QFile::exists(file), !removal);
            } else {
                EXPECT_FALSE(done);
                EXPECT_TRUE(reason.contains(c.refused)) << qPrintable(reason);
                EXPECT_TRUE(reason.contains(folder)) << qPrintable(reason);
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "alt");
            }
            QFile::remove(lockFile);
            for (const QString& name : leftOver())
                EXPECT_FALSE(name.startsWith('.')) << qPrintable(name);  // no temporary, no turn
            // Given back, the lock guards nothing any more.
            EXPECT_TRUE(writeFileAtomically(file, "danach"));
        }
    }
}

// What stays open, measured: the write's rename itself, made right after the check, hangs (a share that delivers
// it a long while later). The other computer's user lifts the folder lock when it looks older than five minutes
// to the other's clock (and the record lock, older than two hours), takes the record and pays it. With no clock
// off, a rename that hangs for less than the limit minus the hold at the check lands before anyone may lift the
// lock; a longer one can land over the payment. With the writer's clock hours behind, its lock looks stale at
// once: only the look guards, and a rename that hangs after it at all, for as long as the other's user needs,
// can land over the payment. Found here by halving, for a check made at once and one at the end of the safe part.
TEST_F(StalledWriteTest, WhatStaysOpenIsARenameThatHangsAfterTheCheck)
{
    struct Case {
        qint64 writerBehindMs, heldAtCheck;
    };
    for (const Case c : {Case{0, 0}, Case{0, FolderLockSafeHoldMs}, Case{3 * Hour, 0}}) {
        SCOPED_TRACE(std::to_string(c.writerBehindMs) + " ms behind, held " + std::to_string(c.heldAtCheck));
        // Whether a rename that hangs `ms` after the check lands over the other computer's payment.
        const auto landsOverPayment = [&](qint64 ms) {
            newFolder();
            clock.advanceMs(-c.writerBehindMs);
            clock.advanceMs(-(2 * Hour + Minute));
            std::optional<RecordLockBracket> recordLock(std::in_place, appState().dataPath, kindFolder, folder,
                                                        QStringLiteral("12"));
            clock.advanceMs(2 * Hour + Minute);
            EXPECT_TRUE(recordLock->held());
            WriteStall before(clock, monotonic), after(clock, monotonic);
            before.stallMs = c.heldAtCheck;
            after.stallMs = ms;
            bool paid = false;
            after.meanwhile = [&] { paid = otherPays("12", c.writerBehindMs); };
            before.guard(folder);
            const std::thread::id writer = std::this_thread::get_id();
            setFolderLockHeldHook([&](const QString& f, bool held) {
                if (held && f == folder && std::this_thread::get_id() == writer)
                    after.guard(folder);
            });
            QString state, worker;
            QDateTime since;
            bool stored = false;
            try {
                stored = WriteInvoicePayment("12", folder, computer, "17.05.2024 10:00:00", "55,00", 4, state, since,
                                             worker);
            } catch (const std::exception&) {
            }
            setFolderLockHeldHook({});
            after.stopGuarding();
            before.stopGuarding();
            recordLock.reset();
            clock.advanceMs(c.writerBehindMs);
            EXPECT_TRUE(stored);  // the check passed
            return paid && value("12", "Data", "PayedValue") != "99,00";
        };
        qint64 safe = 0, unsafe = 10 * Minute;
        if (c.writerBehindMs == 0) {
            ASSERT_FALSE(landsOverPayment(safe));
        }
        ASSERT_TRUE(landsOverPayment(unsafe));
        while (unsafe - safe > 1) {
            const qint64 mid = (safe + unsafe) / 2;
            (landsOverPayment(mid) ? unsafe : safe) = mid;
        }
        std::printf("writer's clock %lld h behind, the folder lock held %lld ms at the check: a rename that hangs "
                    "%lld ms or longer after it can land over another computer's payment; up to %lld ms it never "
                    "does\n",
                    static_cast<long long>(c.writerBehindMs / Hour), static_cast<long long>(c.heldAtCheck),
                    static_cast<long long>(unsafe), static_cast<long long>(safe));
        if (c.writerBehindMs == 0)
            EXPECT_EQ(unsafe, FolderLockStaleMs - c.heldAtCheck + 1);
        else
            EXPECT_EQ(unsafe, 1);
    }
}
