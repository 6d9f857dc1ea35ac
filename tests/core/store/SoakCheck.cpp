#include "SoakCheck.h"

#include "core/common/IniFile.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

namespace {

std::string joined(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

// The lock files in `folder`, each with the computer it names and since when.
QStringList locksIn(const QString& folder)
{
    QStringList r;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + RecordLockExtension, FolderLockFile},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const IniFile lock(folder + name);
        r << QStringLiteral("%1 (%2 seit %3)")
                 .arg(name, lock.readString("Worker", "Worker", "?"), lock.readString("Worker", "Blocked", "?"));
    }
    return r;
}

} // namespace

void checkSoakRun(const SoakRun& run)
{
    for (const SoakWorkerEnd& e : run.ends) {
        EXPECT_TRUE(e.normalExit) << e.computer.toStdString() << " did not end well: " << e.errors.toStdString();
        EXPECT_EQ(e.exitCode, 0) << e.computer.toStdString() << ": " << e.errors.toStdString();
    }

    struct Expected {
        QString customer, calculation;
        int pays = 0, reminders = 0;
        QSet<QString> numbers;  // taken at an opening, or gone out
        bool drawn = false;     // the number button drew for it
    };
    QMap<QString, Expected> records;
    records[QStringLiteral("1")] = {QStringLiteral("seed"), QStringLiteral("0"), 0, 0, {run.seedNumber}, false};
    // Every number that went out, with the records it went out for.
    QMap<QString, QSet<QString>> outFor;
    outFor[run.seedNumber] << QStringLiteral("1");
    QSet<QString> seenNumbers{run.seedNumber};
    int adds = 0, pays = 0, reminders = 0, numbers = 0, outs = 0, draws = 0, keptDraws = 0, refusals = 0;
    // The dead locks, the late ones (taken, and given back by their owner) and the lifts, folder lock [0]
    // and record lock [1]; own locks lost, dead turns and the turns replaced.
    int dead[2] = {0, 0}, late[2] = {0, 0}, lateGivenBack[2] = {0, 0}, lost[2] = {0, 0};
    int deadTurns = 0, turnsReplaced = 0, turnsPutBack = 0, turnsPutBackTaken = 0;
    QMap<QString, int> lifts[2];
    QStringList twoHolders;  // "<lock> <computer>"
    // The adds first (the lines come process by process), then what was done to the records.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& line : run.lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            ASSERT_GE(f.size(), 2) << line.toStdString();
            const QString& id = f[1];
            if (f[0] == "died" || f[0] == "deadrecord" || f[0] == "lift" || f[0] == "late" || f[0] == "lost"
                || f[0] == "deadturn" || f[0] == "turns" || f[0] == "two") {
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
                } else if (f[0] == "two") {
                    twoHolders << f.mid(1).join(QLatin1Char(' '));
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
                run.computers, run.ms, adds, pays, reminders, numbers, outs, pastThousand, highest, draws, keptDraws,
                refusals);
    for (int k = 0; k < 2; ++k) {
        const char* kind = k == 0 ? "folder" : "record";
        const int lifted = lifts[k].value("lifted");
        std::printf("soak: %d dead and %d late %s locks (%d of them given back by their late owner): %d lifted, %d "
                    "found gone, %d found changed, %d failed; %d own locks lost\n",
                    dead[k], late[k], kind, lateGivenBack[k], lifted, lifts[k].value("gone"),
                    lifts[k].value("changed"), lifts[k].value("failed"), lost[k]);
        // Only a dead or a late lock is ever stale; each is removed once, by a lift or by its owner. A lock
        // that nobody held (its taker took it for another's) looks stale when its taker's clock runs behind,
        // and a lift removes it: one lift more.
        const int stale = dead[k] + late[k] - lateGivenBack[k];
        EXPECT_LE(lifted, stale) << lifted - stale << " " << kind
                                 << " locks lifted that were neither dead nor late: locks of nobody";
        EXPECT_GE(lifted, stale) << stale - lifted << " dead or late " << kind << " locks not lifted";
        EXPECT_EQ(lost[k], 0) << "a give-back or a lift removed a " << kind << " lock that another computer held";
        EXPECT_GT(dead[k], 0);
        EXPECT_GT(late[k] - lateGivenBack[k], 0);  // late locks were lifted while their owners gave back
    }
    // Every computer has ended: a lock left now is held by nobody (a dead one would have been lifted). One
    // that a computer took for another's stays to the end (nobody gives it back, and a young one is never
    // lifted).
    const QStringList nobody = locksIn(run.folder);
    std::printf("soak: %d wrong deletions, %lld locks of nobody, %lld times two holders of one lock; %d dead "
                "removal turns, %d turns replaced (%d put back by the way without the exchange, %d of them with "
                "the name taken)\n",
                lost[0] + lost[1], static_cast<long long>(nobody.size()), static_cast<long long>(twoHolders.size()),
                deadTurns, turnsReplaced, turnsPutBack, turnsPutBackTaken);
    EXPECT_TRUE(nobody.isEmpty()) << "locks of nobody left: " << joined(nobody);
    EXPECT_TRUE(twoHolders.isEmpty()) << "two holders of one lock at once: " << joined(twoHolders);
    EXPECT_EQ(turnsReplaced, deadTurns);  // every dead turn once, never a running one
    EXPECT_EQ(QDir(run.data).entryList({"*.holder"}, QDir::Files), QStringList()) << "holder markers left";
    EXPECT_GT(adds, 10);
    EXPECT_GT(pays, 10);
    EXPECT_GT(draws, 10);
    EXPECT_GT(outs, 10);
    EXPECT_GT(pastThousand, 1);

    const QStringList files = recordFileNames(run.folder);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), records.size());
    EXPECT_EQ(files.size(), records.size());
    QSet<QString> documentNumbers;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const QString& id = it.key();
        const Expected& e = it.value();
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(QFileInfo::exists(run.folder + id + ".INI"));
        IniFile ini(run.folder + id + ".INI");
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
    // No temporary and no removal turn left.
    EXPECT_EQ(QDir(run.folder).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
}
