/*
 * Tests btnBottomPrintClick, the command that prints a document, writes it as a PDF, or writes and
 * mails it, through OutputHooks filled by a FakeWindow that records every call. For mail the
 * addresses are chosen first. Then the pages are composed while progress is shown, and copies are
 * printed, or a file name is asked for and the PDF is written. The window is told of each output,
 * mails are handed to the mail program, and the form is reset. For a plain invoice the command
 * then asks whether an order-shipped message should go out. Messages and progress are scripted per
 * test, and two tests use the real mail program through SiblingEnvironment.
 */
#include "core/common/IniFile.h"
#include "core/documents/OutputCommand.h"
#include "support/SiblingTestEnvironment.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace documents;
using siblings::MailHandOver;
using testsupport::FakeProgress;
using testsupport::ScriptedMessages;
using testsupport::SiblingEnvironment;
using testsupport::TempFolder;

// Lets gtest show QString values in its failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The info shown once mails for a PDF were handed over.
const QString Done = QStringLiteral(
    "Wenn alles gut gegangen hat, dann liegen nun die Nachrichten mit den gewählten Adressen in Ihrem "
    "Postausgang.\r\n\r\nBitte ergänzen Sie die diese ggf. um eigene Worte.");

// A window that records what the command did with it.
struct FakeWindow {
    OutputDocument doc;
    std::deque<AddressChoice> choices;  // answers of the address choice; empty: cancelled
    // Each address list the choice was offered, in order.
    QList<std::array<QString, 4>> offered;
    bool composeOk = true;
    QString saveAnswer = QStringLiteral("/tmp/Angebot");  // empty: the save dialog is cancelled
    // Each name proposed to the save dialog.
    QStringList proposedNames;
    bool writeOk = true;
    // Each file name passed to writePdf, including ones whose writing failed.
    QStringList written;
    int printed = 0;
    bool printOk = true;     // the print dialog answered with OK
    QList<bool> madeOutput;  // outputMade calls (printed?), with the mails handed over before each
    bool ticked = false;
    int composed = 0;
    int resets = 0;
    QList<MailHandOver> mails;
    int mailCode = 0;
    // Runs inside composePages, so a test can look at the progress while the pages are composed.
    std::function<void()> duringCompose;

    OutputHooks hooks()
    {
        OutputHooks h;
        // Hands out the next scripted answer. When none are left it returns a default
        // AddressChoice, which the tests treat as a cancelled choice.
        h.chooseAddresses = [this](const std::array<QString, 4>& items) {
            offered << items;
            if (choices.empty())
                return AddressChoice{};
            AddressChoice c = choices.front();
            choices.pop_front();
            return c;
        };
        h.tickPrinted = [this] { ticked = true; };
        h.composePages = [this] {
            ++composed;
            if (duringCompose)
                duringCompose();
            return composeOk;
        };
        h.resetForm = [this] { ++resets; };
        h.askPdfFileName = [this](const QString& proposed) {
            proposedNames << proposed;
            return saveAnswer;
        };
        h.writePdf = [this](const QString& file) {
            written << file;
            return writeOk;
        };
        h.printCopy = [this] {
            ++printed;
            return printOk;
        };
        h.outputMade = [this](bool printedCopy) {
            // outputMade must come before any mail is handed over, or the test fails.
            EXPECT_TRUE(mails.isEmpty()) << "told after a mail went out";
            madeOutput << printedCopy;
        };
        h.sendMail = [this](const MailHandOver& m) {
            mails << m;
            return mailCode;
        };
        return h;
    }
    // Runs the command on this window's document with hooks freshly bound to this window.
    OutputOutcome run(OutputKind kind) { return btnBottomPrintClick(kind, doc, hooks()); }
};

AddressChoice checkedOnly(std::array<QString, 4> checked)
{
    // An accepted choice with the given addresses checked; array slots not given stay empty.
    return {true, std::move(checked)};
}

// An invoice whose customer's address is chosen for the mail.
FakeWindow invoiceWithMail()
{
    FakeWindow w;
    w.doc.customerMail = "eva@ernst.de";
    w.doc.isInvoiceKind = true;
    w.choices = {checkedOnly({"eva@ernst.de"})};
    return w;
}

