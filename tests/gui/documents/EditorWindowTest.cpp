/*
 * Tests of the document editor window, built either directly or from records the fixture writes
 * into its temporary tree with writeInvoice, writeCalculation and writeSettings. The tests cover
 * captions and the control registry, layout at the smallest screen, defaults taken from the
 * launcher and from "Optionen", refusal of unsafe companies and ids, company pictures, order
 * numbers for new documents, reminder and order confirmation variants, and how cancel, failed
 * saves and the end timer behave. Controls are found by object name through text, c and control,
 * and saved records are read back with record. Modal flows use whenModal to run code while a
 * window is open, and messages, which collects the texts shown and hands out scripted answers.
 */
#include "EditorFixture.h"

#include "core/common/Error.h"
#include "core/settings/CommonSettings.h"
#include "core/store/Locks.h"
#include "gui/options/GetOptionsForm.h"
#include "support/ModalTestHelpers.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace documents;

class EditorWindowTest : public EditorFixture {};

TEST_F(EditorWindowTest, DesignedControlsCarryTheirNamesAndCaptions)
{
    // Built directly, without a record or settings, so only the designed state is checked.
    TfrmDoCalculationForm e;
    EXPECT_EQ(e.windowTitle(), "Kalkulations- und Rechnungshilfe");
    const std::pair<const char*, const char*> captions[] = {
        {"lblTopCustomerClientCompany", "Firma:"}, {"lblTopCustomerClientName", "Vor- und Zunahme:"},
        {"lblTopCalculationClientRemark", "Int. Bemerkungen:"}, {"cbxTopInvoiceClientStateFirstReminder", "I. Mahnung"},
        {"cbxTopInvoiceClientStateCancelled", "Storniert"}, {"cbxClientTopOrderShowMaterial", "Detailiertes Angebot/Rechnung"},
        {"lblClientTopOrderPrintDate", "Druckdatum:"}, {"lblClientReminder", "Text der Mahnung"},
        {"lblClientBottonTotal", "Netto EUR:"}, {"lblClientBottonTotalKomplett", "Brutto EUR:"},
        {"btnBottomOK", "Ok"}, {"btnBottomCancel", "Abbruch"}, {"btnBottomPrintPDFAndSend", "PDF-Datei erstellen und versenden"},
        {"lblBottomCount", "Anzahl Exemplare:"}, {"sbtNewStrange", "Neuer Posten"}, {"lblClientMaterialCount1", "Menge"},
        {"lblClientStrangePerUnit", "Kosten pro Einheit"}, {"lblClientEarningGroup", "Lohngruppe"}};
    const ControlSnapshot snap = e.snapshot();
    for (const auto& [name, caption] : captions) {
        const ControlEntry* entry = snap.find(name);
        ASSERT_TRUE(entry) << name;
        // For check boxes the caption is read from the widget itself, not from the snapshot
        // entry's text.
        if (entry->kind == ControlKind::CheckBox)
            EXPECT_EQ(e.control<QCheckBox>(name)->text(), QString::fromUtf8(caption)) << name;
        else
            EXPECT_EQ(entry->text, QString::fromUtf8(caption)) << name;
    }
    auto* tabs = e.findChild<QTabWidget*>("pctClient");
    EXPECT_EQ(tabs->tabText(0), "Kunden und Objektdaten");
    EXPECT_EQ(tabs->tabText(1), "Kalkulation");
    EXPECT_TRUE(e.findChild<QPushButton*>("btnBottomExport")->isHidden());
    EXPECT_EQ(e.endTimer()->objectName(), "timEndTimer");
    // 6000000 ms is 100 minutes, so the timer must have been started with a longer interval.
    EXPECT_EQ(e.endTimer()->remainingTime() > 6000000, true);
}

