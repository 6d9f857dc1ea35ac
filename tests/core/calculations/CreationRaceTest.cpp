#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

// Two computers make invoices at once, each from an invoice list read before the other's new ones:
// every road makes its own record, none overwrites another's, and no lock or empty file is left. A road
// whose record lock could not be had for the busy folder drops its new row; its record file goes once
// the folder lock is had again, and stays whole (its creation data) when the other computer keeps the
// folder past that wait: nothing is removed without the folder lock.
TEST(CreationRace, TwoComputersMakeTwoRecords)
{
    testsupport::TempFolder tmp;
    tmp.write(QStringLiteral("data/DataBase/Firma/Customer/3.INI"),
              "[Data]\r\nFirma=Bau GmbH\r\nName=Anna Bau\r\nLastChanged=01.02.2024 08:00:00\r\n");
    QDir().mkpath(tmp.path() + QStringLiteral("data/DataBase/Firma/Invoice"));
    const QString data = tmp.path() + QStringLiteral("data/");
    const int count = 25;
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    a.start(QStringLiteral(CREATION_RACE_WORKER), {data, QStringLiteral("A"), QString::number(count)});
    b.start(QStringLiteral(CREATION_RACE_WORKER), {data, QStringLiteral("B"), QString::number(count)});
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForStarted(30000));
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    const QString folder = data + QStringLiteral("DataBase/Firma/Invoice/");
    const QStringList records = QDir(folder).entryList({"*.INI"});
    QSet<QString> makers;
    int made = 0;
    for (const QString& r : records) {
        IniFile ini(folder + r);
        const QString maker = ini.readString("Data", "Maker", "");
        if (!maker.isEmpty()) {
            ++made;
            makers.insert(maker);
        }
        EXPECT_EQ(ini.readString("Data", "Firma", ""), "Bau GmbH") << qPrintable(r);
        EXPECT_EQ(ini.readString("Data", "CustomerID", ""), "3") << qPrintable(r);
        EXPECT_FALSE(ini.readString("Data", "CreateDate", "").isEmpty()) << qPrintable(r);
    }
    EXPECT_EQ(made, 2 * count);
    EXPECT_EQ(makers.size(), 2 * count);
    EXPECT_EQ(QDir(folder).entryList({"*.BLK", "BLOCKED.TXT"}), QStringList());
}
