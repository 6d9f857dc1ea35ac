#include "core/common/IniFile.h"
#include "core/figures/OverviewFigures.h"
#include "core/store/GridLayouts.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "gui/documents/OutputBinding.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PrintSnapshot.h"
#include "gui/dialogs/MyMessageDLGForm.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <map>

// What the customer holds on paper is what the program keeps: a document that went out (printed,
// written as PDF, written as PDF and mailed) and was then left with "Abbruch" is stored as it went
// out, in the running program with the real editor, lists and overview.
namespace {

enum class Doc { NewOffer, NewInvoice, ExistingOffer, ExistingInvoice, FirstReminder };

class WentOutTest : public MainWindowFixture {
protected:
    WentOutTest() : printer(QPrinter::HighResolution)
    {
        tmp.write("data/DataBase/Standard/Customer/1.INI",
                  "[Data]\r\nFirma=Schreinerei Holz\r\nName=Anna Holz\r\nAdressOne=Lindenweg 4\r\n"
                  "City=80331 München\r\nEMail=anna@holz.de\r\nLastChanged=01.02.2024 08:00:00\r\n");
        start();
        printer.setOutputFormat(QPrinter::PdfFormat);
        dialogs.printer = &printer;
        dialogs.printDialog = [this](QPrinter& p) {
            p.setOutputFileName(tmp.file("gedruckt.pdf"));
            return true;
        };
        dialogs.saveDialog = [this](QWidget*, const QString&) { return tmp.file(pdfName); };
        dialogs.chooseAddresses = [](const std::array<QString, 4>& items) {
            return documents::AddressChoice{true, {items[0], "", "", ""}};
        };
        dialogs.sendMail = [this](const siblings::MailHandOver&) {
            ++mails;
            return 0;
        };
        printing::installOutputCommand(dialogs);
    }
    ~WentOutTest() override
    {
        setDocumentEditorRunner({});
        TfrmDoCalculationForm::setOutputCommand({});
    }

    static void type(TfrmDoCalculationForm& e, const QString& name, const QString& text)
    {
        if (auto* m = e.control<QPlainTextEdit>(name))
            m->setPlainText(text);
        else if (auto* l = e.control<QLineEdit>(name))
            l->setText(text);
        else
            ADD_FAILURE() << "no control " << name.toStdString();
    }
    static QString text(TfrmDoCalculationForm& e, const char* name)
    {
        auto* l = e.control<QLineEdit>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    }
    static std::vector<QImage> compose(TfrmDoCalculationForm& e)
    {
        pages::ComposedDocument d = pages::composeDocument(printSnapshot(e), e.pictures());
        EXPECT_TRUE(d.ok);
        return std::move(d.pages);
    }
    void startNew(const char* choice)
    {
        showTab("tshTopCustomer");
        startNewDocument(choice);
    }
    // Makes the row of record `id` current on a list and presses the list's button.
    void openFromList(List l, const char* sheet, const char* button, int idCol, const QString& id)
    {
        showTab(sheet);
        const StringGrid& g = form->grid(l);
        int row = -1;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(idCol, r) == id)
                row = r;
        ASSERT_GT(row, 0) << id.toStdString();
        auto* view = form->gridView(l);
        view->setCurrentIndex(view->model()->index(row - 1, 0));
        QApplication::processEvents();
        find<QPushButton>(button)->click();
    }
    QString recordFile(bool invoice, const QString& id) const
    {
        return tmp.file(QStringLiteral("data/DataBase/Standard/%1/%2.INI").arg(invoice ? "Invoice" : "Calculation", id));
    }
    QString currentId(bool invoice)
    {
        const StringGrid& g = form->grid(invoice ? List::Invoice : List::Calculation);
        return g.cell(invoice ? int(ColInvoiceId) : int(ColCalculationId), g.currentRow());
    }
    // A new offer or invoice saved with OK: one row "Tischplatte Eiche", 1 x 200,00.
    QString saved(bool invoice)
    {
        setDocumentEditorRunner([](TfrmDoCalculationForm& e) {
            type(e, "memClientTopMaterial1", "Tischplatte Eiche");
            type(e, "edtClientMaterialCount1", "1");
            type(e, "edtClientTopPurchasePrice1", "200,00");
            return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
        });
        startNew(invoice ? "Eine Rechnung" : "Ein Angebot");
        showTab(invoice ? "tshTopInVoice" : "tshTopCalculation");
        return currentId(invoice);
    }
    // The editor on the stored record, as a list opens it (flags as the document that went out).
    std::unique_ptr<TfrmDoCalculationForm> reopen(const documents::EditorFields& f, const QString& id)
    {
        const IniFile ini(recordFile(f.isInvoiceKind, id));
        DocumentEditorRequest r;
        r.isInvoiceKind = f.isInvoiceKind;
        r.isFirstReminder = f.isFirstReminder;
        r.isSecondReminder = f.isSecondReminder;
        r.isExisting = true;
        r.targetId = id;
        r.dataRoot = appState().dataPath;
        r.customerId = ini.readString("Data", "CustomerID", "");
        QString* address[] = {&r.firma, &r.name, &r.partner, &r.adressOne, &r.adressTwo,
                              &r.city,  &r.country, &r.eMail, &r.number, &r.salutation, &r.remark};
        const char* keys[] = {"Firma", "Name", "Partner", "AdressOne", "AdressTwo", "City",
                              "Country", "EMail", "Number", "Salutation", "Remark"};
        for (int i = 0; i < 11; ++i)
            *address[i] = ini.readString("Data", keys[i], "");
        r.respite = ini.readInteger("TEdit", "Respite", -1);
        r.discount = ini.readInteger("TEdit", "Discount", -1);
        r.discountDays = ini.readInteger("TEdit", "DiscountDays", -1);
        r.state = ini.readInteger("TEdit", "State", 1);
        return CreateDocumentEditor(r);
    }
    figures::OverviewTexts overview()
    {
        figures::OverviewGrids g;
        g.calculations = &form->grid(List::Calculation);
        g.invoices = &form->grid(List::Invoice);
        return figures::ComputeOverview(g, {QDate(2024, 1, 1), QDate(2024, 12, 31), figures::DateBasis::PrintDate});
    }

