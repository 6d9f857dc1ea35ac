#include "core/common/AtomicFile.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/store/RecordReaders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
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
    QStringList lines;
    int twoHolders = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForStarted(30000));
        ASSERT_TRUE(p->waitForFinished(ms + 120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        twoHolders += p->exitCode() == 8 ? 1 : 0;
        lines << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    struct Expected {
        QString customer, calculation;
        int pays = 0, reminders = 0;
        QSet<QString> numbers;  // taken at an opening, or gone out
        bool drawn = false;     // the number button drew for it
    };
    QMap<QString, Expected> records;
    records[QStringLiteral("1")] = {QStringLiteral("seed"), QStringLiteral("0"), 0, 0, {seedNumber}, false};
    // Every number that went out, with the records it went out for.
    QMap<QString, QSet<QString>> outFor;
    outFor[seedNumber] << QStringLiteral("1");
    QSet<QString> seenNumbers{seedNumber};
    int adds = 0, pays = 0, reminders = 0, numbers = 0, outs = 0, draws = 0, keptDraws = 0, refusals = 0;
    // The dead locks, the late ones (taken, and given back by their owner) and the lifts, folder lock [0]
    // and record lock [1]; own locks lost, dead turns and the turns replaced.
    int dead[2] = {0, 0}, late[2] = {0, 0}, lateGivenBack[2] = {0, 0}, lost[2] = {0, 0};
    int deadTurns = 0, turnsReplaced = 0, turnsPutBack = 0, turnsPutBackTaken = 0;
    QMap<QString, int> lifts[2];
    // The adds first (the lines come process by process), then what was done to the records.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            ASSERT_GE(f.size(), 2) << line.toStdString();
            const QString& id = f[1];
            if (f[0] == "died" || f[0] == "deadrecord" || f[0] == "lift" || f[0] == "late" || f[0] == "lost"
                || f[0] == "deadturn" || f[0] == "turns") {
                if (pass == 1)
                    continue;
                if (f[0] == "lift") {
                    ASSERT_EQ(f.size(), 3) << line.toStdString();
                    ++lifts[f[1] == "folder" ? 0 : 1][f[2]];
                } else if (f[0] == "late") {
                    ASSERT_EQ(f.size(), 4) << line.toStdString();
                    late[f[1] == "folder" ? 0 : 1] += f[2].toInt();
                    lateGivenBack[f[1] == "folder" ? 0 : 1] += f[3].toInt();
                } else if (f[0] == "lost") {
                    ++lost[f[1] == "folder" ? 0 : 1];
                } else if (f[0] == "deadturn") {
                    ++deadTurns;
                } else if (f[0] == "turns") {
                    ASSERT_EQ(f.size(), 4) << line.toStdString();
                    turnsReplaced += f[1].toInt();
                    turnsPutBack += f[2].toInt();
                    turnsPutBackTaken += f[3].toInt();
                } else {
                    ++dead[f[0] == "died" ? 0 : 1];
                }
                continue;
            }
            if ((f[0] == "add") != (pass == 0))
                continue;
            if (f[0] == "add") {
                ASSERT_EQ(f.size(), 4);
                ASSERT_FALSE(records.contains(id)) << "id given twice: " << id.toStdString();
                records[id].customer = f[2];
                records[id].calculation = f[3];
                ++adds;
                continue;
            }
            ASSERT_TRUE(records.contains(id)) << line.toStdString();
            if (f[0] == "pay")
                ++records[id].pays, ++pays;
            else if (f[0] == "remind")
                ++records[id].reminders, ++reminders;
            else if (f[0] == "number")
                records[id].numbers << f[2], seenNumbers << f[2], ++numbers;
            else if (f[0] == "out")
                records[id].numbers << f[2], outFor[f[2]] << id, seenNumbers << f[2], ++outs;
            else if (f[0] == "drew")
                records[id].drawn = true, seenNumbers << f[2], ++draws;
            else if (f[0] == "kept")
                ++keptDraws;
            else if (f[0] == "refused")
                ++refusals;
        }
    }
    for (auto it = outFor.cbegin(); it != outFor.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << "a number that went out went out twice: " << it.key().toStdString() << " for "
                                        << QStringList(it.value().begin(), it.value().end()).join(' ').toStdString();
    int pastThousand = 0, highest = 0;
    for (const QString& n : seenNumbers) {
        highest = std::max(highest, n.mid(9).toInt());
        if (n.size() > 12)
            ++pastThousand;
    }
    std::printf("soak: %d computers, %d ms: %d adds, %d payments, %d reminders, %d numberings and %d documents "
                "gone out (%d numbers past the 999th, highest counter %d), %d numbers drawn (%d kept because the "
                "old number had gone to another record), %d numberings refused with the folder-lock message\n",
                computers, ms, adds, pays, reminders, numbers, outs, pastThousand, highest, draws, keptDraws, refusals);
    for (int k = 0; k < 2; ++k) {
        std::printf("soak: %d dead and %d late %s locks (%d of them given back by their late owner): %d lifted, %d "
                    "found gone, %d found changed, %d failed; %d own locks lost\n",
                    dead[k], late[k], k == 0 ? "folder" : "record", lateGivenBack[k], lifts[k].value("lifted"),
                    lifts[k].value("gone"), lifts[k].value("changed"), lifts[k].value("failed"), lost[k]);
        // Only a dead or a late lock is ever stale; each is removed once, by a lift or by its owner.
        EXPECT_EQ(lifts[k].value("lifted"), dead[k] + late[k] - lateGivenBack[k]);
        EXPECT_EQ(lost[k], 0) << "a give-back or a lift removed a lock that another computer held";
        EXPECT_GT(dead[k], 0);
        EXPECT_GT(late[k] - lateGivenBack[k], 0);  // late locks were lifted while their owners gave back
    }
    // A lock of nobody stays to the end (nobody gives it back, and a young one is never lifted).
    const QStringList nobody = QDir(folder).entryList({"*.BLK", "BLOCKED.TXT"}, QDir::Files | QDir::Hidden);
    std::printf("soak: %d wrong deletions, %lld locks of nobody, %d computers that met a second holder; %d dead "
                "removal turns, %d turns replaced (%d put back by the way without the exchange, %d of them with "
                "the name taken)\n",
                lost[0] + lost[1], static_cast<long long>(nobody.size()), twoHolders, deadTurns, turnsReplaced,
                turnsPutBack, turnsPutBackTaken);
    EXPECT_EQ(turnsReplaced, deadTurns);  // every dead turn once, never a running one
    EXPECT_EQ(QDir(data).entryList({"*.holder"}, QDir::Files), QStringList());
    EXPECT_GT(adds, 10);
    EXPECT_GT(pays, 10);
    EXPECT_GT(draws, 10);
    EXPECT_GT(outs, 10);
    EXPECT_GT(pastThousand, 1);

    const QStringList files = recordFileNames(folder);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), records.size());
    EXPECT_EQ(files.size(), records.size());
    QSet<QString> documentNumbers;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const QString& id = it.key();
        const Expected& e = it.value();
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(QFileInfo::exists(folder + id + ".INI"));
        IniFile ini(folder + id + ".INI");
        EXPECT_EQ(ini.readString("Data", "CustomerID", ""), e.customer);
        EXPECT_EQ(ini.readString("Data", "CalculationID", ""), e.calculation);
        EXPECT_EQ(ini.readInteger("Data", "PayedValue", 0), e.pays);
        EXPECT_EQ(ini.readInteger("TEdit", "Reminders", 0), e.reminders);
        if (e.pays > 0) {
            EXPECT_TRUE(ini.readInteger("TEdit", "State", 0) & 4);
        }
        const QString n = ini.readString("TEdit", "OrderNumber", "");
        if (!e.drawn) {
            EXPECT_LE(e.numbers.size(), 1);  // a record the button never drew for keeps its first number
            EXPECT_EQ(n, e.numbers.isEmpty() ? QString() : *e.numbers.begin());
        }
        if (!n.isEmpty()) {
            EXPECT_FALSE(documentNumbers.contains(n)) << "two records hold " << n.toStdString();
            documentNumbers << n;
            if (outFor.contains(n)) {
                EXPECT_TRUE(outFor[n].contains(id)) << n.toStdString() << " went out for another record";
            }
        }
    }
    EXPECT_EQ(QDir(folder).entryList({"*.BLK", "BLOCKED.TXT", ".*"}, QDir::Files | QDir::Hidden | QDir::System),
              QStringList());
}