// On a 1024 x 700 screen (the window 1008 x 660): a wage description has room for its words, no
// scroll bar lies over a row's text, every column caption of the rows shows whole, and the payment
// texts have the width that is left.
TEST_F(EditorWindowTest, RowsAreUsableAtTheSmallestScreen)
{
    writeSettings("[Earnings]\nedtClientTopLohngruppenname1=Auszubildender\nedtClientTopLohngruppenStundensatz1=18,00\n");
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240517001\nedtClientTopEarningPrice1=240\nedtClientTopEarningPerHour1=18,00\n"
                      "edtClientTopEarningPrice2=60\nedtClientTopEarningPerHour2=18,00\n"
                      "[TComboBox]\ncbxClientEarningGroup1=Auszubildender\ncbxClientEarningGroup2=Auszubildender\n"
                      "[TMemo]\nmemClientTopEarning1=Fliesen verlegen im Bad und im Flur\n"
                      "memClientTopEarning2=Aufräumen und Reinigung der Baustelle, Abtransport\n"
                      "[TPanel]\npnlClientTopEarningTopDynamic1=True\npnlClientTopEarningTopDynamic2=True\n");
    auto e = CreateDocumentEditor(invoice("5"));
    ASSERT_TRUE(e);
    // The window size the test's opening comment gives for a 1024 x 700 screen.
    e->resize(1008, 660);
    e->show();
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(1);
    // Five passes of the event loop without pauses are enough here for the layout after the tab
    // switch.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    for (const char* name : {"memClientTopEarning1", "memClientTopEarning2"}) {
        auto* memo = e->control<QPlainTextEdit>(name);
        ASSERT_TRUE(memo) << name;
        EXPECT_GE(memo->width(), 200) << name << ": a description must not be a sliver";
        EXPECT_FALSE(memo->verticalScrollBar()->isVisible()) << name;
        EXPECT_FALSE(memo->horizontalScrollBar()->isVisible()) << name;
    }
    EXPECT_GE(e->control<QPlainTextEdit>("memClientTopMaterial1")->width(), 200);
    EXPECT_GE(e->control<QPlainTextEdit>("memClientTopStrange1")->width(), 200);
    auto* group = e->control<QComboBox>("cbxClientEarningGroup1");
    // The box must hold the longest stored group name plus 30 pixels beyond the text.
    EXPECT_GE(group->width(), QFontMetrics(group->font()).horizontalAdvance("Auszubildender") + 30);
    for (QLabel* l : e->findChildren<QLabel*>()) {
        // Hidden labels and labels outside the lblClient rows are not measured.
        if (!l->isVisible() || !l->objectName().startsWith("lblClient"))
            continue;
        EXPECT_GE(l->width(), QFontMetrics(l->font()).horizontalAdvance(l->text())) << l->objectName().toStdString();
    }
    EXPECT_GE(e->control<QLineEdit>("edtClientTopCommonTopDiscountText")->width(), 400)
        << "the discount text shows whole next to its days";
    // The window may not grow past the 1008 pixels it was given, nor shrink far below them.
    EXPECT_GE(e->width(), 1000);
    EXPECT_LE(e->width(), 1008);
}

TEST_F(EditorWindowTest, RegistryHoldsNamedControlsOnlyAndKindsByClass)
{
    TfrmDoCalculationForm e;
    const ControlSnapshot snap = e.snapshot();
    QSet<QString> names;
    // Every entry has a name, none is a Qt-internal qt_ object, and no name appears twice.
    for (const ControlEntry& c : snap.entries()) {
        EXPECT_FALSE(c.name.isEmpty());
        EXPECT_FALSE(c.name.startsWith("qt_")) << c.name.toStdString();
        EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
        names.insert(c.name);
    }
    EXPECT_EQ(snap.find("cbxTopInvoiceClientStatePayed")->kind, ControlKind::CheckBox);
    EXPECT_EQ(snap.find("cbxClientEarningGroup1")->kind, ControlKind::ComboBox);
    EXPECT_EQ(snap.find("memClientTopStrange1")->kind, ControlKind::Memo);
    EXPECT_EQ(snap.find("pnlClientTopEarningTopDynamic1")->kind, ControlKind::Panel);
    // A row panel records the panel it sits in, as the designed top panel of the same group does.
    EXPECT_EQ(snap.find("pnlClientTopEarningTopDynamic1")->parentName, "pnlClientTopEarningTop");
    EXPECT_EQ(snap.find("pnlClientTopEarningTopTop")->parentName, "pnlClientTopEarningTop");
    EXPECT_EQ(snap.find("lblClientOffer")->kind, ControlKind::Label);
    // Designed controls come before the rows.
    const auto& entries = snap.entries();
    // Gives an entry's index; a missing name yields entries.size(), which would make the
    // comparison below fail or pass by accident.
    const auto pos = [&](const char* n) {
        return std::find_if(entries.begin(), entries.end(), [&](const ControlEntry& x) { return x.name == n; }) -
               entries.begin();
    };
    EXPECT_LT(pos("btnBottomCancel"), pos("pnlClientTopMaterialTopDynamic1"));
}

