#include "core/common/AtomicFile.h"
#include "core/common/Formats.h"
#include "support/TestSupport.h"

#include "SoakCheck.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

// Eight processes, each standing for a computer, add, pay, remind, number and list invoices in one data
// folder for a bounded time (ZOLMAR_SOAK_MS, default 12 s). Afterwards every change each of them
// reports is in the files: no record lost or overwritten, no payment or reminder lost, no id given
// twice, no lock file and no temporary left behind. The numbers are taken as the document editor takes
// them (a busy folder refuses with the folder-lock message, never a number made without the lock), and
// the day starts near its 999th number, so that the run numbers past it. Editors also draw new numbers
// with the number button and give them back with "Abbruch" while the others number, and documents go
// out (printed) and are kept: no two records ever hold one number (at every list read and at the end),
// and a number that went out went out for one record only, which is the only one holding it.
// Now and then a computer dies holding the folder lock or the record lock of record "1", which many pay
// at once; six of the eight computers answer "Ja" when offered to lift such a stale lock, often several
// at the same moment. Two computers run their clocks far behind now and then: the locks they take look
// stale at once and are lifted while these computers give them back. Every lift removes a dead lock or a
// late one that its owner did not give back, each exactly once: no give-back ever removes a lock another
// computer took (each checks that its own lock is still there when it gives it back), no lock of nobody
// is left, and no stretch under the folder lock or a record lock ever has two holders (the workers check
// this with marker files). The first computer also dies holding the removal turn now and then: every such
// turn is replaced once, and no running turn ever.
TEST(Soak, ComputersSharingOneFolderLoseNothingAndShareNoNumber)
{
    testsupport::TempFolder tmp;
    const QString data = tmp.path() + QStringLiteral("data/");
    const QString folder = data + QStringLiteral("DataBase/Firma/Invoice/");
    QDir().mkpath(folder);
    const int ms = qEnvironmentVariableIsSet("ZOLMAR_SOAK_MS") ? qEnvironmentVariableIntValue("ZOLMAR_SOAK_MS") : 12000;
    const int computers = 8;
    // Today's 985th invoice, printed before the run (a draw for it goes above its number, so the day's
    // numbering goes on from there).
    const QDateTime now = QDateTime::currentDateTime();
    const QString seedNumber = QStringLiteral("R") + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("985");
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("1.INI"),
                                    "[Data]\r\nCreateDate=" + formatDateTime(now).toUtf8()
                                        + "\r\nCustomerID=seed\r\nCalculationID=0\r\n[TEdit]\r\nOrderNumber="
                                        + seedNumber.toUtf8() + "\r\nState=3\r\n"));
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int p = 0; p < computers; ++p) {
        auto proc = std::make_unique<QProcess>();
        proc->setProcessChannelMode(QProcess::SeparateChannels);
        proc->start(QStringLiteral(STORE_SOAK_WORKER),
                    {data, QStringLiteral("PC%1").arg(p + 1), QString::number(ms), QString::number(1000 + p),
                     QString::number(p % 4 == 3 ? 0 : 1), QString::number(p % 4 == 3 ? 1 : 0)});
        ps.push_back(std::move(proc));
    }
    SoakRun run;
    run.data = data;
    run.folder = folder;
    run.seedNumber = seedNumber;
    run.computers = computers;
    run.ms = ms;
    // A computer still running two minutes after the run is stuck (or waits for a lock that nobody gives
    // back): it is ended, and the checks show what it wrote.
    const QDeadlineTimer deadline(ms + 120000);
    for (size_t p = 0; p < ps.size(); ++p) {
        QProcess& proc = *ps[p];
        ASSERT_TRUE(proc.waitForStarted(30000));
        QString errors;
        if (!proc.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            proc.kill();
            proc.waitForFinished();
            errors = QStringLiteral("still running two minutes after the run, ended; ");
        }
        errors += QString::fromUtf8(proc.readAllStandardError());
        run.ends.push_back({QStringLiteral("PC%1").arg(p + 1), proc.exitStatus() == QProcess::NormalExit,
                            proc.exitCode(), errors});
        run.lines << QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    checkSoakRun(run);
}