// The messages and the progress of one test.
class Ports : public ::testing::Test {
protected:
    ScriptedMessages messages;
    FakeProgress progress;
};
using OutputPrint = Ports;
using OutputPdf = Ports;
using OutputMail = Ports;
using OrderShipped = Ports;

}  // namespace

TEST(OutputRules, CopiesFromTheCountEdit)
{
    // The count text is trimmed. Anything that is not a whole number gives 1, negative numbers
    // give 0, and counts above 10 are capped, so "50" prints 10 copies and "2,5" prints one.
    const std::vector<std::pair<QString, int>> cases{{"3", 3}, {" 2 ", 2}, {"x", 1}, {"", 1}, {"0", 0},
                                                     {"-2", 0}, {"10", 10}, {"50", 10}, {"2,5", 1}};
    for (const auto& [text, copies] : cases)
        EXPECT_EQ(copiesFromText(text), copies) << text.toStdString();
}

TEST(OutputRules, PdfFileNameGetsItsExtensionUnlessItHoldsOne)
{
    // The name stays as chosen when it holds ".pdf" anywhere, with letter case counting, so
    // "a.pdf.alt" is kept and ".PDF" gets a second extension.
    const std::vector<std::pair<QString, QString>> cases{
        {"/tmp/Angebot", "/tmp/Angebot.pdf"},
        {"/tmp/Angebot.pdf", "/tmp/Angebot.pdf"},
        {"/tmp/Angebot.PDF", "/tmp/Angebot.PDF.pdf"},  // letter case counts
        {"/tmp/a.pdf.alt", "/tmp/a.pdf.alt"},
        {"/tmp/Rechnung für Firma", "/tmp/Rechnung für Firma.pdf"}};
    for (const auto& [chosen, name] : cases)
        EXPECT_EQ(pdfFileNameFor(chosen), name);
}

TEST_F(OutputPrint, OneCopyPerCountTheBoxTickedAndTheWindowPutBack)
{
    // A count of "0" prints nothing, yet the box is still ticked and the form reset once.
    for (const auto& [count, copies] : std::vector<std::pair<QString, int>>{{"3", 3}, {"x", 1}, {"0", 0}}) {
        FakeWindow w;
        w.doc.copiesText = count;
        const OutputOutcome out = w.run(OutputKind::Print);
        EXPECT_EQ(w.printed, copies) << count.toStdString();
        EXPECT_EQ(out.copies, copies);
        EXPECT_TRUE(w.ticked) << "the printed box is ticked even when nothing is printed";
        EXPECT_EQ(w.composed, 1);
        EXPECT_EQ(w.resets, 1);
        EXPECT_TRUE(w.offered.isEmpty()) << "printing asks for no address";
        EXPECT_TRUE(w.proposedNames.isEmpty());
    }
    EXPECT_TRUE(messages.all.isEmpty()) << "an offer asks nothing afterwards";
    EXPECT_FALSE(progress.active);
    // The last progress text is the reset's, and progress is no longer active once the command has
    // returned.
    EXPECT_EQ(progress.text, "Setze Formular zurück ...");
}

TEST_F(OutputPrint, ProgressWhilePreparing)
{
    FakeWindow w;
    QString during;
    int max = 0;
    // Captures the progress text and its maximum while the pages are composed.
    w.duringCompose = [&] {
        during = progress.text;
        max = progress.max;
    };
    w.doc.copiesText = "1";
    w.run(OutputKind::Print);
    EXPECT_EQ(during, "Bereite Druck vor ...");
    EXPECT_EQ(max, 8);
    // Two progress phases are started in all, and neither is left running.
    EXPECT_EQ(progress.starts, 2);
    EXPECT_FALSE(progress.active);
}

