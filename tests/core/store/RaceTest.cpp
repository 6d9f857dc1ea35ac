#include "core/common/IniFile.h"
#include "core/store/RecordReaders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Several processes race for one record lock and add records while they hold it: no two may hold
// it at once, no count and no record may get lost, and no lock may be left behind.
TEST(LockRace, ProcessesNeverHoldTheRecordLockTogetherAndLoseNoRecord)
{
    testsupport::TempFolder tmp;
    const QString folder = tmp.path() + QStringLiteral("data/DataBase/Firma/Invoice/");
    QDir().mkpath(folder);
    const int processes = 4, iterations = 25;
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int p = 0; p < processes; ++p) {
        auto proc = std::make_unique<QProcess>();
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(QStringLiteral(STORE_RACE_WORKER),
                    {folder, QStringLiteral("w%1").arg(p), QString::number(iterations)});
        ps.push_back(std::move(proc));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForStarted(30000));
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(tmp.read(QStringLiteral("data/DataBase/Firma/Invoice/counter.txt")),
              QByteArray::number(processes * iterations));
    const QStringList records = recordFileNames(folder);
    EXPECT_EQ(records.size(), processes * iterations);
    QSet<QString> seen;
    for (const QString& r : records) {
        IniFile ini(folder + r);
        seen << ini.readString("Data", "CustomerID", "") + QLatin1Char('/')
                    + ini.readString("Data", "CalculationID", "");
    }
    EXPECT_EQ(seen.size(), processes * iterations);
    EXPECT_EQ(QDir(folder).entryList({"*.BLK", "BLOCKED.TXT", "inside.mark", ".*"}, QDir::Files | QDir::Hidden),
              QStringList());
}
