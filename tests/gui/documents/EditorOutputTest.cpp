#include "EditorFixture.h"

#include "core/store/RecordIds.h"
#include "gui/documents/OutputBinding.h"
#include "support/ModalTestHelpers.h"
#include "support/PdfTestUtil.h"

#include <QPrinter>
#include <QPushButton>

using namespace documents;
using printing::OutputDialogs;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The editor's bottom buttons through the installed output command, composing the real pages.
class EditorOutputTest : public EditorFixture {
protected:
    EditorOutputTest()
    {
        writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
        writeCalculation("6", "[TEdit]\nOrderNumber=A20240501001\n");
    }
    ~EditorOutputTest() override { TfrmDoCalculationForm::setOutputCommand({}); }

    void click(TfrmDoCalculationForm& e, const char* button) { c<QPushButton>(e, button)->click(); }
    bool printedTicked(TfrmDoCalculationForm& e) { return c<QCheckBox>(e, "cbxTopInvoiceClientStatePrinted")->isChecked(); }
    // Dialogs whose save dialog answers `file` and whose mail program records the mails.
    OutputDialogs savingTo(const QString& file)
    {
        OutputDialogs d;
        d.saveDialog = [file](QWidget*, const QString&) { return file; };
        d.sendMail = [this](const siblings::MailHandOver& m) {
            mails << m;
            return 0;
        };
        return d;
    }
    QList<siblings::MailHandOver> mails;
};

TEST_F(EditorOutputTest, PdfAndMailFromAnInvoice)
{
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "3");
    type(*e, "edtClientTopPurchasePrice1", "10,00");
    type(*e, "edtTopCustomerClientEMail", "  meier@bau.de ");
    ASSERT_FALSE(printedTicked(*e));

    OutputDialogs dialogs = savingTo(tmp.file("Rechnung Meier"));
    QString proposed;
    dialogs.saveDialog = [&](QWidget*, const QString& p) {
        proposed = p;
        return tmp.file("Rechnung Meier");
    };
    QList<std::array<QString, 4>> offered;
    dialogs.chooseAddresses = [&](const std::array<QString, 4>& items) {
        offered << items;
        return AddressChoice{true, {items[0], "", "", ""}};
    };
    printing::installOutputCommand(dialogs);
    click(*e, "btnBottomPrintPDFAndSend");

    EXPECT_TRUE(proposed.endsWith("/Rechnung für Bau GmbH Meier Hauptstr 5.pdf")) << proposed.toStdString();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0][0], "meier@bau.de");
    EXPECT_EQ(e->fields().customerMail, "meier@bau.de");
    EXPECT_TRUE(printedTicked(*e));
    const QString pdf = tmp.file("Rechnung Meier.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // A copy to look at (the built-in pictures with their sample mark) when asked.
    if (const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdf, dir + "/editor_invoice.pdf");
    const QString qpdf = pdftest::tool("qpdf");
    if (!qpdf.isEmpty()) {
        EXPECT_EQ(pdftest::run(qpdf, {"--check", pdf}).exitCode, 0);
    }
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "meier@bau.de");
    EXPECT_EQ(mails[0].subject, "Rechnung Meier.pdf");
    EXPECT_EQ(mails[0].attachment, pdf);
    EXPECT_EQ(messages.questions, QStringList({"Soll eine Nachricht über das Erstellen der Rechnung versandt werden?"}));
    e->hide();
}