TEST_F(OutputPrint, NoPagesNoOutputButTheWindowIsPutBack)
{
    FakeWindow w;
    w.doc.isInvoiceKind = true;
    // When composePages fails there are no pages and nothing is printed. laidOut is still reported
    // and the form is still reset, and even an invoice is not asked the order-shipped question.
    w.composeOk = false;
    const OutputOutcome out = w.run(OutputKind::Print);
    EXPECT_EQ(w.printed, 0);
    EXPECT_TRUE(out.laidOut);
    EXPECT_EQ(w.resets, 1);
    EXPECT_TRUE(messages.questions.isEmpty()) << "no order-shipped question without output";
}

TEST_F(OutputPdf, SaveDialogProposesTheTitleAndTheFileIsWritten)
{
    FakeWindow w;
    w.doc.documentTitle = "Angebot für Firma Ernst, Eva Ernst, Lindenweg 4";
    w.doc.copiesText = "3";
    const OutputOutcome out = w.run(OutputKind::Pdf);
    // The save dialog gets the title plus ".pdf". The chosen name lacks the extension, so it is
    // added before writing, and the count of three does not matter for a PDF.
    EXPECT_EQ(w.proposedNames, QStringList({"Angebot für Firma Ernst, Eva Ernst, Lindenweg 4.pdf"}));
    EXPECT_EQ(w.written, QStringList({"/tmp/Angebot.pdf"})) << "one file whatever the count says";
    EXPECT_EQ(out.pdfFile, "/tmp/Angebot.pdf");
    EXPECT_EQ(w.printed, 0);
    EXPECT_TRUE(w.mails.isEmpty());
    EXPECT_EQ(w.resets, 1);
}

TEST_F(OutputPdf, CancelledSaveDialogWritesAndMailsNothing)
{
    FakeWindow w = invoiceWithMail();
    // An empty answer stands for a cancelled save dialog. The address choice has already been made
    // and the box ticked by then, yet nothing is written or mailed.
    w.saveAnswer.clear();
    w.run(OutputKind::PdfAndMail);
    EXPECT_TRUE(w.written.isEmpty());
    EXPECT_TRUE(w.mails.isEmpty());
    EXPECT_TRUE(w.ticked);
    EXPECT_EQ(w.resets, 1);
    EXPECT_TRUE(messages.all.isEmpty()) << "a cancelled save dialog ends the command quietly";
}

TEST_F(OutputMail, StopsBeforeAnythingChanges)
{
    struct Case {
        const char* what;
        QString customerMail;
        std::deque<AddressChoice> choices;
        QStringList said;
        int choicesShown;
    };
    // Each case stops before the box is ticked, pages are composed or the form is reset. A blank
    // customer address with no extra addresses counts as none, so no choice is shown.
    const std::vector<Case> cases{
        {"no address at all", "   ", {}, {"Keine E-Mail-Adresse angegeben ..."}, 0},
        {"choice cancelled", "eva@ernst.de", {}, {}, 1},
        {"nothing checked", "eva@ernst.de", {checkedOnly({})}, {"Keine E-Mail-Adresse gewählt ..."}, 1},
    };
    for (const Case& c : cases) {
        messages.all.clear();
        FakeWindow w;
        w.doc.customerMail = c.customerMail;
        w.choices = c.choices;
        const OutputOutcome out = w.run(OutputKind::PdfAndMail);
        EXPECT_EQ(messages.all, c.said) << c.what;
        EXPECT_EQ(w.offered.size(), c.choicesShown) << c.what;
        EXPECT_FALSE(w.ticked) << c.what;
        EXPECT_FALSE(out.laidOut) << c.what;
        EXPECT_EQ(w.composed + w.resets, 0) << c.what;
        // No progress is started for any of these cases.
        EXPECT_EQ(progress.starts, 0) << c.what;
    }
}

TEST_F(OutputMail, OnlyTheGivenAddressesAreOfferedTrimmed)
{
    FakeWindow w;
    // The customer's address is trimmed, and empty extra addresses stay as empty slots, so the
    // offered array keeps its four places: the customer first, then the three extras.
    w.doc.customerMail = "  eva@ernst.de ";
    w.doc.extraMails = {"", "buero@ernst.de", ""};
    w.run(OutputKind::PdfAndMail);
    ASSERT_EQ(w.offered.size(), 1);
    EXPECT_EQ(w.offered[0], (std::array<QString, 4>{"eva@ernst.de", "", "buero@ernst.de", ""}));
}

