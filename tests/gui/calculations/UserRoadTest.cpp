/*
 * Runs whole user journeys through the main window with the real document editor, replacing only
 * its modal run through setDocumentEditorRunner. Each runner lambda fills editor fields by object
 * name and then either saves with SaveDocumentRecord or leaves through runModal with a queued
 * Cancel click, returning the editor result. Afterwards the tests read the written INI records
 * back with stored() and compare them with the list grids. Runners capture test locals by
 * reference and are set before the action that opens the editor, and the destructor clears the
 * runner again.
 */
#include "core/common/IniFile.h"
#include "core/store/GridLayouts.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "gui/documents/OutputBinding.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"

#include <QDir>
#include <QPrinter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

// A new user's first job, in the running program: a customer is added on the customers tab, an offer
// with a material, a wage and a bought-in row is made for it, the offer becomes an order
// confirmation and then an invoice. The editor is the real one; only its modal run is driven here.
namespace {

class UserRoadTest : public MainWindowFixture {
protected:
    UserRoadTest()
    {
        start();
        form->resize(1280, 800);
    }
    ~UserRoadTest() override { setDocumentEditorRunner({}); }
    template <class T = QLineEdit>
    static T* field(TfrmDoCalculationForm& e, const QString& name)
    {
        // A missing control is recorded as a non-fatal failure naming the field, and nullptr is
        // returned.
        T* w = e.control<T>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Memo fields are QPlainTextEdit and single-line fields are QLineEdit. The memo is tried
    // without field(), so only a name found as neither type reports a failure.
    static void type(TfrmDoCalculationForm& e, const QString& name, const QString& text)
    {
        if (auto* m = e.control<QPlainTextEdit>(name))
            m->setPlainText(text);
        else if (auto* l = field(e, name))
            l->setText(text);
    }
    void shootEditor(TfrmDoCalculationForm& e, const char* name)
    {
        // Screenshots are taken only when ZOLMAR_SCREENSHOT_DIR is set. The editor is shown at
        // 1280x800 on its second tab, grabbed into that folder, then hidden so the runner can go
        // on.
        const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        e.resize(1280, 800);
        e.show();
        if (auto* tabs = e.findChild<QTabWidget*>())
            tabs->setCurrentIndex(1);  // the positions
        QApplication::processEvents();
        e.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
        e.hide();
    }
    void startNew(const char* choice) { startNewDocument(choice); }
    void startNewOffer() { startNew("Ein Angebot"); }
    QString stored(const char* kind, const char* id, const char* section, const char* key)
    {
        IniFile ini(tmp.file(QStringLiteral("data/DataBase/Standard/%1/%2.INI").arg(kind, id)));
        return ini.readString(section, key, "<none>");
    }
    // Only counted: each runner pushes an empty request, so a test can check how often the editor
    // ran.
    std::vector<DocumentEditorRequest> requests;
};

} // namespace

TEST_F(UserRoadTest, CustomerOfferOrderConfirmationInvoice)
{
    // 1. The customer.
    showTab("tshTopCustomer");
    find<QPushButton>("btnTopCustomerClientClientTopInsert")->click();
    const std::pair<const char*, const char*> typed[] = {{"edtTopCustomerClientCompany", "Dachdeckerei Ährens"},
                                                         {"edtTopCustomerClientName", "Karl Ährens"},
                                                         {"edtTopCustomerClientAdress0", "Lindenweg 4"},
                                                         {"edtTopCustomerClientCity", "80331 München"},
                                                         {"edtTopCustomerClientEMail", "karl@aehrens.de"}};
    for (const auto& [name, text] : typed) {
        focus(name);
        find<QLineEdit>(name)->setText(QString::fromUtf8(text));
    }
    focus("edtTopCustomerClientFilter");  // leaving the field saves the customer
    // Customer 1 is the first id in the empty customer folder.
    ASSERT_EQ(stored("Customer", "1", "Data", "Firma"), "Dachdeckerei Ährens");
    screenshot("road_1_customer.png");

    // 2. An offer for the customer, with rows in all three groups.
    setDocumentEditorRunner([this](TfrmDoCalculationForm& e) {
        // Fills row 1 of the material, wage and bought-in groups, then saves. ResultOk is returned
        // when the record was written and ResultNoSave when saving failed.
        requests.push_back({});
        type(e, "memClientTopMaterial1", "Dachziegel Tondach, naturrot");
        type(e, "edtClientMaterialCount1", "120");
        type(e, "edtClientTopPurchasePrice1", "1,80");
        type(e, "edtClientTopWaste1", "5");
        type(e, "edtClientTopMarge1", "20");
        type(e, "memClientTopEarning1", "Dach eindecken");
        type(e, "edtClientTopEarningPrice1", "480");
        type(e, "edtClientTopEarningPerHour1", "52,00");
        type(e, "memClientTopStrange1", "Gerüst, 2 Wochen");
        type(e, "edtClientTopStrangePrice1", "1");
        type(e, "edtClientTopStrangePerUnit1", "650,00");
        type(e, "edtClientTopStrangeMarge1", "10");
        shootEditor(e, "road_2_offer.png");
        return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
    });
    startNewOffer();
    ASSERT_EQ(requests.size(), 1u);
    // The net total is not computed here. Whatever the editor stored becomes the reference for the
    // offer's list row and, later, for the invoice.
    const QString offerNet = stored("Calculation", "1", "Data", "Netto");
    EXPECT_NE(offerNet, "<none>");
    EXPECT_EQ(stored("Calculation", "1", "Data", "CustomerID"), "1");
    showTab("tshTopCalculation");
    const StringGrid& calcs = form->grid(List::Calculation);
    EXPECT_EQ(calcs.cell(ColCalculationFirma, calcs.currentRow()), "Dachdeckerei Ährens");
    EXPECT_EQ(calcs.cell(ColCalculationNetto, calcs.currentRow()), offerNet);
    screenshot("road_3_calculations.png");

    // 3. The order confirmation: the same record, opened as such.
    setDocumentEditorRunner([this](TfrmDoCalculationForm& e) {
        // The order confirmation opens the same record 1, so its first material row must still
        // hold what was typed for the offer.
        requests.push_back({});
        EXPECT_EQ(field<QPlainTextEdit>(e, "memClientTopMaterial1")->toPlainText(), "Dachziegel Tondach, naturrot");
        shootEditor(e, "road_4_order_confirmation.png");
        return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
    });
    find<QPushButton>("btnTopCalculationClientClientTopOrderConfirmation")->click();
    ASSERT_EQ(requests.size(), 2u);

    // 4. The invoice from the offer: the editor loads the offer's rows and saves a new invoice.
    setDocumentEditorRunner([this](TfrmDoCalculationForm& e) {
        requests.push_back({});
        EXPECT_EQ(field<QPlainTextEdit>(e, "memClientTopStrange1")->toPlainText(), "Gerüst, 2 Wochen");
        shootEditor(e, "road_5_invoice.png");
        return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
    });
    find<QPushButton>("btnTopCalculationClientClientTopToBill")->click();
    ASSERT_EQ(requests.size(), 3u);
    // ToBill links invoice 1 to offer 1 through CalculationID and carries over the same net total.
    EXPECT_EQ(stored("Invoice", "1", "Data", "CalculationID"), "1");
    EXPECT_EQ(stored("Invoice", "1", "Data", "Netto"), offerNet);
    showTab("tshTopInVoice");
    const StringGrid& inv = form->grid(List::Invoice);
    EXPECT_EQ(inv.cell(ColInvoiceFirma, inv.currentRow()), "Dachdeckerei Ährens");
    EXPECT_EQ(inv.cell(ColInvoiceNetto, inv.currentRow()), offerNet);
    screenshot("road_6_invoices.png");
}

// A new offer left with "Abbruch" in the real editor leaves no record file and no list row, and the
// next new offer gets its number.
TEST_F(UserRoadTest, ANewOfferLeftWithAbbruchLeavesNothingBehind)
{
    tmp.write("data/DataBase/Standard/Customer/1.INI",
              "[Data]\r\nFirma=Malerei Bunt\r\nName=Eva Bunt\r\nLastChanged=01.02.2024 08:00:00\r\n");
    showTab("tshTopCustomer");
    find<QPushButton>("btnTopCustomerClientClientTopRefresh")->click();
    QStringList numbers;
    // The runner reads cancel at every call, so the same lambda first leaves with Abbruch and
    // later saves.
    bool cancel = true;
    setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
        numbers << field(e, "edtClientTopOrderNumber")->text();
        type(e, "memClientTopMaterial1", "Wandfarbe weiß");
        if (!cancel)
            return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
        messages.answers = {ui::mrYes};  // "Soll der Dialog ohne Speichern verlassen werden?"
        // The Cancel click is queued for when the editor's own modal run starts, and runModal
        // returns whatever result that path gives.
        whenModal([](QWidget* w) { w->findChild<QPushButton*>("btnBottomCancel")->click(); });
        return e.runModal();
    });
    const QString folder = tmp.file("data/DataBase/Standard/Calculation/");

    startNewOffer();
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0], "A20240517001");
    EXPECT_EQ(messages.questions.last(), "Soll der Dialog ohne Speichern verlassen werden?");
    // No file at all is left in the folder, not even an empty record.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    showTab("tshTopCalculation");
    const StringGrid& calcs = form->grid(List::Calculation);
    // Every data row must have an empty id column, so no row for the cancelled offer remains.
    for (int r = 1; r < calcs.rowCount(); ++r)
        EXPECT_EQ(calcs.cell(ColCalculationId, r), "") << r;

    cancel = false;
    showTab("tshTopCustomer");
    startNewOffer();
    ASSERT_EQ(numbers.size(), 2);
    // The saved offer shows the same number the cancelled one showed, so the cancelled offer did
    // not use that number up.
    EXPECT_EQ(numbers[1], "A20240517001");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"1.INI"});
}

