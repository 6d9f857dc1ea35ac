#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

// Two computers work on one invoice at once: one marks it paid, the other gives it its first
// reminder again and again from an overdue list built before the payment. The reminder's editor
// saves the bits it is handed, so without reading the record again under the lock the paid bit
// would be written back away.
TEST(PayRemindRace, NoPaidBitIsLost)
{
    testsupport::TempFolder tmp;
    tmp.write(QStringLiteral("data/DataBase/Firma/Invoice/1.INI"),
              "[Data]\r\nFirma=Bau GmbH\r\nBrutto=119,00\r\n\r\n[TEdit]\r\nOrderNumber=R1\r\n"
              "PrintDate=1. März 2024\r\nRespite=14\r\nState=3\r\n");
    const QString data = tmp.path() + QStringLiteral("data/");
    QProcess remind, pay;
    for (QProcess* p : {&remind, &pay})
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    remind.start(QStringLiteral(INVOICE_RACE_WORKER), {data, QStringLiteral("remind"), QStringLiteral("80")});
    // The payment lands while the reminders run: the reminding computer read its list before.
    pay.start(QStringLiteral(INVOICE_RACE_WORKER), {data, QStringLiteral("pay"), QStringLiteral("60")});
    for (QProcess* p : {&remind, &pay}) {
        ASSERT_TRUE(p->waitForStarted(30000));
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    IniFile ini(tmp.file(QStringLiteral("data/DataBase/Firma/Invoice/1.INI")));
    const int state = ini.readString("TEdit", "State", "").toInt();
    EXPECT_EQ(state & 4, 4) << state;  // the payment stays, whenever the reminders ran
    EXPECT_EQ(state & 8, 8) << state;
    EXPECT_EQ(ini.readString("Data", "PayedValue", ""), "119,00");
    EXPECT_EQ(QDir(tmp.file(QStringLiteral("data/DataBase/Firma/Invoice/"))).entryList({"*.BLK", "BLOCKED.TXT"}),
              QStringList());
}