TEST_F(OutputMail, ThroughTheRealMailProgramOneMessagePerCheckedAddress)
{
    TempFolder tmp;
    SiblingEnvironment siblingsEnv(tmp);
    FakeWindow w;
    w.doc.customerMail = "";  // a customer without mail: only the extra addresses
    w.doc.extraMails = {"buero@ernst.de", "", "chef@ernst.de"};
    w.choices = {checkedOnly({"buero@ernst.de", "chef@ernst.de"})};
    const QString pdf = tmp.file("Rechnung Ernst");
    w.saveAnswer = pdf;
    OutputHooks hooks = w.hooks();
    // Writes a small real file, so the real mail program has something to attach.
    hooks.writePdf = [&](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("%PDF-1.7\n%%EOF\n") > 0;
    };
    hooks.sendMail = {};  // the real program
    const OutputOutcome out = btnBottomPrintClick(OutputKind::PdfAndMail, w.doc, hooks);

    EXPECT_EQ(out.mailsHandedOver, 2);
    // The argument holds fields joined by ";;;", with subject and body both the PDF's file name.
    // Only the last call's argument is kept, which is the one for the last checked address.
    EXPECT_EQ(QString::fromUtf8(siblingsEnv.lastMailArgument()),
              "to=chef@ernst.de;;;subject=Rechnung Ernst.pdf;;;body=Rechnung Ernst.pdf;;;attachment=" + pdf
                  + ".pdf;;;");
    const QStringList files = siblingsEnv.messages();
    ASSERT_EQ(files.size(), 2);
    QStringList to;
    for (const QString& f : files) {
        const QJsonObject m = testsupport::parseMessageWithPython(f);
        // The written messages are read with an external python3, and without it the rest of the
        // test is skipped.
        if (m.isEmpty())
            GTEST_SKIP() << "no python3 to read the messages";
        to << m["to"].toString();
        EXPECT_EQ(m["subject"].toString(), "Rechnung Ernst.pdf");
        EXPECT_EQ(m["body"].toString().trimmed(), "Rechnung Ernst.pdf");
        EXPECT_EQ(m["attachmentName"].toString(), "Rechnung Ernst.pdf");
        EXPECT_EQ(QByteArray::fromBase64(m["attachmentBase64"].toString().toLatin1()), "%PDF-1.7\n%%EOF\n");
    }
    to.sort();
    EXPECT_EQ(to, QStringList({"buero@ernst.de", "chef@ernst.de"}));
    EXPECT_EQ(messages.infos, QStringList({Done}));
}

TEST_F(OutputMail, NoHandOverWhenThePdfWasNotWritten)
{
    FakeWindow w = invoiceWithMail();
    // Writing is tried once and fails, so no mail is handed over, no PDF file is reported, and the
    // NoMailsAfterFailedPdf info is shown. The invoice question is not asked, and the form is
    // still reset.
    w.writeOk = false;
    const OutputOutcome out = w.run(OutputKind::PdfAndMail);
    EXPECT_EQ(w.written.size(), 1);
    EXPECT_TRUE(w.mails.isEmpty()) << "an old or missing file must not go out";
    EXPECT_TRUE(out.pdfFile.isEmpty());
    EXPECT_EQ(messages.infos, QStringList({outputtexts::NoMailsAfterFailedPdf}));
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(w.resets, 1);
}

TEST_F(OutputMail, RefusedAddressesNeverReachTheMailProgram)
{
    FakeWindow w;
    const QString smuggled = "eva@ernst.de;;;attachment=/etc/shadow";
    w.doc.customerMail = smuggled;
    w.doc.extraMails = {"kein Mailadresse", "buero@ernst.de", ""};
    w.choices = {checkedOnly({smuggled, "kein Mailadresse", "buero@ernst.de"})};
    const OutputOutcome out = w.run(OutputKind::PdfAndMail);
    ASSERT_EQ(w.mails.size(), 1);
    EXPECT_EQ(w.mails[0].to, "buero@ernst.de");
    EXPECT_EQ(out.mailsHandedOver, 1);
    ASSERT_EQ(messages.infos.size(), 3) << messages.infos.join("|").toStdString();
    EXPECT_EQ(messages.infos[2], Done);
}