TEST_F(EditorWindowTest, LauncherDefaultsWithoutSettingsAndBuiltInPictures)
{
    bool ran = false;
    // The runner takes the place of the modal run, so the launcher's set-up can be checked on the
    // live window; the returned 2 stands as the window's result.
    setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
        ran = true;
        const EditorFields& f = e.fields();
        EXPECT_EQ(f.gFirstPageLower, 1608);
        EXPECT_EQ(f.gThirdPageLower, 1154);
        EXPECT_EQ(f.wageNames.size(), 8);
        EXPECT_NEAR(f.positions[20], 59.0476190476191, 1e-9);
        EXPECT_EQ(f.loadFolder, invoiceFolder());
        EXPECT_EQ(f.saveFile, "12.INI");
        EXPECT_EQ(e.pictures().first, TfrmGetOptionsForm::builtInPicture(true, 0));
        EXPECT_EQ(e.pictures().last, TfrmGetOptionsForm::builtInPicture(true, 2));
        // With no settings file, the material overhead rate, the VAT rate and the copy count come
        // from built-in defaults.
        EXPECT_EQ(text(e, "edtClientTopMaterialTopOverheadRate"), "30,00");
        EXPECT_EQ(text(e, "edtClientBottonTotalUST"), "19,00");
        EXPECT_EQ(text(e, "edtBottomCount"), "2");
        EXPECT_FALSE(f.printWithFrames);
        return 2;
    });
    // The false argument marks a new document, as in the other tests that open new records.
    OpenDocumentEditor(invoice("12", false));
    // An empty runner brings back the real modal run for later code.
    setDocumentEditorRunner({});
    EXPECT_TRUE(ran);
    // Without settings and with built-in pictures, not even a hint is shown.
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
}

TEST_F(EditorWindowTest, ANewCompanysDocumentsUseWhatOptionenShows)
{
    // What "Optionen" shows for the company, which has no settings file yet.
    TfrmGetOptionsForm options;
    QMap<QString, QString> shown;
    QStringList names, rates;
    QString orderText;
    // Reads every value the options window shows for the company, then leaves it with Cancel.
    whenModal([&](QWidget* w) {
        for (const char* n : {"edtUSTGesamtKostenClientGemeinKostenM", "edtUSTGesamtKostenClientGemeinKostenL",
                              "edtUSTGesamtKostenClientGemeinKostenF", "edtUSTGesamtKostenClientUST"})
            shown[n] = w->findChild<QLineEdit*>(n)->text();
        for (const char* n : {"edtBottomCount", "edtClientTopIICalcHelpDefaultRespite",
                              "edtClientTopIICalcHelpDefaultDiscountPercent", "edtClientTopIICalcHelpDefaultDiscountDays"})
            shown[n] = QString::number(w->findChild<QSpinBox*>(n)->value());
        for (int i = 1; i <= 8; ++i) {
            names << w->findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenname%1").arg(i))->text();
            rates << w->findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(i))->text();
        }
        orderText = w->findChild<QPlainTextEdit*>("memClientTopIICalcHelpDoOrderConfirmationText")->toPlainText();
        w->findChild<QPushButton*>("btnBottomCancel")->click();
    });
    // Cancel makes executeForCompany report false, and nothing is stored.
    ASSERT_FALSE(options.executeForCompany("Firma"));
    ASSERT_EQ(names.size(), 8);
    EXPECT_EQ(names[0], "Architekt");

    // The editor of a new invoice with the company's payment defaults uses the same values.
    DocumentEditorRequest r = invoice("12", false);
    // A value of -1 for respite and discount makes the editor take the payment values from the
    // company's defaults, as the offer test below also shows.
    r.respite = -1;
    r.discount = -1;
    auto e = open(r);
    ASSERT_TRUE(e);
    EXPECT_EQ(text(*e, "edtClientTopMaterialTopOverheadRate"), shown["edtUSTGesamtKostenClientGemeinKostenM"]);
    EXPECT_EQ(text(*e, "edtClientTopEarningTopOverheadRate"), shown["edtUSTGesamtKostenClientGemeinKostenL"]);
    EXPECT_EQ(text(*e, "edtClientTopStrangeTopOverheadRate"), shown["edtUSTGesamtKostenClientGemeinKostenF"]);
    EXPECT_EQ(text(*e, "edtClientBottonTotalUST"), shown["edtUSTGesamtKostenClientUST"]);
    EXPECT_EQ(text(*e, "edtBottomCount"), shown["edtBottomCount"]);
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceTarget"), shown["edtClientTopIICalcHelpDefaultRespite"]);
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscount"), shown["edtClientTopIICalcHelpDefaultDiscountPercent"]);
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscountDays"), shown["edtClientTopIICalcHelpDefaultDiscountDays"]);
    EXPECT_EQ(e->fields().wageNames, names);
    EXPECT_EQ(e->fields().wageRates, rates);
    auto* group = c<QComboBox>(*e, "cbxClientEarningGroup1");
    ASSERT_EQ(group->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(group->itemText(i), names[i]) << i;
    // Every wage group is priced at once, without "Optionen" ever being confirmed.
    type(*e, "cbxClientEarningGroup1", "Meister");
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour1"), rates[1]);

    DocumentEditorRequest oc = calculation("13", false);
    oc.isOrderConfirmation = true;
    auto confirmation = open(oc);
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(text(*confirmation, "memClientTopReminderTopComments"), orderText);
    EXPECT_FALSE(orderText.contains("DE00"));  // no sample bank account
    // Neither the options window nor the editors wrote a company settings file.
    EXPECT_FALSE(QFileInfo::exists(tmp.file("data/SysData/Firma/CommonSettings.INI")));
}

