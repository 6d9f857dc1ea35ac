/*
 * Drives the profiler through a fixed clock that the tests advance by hand, so every reported time
 * is exact. SetUp resets the profiler, switches debug mode on and installs the clock, and TearDown
 * undoes all three. A report has one CRLF-ended line per slot, in order of first use, with total
 * seconds, call count and seconds per call, written with decimal commas.
 */
#include "core/common/AppState.h"
#include "core/common/Profiler.h"
#include "core/common/Seams.h"

#include <gtest/gtest.h>

namespace {
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProfilerReset();
        appState().debugMode = true;
        // TearDown hands back nullptr before the fixture and its clock are destroyed.
        setAppClock(&clock);
    }
    void TearDown() override
    {
        setAppClock(nullptr);
        appState().debugMode = false;
        ProfilerReset();
    }
    QString report()
    {
        QString r;
        ProfilerReport(r);
        return r;
    }
    FixedClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0))};
};
} // namespace

TEST_F(ProfilerTest, StartStopPairsAddUpPerName)
{
    for (int i = 0; i < 3; ++i) {
        ProfilerStart("ReadData");
        clock.advanceMs(500);
        ProfilerStop("ReadData");
        clock.advanceMs(10000);  // time between the pairs is not counted
    }
    // Three pairs of 500 ms give 1,50 sec.; divided by 3 calls that is 0,500000 each.
    EXPECT_EQ(report(), "ReadData : 1,50 sec. - 3 calls, each 0,500000 sec.\r\n");

    ProfilerStart("ReadAllCustomerData1");
    clock.advanceMs(250);
    ProfilerStop("ReadAllCustomerData1");
    EXPECT_EQ(report(), "ReadData : 1,50 sec. - 3 calls, each 0,500000 sec.\r\n"
                        "ReadAllCustomerData1 : 0,25 sec. - 1 calls, each 0,250000 sec.\r\n");
}

TEST_F(ProfilerTest, RestartsAndDoubleStops)
{
    // A second start restarts the clock and counts a call.
    ProfilerStart("A");
    clock.advanceMs(1000);
    ProfilerStart("A");
    clock.advanceMs(2000);
    ProfilerStop("A");
    // Two stops after one start add the time since that start twice.
    ProfilerStart("B");
    clock.advanceMs(1000);
    ProfilerStop("B");
    clock.advanceMs(1000);
    ProfilerStop("B");
    // A counts both starts as calls, but only the 2000 ms since the second start, so 2,00 / 2 =
    // 1,00. B adds 1000 ms at the first stop and 2000 ms at the second, both measured from its one
    // start.
    EXPECT_EQ(report(), "A : 2,00 sec. - 2 calls, each 1,000000 sec.\r\n"
                        "B : 3,00 sec. - 1 calls, each 3,000000 sec.\r\n");
}

TEST_F(ProfilerTest, StopWithoutStartMakesAnErrorSlot)
{
    ProfilerStop("ReadData");
    // The error slot takes a fixed prefix plus the stopped name as its name and records neither
    // time nor calls.
    EXPECT_EQ(report(), "Profilerfehler : Stop ohne Start : ReadData : 0,00 sec. - 0 calls, each 0,000000 sec.\r\n");
}

TEST_F(ProfilerTest, LongNamesAreCutAndNeverFoundAgain)
{
    const QString longName(130, QLatin1Char('x'));
    ProfilerStart(longName);
    ProfilerStart(longName);
    ProfilerStop(longName);
    const QStringList lines = report().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The first start stores the name cut to 128 characters, so the second start finds no match
    // and opens a second slot; the stop matches neither and makes an error slot.
    EXPECT_TRUE(lines[0].startsWith(QString(128, QLatin1Char('x')) + " : 0,00 sec. - 1 calls"));
    EXPECT_TRUE(lines[1].startsWith(QString(128, QLatin1Char('x')) + " : 0,00 sec. - 1 calls"));
    EXPECT_TRUE(lines[2].startsWith("Profilerfehler : Stop ohne Start : xxx"));
    // The error name is cut to 128 bytes as well.
    EXPECT_EQ(lines[2].indexOf(" : 0,00 sec."), 128);
}

TEST_F(ProfilerTest, FullTableTakesNoNewName)
{
    // These 128 names fill the table.
    for (int i = 0; i < 128; ++i)
        ProfilerStart(QString::number(i));
    ProfilerStart("late");
    ProfilerStop("late");
    const QString r = report();
    // Not even the stop of "late" gets an error slot once the table is full.
    EXPECT_EQ(r.count("\r\n"), 128);
    EXPECT_FALSE(r.contains("late"));
    // The names already there still work.
    clock.advanceMs(1000);
    ProfilerStop("127");
    EXPECT_TRUE(report().contains("127 : 1,00 sec. - 1 calls"));
}

TEST_F(ProfilerTest, OutsideDebugModeNothingIsRecorded)
{
    // Switched off after SetUp, so the pair below leaves the report empty.
    appState().debugMode = false;
    ProfilerStart("ReadData");
    clock.advanceMs(1000);
    ProfilerStop("ReadData");
    EXPECT_EQ(report(), QString());
}
