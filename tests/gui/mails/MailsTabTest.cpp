/*
 * Drives the mail tab and the customer mail button of a full main window. The window runs over
 * four customer records, a stored subject and body, and a sibling environment that records what
 * reaches the mail program. The fixture writes the records and the company settings before
 * start(), so the window's first read sees them. Each test then checks what the hand-over received
 * (lastMailArgument, messages) and what the settings file holds afterwards. The hand-over argument
 * joins to=, subject= and body= with ";;;", so a field that itself holds ";;;" is refused before
 * anything is handed over.
 */
#include "core/common/IniFile.h"
#include "core/users/UserRights.h"
#include "gui/invoices/InvoiceTabBinding.h"
#include "gui/mails/MailsTabBinding.h"
#include "support/MainWindowFixture.h"
#include "support/SiblingTestEnvironment.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Builds one customer record in the INI form the store reads; the last two arguments become Status
// and Kind. Of the four records written below, only Alpha and Beta have both at 0, which matches
// the two messages the serial run hands over with the two 0 buttons checked.
QByteArray customer(const char* firma, const char* mail, const char* salutation, int status, int kind)
{
    // The first arg() call fills %1 to %3 with the three strings; the two int arg() calls then
    // replace the lowest marker left, so status lands in %4 and kind in %5.
    return QStringLiteral("[Data]\r\nFirma=%1\r\nName=\r\nCity=Kiel\r\nEMail=%2\r\nSalutation=%3\r\nStatus=%4\r\n"
                          "Kind=%5\r\nLastChanged=01.02.2024 08:00:00\r\n")
        .arg(QString::fromUtf8(firma), QString::fromUtf8(mail), QString::fromUtf8(salutation))
        .arg(status)
        .arg(kind)
        .toUtf8();
}

// Everything is written in the constructor, before start(), so the window reads the records and
// the settings at its start-up. sib is built on tmp, which the base fixture has already
// constructed.
class MailsTabTest : public MainWindowFixture {
protected:
    MailsTabTest() : sib(tmp)
    {
        tmp.write("data/DataBase/Standard/Customer/1.INI", customer("Alpha", "a@kunde.de", "Sehr geehrte Frau A,", 0, 0));
        tmp.write("data/DataBase/Standard/Customer/2.INI", customer("Beta", "b@kunde.de", "Sehr geehrter Herr B,", 0, 0));
        tmp.write("data/DataBase/Standard/Customer/3.INI", customer("Gamma", "g@kunde.de", "Hallo G,", 1, 0));
        tmp.write("data/DataBase/Standard/Customer/4.INI", customer("Delta", "d@kunde.de", "Hallo D,", 0, 1));
        // The body's line break is stored as <#13><#10>. The tab shows it as a newline and writes
        // it back in the stored form, as the first test checks byte for byte.
        tmp.write(settingsRel, "[SendMail]\r\nedtTopSendMailClientClientClientSubject=Frohe Feiertage\r\n"
                               "memTopSendMailClientClientClientBody=Hallo<#13><#10>und tschüss\r\n");
        start();
    }
    QLineEdit* subject() { return find<QLineEdit>("edtTopSendMailClientClientClientSubject"); }
    QPlainTextEdit* body() { return find<QPlainTextEdit>("memTopSendMailClientClientClientBody"); }

    // Relative to tmp, so the same string serves tmp.write, tmp.read and, through tmp.file,
    // IniFile.
    const QString settingsRel = QStringLiteral("data/SysData/Standard/CommonSettings.INI");
    testsupport::SiblingEnvironment sib;
};

} // namespace

// Showing the tab and moving the focus through its fields without typing must leave the settings
// file byte for byte as it was. Only a field that was changed and then left is written, and the
// other keys keep their values.
TEST_F(MailsTabTest, VisitingStoresNothingAndOnlyALeftEditIsStored)
{
    const QByteArray before = tmp.read(settingsRel);
    showTab("tshTopMails");
    EXPECT_EQ(subject()->text(), "Frohe Feiertage");
    EXPECT_EQ(body()->toPlainText(), QString::fromUtf8("Hallo\nund tschüss"));
    // No salutation key is in the settings, yet the field shows this text.
    EXPECT_EQ(find<QLineEdit>("edtTopSendMailClientClientClientBodySalutation")->text(), "Anrede aus Kundenstamm,");
    focus("edtTopSendMailClientClientClientSubject");
    focus("memTopSendMailClientClientClientBody");
    focus("edtTopSendMailClientClientClientTestMail");
    // Leaving the tab is the last point where an unasked save could happen; the comparison right
    // after proves none did.
    showTab("tshTopCustomer");
    EXPECT_EQ(tmp.read(settingsRel), before);

    showTab("tshTopMails");
    focus("edtTopSendMailClientClientClientTestMail");
    // The test-mail field starts empty, so the typed address is its whole value.
    QTest::keyClicks(find("edtTopSendMailClientClientClientTestMail"), "ich@firma.de");
    focus("memTopSendMailClientClientClientBody");
    // Focusing the memo leaves its cursor at the start, so the "!" lands before "Hallo", as the
    // raw check below expects.
    QTest::keyClicks(body(), "!");
    // Leaving the memo for the subject stores it. The subject was never edited and keeps its
    // stored value.
    focus("edtTopSendMailClientClientClientSubject");
    const IniFile ini(tmp.file(settingsRel));
    EXPECT_EQ(ini.readString("SendMail", "edtTopSendMailClientClientClientTestMail", ""), "ich@firma.de");
    EXPECT_EQ(ini.readString("SendMail", "edtTopSendMailClientClientClientSubject", ""), "Frohe Feiertage");
    // The raw bytes are read so that the <#13><#10> form of the line break is checked, not only
    // the decoded text.
    EXPECT_TRUE(tmp.read(settingsRel).contains("memTopSendMailClientClientClientBody=!Hallo<#13><#10>und tschüss"))
        << tmp.read(settingsRel).constData();
}