// A new offer or invoice that went out (printed, written as PDF, written as PDF and mailed) and was
// then left with "Abbruch" stays, with its number and the printed mark, in its list; its number is
// never given to the next document. Without any output it goes again as before.
TEST_F(UserRoadTest, ANewDocumentThatWentOutStaysWithItsNumberAfterAbbruch)
{
    tmp.write("data/DataBase/Standard/Customer/1.INI",
              "[Data]\r\nFirma=Malerei Bunt\r\nName=Eva Bunt\r\nEMail=eva@bunt.de\r\nLastChanged=01.02.2024 08:00:00\r\n");
    showTab("tshTopCustomer");
    find<QPushButton>("btnTopCustomerClientClientTopRefresh")->click();
    // Output is redirected. Printing writes a PDF into the temp folder, Save as PDF returns a
    // fixed path, the address choice keeps only the first address, and sendMail only counts its
    // calls.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int mails = 0;
    printing::OutputDialogs dialogs;
    dialogs.printer = &printer;
    dialogs.printDialog = [&](QPrinter& p) {
        p.setOutputFileName(tmp.file("gedruckt.pdf"));
        return true;
    };
    dialogs.saveDialog = [&](QWidget*, const QString&) { return tmp.file("Dokument.pdf"); };
    dialogs.chooseAddresses = [](const std::array<QString, 4>& items) {
        return documents::AddressChoice{true, {items[0], "", "", ""}};
    };
    dialogs.sendMail = [&](const siblings::MailHandOver&) {
        ++mails;
        return 0;
    };
    printing::installOutputCommand(dialogs);

    struct Case {
        const char* choice;
        const char* kindFolder;
        const char* button;  // nullptr: nothing goes out
    };
    // Ten cases mix offers and invoices, with and without output. Six of them press a button, and
    // two of those mail, which the totals at the end check.
    const Case cases[] = {
        {"Ein Angebot", "Calculation", "btnBottomPrint"},           {"Ein Angebot", "Calculation", nullptr},
        {"Ein Angebot", "Calculation", "btnBottomPrintPDF"},        {"Ein Angebot", "Calculation", "btnBottomPrintPDFAndSend"},
        {"Ein Angebot", "Calculation", nullptr},                    {"Eine Rechnung", "Invoice", "btnBottomPrintPDF"},
        {"Eine Rechnung", "Invoice", nullptr},                      {"Eine Rechnung", "Invoice", "btnBottomPrint"},
        {"Eine Rechnung", "Invoice", "btnBottomPrintPDFAndSend"},   {"Eine Rechnung", "Invoice", nullptr},
    };
    QSet<QString> wentOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + (c.button ? c.button : "-"));
        const QString folder = tmp.file(QStringLiteral("data/DataBase/Standard/%1/").arg(c.kindFolder));
        // The folder's file count before the run. A record that stays gets id filesBefore + 1,
        // because in this test each kept document adds exactly one file.
        const qsizetype filesBefore = QDir(folder).entryList({"*.INI"}, QDir::Files).size();
        QString number;
        setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
            number = field(e, "edtClientTopOrderNumber")->text();
            type(e, "memClientTopMaterial1", "Wandfarbe weiß");
            type(e, "edtClientMaterialCount1", "3");
            // Pressing an output button inside the editor is what makes the document count as gone
            // out.
            if (c.button)
                field<QPushButton>(e, c.button)->click();
            messages.answers = {ui::mrYes};  // the question on leaving
            whenModal([](QWidget* w) { w->findChild<QPushButton*>("btnBottomCancel")->click(); });
            return e.runModal();
        });
        startNew(c.choice);
        ASSERT_FALSE(number.isEmpty());
        // Checked in every case, including those without output: no number that went out earlier
        // may reappear in a later editor.
        EXPECT_FALSE(wentOut.contains(number)) << "a number that went out is given again: " << number.toStdString();
        const QStringList files = QDir(folder).entryList({"*.INI"}, QDir::Files);
        // Without output, leaving asks the plain question and adds no file.
        if (!c.button) {
            EXPECT_EQ(messages.questions.last(), "Soll der Dialog ohne Speichern verlassen werden?");
            EXPECT_EQ(files.size(), filesBefore);
            continue;
        }
        wentOut << number;
        // After output, leaving asks a different question beginning with this text, and the record
        // stays with its number.
        EXPECT_TRUE(messages.questions.last().startsWith("Das Dokument wurde bereits")) << messages.questions.last().toStdString();
        ASSERT_EQ(files.size(), filesBefore + 1);
        const QString id = QString::number(filesBefore + 1);
        EXPECT_EQ(stored(c.kindFolder, qPrintable(id), "TEdit", "OrderNumber"), number);
        // State is a bit set, and the printed bit must be on.
        EXPECT_TRUE(stored(c.kindFolder, qPrintable(id), "TEdit", "State").toInt() & InvoiceStatePrinted);
        EXPECT_EQ(stored(c.kindFolder, qPrintable(id), "TEdit", "PrintDate"), "17. Mai 2024");
        EXPECT_EQ(stored(c.kindFolder, qPrintable(id), "TEdit", "Respite"), "14");
        // The list shows it with its number at once.
        const bool invoice = QLatin1String(c.kindFolder) == QLatin1String("Invoice");
        showTab(invoice ? "tshTopInVoice" : "tshTopCalculation");
        const StringGrid& g = form->grid(invoice ? List::Invoice : List::Calculation);
        const int numberCol = invoice ? int(ColInvoiceOrderNumber) : int(ColCalculationOrderNumber);
        bool listed = false;
        // Any data row holding the number counts; row 0 is the header, so the loop starts at 1.
        for (int r = 1; r < g.rowCount(); ++r)
            listed = listed || g.cell(numberCol, r) == number;
        EXPECT_TRUE(listed);
        showTab("tshTopCustomer");
    }
    // The six cases with a button each got a distinct number, and only the two PrintPDFAndSend
    // cases mailed.
    EXPECT_EQ(wentOut.size(), 6);
    EXPECT_EQ(mails, 2);
    // Clears the output command so these dialogs, which capture this test's locals, are not reused
    // afterwards.
    TfrmDoCalculationForm::setOutputCommand({});
}