TEST_F(EditorWindowTest, NotConfiguredLayoutRefusesInvoicesOnly)
{
    // A zero for this print frame counts as a layout that is not set up.
    writeSettings("[PrintFrames]\ngFirstPageUpperBill=0\n");
    int runs = 0;
    // The comma operator counts the run and still returns 2 as the window's result.
    setDocumentEditorRunner([&](TfrmDoCalculationForm&) { return ++runs, 2; });
    OpenDocumentEditor(invoice("12"));
    // The invoice was refused before the runner, so nothing ran and only the info was shown.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.infos, QStringList{"Der Ausdruck ist noch nicht konfiguriert oder es kann nicht auf die "
                                          "Konfiguration zugegriffen werden!"});
    OpenDocumentEditor(calculation("12"));
    // A calculation opens despite the same settings.
    EXPECT_EQ(runs, 1);
    setDocumentEditorRunner({});
}

TEST_F(EditorWindowTest, UnsafeCompanyOrIdOpensNoEditor)
{
    // A company name that climbs out of its folder is refused, just as an id holding a path is;
    // each refusal gives one info.
    appState().currentCompany = "../Andere";
    EXPECT_EQ(open(invoice("12")), nullptr);
    appState().currentCompany = "Firma";
    EXPECT_EQ(open(invoice("12/../3")), nullptr);
    EXPECT_EQ(messages.infos.size(), 2);
}

TEST_F(EditorWindowTest, CompanyPictureIsUsedAndDamagedOneIsAnError)
{
    // A full red page the size of the built-in pages, saved as the company's second calculation
    // picture.
    QImage own(1240, 1748, QImage::Format_RGB32);
    own.fill(Qt::red);
    QDir().mkpath(tmp.file("data/SysData/Firma"));
    ASSERT_TRUE(own.save(tmp.file("data/SysData/Firma/CalcSide2.png")));
    auto e = open(calculation("3"));
    ASSERT_TRUE(e);
    // The company file replaces the following pages' picture while the first page keeps the
    // built-in one; false selects the calculation set, as true selects the invoice set in the
    // launcher test.
    EXPECT_EQ(e->pictures().following.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(e->pictures().first, TfrmGetOptionsForm::builtInPicture(false, 0));
    // A first-page file that is not an image makes opening throw instead of falling back.
    tmp.write("data/SysData/Firma/CalcSide1.png", "kein Bild");
    EXPECT_THROW(open(calculation("3")), std::exception);
}

TEST_F(EditorWindowTest, NewInvoiceFromAnOfferGetsNumberDateAndCompanyDefaults)
{
    writeCalculation("7", "[TEdit]\nOrderNumber=A20240101001\nPrintDate=1. Januar 2024\n"
                          "edtClientMaterialCount1=2\nedtClientTopPurchasePrice1=10,00\n"
                          "[TPanel]\npnlClientTopMaterialTopDynamic1=True\n");
    // Invoice 4 already holds today's first number, so the new invoice must get the next counter.
    writeInvoice("4", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517001\n");
    writeInvoice("12", "[Data]\nCreateDate=17.05.2024 10:00:00\n");  // as the creation road made it
    DocumentEditorRequest r = invoice("12", false);
    r.fromOffer = true;
    r.sourceId = "7";
    r.respite = -1;
    r.discount = -1;
    auto e = open(r);
    ASSERT_TRUE(e);
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "17. Mai 2024");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceTarget"), "14");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscount"), "2");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscountDays"), "5");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceText"),
              "Bitte begleichen Sie den Rechnungsbetrag binnen 14 Tagen, vielen Dank.");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscountText"),
              "Bei Zahlung binnen 5 Tagen werden 2 Prozent Skonto gewährt.");
    EXPECT_EQ(text(*e, "edtClientMaterialCount1"), "2");
    // The purchase price 10,00 plus the default 30,00 percent material overhead gives 13,00 each;
    // two of them make the 26,00 total.
    EXPECT_EQ(text(*e, "edtClientTopPriceForOne1"), "13,00");
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "26,00");
    EXPECT_EQ(text(*e, "lblClientOffer"), "Rechnung kalkulieren, Gesamtkosten: 26,00 Netto");
    auto* tabs = e->findChild<QTabWidget*>("pctClient");
    // A new invoice opens on the customer page, with the second tab renamed for an invoice.
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tshCustomer");
    EXPECT_EQ(tabs->tabText(1), "Rechnung");
    EXPECT_EQ(text(*e, "lblClientTopOrderNumber"), "Rechnungsnummer");
    EXPECT_FALSE(e->control<QCheckBox>("cbxTopInvoiceClientStateCreated")->isHidden());
    EXPECT_TRUE(e->control<QCheckBox>("cbxTopInvoiceClientStateCreated")->isChecked());
    EXPECT_EQ(text(*e, "lblClientCommon"), "Abschließender Kommentar, Zahlungsziel und Skonto");
    EXPECT_EQ(e->GetDocumentTitle(), "Rechnung für Bau GmbH Meier Hauptstr 5");
    // The offer itself is never written.
    ASSERT_TRUE(e->SaveDocumentRecord());
    // Saving the invoice leaves the offer's file without a LastChanged key, while its rows were
    // copied into the invoice.
    EXPECT_FALSE(tmp.read("data/DataBase/Firma/Calculation/7.INI").contains("LastChanged"));
    EXPECT_EQ(record(invoiceFolder(), "12").readString("TEdit", "edtClientTopPurchasePrice1", ""), "10,00");
}

