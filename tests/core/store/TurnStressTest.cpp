#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The removal turn under stress (store_turn_stress, several removers in each of several folders, turns left
// behind now and then, the turn's times a hundred times as fast: a turn left behind is judged after 0.8 s):
// with the exchange no remover ever holds the turn beside another and every turn left behind is replaced; on
// a share without the exchange two holders come only through the window that stays there (a running turn
// moved away and put back), which is counted and printed. Each hold found beside another counts once, however
// many removers meet it: a holder whose turn was moved away and that the loaded machine then takes off the
// processor for a few milliseconds meets one remover after another, all in one window.
TEST(RemovalTurnStress, TwoHoldersOnlyThroughTheCountedWindow)
{
    const QRegularExpression figures(QStringLiteral(
        "(\\d+) turns taken, (\\d+) left behind, (\\d+) replaced, (\\d+) put back, (\\d+) put back with the name "
        "taken, (\\d+) two holders"));
    const int folders = 4;
    for (const char* exchange : {"1", "0"}) {
        SCOPED_TRACE(exchange);
        testsupport::TempFolder tmp;
        QProcess p;
        p.start(QStringLiteral(STORE_TURN_STRESS),
                {tmp.path(), "5", QString::number(folders), "4", exchange, "1", "100"});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0);
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        std::printf("%s\n", qPrintable(line));
        const QRegularExpressionMatch m = figures.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const auto n = [&](int i) { return m.captured(i).toInt(); };
        EXPECT_GT(n(1), 1000);
        EXPECT_GT(n(2), 0);
        EXPECT_GE(n(3), n(2) - folders);  // the last one of a folder may come after the others stopped
        EXPECT_LE(n(6), n(4));
        if (QByteArray(exchange) == "1") {
            EXPECT_EQ(n(4), 0);
        }
        // The waits given up are printed, not judged here: at a hundred times the speed the waits' budget
        // beyond a turn left behind (30.75 s) is a third of a second of the machine's time, which a loaded
        // machine (the tests run side by side) takes from a thread now and then; a remover stalled past its safe
        // hold leaves its turn to be waited out as one left behind as well. The waits' limits are checked step
        // by step on the test clock (LockRemovalTest, LockStallTest).
    }
}