TEST_F(EditorOutputTest, PrintTwoCopiesOfAnOfferAsksNothingAfterwards)
{
    auto e = open(calculation("6"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "1");
    type(*e, "edtBottomCount", "2");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int dialogsShown = 0;
    OutputDialogs dialogs;
    dialogs.printer = &printer;
    dialogs.printDialog = [&](QPrinter& p) {
        p.setOutputFileName(tmp.file(QString("copy%1.pdf").arg(++dialogsShown)));
        return true;
    };
    printing::installOutputCommand(dialogs);
    click(*e, "btnBottomPrint");
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_TRUE(tmp.exists("copy1.pdf"));
    EXPECT_TRUE(tmp.exists("copy2.pdf"));
    EXPECT_TRUE(printedTicked(*e));
    EXPECT_TRUE(messages.questions.isEmpty());
    const QString pdfinfo = pdftest::tool("pdfinfo");
    if (!pdfinfo.isEmpty()) {
        const QByteArray info = pdftest::run(pdfinfo, {tmp.file("copy2.pdf")}).out;
        EXPECT_TRUE(info.contains("Pages:           1")) << info.constData();
        EXPECT_TRUE(info.contains("Title:           Kalkulation für Bau GmbH Meier Hauptstr 5")) << "the job title: " << info.constData();
    }
    e->hide();
}

// The address choice window itself: a customer without mail, one extra address; the order-shipped
// mail goes to the address chosen in the second choice.
TEST_F(EditorOutputTest, AddressChoiceWindowOffersOnlyTheGivenAddresses)
{
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "1");
    type(*e, "edtTopCustomerClientSalutation", "Sehr geehrter Herr Meier,");
    e->fields().extraMail2 = "buero@bau.de";
    const OutputDialogs dialogs = savingTo(tmp.file("R"));
    printing::installOutputCommand(dialogs);
    messages.answers = {ui::mrYes};
    QStringList offered;
    const auto chooseFirst = [&](QWidget* w) {
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            offered << box->text();
        w->findChild<QCheckBox*>("ckgClientItem0")->setChecked(true);
        w->findChild<QPushButton*>("btnBottomOK")->click();
    };
    whenModal([&](QWidget* w) {
        chooseFirst(w);
        whenModal(chooseFirst);  // the order-shipped mail's choice
    });
    click(*e, "btnBottomPrintPDFAndSend");
    EXPECT_EQ(offered, QStringList({"buero@bau.de", "buero@bau.de"}));
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].to, "buero@bau.de");
    EXPECT_EQ(mails[0].attachment, tmp.file("R.pdf"));
    EXPECT_EQ(mails[1].to, "buero@bau.de");
    EXPECT_EQ(mails[1].subject, "Ihre Bestellung ...");
    EXPECT_TRUE(mails[1].body.startsWith("Sehr geehrter Herr Meier,\r\n\r\nvielen Dank für Ihren Auftrag."))
        << mails[1].body.toStdString();
    e->hide();
}

// The number button on an existing invoice drew a new number that then went out: leaving the window
// without saving keeps that number and the printed mark, also when the button drew again after the
// output; when nothing went out (the print dialog cancelled) the old number comes back as before.
TEST_F(EditorOutputTest, ADrawnNumberThatWentOutIsKeptOnAbbruch)
{
    struct Case {
        const char* name;
        bool printed;    // the print dialog answered with OK
        bool drawAgain;  // the button draws once more after the output
        const char* number;
        int result;
    };
    const Case cases[] = {
        {"printed", true, false, "R20240517001", TfrmDoCalculationForm::ResultKept},
        {"printed, then drawn again", true, true, "R20240517001", TfrmDoCalculationForm::ResultKept},
        {"print dialog cancelled", false, false, "R20240501001", TfrmDoCalculationForm::ResultNoSave},
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        OutputDialogs dialogs;
        dialogs.printer = &printer;
        dialogs.printDialog = [&](QPrinter& p) {
            p.setOutputFileName(tmp.file("gedruckt.pdf"));
            return k.printed;
        };
        printing::installOutputCommand(dialogs);
        auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        type(*e, "edtBottomCount", "1");
        click(*e, "btnClientTopOrderNumber");
        ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517001");
        click(*e, "btnBottomPrint");
        if (k.drawAgain) {
            // The number on paper counts: the button draws above it, not the same number again.
            click(*e, "btnClientTopOrderNumber");
            ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
        }
        messages.questions.clear();
        whenModal([&](QWidget*) {
            messages.answers = {ui::mrYes};
            e->reject();
        });
        EXPECT_EQ(e->runModal(), k.result);
        IniFile stored(invoiceFolder() + "5.INI");
        EXPECT_EQ(stored.readString("TEdit", "OrderNumber", ""), k.number);
        EXPECT_EQ(bool(stored.readInteger("TEdit", "State", 0) & InvoiceStatePrinted), k.printed);
        ASSERT_EQ(messages.questions.size(), 1);
        EXPECT_EQ(messages.questions[0].startsWith("Das Dokument wurde bereits gedruckt. Es bleibt deshalb mit der "
                                                   "Nummer „R20240517001“ erhalten"),
                  k.printed)
            << messages.questions[0].toStdString();
        if (k.printed) {
            // The next number of the day is a new one.
            EXPECT_EQ(GetNextDocumentNumber(invoiceFolder(), "9.INI", 1), "R20240517002");
        }
    }
}