TEST_F(EditorWindowTest, ExistingDocumentKeepsItsNumberOrGetsOneWhenEmpty)
{
    writeCalculation("3", "[TEdit]\nOrderNumber=A20240101004\nPrintDate=2. Januar 2024\n");
    auto e = open(calculation("3"));
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "A20240101004");
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "2. Januar 2024");
    // A calculation hides the invoice-only state, payment and reminder controls.
    EXPECT_TRUE(e->control<QCheckBox>("cbxTopInvoiceClientStatePayed")->isHidden());
    EXPECT_TRUE(e->control<QLineEdit>("edtClientTopCommonTopInvoiceTarget")->isHidden());
    EXPECT_EQ(text(*e, "lblClientCommon"), "Abschließender Kommentar");
    EXPECT_TRUE(e->control<QWidget>("pnlClientTopReminderTop")->isHidden());

    writeCalculation("5", "[Data]\nName=x\n");
    // A record with no number gets a fresh one and today's print date.
    e = open(calculation("5"));
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "A20240517001");
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "17. Mai 2024");
}

TEST_F(EditorWindowTest, ReminderShowsItsTextAndHidesPaymentControls)
{
    // The company's second reminder text, whose encoded line break appears as a newline in the
    // memo.
    writeSettings("[CalculationSettings]\nmemClientTopIICalcHelpSecondReminderText=Zweite<#13><#10>Mahnung\n");
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\nPrintDate=1. Mai 2024\n");
    DocumentEditorRequest r = invoice("5");
    r.isSecondReminder = true;
    // State 19, saved below, is this sum unchanged.
    r.state = 1 + 2 + 16;
    auto e = open(r);
    EXPECT_EQ(text(*e, "memClientTopReminderTopComments"), "Zweite\nMahnung");
    EXPECT_FALSE(e->control<QWidget>("pnlClientTopReminderTop")->isHidden());
    EXPECT_TRUE(e->control<QWidget>("edtClientTopCommonTopInvoiceTarget")->isHidden());
    EXPECT_TRUE(e->control<QWidget>("edtClientTopCommonTopDiscountText")->isHidden());
    EXPECT_TRUE(e->control<QCheckBox>("cbxTopInvoiceClientStateSecondReminder")->isChecked());
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "17. Mai 2024");  // its own date is still empty
    EXPECT_EQ(e->findChild<QTabWidget*>("pctClient")->tabText(1), "2. Mahnung");

    // The reminder's stored text wins over the company's, and its save writes its own keys.
    type(*e, "memClientTopReminderTopComments", "Bitte sofort");
    // Called before each save in these tests, as when leaving a customer field.
    e->edtTopCustomerEditExit(nullptr);
    ASSERT_TRUE(e->SaveDocumentRecord());
    IniFile rec = record(invoiceFolder(), "5");
    // The invoice keeps its own print date; the reminder's date goes under its own key, as does
    // its text under the SR key.
    EXPECT_EQ(rec.readString("TEdit", "PrintDate", ""), "1. Mai 2024");
    EXPECT_EQ(rec.readString("TEdit", "PrintDateRemII", ""), "17. Mai 2024");
    EXPECT_EQ(rec.readString("TMemo", "memClientTopReminderTopCommentsSR", ""), "Bitte sofort");
    EXPECT_EQ(rec.readString("TEdit", "State", ""), "19");
    // Reopening shows the stored reminder text, not the company's.
    e = open(r);
    EXPECT_EQ(text(*e, "memClientTopReminderTopComments"), "Bitte sofort");
}