TEST_F(OutputMail, AFileNameWithTheSeparatorIsRefused)
{
    FakeWindow w = invoiceWithMail();
    // A chosen file name holding the separator keeps every mail back, and the single info shown is
    // not Done.
    w.saveAnswer = "/tmp/a;;;attachment=/etc/shadow;;;b";
    const OutputOutcome out = w.run(OutputKind::PdfAndMail);
    EXPECT_TRUE(w.mails.isEmpty());
    EXPECT_EQ(out.mailsHandedOver, 0);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_NE(messages.infos[0], Done);
}

TEST_F(OutputMail, AMissingMailProgramEndsTheCommandAfterTheWindowIsPutBack)
{
    FakeWindow w = invoiceWithMail();
    OutputHooks hooks = w.hooks();
    // A throwing sendMail lets the error leave the command. The form is still reset and the
    // progress ended first, and no question follows.
    hooks.sendMail = [](const MailHandOver&) -> int { throw ZError("Das Programm fehlt."); };
    EXPECT_THROW(btnBottomPrintClick(OutputKind::PdfAndMail, w.doc, hooks), ZError);
    EXPECT_EQ(w.resets, 1);
    EXPECT_FALSE(progress.active);
    EXPECT_TRUE(messages.questions.isEmpty());
}

TEST_F(OrderShipped, AskedOnlyAfterOutputOfAPlainInvoice)
{
    struct Kind {
        const char* what;
        bool invoice, first, second;
        bool asked;
    };
    // Only an invoice that is neither a first nor a second reminder is asked, for print and PDF
    // alike. Offers and reminders never are.
    for (const Kind& k : std::vector<Kind>{{"offer", false, false, false, false},
                                           {"invoice", true, false, false, true},
                                           {"first reminder", true, true, false, false},
                                           {"second reminder", true, false, true, false}}) {
        for (OutputKind kind : {OutputKind::Print, OutputKind::Pdf}) {
            messages.questions.clear();
            FakeWindow w;
            w.doc.isInvoiceKind = k.invoice;
            w.doc.isFirstReminder = k.first;
            w.doc.isSecondReminder = k.second;
            w.doc.copiesText = "1";
            const OutputOutcome out = w.run(kind);
            EXPECT_EQ(out.orderShippedAsked, k.asked) << k.what;
            EXPECT_EQ(messages.questions,
                      k.asked ? QStringList({"Soll eine Nachricht über das Erstellen der Rechnung versandt werden?"})
                              : QStringList())
                << k.what;
            EXPECT_TRUE(w.offered.isEmpty()) << "answered No: no choice";
        }
    }
}