// With state 0 and kind 0 checked, the run hands one message per matching customer to the mail
// program and reports the count. The progress holds its text after the run and is no longer
// active.
TEST_F(MailsTabTest, SerialRunWritesOneOutboxMessagePerMatchingCustomer)
{
    showTab("tshTopMails");
    screenshot("mails-tab.png");
    find<QRadioButton>("rbxTopSendMailClientState0")->setChecked(true);
    find<QRadioButton>("rbxTopSendMailClientKind0")->setChecked(true);
    find<QPushButton>("btnTopSendMailClientSendAllMails")->click();
    EXPECT_EQ(messages.infos, QStringList({"2 Mails versendet!"}));
    EXPECT_EQ(sib.messages().size(), 2);
    EXPECT_EQ(progress.text, "Versende EMails ...");
    EXPECT_FALSE(progress.active);

    // A subject that would change the hand-over starts nothing.
    messages.infos.clear();
    // ";;;" is the separator of the hand-over argument, so a subject holding it could add a field
    // of its own. The run refuses it with one message and hands nothing over, so the count stays
    // at 2.
    subject()->setText("Hallo;;;attachment=/etc/passwd");
    find<QPushButton>("btnTopSendMailClientSendAllMails")->click();
    EXPECT_EQ(sib.messages().size(), 2);
    EXPECT_EQ(messages.infos.size(), 1);
}

// The customer button takes to= from the selected record and puts a placeholder subject in. The
// test mail takes its subject and body from the tab and puts a sample salutation first, with each
// line break as \r\n.
TEST_F(MailsTabTest, CustomerMailAndTestMailGoThroughTheMailProgram)
{
    showTab("tshTopCustomer");
    selectRow("stgTopCustomerClientClientClientClient", 1);
    find<QPushButton>("btnTopCustomerClientSendMail")->click();
    EXPECT_TRUE(QString::fromUtf8(sib.lastMailArgument()).startsWith("to="));
    EXPECT_TRUE(QString::fromUtf8(sib.lastMailArgument()).contains(";;;subject=Bitte ergänzen Sie den Betreff ...;;;"));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Wenn alles gut gegangen hat"));

    showTab("tshTopMails");
    find<QLineEdit>("edtTopSendMailClientClientClientTestMail")->setText("ich@firma.de");
    find<QPushButton>("btnTopSendMailClientTestMail")->click();
    EXPECT_EQ(QString::fromUtf8(sib.lastMailArgument()),
              QString::fromUtf8("to=ich@firma.de;;;subject=Frohe Feiertage;;;body=Sehr geehrter Herr Mustermann,\r\n"
                                "Hallo\r\nund tschüss;;;"));
    // One message from each of the two clicks.
    EXPECT_EQ(sib.messages().size(), 2);
}

// The click handlers are called directly rather than through the buttons, so the check under test
// is the handlers' own. Neither handler hands anything over without Right::MailCreate.
TEST_F(MailsTabTest, WithoutTheMailRightTheTabsActionsStartNothing)
{
    showTab("tshTopMails");
    const RightSet saved = sessionRights();
    sessionRights().set(Right::MailCreate, false);
    find<QLineEdit>("edtTopSendMailClientClientClientTestMail")->setText("ich@firma.de");
    mailsTabBinding(*form)->btnTopSendMailClientTestMailClick();
    mailsTabBinding(*form)->btnTopSendMailClientSendAllMailsClick();
    // Restored at once after the two calls, so nothing later in this test runs with the right
    // removed.
    sessionRights() = saved;
    EXPECT_TRUE(sib.lastMailArgument().isEmpty());
    EXPECT_TRUE(sib.messages().isEmpty());
}

// The invoices tab sends its thank-you mail through a hook. The hook builds the same
// to/subject/body argument as the mail tab and refuses an address holding the separator: it
// returns false, hands nothing over and tells the reason once.
TEST_F(MailsTabTest, ThankYouMailOfTheInvoicesGoesThroughTheCheckedHandOver)
{
    auto& send = invoiceTabBinding(*form)->hooks().sendMail;
    ASSERT_TRUE(send);
    EXPECT_TRUE(send("a@kunde.de", "Ihre Zahlung ...", "Vielen Dank,\r\nIhr Team"));
    EXPECT_EQ(QString::fromUtf8(sib.lastMailArgument()),
              "to=a@kunde.de;;;subject=Ihre Zahlung ...;;;body=Vielen Dank,\r\nIhr Team;;;");
    EXPECT_FALSE(send("a@kunde.de;;;attachment=/etc/passwd", "Ihre Zahlung ...", "Danke"));
    EXPECT_EQ(sib.messages().size(), 1);
    EXPECT_EQ(messages.infos.size(), 1);  // the reason of the refusal
}