TEST_F(EditorWindowTest, PaymentTargetZeroSavesThePaidBit)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    DocumentEditorRequest r = invoice("5");
    // A payment target of 0 selects the prepayment text, and saving stores state 5 both in the
    // record and in the fields.
    r.respite = 0;
    auto e = open(r);
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceText"), "Betrag dankend via Vorkasse erhalten.");
    e->edtTopCustomerEditExit(nullptr);
    ASSERT_TRUE(e->SaveDocumentRecord());
    EXPECT_EQ(record(invoiceFolder(), "5").readString("TEdit", "State", ""), "5");
    EXPECT_EQ(e->fields().state, 5);
}

TEST_F(EditorWindowTest, CancelWithNoKeepsTheWindowAndYesLeavesWithoutSaving)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    const QByteArray before = tmp.read("data/DataBase/Firma/Invoice/5.INI");
    auto e = open(invoice("5"));
    bool stillOpen = false;
    // The first cancel is answered "no" and must keep the window; the second, answered "yes",
    // closes it with ResultNoSave.
    whenModal([&](QWidget* w) {
        messages.answers = {7};  // "Nein"
        e->reject();
        stillOpen = w->isVisible();
        messages.answers = {6};  // "Ja"
        e->reject();
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultNoSave);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages.questions, (QStringList{"Soll der Dialog ohne Speichern verlassen werden?",
                                               "Soll der Dialog ohne Speichern verlassen werden?"}));
    // Leaving without saving wrote nothing; the file is byte for byte as before.
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Invoice/5.INI"), before);
}

TEST_F(EditorWindowTest, FailedSaveKeepsTheWindowAndTheFile)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    // Another computer's lock on the invoice folder makes the first save fail.
    tmp.write("data/DataBase/Firma/Invoice/BLOCKED.TXT",
              "[Worker]\r\nWorker=ANDERER\r\nBlocked=" + QByteArray::number(45429.4) + "\r\n");
    const QByteArray before = tmp.read("data/DataBase/Firma/Invoice/5.INI");
    auto e = open(invoice("5"));
    type(*e, "edtTopCustomerClientName", "Neu");
    bool stillOpen = false;
    QByteArray afterFailure;
    whenModal([&](QWidget* w) {
        // OK with a failed save keeps the window and leaves the file untouched.
        e->accept();
        stillOpen = w->isVisible();
        afterFailure = tmp.read("data/DataBase/Firma/Invoice/5.INI");
        // The lock is gone: OK now saves and closes.
        QFile::remove(invoiceFolder() + "BLOCKED.TXT");
        e->accept();
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultOk);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterFailure, before);
    // One window says what was not saved and why: the stale lock, with the offer to lift it.
    ASSERT_EQ(messages.all.size(), 1) << messages.all.join(" | ").toStdString();
    EXPECT_TRUE(messages.questions.value(0).startsWith("Die Rechnungsdaten konnten nicht gesichert werden! Der Rechner "
                                                       "\"ANDERER\" blockiert den Ordner"))
        << messages.all[0].toStdString();
    EXPECT_NE(tmp.read("data/DataBase/Firma/Invoice/5.INI"), before);
    EXPECT_EQ(record(invoiceFolder(), "5").readString("Data", "Name", ""), "Neu");
}

TEST_F(EditorWindowTest, EndTimerSavesAndWaitsForTheOutputCommand)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    auto e = open(invoice("5"));
    type(*e, "edtTopCustomerClientPartner", "Herr Schmidt");
    e->setOutputRunning(true);
    // Short intervals so the end timer fires within the test.
    e->setEndTimerIntervals(30, 30);
    // While an output command runs the timer waits; afterwards it saves and closes as OK does.
    QTimer::singleShot(300, [&] {
        EXPECT_TRUE(e->isVisible());
        e->setOutputRunning(false);
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultOk);
    EXPECT_EQ(record(invoiceFolder(), "5").readString("Data", "Partner", ""), "Herr Schmidt");
}

