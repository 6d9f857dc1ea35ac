#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/store/LockHolder.h"
#include "core/store/OwnLocks.h"
#include "measuring/MeasuringProgram.h"
#include "support/StalledWrite.h"
#include "support/StoreFixture.h"

#include <QFile>

#include <gtest/gtest.h>

// The measuring program stores a measurement while the main program holds its record lock. A user of
// another computer may lift that lock meanwhile (it looks older than two hours to them): the store then
// writes nothing over the other computer's work. Another computer holding the record now: nothing is
// written and that computer is named. Nobody holding it: the lock is taken again with the very bytes the
// main program gives back, and a record written meanwhile is reported, not written over. The lock still
// its own: stored as ever.
class MeasuringStoreTest : public StoreFixture {
protected:
    MeasuringStoreTest()
    {
        makeDataFolder();
        measuring = appState().dataPath + QStringLiteral("DataBase/Firma/Measuring/");
        ownLock = lockFileContent(computer, clock.now().addSecs(-3 * 3600));
    }
    ~MeasuringStoreTest() override { ownlocks::noteGivenBack(measuring + QStringLiteral("7.BLK")); }

    QString remark() const { return IniFile(measuring + QStringLiteral("7.INI")).readString("Data", "Remark", ""); }
    QByteArray lockBytes() const { return tmp.read(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK")); }

    QString measuring;
    QByteArray ownLock;
    const std::vector<measuring::Line> lines{{QStringLiteral("Wand Nord"), "2,5", "5", "", ""}};
};

TEST_F(MeasuringStoreTest, NothingIsWrittenOverAnotherComputersWorkAfterALift)
{
    const QByteArray otherLock = lockText(QStringLiteral("RECHNER-B"), clock.now());
    enum class Then { Own, Taken, FreeUnchanged, FreeChanged };
    for (const Then then : {Then::Own, Then::Taken, Then::FreeUnchanged, Then::FreeChanged}) {
        SCOPED_TRACE(int(then));
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), "[Data]\r\nRemark=alt\r\n");
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), ownLock);
        QFile::remove(measuring + QStringLiteral("7/Aufmass.ini"));
        ownlocks::noteGivenBack(measuring + QStringLiteral("7.BLK"));
        measuring::adoptRecordLock(measuring, QStringLiteral("7"));

        if (then == Then::Taken)
            tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), otherLock);
        if (then == Then::FreeUnchanged || then == Then::FreeChanged)
            QFile::remove(measuring + QStringLiteral("7.BLK"));
        if (then == Then::FreeChanged) {
            IniFile b(measuring + QStringLiteral("7.INI"), IniFile::Mode::Cached);
            b.writeString("Data", "Remark", "von B");
            b.updateFile();
        }

        ownlocks::RecordStamp changed;
        int stored = -1;
        QString told;
        try {
            stored = measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed);
        } catch (const std::exception& e) {
            told = errorText(e);
        }
        switch (then) {
        case Then::Own:
        case Then::FreeUnchanged:
            EXPECT_EQ(stored, measuring::ExitOk);
            EXPECT_TRUE(remark().startsWith("Aufmaß mit 1 Position")) << qPrintable(remark());
            EXPECT_TRUE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), ownLock);  // the main program gives back the lock it knows
            break;
        case Then::Taken:
            EXPECT_TRUE(told.contains("\"RECHNER-B\"")) << qPrintable(told);
            EXPECT_TRUE(told.contains("nicht gespeichert")) << qPrintable(told);
            EXPECT_EQ(remark(), "alt");
            EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), otherLock);
            break;
        case Then::FreeChanged:
            EXPECT_EQ(stored, measuring::ExitRecordChanged);
            EXPECT_EQ(remark(), "von B");
            EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), ownLock);  // this computer holds the record again, with the main program's lock
            // The user agreed to write over it.
            ownlocks::noteRecordSeen(measuring + QStringLiteral("7.INI"), changed);
            EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed), measuring::ExitOk);
            EXPECT_TRUE(remark().startsWith("Aufmaß mit 1 Position")) << qPrintable(remark());
            break;
        }
        EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("BLOCKED.TXT")));
    }
}

// The store stands still right before its first write takes effect (a laptop suspended with the window's "OK"
// just pressed) for 5 min 20 s. Meanwhile the user of another computer lifts the folder lock (older than five
// minutes) and the main program's record lock (taken three hours ago), takes the record and writes its remark.
// The store then writes nothing, neither the lines nor the remark, and says why (its window stays open); its
// next "OK" finds the record written since and asks first.
TEST_F(MeasuringStoreTest, AStoreThatStallsBeforeItsWriteWritesNothingOverAnotherComputersWork)
{
    tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), "[Data]\r\nRemark=alt\r\n");
    tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), ownLock);
    measuring::adoptRecordLock(measuring, QStringLiteral("7"));
    testsupport::WriteStall stall(clock, monotonic);
    stall.stallMs = 5 * 60 * 1000 + 20000;
    bool otherWrote = false;
    stall.meanwhile = [&] {
        otherWrote = testsupport::anotherComputerWrites(QStringLiteral("RECHNER-B"), measuring,
                                                        QStringLiteral("Measuring"), QStringLiteral("7"),
                                                        {{QStringLiteral("Remark"), QStringLiteral("von B")}}, 0,
                                                        clock, messages);
    };
    stall.guard(measuring);
    QString told;
    ownlocks::RecordStamp changed;
    try {
        measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed);
    } catch (const std::exception& e) {
        told = errorText(e);
    }
    stall.stopGuarding();
    ASSERT_TRUE(otherWrote);
    EXPECT_TRUE(told.contains("kann nicht geschrieben werden")) << qPrintable(told);
    EXPECT_TRUE(told.contains("inzwischen aufgehoben")) << qPrintable(told);
    EXPECT_EQ(remark(), "von B");
    EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
    EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed),
              measuring::ExitRecordChanged);
    EXPECT_EQ(remark(), "von B");
}