    QPrinter printer;
    printing::OutputDialogs dialogs;
    QString pdfName = "Dokument.pdf";
    int mails = 0;
};

}  // namespace

// For new and existing offers and invoices and a first reminder, each printed, written as PDF, and
// written as PDF and mailed, then changed (the count of its row) and left with "Abbruch": the record
// holds the totals that went out and not the change; the editor on the stored record composes the very
// pages that went out (and writes the same PDF at the same print date); the list shows the amount, and
// the overview counts it.
TEST_F(WentOutTest, ADocumentThatWentOutIsStoredAsItWentOut)
{
    const std::pair<Doc, const char*> docs[] = {{Doc::NewOffer, "new offer"},
                                                {Doc::NewInvoice, "new invoice"},
                                                {Doc::ExistingOffer, "existing offer"},
                                                {Doc::ExistingInvoice, "existing invoice"},
                                                {Doc::FirstReminder, "first reminder"}};
    const char* buttons[] = {"btnBottomPrint", "btnBottomPrintPDF", "btnBottomPrintPDFAndSend"};
    std::map<QString, QString> grossOfInvoice;  // the invoices that went out: id -> gross on paper
    int sessions = 0;
    for (const auto& [doc, docName] : docs) {
        for (const char* button : buttons) {
            SCOPED_TRACE(std::string(docName) + " " + button);
            const bool invoice = doc == Doc::NewInvoice || doc == Doc::ExistingInvoice || doc == Doc::FirstReminder;
            const bool pdf = QLatin1String(button) != QLatin1String("btnBottomPrint");
            QString id;
            if (doc != Doc::NewOffer && doc != Doc::NewInvoice)
                id = saved(invoice);
            if (doc == Doc::FirstReminder) {
                // Printed at the start of April: overdue now.
                IniFile ini(recordFile(true, id), IniFile::Mode::Cached);
                ini.writeString("TEdit", "PrintDate", "1. April 2024");
                ini.writeString("TEdit", "State", "3");
                ini.updateFile();
                find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
            }

            // The session: the document goes out, then its count is changed, then "Abbruch".
            pdfName = QStringLiteral("Ausgang %1.pdf").arg(++sessions);
            QString net, gross, number;
            std::vector<QImage> wentOut;
            documents::EditorFields fields;
            setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
                if (id.isEmpty()) {
                    type(e, "memClientTopMaterial1", "Tischplatte Eiche");
                    type(e, "edtClientMaterialCount1", "1");
                }
                type(e, "edtClientTopPurchasePrice1", "250,00");
                e.control<QPushButton>(QString::fromLatin1(button))->click();
                net = text(e, "edtClientBottonTotal");
                gross = text(e, "edtClientBottonTotalKomplett");
                number = text(e, "edtClientTopOrderNumber");
                wentOut = compose(e);
                fields = e.fields();
                type(e, "edtClientMaterialCount1", "5");  // after the output: not kept
                EXPECT_NE(text(e, "edtClientBottonTotalKomplett"), gross);
                messages.answers = {ui::mrYes};
                whenModal([](QWidget* w) { w->findChild<QPushButton*>("btnBottomCancel")->click(); });
                return e.runModal();
            });
            switch (doc) {
            case Doc::NewOffer: startNew("Ein Angebot"); break;
            case Doc::NewInvoice: startNew("Eine Rechnung"); break;
            case Doc::ExistingOffer:
                openFromList(List::Calculation, "tshTopCalculation", "btnTopCalculationClientClientTopSelect",
                             ColCalculationId, id);
                break;
            case Doc::ExistingInvoice:
                openFromList(List::Invoice, "tshTopInVoice", "btnTopInVoiceClientClientTopSelect", ColInvoiceId, id);
                break;
            case Doc::FirstReminder:
                showTab("tshTopReminder");
                form->pctTopReminderClient()->setCurrentIndex(0);  // the overdue invoices
                QApplication::processEvents();
                openFromList(List::CurrentReminder, "tshTopReminder", "btnTopCurrentReminderClientClientTopSelect",
                             ColInvoiceId, id);
                break;
            }
            ASSERT_FALSE(gross.isEmpty());
            ASSERT_NE(gross, "0,00");
            EXPECT_TRUE(messages.questions.last().startsWith("Das Dokument wurde bereits")) << messages.questions.last().toStdString();
            // It names the marks the record gets: a reminder's own as well.
            EXPECT_TRUE(messages.questions.last().contains(
                doc == Doc::FirstReminder ? QString::fromUtf8("und wird als gedruckt und als erste Mahnung vermerkt.")
                                          : QString::fromUtf8("und wird als gedruckt vermerkt.")))
                << messages.questions.last().toStdString();
            if (id.isEmpty()) {
                showTab(invoice ? "tshTopInVoice" : "tshTopCalculation");
                id = currentId(invoice);
            }

            // The record holds what went out.
            const IniFile stored(recordFile(invoice, id));
            EXPECT_EQ(stored.readString("Data", "Netto", ""), net);
            EXPECT_EQ(stored.readString("Data", "Brutto", ""), gross);
            EXPECT_EQ(stored.readString("TEdit", "edtClientMaterialCount1", ""), "1");
            EXPECT_EQ(stored.readString("TEdit", "edtClientTopPurchasePrice1", ""), "250,00");
            EXPECT_EQ(stored.readString("TEdit", "OrderNumber", ""), number);
            const int state = stored.readInteger("TEdit", "State", 0);
            EXPECT_TRUE(state & InvoiceStatePrinted);
            EXPECT_EQ(bool(state & InvoiceStateFirstReminder), doc == Doc::FirstReminder);

            // Its list shows the amount, and the overview counts every invoice that went out.
            showTab(invoice ? "tshTopInVoice" : "tshTopCalculation");
            find<QPushButton>(invoice ? "btnTopInVoiceClientClientTopRefresh" : "btnTopCalculationClientClientTopRefresh")
                ->click();
            const StringGrid& g = form->grid(invoice ? List::Invoice : List::Calculation);
            bool listed = false;
            for (int r = 1; r < g.rowCount(); ++r)
                if (g.cell(invoice ? int(ColInvoiceId) : int(ColCalculationId), r) == id) {
                    listed = true;
                    EXPECT_EQ(g.cell(invoice ? int(ColInvoiceBrutto) : int(ColCalculationBrutto), r), gross);
                }
            EXPECT_TRUE(listed);
            if (invoice) {
                grossOfInvoice[id] = gross;
                double expected = 0;
                for (const auto& [_, amount] : grossOfInvoice)
                    expected += QString(amount).replace(',', '.').toDouble();
                const figures::OverviewTexts o = overview();
                EXPECT_EQ(o[figures::InvoiceCount], QString::number(grossOfInvoice.size()));
                EXPECT_EQ(o[figures::GrossSum], QString::number(expected, 'f', 2).replace('.', ','));
            }

            // Opened again, the document composes the pages that went out, and writes the same PDF.
            auto again = reopen(fields, id);
            ASSERT_TRUE(again);
            EXPECT_EQ(text(*again, "edtClientBottonTotalKomplett"), gross);
            const std::vector<QImage> pagesAgain = compose(*again);
            ASSERT_EQ(pagesAgain.size(), wentOut.size());
            for (size_t p = 0; p < wentOut.size(); ++p)
                EXPECT_TRUE(pagesAgain[p] == wentOut[p]) << "page " << p + 1;
            if (pdf) {
                const QString first = pdfName;
                pdfName = "Wieder.pdf";
                again->control<QPushButton>("btnBottomPrintPDF")->click();
                EXPECT_EQ(tmp.read("Wieder.pdf"), tmp.read(first));
                QFile::remove(tmp.file("Wieder.pdf"));
            }
            again->hide();
        }
    }
    EXPECT_EQ(mails, 5);
}