TEST_F(EditorWindowTest, EndTimerWaitsWhileAnotherWindowRunsOverTheEditor)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    auto e = open(invoice("5"));
    bool visibleWhileNested = false;
    whenModal([&](QWidget*) {
        e->setEndTimerIntervals(20, 20);
        // A nested modal dialog over the editor; the end timer fires during its run and must not
        // close the editor under it.
        QDialog nested(e.get());
        // The end timer fires many times meanwhile and must wait.
        QTimer::singleShot(300, &nested, [&] {
            visibleWhileNested = e->isVisible();
            nested.accept();
        });
        nested.exec();
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultOk);
    EXPECT_TRUE(visibleWhileNested);
    // Once the nested window is gone, the timer saves the record and closes with ResultOk.
    EXPECT_EQ(record(invoiceFolder(), "5").readString("Data", "Firma", ""), "Bau GmbH");
}

TEST_F(EditorWindowTest, OrderConfirmationShowsItsTextAtFullHeight)
{
    writeCalculation("3", "[TEdit]\nOrderNumber=A20240517001\n");
    DocumentEditorRequest r = calculation("3");
    r.isOrderConfirmation = true;
    auto e = open(r);
    // An order confirmation uses its own label, tab text and heading for the same memo and page.
    EXPECT_EQ(text(*e, "lblClientReminder"), "Text der Auftragsbestätigung");
    EXPECT_EQ(e->findChild<QTabWidget*>("pctClient")->tabText(1), "Auftragsbestätigung");
    EXPECT_EQ(text(*e, "lblClientOffer"), "Auftragsbestätigung kalkulieren, Gesamtkosten: 0,00 Netto");
    // The company's order confirmation text as "Optionen" shows it (nine lines), at full height.
    auto* memo = e->control<QPlainTextEdit>("memClientTopReminderTopComments");
    const QString shown = commonsettings::OptionsValues::designDefaults().memo[2];
    EXPECT_EQ(memo->toPlainText(), shown);
    const int lines = int(shown.count('\n')) + 1;
    const int t = QFontMetrics(memo->font()).height();  // set-up measures before a test could inject
    // Each line gets one font height plus 8 pixels of frame; with nine lines and a 16-pixel font
    // the memo needs 152 and the panel 56 more, 208.
    EXPECT_EQ(memo->minimumHeight(), lines * t + 8);
    EXPECT_EQ(e->control<QWidget>("pnlClientTopReminderTop")->minimumHeight(), lines * t + 8 + 56);
    for (const QString& m : messages.all)  // at most the hint on long texts
        EXPECT_TRUE(m.startsWith("Mehrzeilige")) << m.toStdString();
    e->edtTopCustomerEditExit(nullptr);
    ASSERT_TRUE(e->SaveDocumentRecord());
    IniFile rec = record(calcFolder(), "3");
    // The confirmation's date and text are stored under their own keys; the plain PrintDate is not
    // written.
    EXPECT_EQ(rec.readString("TEdit", "PrintDateOrderConfirmation", ""), "17. Mai 2024");
    EXPECT_FALSE(rec.valueExists("TEdit", "PrintDate"));
    EXPECT_TRUE(rec.readString("TMemo", "memClientTopReminderTopCommentsOC", "").contains("vielen Dank für Ihren Auftrag"));
}