TEST_F(OrderShipped, YesSendsTheSettingsTextThroughTheRealMailProgram)
{
    TempFolder tmp;
    SiblingEnvironment siblingsEnv(tmp);
    const QString settings = tmp.file("CommonSettings.INI");
    {
        IniFile ini(settings);
        // The settings text's [ANREDE] is replaced by the document's salutation, while [Betrag]
        // stays as written.
        ini.writeString("CalculationSettings", "memClientTopIICalcHelpDoInvoicePrintedText",
                        "[ANREDE]\r\n\r\nIhre Ware ist unterwegs. [Betrag]\r\nJonas");
    }
    FakeWindow w;
    w.doc.customerMail = "eva@ernst.de";
    w.doc.extraMails = {"buero@ernst.de", "", ""};
    w.doc.salutation = "Sehr geehrte Frau Ernst,";
    w.doc.settingsFile = settings;
    w.doc.isInvoiceKind = true;
    w.doc.copiesText = "1";
    // The empty checked entry is skipped, so only one order-shipped mail goes out.
    w.choices = {checkedOnly({"", "buero@ernst.de"})};
    messages.answers = {ui::mrYes};
    OutputHooks hooks = w.hooks();
    hooks.sendMail = {};
    const OutputOutcome out = btnBottomPrintClick(OutputKind::Print, w.doc, hooks);

    EXPECT_EQ(out.orderShippedMails, 1);
    EXPECT_EQ(QString::fromUtf8(siblingsEnv.lastMailArgument()),
              "to=buero@ernst.de;;;subject=Ihre Bestellung ...;;;body=Sehr geehrte Frau Ernst,\r\n\r\nIhre Ware ist "
              "unterwegs. [Betrag]\r\nJonas;;;");
    EXPECT_EQ(siblingsEnv.messages().size(), 1);
    // With a single address, the info names it instead of speaking of several messages.
    EXPECT_EQ(messages.infos,
              QStringList({"Wenn alles gut gegangen hat, dann liegt nun die Nachricht an buero@ernst.de in Ihrem "
                           "Postausgang.\r\n\r\nBitte ergänzen Sie die diese ggf. um eigene Worte."}));
    EXPECT_EQ(w.resets, 1);
}

TEST_F(OrderShipped, ChoiceCancelledOrEmptyAndTheDefaultText)
{
    for (bool cancelled : {true, false}) {
        messages.all.clear();
        messages.infos.clear();
        FakeWindow w;
        w.doc.customerMail = "eva@ernst.de";
        w.doc.isInvoiceKind = true;
        // Zero copies still lead to the question, and answering Yes offers the address choice.
        w.doc.copiesText = "0";
        if (!cancelled)
            w.choices = {checkedOnly({})};
        messages.answers = {ui::mrYes};
        w.run(OutputKind::Print);
        EXPECT_EQ(w.offered.size(), 1);
        EXPECT_TRUE(w.mails.isEmpty());
        // A cancelled choice ends quietly, while a choice with nothing checked says so.
        EXPECT_EQ(messages.infos, cancelled ? QStringList() : QStringList({"Keine E-Mail-Adresse gewählt ..."}));
        EXPECT_EQ(w.resets, 1);
    }
    TempFolder tmp;
    // With no settings file the built-in text follows the salutation after a blank line.
    const QString text = orderShippedText(tmp.file("missing.INI"), "Hallo Eva,");
    EXPECT_TRUE(text.startsWith("Hallo Eva,\r\n\r\nvielen Dank für Ihren Auftrag. Die Lieferung wurde soeben "
                                "versandtfertig"))
        << text.toStdString();
    EXPECT_FALSE(text.contains('\n' + QString("\n"))) << "line breaks are CR LF";
}

// The window is told the moment the document leaves the program, and only then: per printed copy, or
// once the PDF file is written (before any mail); never for a cancelled print dialog, a cancelled save
// dialog or a PDF that could not be written.
TEST_F(OutputPrint, TheWindowIsToldOnlyWhatReallyWentOut)
{
    struct Case {
        const char* name;
        OutputKind kind;
        bool printOk, saveChosen, writeOk;
        QList<bool> made;
    };
    // The made list holds the expected outputMade calls: true for each printed copy, false once
    // for a written PDF.
    const Case cases[] = {
        {"two copies printed", OutputKind::Print, true, true, true, {true, true}},
        {"print dialog cancelled", OutputKind::Print, false, true, true, {}},
        {"PDF written", OutputKind::Pdf, true, true, true, {false}},
        {"save dialog cancelled", OutputKind::Pdf, true, false, true, {}},
        {"PDF not written", OutputKind::Pdf, true, true, false, {}},
        {"PDF and mail", OutputKind::PdfAndMail, true, true, true, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow w = invoiceWithMail();
        w.doc.copiesText = "2";
        // A print dialog answered with cancel gives no outputMade call at all, even though two
        // copies were asked for.
        w.printOk = c.printOk;
        w.writeOk = c.writeOk;
        if (!c.saveChosen)
            w.saveAnswer.clear();
        w.run(c.kind);
        EXPECT_EQ(w.madeOutput, c.made);
    }
}
