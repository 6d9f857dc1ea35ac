// Real processes: a writer stopped right before its write takes effect (the process stopped, as a suspended laptop
// or a hung share stops it), while another computer lifts its locks, takes the record and pays it.
#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr qint64 Minute = 60 * 1000, Hour = 60 * Minute;

// Whether process `pid` is stopped (its state in /proc is "T").
bool stopped(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "T";
}

} // namespace

// Invoice "12" stands in the folder; the writer has held its record lock for 2 h 1 min (its editor was opened
// then) and stops right before its write takes effect. Meanwhile the other computer's user meets its folder lock
// and its record lock, lifts both (each looks older than its limit to the other's clock), takes the record and
// pays it. Then the writer goes on: its write puts nothing in place, and the payment stays; the editor's save and
// leave then merge their work into the record beside the payment, the other writers report that nothing was
// stored. With no clock off and a stall of 5 min 20 s (the writer's monotonic clock runs a
// hundred times as fast, and the other's clock is ahead by the time that passed), with the writer's clock three
// hours behind and a stall of 11 s (its monotonic clock ten times as fast), and with the other's clock six minutes
// ahead. Alone, the writer stopped for a moment stores.
TEST(StalledWriteProcesses, AStalledWriteLandsOverNoOtherComputersPayment)
{
    struct Scenario {
        const char* name;
        qint64 writerBehindMs;
        qint64 writerSpeed;    // its monotonic clock this many times as fast
        qint64 otherAheadMs;   // the other's clock ahead of the right time
        qint64 stoppedMs;      // the writer stays stopped at least this long (real time)
        bool otherComes;
    };
    const Scenario scenarios[] = {
        {"no clock off, a stall of 5 min 20 s", 0, 100, 5 * Minute + 20000, 3200, true},
        {"the writer's clock 3 h behind, a stall of 11 s", 3 * Hour, 10, 0, 1100, true},
        {"the other's clock 6 min ahead", 0, 1, 6 * Minute, 0, true},
        {"alone", 0, 1, 0, 0, false},
    };
    const char* writes[] = {"save", "keep", "numberback", "pay", "number", "measure", "delete"};
    for (const Scenario& s : scenarios) {
        for (const char* what : writes) {
            SCOPED_TRACE(std::string(s.name) + ": " + what);
            testsupport::TempFolder tmp;
            const QString data = tmp.path() + QStringLiteral("data/");
            const QString folder = data + QStringLiteral("DataBase/Firma/Invoice/");
            ASSERT_TRUE(QDir().mkpath(folder));
            tmp.write(QStringLiteral("data/DataBase/Firma/Invoice/12.INI"),
                      "[Data]\r\nCreateDate=17.05.2024 08:00:00\r\nCustomerID=4\r\nPayedValue=\r\n\r\n[TEdit]\r\n"
                      "OrderNumber=R20240517002\r\nState=3\r\n");

            QProcess writer;
            writer.start(QStringLiteral(STORE_STALL_WORKER),
                         {"writer", data, what, QString::number(s.writerBehindMs), QString::number(s.writerSpeed)});
            ASSERT_TRUE(writer.waitForStarted(30000));
            QElapsedTimer waited;
            waited.start();
            while (!(QFile::exists(data + "stopped") && stopped(writer.processId())) && waited.elapsed() < 30000)
                QThread::msleep(5);
            ASSERT_TRUE(stopped(writer.processId())) << "the writer never reached its write";
            QElapsedTimer stall;
            stall.start();

            if (s.otherComes) {
                QProcess other;
                other.start(QStringLiteral(STORE_STALL_WORKER), {"other", data, QString::number(s.otherAheadMs)});
                ASSERT_TRUE(other.waitForFinished(60000));
                EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
                EXPECT_EQ(other.readAllStandardOutput(), "paid\n");
            }
            QThread::msleep(ulong(std::max<qint64>(0, s.stoppedMs - stall.elapsed())));
            ::kill(pid_t(writer.processId()), SIGCONT);
            ASSERT_TRUE(writer.waitForFinished(60000));
            const QString said = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
            if (qEnvironmentVariableIsSet("STALL_SHOW"))
                std::printf("%s: %s: %s\n", s.name, what, qPrintable(said));

            const QString record = folder + QStringLiteral("12.INI");
            // After the lift the editor's save and its leave merge into the record as the other left it (a number
            // goes back only into an unchanged record); the others store nothing.
            const bool merges = QByteArray(what) == "save" || QByteArray(what) == "keep" || QByteArray(what) == "numberback";
            if (s.otherComes && merges) {
                EXPECT_EQ(writer.exitCode(), 0) << qPrintable(said);
                const IniFile merged(record);
                EXPECT_EQ(merged.readString("Data", "PayedValue", ""), "99,00") << "the payment was lost";
                EXPECT_TRUE(merged.readString("TEdit", "State", "").toInt() & 4) << "the paid mark was lost";
                if (QByteArray(what) != "numberback") {
                    EXPECT_EQ(merged.readString("TEdit", "edtClientTopRemark", ""), "vom Schreiber");
                }
            } else if (s.otherComes) {
                EXPECT_EQ(writer.exitCode(), 1) << qPrintable(said);
                EXPECT_TRUE(said.startsWith(QStringLiteral("not stored: "))) << qPrintable(said);
                EXPECT_TRUE(QFile::exists(record));
                EXPECT_EQ(IniFile(record).readString("Data", "PayedValue", ""), "99,00") << "the payment was lost";
                EXPECT_EQ(IniFile(record).readString("TEdit", "State", ""), "7");
            } else {
                EXPECT_EQ(writer.exitCode(), 0) << qPrintable(said);
                EXPECT_EQ(said, QStringLiteral("stored"));
            }
            EXPECT_EQ(QDir(folder).entryList({"*.BLK", "BLOCKED.TXT", ".*"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}