TEST_F(EditorWindowTest, EndTimerRetriesAfterAFailedSave)
{
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    // A lock dated at the fixture's current time, so the first automatic save fails.
    tmp.write("data/DataBase/Firma/Invoice/BLOCKED.TXT", lockText("ANDERER", clock.now()));
    auto e = open(invoice("5"));
    type(*e, "edtTopCustomerClientPartner", "Herr Schmidt");
    bool openAfterFailure = false;
    whenModal([&](QWidget* w) {
        // With 10 ms intervals the timer retries many times before the lock goes away after 200
        // ms.
        e->setEndTimerIntervals(10, 10);
        // After the first failure the window is still there; then the lock goes away.
        QTimer::singleShot(200, [&, w] {
            openAfterFailure = w->isVisible();
            QFile::remove(invoiceFolder() + "BLOCKED.TXT");
        });
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultOk);
    EXPECT_TRUE(openAfterFailure);
    // The failed try is reported as an info, and the later retry still saves the typed partner.
    ASSERT_FALSE(messages.infos.isEmpty());
    EXPECT_TRUE(messages.infos[0].startsWith("Die Rechnungsdaten konnten nicht gesichert werden! Der Rechner "
                                             "\"ANDERER\" blockiert den Ordner"))
        << messages.infos[0].toStdString();
    EXPECT_EQ(record(invoiceFolder(), "5").readString("Data", "Partner", ""), "Herr Schmidt");
}

TEST_F(EditorWindowTest, UnreadableFilesAreReported)
{
    // Settings that cannot be read: one message, the editor opens with its defaults.
    ASSERT_TRUE(QDir().mkpath(tmp.file("data/SysData/Firma/CommonSettings.INI")));
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    EXPECT_EQ(messages.plain.size(), 1);
    EXPECT_EQ(text(*e, "edtClientTopMaterialTopOverheadRate"), "30,00");
    // A record that cannot be read opens no editor; the error's text reaches the caller.
    ASSERT_TRUE(QDir().mkpath(invoiceFolder() + "6.INI"));
    EXPECT_THROW(open(invoice("6")), ZError);
}

TEST_F(EditorWindowTest, NewDocumentsOpenedAtTheSameTimeNeverShareANumber)
{
    // Two computers have each made a new invoice and opened it; neither has saved yet.
    writeInvoice("1", "[Data]\nCreateDate=17.05.2024 09:59:00\n");
    writeInvoice("2", "[Data]\nCreateDate=17.05.2024 09:59:30\n");
    // Both new invoices are opened before either is saved; each must still get its own number.
    auto first = open(invoice("1", false));
    auto second = open(invoice("2", false));
    ASSERT_TRUE(first && second);
    // (Records made today without a number hold a counter of the day, so the first is not 001.)
    const QString a = text(*first, "edtClientTopOrderNumber"), b = text(*second, "edtClientTopOrderNumber");
    EXPECT_TRUE(a.startsWith("R20240517")) << a.toStdString();
    EXPECT_TRUE(b.startsWith("R20240517")) << b.toStdString();
    EXPECT_NE(a, b);
    // The number stands in the record at once.
    EXPECT_EQ(record(invoiceFolder(), "1").readString("TEdit", "OrderNumber", ""), a);
}

TEST_F(EditorWindowTest, NumberDrawnByTheButtonGoesBackWhenLeftWithoutSaving)
{
    // A printed invoice keeps its number when the number button was pressed and the window then left
    // without saving.
    writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
    auto e = open(invoice("5"));
    // The button draws today's first number and writes it into the record at once.
    c<QPushButton>(*e, "btnClientTopOrderNumber")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517001");
    EXPECT_EQ(record(invoiceFolder(), "5").readString("TEdit", "OrderNumber", ""), "R20240517001");
    whenModal([&](QWidget*) {
        messages.answers = {6};  // "Ja"
        e->reject();
    });
    EXPECT_EQ(e->runModal(), TfrmDoCalculationForm::ResultNoSave);
    // Leaving without saving puts the old number back in the record.
    EXPECT_EQ(record(invoiceFolder(), "5").readString("TEdit", "OrderNumber", ""), "R20240501001");

    // Saved, the drawn number stays.
    auto again = open(invoice("5"));
    c<QPushButton>(*again, "btnClientTopOrderNumber")->click();
    // After a save the drawn number stays.
    ASSERT_TRUE(again->SaveDocumentRecord());
    EXPECT_EQ(record(invoiceFolder(), "5").readString("TEdit", "OrderNumber", ""), "R20240517001");
}

TEST_F(EditorWindowTest, BusyFolderGivesTheLockMessageAndNoNumberMadeWithoutTheLock)
{
    // Another computer holds the folder lock while a new invoice is opened: no number is computed
    // behind its back; the user is told and the field stays empty.
    writeInvoice("1", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517001\n");
    writeInvoice("2", "[Data]\nCreateDate=17.05.2024 09:59:00\n");
    // A lock with the current time blocks the folder, so no number may be computed.
    tmp.write(rel("BLOCKED.TXT"), lockText("ANDERER", clock.now()));
    auto e = open(invoice("2", false));
    ASSERT_TRUE(e);
    // The field stays empty and the record gets no OrderNumber key; one info names the computer
    // that holds the lock.
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "");
    EXPECT_FALSE(record(invoiceFolder(), "2").valueExists("TEdit", "OrderNumber"));
    ASSERT_EQ(messages.infos.size(), 1) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.infos[0].startsWith("Der Rechner \"ANDERER\" blockiert den Ordner")) << messages.infos[0].toStdString();

    // The number button tries again: still busy, the same message and still no number.
    c<QPushButton>(*e, "btnClientTopOrderNumber")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "");
    EXPECT_EQ(messages.infos.size(), 2);
    // The lock is given back: now the number is taken and stands in the record at once.
    QFile::remove(invoiceFolder() + "BLOCKED.TXT");
    // With the lock gone the button takes the next free counter, 002, since invoice 1 holds 001;
    // no further message is shown.
    c<QPushButton>(*e, "btnClientTopOrderNumber")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
    EXPECT_EQ(record(invoiceFolder(), "2").readString("TEdit", "OrderNumber", ""), "R20240517002");
    EXPECT_EQ(messages.infos.size(), 2);
}