// The soak's checks on a small run that passes them, and on the same run with a fault planted: a lock
// that nobody holds left at the end (the folder's, a record's), one lifted although it was neither dead
// nor late, two computers under one lock at once (the worker reports it and ends with 8). Each planted
// fault fails the checks with its own message, and nothing else does.
TEST(Soak, ChecksFailOnALockOfNobodyAndOnTwoHolders)
{
    struct Plant {
        const char* name;
        QStringList lines;              // reported besides the run's own
        QString file;                   // a lock file left in the invoice folder, by the computer it names
        QString computer;               // a computer that ended with 8
        std::vector<const char*> fails;  // what the failing checks say, one of them each
    };
    const Plant plants[] = {
        {"nothing planted", {}, {}, {}, {}},
        {"folder lock of nobody", {}, "BLOCKED.TXT PC3", {}, {"locks of nobody left: BLOCKED.TXT (PC3 seit"}},
        {"record lock of nobody", {}, "7.BLK PC5", {}, {"locks of nobody left: 7.BLK (PC5 seit"}},
        {"lock of nobody lifted", {"lift folder lifted"}, {}, {},
         {"1 folder locks lifted that were neither dead nor late: locks of nobody"}},
        {"two holders of the folder lock", {"two folder PC3"}, {}, "PC3",
         {"two holders of one lock at once: folder PC3", "PC3: folder held by two at once"}},
        {"two holders of a record lock", {"two record-1 PC6"}, {}, "PC6",
         {"two holders of one lock at once: record-1 PC6", "PC6: record-1 held by two at once"}},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        testsupport::TempFolder tmp;
        SoakRun run;
        run.data = tmp.path() + QStringLiteral("data/");
        run.folder = run.data + QStringLiteral("DataBase/Firma/Invoice/");
        run.seedNumber = QStringLiteral("R20240517985");
        run.computers = 8;
        run.ms = 1;
        const QString folder = QStringLiteral("data/DataBase/Firma/Invoice/");
        tmp.write(folder + "1.INI", "[Data]\r\nCustomerID=seed\r\nCalculationID=0\r\n[TEdit]\r\nOrderNumber="
                                        + run.seedNumber.toUtf8() + "\r\nState=3\r\n");
        // Twelve invoices added, paid, drawn a number past the 999th for and gone out with it.
        for (int n = 2; n <= 13; ++n) {
            const QString id = QString::number(n), number = QStringLiteral("R2024051710%1").arg(n, 2, 10, QLatin1Char('0'));
            run.lines << QStringLiteral("add %1 PC1 %2").arg(id).arg(n) << QStringLiteral("pay ") + id
                      << QStringLiteral("drew %1 %2").arg(id, number) << QStringLiteral("out %1 %2").arg(id, number);
            tmp.write(folder + id + ".INI", "[Data]\r\nCustomerID=PC1\r\nCalculationID=" + id.toUtf8()
                                                + "\r\nPayedValue=1\r\n[TEdit]\r\nOrderNumber=" + number.toUtf8()
                                                + "\r\nState=5\r\n");
        }
        // A dead and two late folder locks (one given back by its owner), a dead and a late record lock:
        // two lifts each; a dead removal turn, replaced.
        run.lines << "died TOT-PC2" << "late folder 2 1" << "lift folder lifted" << "lift folder lifted"
                  << "deadrecord 1" << "late record 1 0" << "lift record lifted" << "lift record lifted"
                  << "deadturn PC1" << "turns 1 0 0";
        run.lines << plant.lines;
        if (!plant.file.isEmpty())
            tmp.write(folder + plant.file.section(' ', 0, 0),
                      "[Worker]\r\nWorker=" + plant.file.section(' ', 1).toUtf8() + "\r\nBlocked=45429,5\r\n");
        for (int p = 1; p <= run.computers; ++p) {
            const QString computer = QStringLiteral("PC%1").arg(p);
            const bool two = computer == plant.computer;
            run.ends.push_back({computer, true, two ? 8 : 0,
                                two ? computer + ": " + plant.lines.front().section(' ', 1, 1) + " held by two at once"
                                    : QString()});
        }

        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            checkSoakRun(run);
        }
        std::vector<bool> seen(plant.fails.size(), false);
        for (int i = 0; i < failures.size(); ++i) {
            const std::string message = failures.GetTestPartResult(i).message();
            bool expected = false;
            for (size_t f = 0; f < plant.fails.size(); ++f)
                if (message.find(plant.fails[f]) != std::string::npos)
                    expected = seen[f] = true;
            EXPECT_TRUE(expected) << "another check failed: " << message;
        }
        for (size_t f = 0; f < plant.fails.size(); ++f)
            EXPECT_TRUE(seen[f]) << "no check failed with: " << plant.fails[f];
    }
}
