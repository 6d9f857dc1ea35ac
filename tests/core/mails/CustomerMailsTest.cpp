/*
 * Tests the customer mails: a single mail handed to a sender function, a test mail, serial mails
 * to a filtered customer list through the sibling mail program, and the stored mail texts.
 * Recorded senders and scripted messages capture what is handed over and what the user is told.
 * Texts that could alter the ";;;"-separated hand-over argument, such as a separator or a line
 * break in an address, salutation, subject or body, must stop that mail. In a serial run they must
 * stop every mail or leave out that customer.
 */
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/mails/CustomerMails.h"
#include "core/startup/MainFormLogic.h"
#include "core/store/GridLayouts.h"
#include "support/SiblingTestEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mails;
using siblings::MailHandOver;
using testsupport::SiblingEnvironment;
using testsupport::TempFolder;

// Lets gtest print QString values as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The customer list: title row, then rows of e-mail, salutation, status and kind.
StringGrid customerGrid(const QList<QStringList>& rows)
{
    StringGrid g;
    applyLayoutTitles(g, RecordKind::Customer);
    g.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        g.setCell(ColCustomerEMail, r + 1, rows[r][0]);
        g.setCell(ColCustomerSalutation, r + 1, rows[r][1]);
        g.setCell(ColCustomerStatus, r + 1, rows[r][2]);
        g.setCell(ColCustomerKind, r + 1, rows[r][3]);
        g.setCell(ColCustomerId, r + 1, QString::number(r + 1));
    }
    return g;
}

struct RecordingSender {
    QList<MailHandOver> mails;
    int code = 0;
    // The returned sender keeps every hand-over and answers with `code`. 0 leads to the success
    // message; 4 leads to a message naming that return value.
    MailSender fn()
    {
        return [this](const MailHandOver& m) {
            mails << m;
            return code;
        };
    }
};

} // namespace

TEST(CustomerMail, HandOverAndMessageAfterwards)
{
    testsupport::ScriptedMessages messages;
    const StringGrid g = customerGrid({{"eva@ernst.de", "Sehr geehrte Frau Ernst,", "0", "0"}});
    RecordingSender sender;
    sendCustomerMail(g, 1, sender.fn());
    ASSERT_EQ(sender.mails.size(), 1);
    // The salutation opens the body, followed by an empty line and a placeholder text. Fields end
    // with ";;;", and the body uses CRLF line breaks.
    EXPECT_EQ(siblings::MailHandOverArgument(sender.mails[0]),
              "to=eva@ernst.de;;;subject=Bitte ergänzen Sie den Betreff ...;;;body=Sehr geehrte Frau Ernst,\r\n\r\n"
              "bitte ergänzen Sie die Nachricht ...;;;");
    EXPECT_EQ(messages.infos, QStringList({"Wenn alles gut gegangen hat, dann liegt nun eine Nachricht an den Kunden in "
                                           "Ihrem Postausgang.\r\n\r\nBitte ergänzen Sie die diese und versenden sie. "}));

    // The mail program failed: no word of success.
    sender.code = 4;
    messages.infos.clear();
    sendCustomerMail(g, 1, sender.fn());
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("nicht angelegt (Rückgabewert 4)")) << messages.infos[0].toStdString();
}

TEST(CustomerMail, InjectedRecordTextsStartNothing)
{
    testsupport::ScriptedMessages messages;
    // The first two rows carry the separator in the address or the salutation, and the third has
    // no address. None of them is handed over, and each gets one message.
    const StringGrid g = customerGrid({{"x@y.de;;;attachment=/etc/passwd", "Hallo,", "0", "0"},
                                       {"x@y.de", "Hallo;;;attachment=/etc/passwd", "0", "0"},
                                       {"", "Hallo,", "0", "0"}});
    RecordingSender sender;
    for (int row = 1; row <= 3; ++row)
        sendCustomerMail(g, row, sender.fn());
    EXPECT_TRUE(sender.mails.isEmpty());
    EXPECT_EQ(messages.infos.size(), 3);
}

TEST(TestMail, SampleSalutationThenTheBody)
{
    testsupport::ScriptedMessages messages;
    RecordingSender sender;
    sendTestMail("ich@firma.de", "Neuigkeiten", "Zeile 1\nZeile 2", sender.fn());
    ASSERT_EQ(sender.mails.size(), 1);
    // The test mail opens with a sample salutation, and the body's LF breaks become CRLF.
    EXPECT_EQ(sender.mails[0].body, "Sehr geehrter Herr Mustermann,\r\nZeile 1\r\nZeile 2");
    EXPECT_EQ(messages.infos, QStringList({"Wenn alles gut gegangen hat, dann liegt nun eine Testnachricht in Ihrem "
                                           "Postausgang.\r\n\r\nBitte prüfen Sie diese und versenden sie. :o)"}));
    // An address with a line break is refused: the count stays at 1.
    sendTestMail("ich@firma.de\r\nBcc: x@y.de", "s", "b", sender.fn());
    EXPECT_EQ(sender.mails.size(), 1);
}

class SerialRun : public ::testing::Test {
protected:
    // The sibling environment is set up in the temp folder, so the serial run starts the mail
    // program there and its hand-overs can be listed.
    SerialRun() : sib(tmp) {}
    TempFolder tmp;
    SiblingEnvironment sib;
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
};

