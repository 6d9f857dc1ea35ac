#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The removal turn under stress (store_turn_stress, several removers in each of several folders, turns left
// behind now and then, the turn's times a hundred times as fast: a turn left behind is judged after 0.8 s):
// with the exchange no remover ever holds the turn beside another and every turn left behind is replaced; on
// a share without the exchange two holders come only through the window that stays there (a running turn
// moved away and put back), which is counted and printed.
TEST(RemovalTurnStress, TwoHoldersOnlyThroughTheCountedWindow)
{
    const QRegularExpression figures(QStringLiteral(
        "(\\d+) turns taken, (\\d+) left behind, (\\d+) replaced, (\\d+) put back, (\\d+) put back with the name "
        "taken, (\\d+) two holders, (\\d+) waits given up, (\\d+) held too long"));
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
        // A wait is given up only behind a remover that was stalled past its safe hold: it removes nothing, so
        // its turn stays as one left behind and is waited out like a dead remover's. At a hundred times the
        // speed a tenth of a second off the processor is such a stall, which a loaded machine gives now and then.
        if (n(8) == 0) {
            EXPECT_EQ(n(7), 0);
        }
    }
}