// Pictures to look at (written only when $ZOLMAR_SCREENSHOT_DIR names a folder): a new invoice with
// one row goes out as a PDF file and is left with "Abbruch"; its question, "Rechnungen", the overview,
// and, past its payment target, the page of its first reminder.
TEST_F(WentOutTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set ZOLMAR_SCREENSHOT_DIR to write screenshots";
    form->resize(1280, 800);
    const auto shoot = [&](QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + "/" + name));
    };
    setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
        type(e, "memClientTopMaterial1", "Tischplatte Eiche");
        type(e, "edtClientMaterialCount1", "1");
        type(e, "edtClientTopPurchasePrice1", "200,00");
        pdfName = "Rechnung.pdf";
        e.control<QPushButton>("btnBottomPrintPDFAndSend")->click();
        messages.answers = {ui::mrYes};
        whenModal([](QWidget* w) { w->findChild<QPushButton*>("btnBottomCancel")->click(); });
        return e.runModal();
    });
    startNew("Eine Rechnung");
    {
        TfrmMyMessageDLGForm question;
        question.prepare("Frage", messages.questions.last(), ui::mtConfirmation, ui::mbYes | ui::mbNo, false, true);
        shoot(question, "wentout_1_question.png");
    }
    {
        // The question when the folder takes no writes (here: a share that is gone).
        documents::UnsavedLeave leave;
        leave.wentOut.emplace();
        const documents::LeaveOutcome gone = documents::LeaveDocumentUnsaved(
            "/mnt/server/Zolmar64/DataBase/Standard/Invoice/", "1.INI", documents::DocKind::Invoice, leave, clock.now());
        TfrmMyMessageDLGForm question;
        question.prepare("Frage", documents::notStoredQuestion(gone, true, false, true, "R20240517001", "R20240517001", ""),
                         ui::mtConfirmation, ui::mbYes | ui::mbNo, false, true);
        shoot(question, "wentout_1b_not_stored.png");
    }
    showTab("tshTopInVoice");
    screenshot("wentout_2_invoices.png");
    showTab("tshTopOverview");
    find<QPushButton>("btnTopOverviewClientDo")->click();
    QApplication::processEvents();
    screenshot("wentout_3_overview.png");

    // A month later: the first reminder from the overdue list, written as PDF and saved.
    clock.set(clock.now().addDays(30));
    const QString id = currentId(true);
    setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
        pdfName = "Mahnung.pdf";
        e.control<QPushButton>("btnBottomPrintPDF")->click();
        return e.SaveDocumentRecord() ? TfrmDoCalculationForm::ResultOk : TfrmDoCalculationForm::ResultNoSave;
    });
    showTab("tshTopReminder");
    form->pctTopReminderClient()->setCurrentIndex(0);
    find<QPushButton>("btnTopCurrentReminderClientClientTopRefresh")->click();
    screenshot("wentout_4_overdue.png");
    openFromList(List::CurrentReminder, "tshTopReminder", "btnTopCurrentReminderClientClientTopSelect", ColInvoiceId, id);
    const QString pdftoppm = QStringLiteral("/usr/bin/pdftoppm");
    if (QFile::exists(pdftoppm))
        QProcess::execute(pdftoppm, {"-r", "80", "-png", "-singlefile", tmp.file("Mahnung.pdf"), dir + "/wentout_5_reminder"});
}