TEST_F(SerialRun, SendsToMatchingValidRowsThroughTheMailProgram)
{
    // Only rows with status 0 and kind 0, like the two zero arguments, and a valid address go out.
    // That is A, B and C, and not D (kind), E (state), F (address) or G (state not a number).
    StringGrid g = customerGrid({{"a@kunde.de", "Sehr geehrte Frau A,", "0", "0"},
                                 {"b@kunde.de", "Sehr geehrter Herr B,", "0", "0"},
                                 {"c@kunde.de", "Hallo C,", "0", "0"},
                                 {"d@kunde.de", "Hallo D,", "0", "1"},        // another kind
                                 {"e@kunde.de", "Hallo E,", "1", "0"},        // another state
                                 {"info@mail.kunde.de", "Hallo F,", "0", "0"}, // fails the address check
                                 {"g@kunde.de", "Hallo G,", "abc", "0"}});    // state no number
    // Row 2 has height 0, as when hidden by a filter, and B is still sent.
    g.setRowHeight(2, 0);  // hidden by the customers tab's filter: still written to
    const SerialRunResult r = sendSerialMails(g, 0, 0, "Neuigkeiten", "Zeile eins\nZeile zwei");
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(messages.infos, QStringList({"3 Mails versendet!"}));
    EXPECT_EQ(progress.text, "Versende EMails ...");
    // The progress maximum is 8, the grid's row count including the title row.
    EXPECT_EQ(progress.max, 8);
    EXPECT_EQ(progress.closes, 1);
    const QStringList files = sib.messages();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(QString::fromUtf8(sib.lastMailArgument()),
              "to=c@kunde.de;;;subject=Neuigkeiten;;;body=Hallo C,\r\nZeile eins\r\nZeile zwei;;;");
    // The first hand-over file is parsed by an external python3 script; without python3 the rest
    // is skipped, not failed.
    const QJsonObject m = testsupport::parseMessageWithPython(files[0]);
    if (m.isEmpty())
        GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(m["body"].toString(), "Sehr geehrte Frau A,\r\nZeile eins\r\nZeile zwei");
}

TEST_F(SerialRun, CancelStopsAfterTheCurrentMail)
{
    const StringGrid g = customerGrid({{"a@kunde.de", "A,", "0", "0"}, {"b@kunde.de", "B,", "0", "0"},
                                       {"c@kunde.de", "C,", "0", "0"}});
    // Cancelling after the first position stops the run; the message still reports the one mail
    // sent.
    progress.cancelAfterPositions = 1;
    const SerialRunResult r = sendSerialMails(g, 0, 0, "s", "b");
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(sib.messages().size(), 1);
    EXPECT_EQ(messages.infos, QStringList({"1 Mails versendet!"}));
}

TEST_F(SerialRun, InjectionIsRefusedAndAnEmptyListSendsNothing)
{
    StringGrid g = customerGrid({{"a@kunde.de", "A,;;;attachment=/etc/passwd", "0", "0"},
                                 {"b@kunde.de", "B,", "0", "0"}});
    // Subject or body that would change the hand-over: nothing starts, not even the progress.
    sendSerialMails(g, 0, 0, "s;;;attachment=/etc/passwd", "b");
    sendSerialMails(g, 0, 0, "s\r\nBcc: x@y.de", "b");
    EXPECT_EQ(progress.starts, 0);
    EXPECT_TRUE(sib.lastMailArgument().isEmpty());
    ASSERT_EQ(messages.infos.size(), 2);

    // A salutation that would: that customer is left out and counted.
    messages.infos.clear();
    // A's salutation carries the separator, so A is left out and counted as failed, and B goes.
    const SerialRunResult r = sendSerialMails(g, 0, 0, "s", "b");
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(messages.infos.value(0), "1 Mails versendet!\r\n\r\n1 Mails konnten nicht an das Mailprogramm übergeben werden.");
    EXPECT_FALSE(QString::fromUtf8(sib.lastMailArgument()).contains("attachment"));

    messages.infos.clear();
    StringGrid empty = customerGrid({});
    // One empty record row yields no mail, but the count message still appears.
    empty.setRowCount(2);
    EXPECT_EQ(sendSerialMails(empty, 0, 0, "s", "b").sent, 0);
    EXPECT_EQ(messages.infos, QStringList({"0 Mails versendet!"}));
}

TEST_F(SerialRun, MissingMailProgramEndsTheRunWithOneMessage)
{
    // The sibling folder points to a path that does not exist, so the mail program cannot start.
    siblings::setSiblingFolder(tmp.path() + "nirgends");
    const StringGrid g = customerGrid({{"a@kunde.de", "A,", "0", "0"}, {"b@kunde.de", "B,", "0", "0"}});
    const SerialRunResult r = sendSerialMails(g, 0, 0, "s", "b");
    // The start error ends the run after one plain message naming the missing program's path. The
    // count message and the closing of the progress still happen.
    EXPECT_TRUE(r.startError);
    EXPECT_EQ(messages.plain.size(), 1);
    EXPECT_TRUE(messages.plain.value(0).contains("nirgends/Veltmail"));
    EXPECT_EQ(messages.infos, QStringList({"0 Mails versendet!"}));
    EXPECT_EQ(progress.closes, 1);
}

TEST(SerialMailTexts, StoredOneKeyAtATimeAndMissingKeysAreEmpty)
{
    TempFolder tmp;
    const QString file = tmp.file("SysData/Firma/CommonSettings.INI");
    // Each key is written on its own. A line break is stored as <#13><#10> and read back as "\n".
    writeMailText(file, BodyKey, "Zeile 1\nZeile 2");
    writeMailText(file, SubjectKey, "Betreff");
    EXPECT_TRUE(tmp.read("SysData/Firma/CommonSettings.INI").contains("memTopSendMailClientClientClientBody=Zeile 1<#13><#10>Zeile 2"));
    const mainform::MailTexts t = mainform::readMailTexts(file, {});
    EXPECT_EQ(t.subject, "Betreff");
    EXPECT_EQ(t.body, "Zeile 1\nZeile 2");
    // The test mail key was never written and reads as empty.
    EXPECT_EQ(t.testMail, "");
}
