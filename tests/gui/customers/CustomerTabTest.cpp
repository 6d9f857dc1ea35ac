/*
 * Tests drive a CustomerTab bound to a fake grid, store and links, with a fixed clock and scripted
 * messages. Selecting a row must fill the panel and the top label, and leaving an edited control
 * must write the whole record with a fresh change stamp. The view, bill, insert and delete buttons
 * must reach the hooks, the store and the choice dialogs. Each test gets a new fixture whose
 * constructor fills two customers, shows the window and shows row 1 before the test body runs.
 * Focus moves go through processEvents, so exit handlers run as they do for a user.
 */
#include "support/CustomerFakes.h"
#include "core/common/Seams.h"
#include "gui/widgets/GridView.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "core/customers/CustomerFields.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include "support/ModalTestHelpers.h"

#include <gtest/gtest.h>

using namespace customerfakes;

namespace {


// The tab in a window of its own (with an e-mail edit of another tab beside it), shown and active,
// so that leaving a control moves the focus as it does for the user.
class CustomerTabTest : public ::testing::Test {
protected:
    // The clock stands at 17.05.2024 10:30:15, the stamp the write tests expect in the
    // last-changed column and edit.
    CustomerTabTest() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15)))
    {
        // Installed before anything can read the time; the destructor sets it back to nullptr so
        // no later test reaches this member after it is gone.
        setAppClock(&clock);
        // Row 0 takes the titles, so the first customer lands in row 1, matching setCurrentRow(1)
        // below and the row numbers used in the tests.
        applyLayoutTitles(grid, RecordKind::Customer);
        // The remark keeps the stored "<#13><#10>" escapes, which the panel must show as a real
        // line break; status "1" and kind "2" select those radio buttons.
        addCustomer("1", {{ColCustomerFirma, "Meyer GmbH"}, {ColCustomerName, "Anna Meyer"}, {ColCustomerCity, "Kiel"},
                          {ColCustomerEMail, "anna@meyer.de"}, {ColCustomerStatus, "1"}, {ColCustomerKind, "2"},
                          {ColCustomerRemark, "Zeile 1<#13><#10>Zeile 2"}});
        // Odd values on purpose: a status that is no number and kind "-1", used by the selection
        // test to check what the panel falls back to.
        addCustomer("2", {{ColCustomerName, "Gartenbau"}, {ColCustomerCity, "Berlin"}, {ColCustomerStatus, "x"},
                          {ColCustomerKind, "-1"}});
        auto* lay = new QVBoxLayout(&window);
        // Child of the window, not of the tab, so w() never finds it; its object name matches an
        // e-mail edit of another tab, to check that leaving it writes nothing here.
        otherMail = new QLineEdit(&window);
        otherMail->setObjectName("edtTopCalculationClientEMail");
        lay->addWidget(otherMail);
        tab = new CustomerTab(&window);
        lay->addWidget(tab);
        // The company name comes from this hook, and every top label the tab sets is kept in
        // topLabel for the tests to compare.
        tab->hooks().companyName = [] { return QStringLiteral("Standard"); };
        tab->hooks().setTopLabel = [this](const QString& t) { topLabel = t; };
        // The tab works on these members. The window is declared after them, so it and the tab
        // inside it are destroyed before the grid and store they use.
        tab->bind(&grid, &store, &links);
        window.resize(1200, 700);
        // Only a shown, active window really moves the focus on setFocus, and that focus change is
        // what runs the exit handlers.
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // The tests call the after-selection handler by hand after each setCurrentRow; here it
        // fills the panel with row 1 (Meyer GmbH).
        grid.setCurrentRow(1);
        tab->stgTopCustomerClientClientClientClientAfterSelection();
    }
    ~CustomerTabTest() override { setAppClock(nullptr); }

    // Reuses the last row while its id cell is empty, else appends one. Example: the first call
    // sees two rows with row 1 empty and fills it; the second finds id "1" there, grows to three
    // rows and fills row 2. The stamp is set first so cells may override it; the id is written
    // last.
    void addCustomer(const QString& id, std::initializer_list<std::pair<int, QString>> cells)
    {
        int row = grid.rowCount() - 1;
        if (!grid.cell(ColCustomerId, row).isEmpty()) {
            grid.setRowCount(grid.rowCount() + 1);
            ++row;
        }
        grid.setCell(ColCustomerLastChanged, row, "01.02.2024 08:00:00");
        for (const auto& [col, text] : cells)
            grid.setCell(col, row, text);
        grid.setCell(ColCustomerId, row, id);
    }

    template <class T = QWidget>
    T* w(const char* name)
    {
        // Looks only below the tab, by object name; a wrong name gives nullptr and the test
        // crashes on use.
        return tab->findChild<T*>(QString::fromLatin1(name));
    }

    // Moves the focus as the user does; leaving a control runs its exit handler.
    void focus(QWidget* to)
    {
        // Tab focus reason as from the keyboard; processEvents delivers the focus-out and focus-in
        // events before the test checks anything.
        to->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    FixedClock clock;
    testsupport::ScriptedMessages messages;
    StringGrid grid;
    FakeStore store;
    FakeLinks links;
    QWidget window;
    QLineEdit* otherMail = nullptr;
    CustomerTab* tab = nullptr;
    QString topLabel;
};

} // namespace

TEST_F(CustomerTabTest, SelectionFillsThePanelAndTheTopLabel)
{
    EXPECT_EQ(w<QLineEdit>("edtTopCustomerClientCompany")->text(), "Meyer GmbH");
    EXPECT_TRUE(w<QRadioButton>("rbxTopCustomerClientStatus1")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("rbxTopCustomerClientKind2")->isChecked());
    EXPECT_EQ(w<QPlainTextEdit>("memTopCustomerClientRemark")->toPlainText(), "Zeile 1\nZeile 2");
    EXPECT_EQ(w<QLineEdit>("edtTopCustomerClientLastChange")->text(), "01.02.2024 08:00:00");
    // The label joins company, name and city with ", " after the company name from the hook.
    EXPECT_EQ(topLabel, "Aktuelle Firma: Standard, aktueller Kunde: Meyer GmbH, Anna Meyer, Kiel");

    // The second row: a status that is no number shows item 0, "-1" shows no kind.
    grid.setCurrentRow(2);
    tab->stgTopCustomerClientClientClientClientAfterSelection();
    // Status "x" is no number and falls back to item 0.
    EXPECT_TRUE(w<QRadioButton>("rbxTopCustomerClientStatus0")->isChecked());
    // Kind "-1" leaves all four kind buttons unchecked.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(w<QRadioButton>(QString("rbxTopCustomerClientKind%1").arg(i).toLatin1())->isChecked());
    // The empty company is left out of the label rather than leaving an empty part.
    EXPECT_EQ(topLabel, "Aktuelle Firma: Standard, aktueller Kunde: Gartenbau, Berlin");
    EXPECT_EQ(tab->currentCustomerLine(), "Gartenbau, Berlin");
}

TEST_F(CustomerTabTest, TabbingThroughTheFieldsWithoutTypingWritesNothing)
{
    // Each control is entered and left without typing; focusing a radio button does not change its
    // check.
    for (const char* name : {"edtTopCustomerClientCompany", "edtTopCustomerClientName", "edtTopCustomerClientPartner",
                             "edtTopCustomerClientAdress0", "edtTopCustomerClientAdress1", "edtTopCustomerClientCity",
                             "edtTopCustomerClientCountry", "edtTopCustomerClientEMail", "edtTopCustomerClientNumber",
                             "edtTopCustomerClientSalutation", "rbxTopCustomerClientStatus1",
                             "rbxTopCustomerClientKind2", "memTopCustomerClientRemark"})
        focus(w(name));
    focus(w("stgTopCustomerClientClientClientClient"));
    // Nothing changed, so leaving the last control writes no record and shows no message.
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(CustomerTabTest, ChangingOnlyTheKindWritesTheWholeRecord)
{
    // Kind 2 is the checked one, so the focus starts inside the kind group.
    focus(w("rbxTopCustomerClientKind2"));
    w<QRadioButton>("rbxTopCustomerClientKind3")->click();
    focus(w("edtTopCustomerClientCompany"));  // moving between the kinds is no leave
    // Exactly one write, for record id "1", made when the focus leaves the group for the company
    // edit.
    EXPECT_EQ(store.calls, QStringList{"write 1"});
    // The whole record is written: untouched fields keep their values, the remark stays escaped,
    // and the stamp comes from the fixed clock.
    const QStringList v = store.files["1"];
    EXPECT_EQ(v[ColCustomerKind], "3");
    EXPECT_EQ(v[ColCustomerStatus], "1");
    EXPECT_EQ(v[ColCustomerFirma], "Meyer GmbH");
    EXPECT_EQ(v[ColCustomerRemark], "Zeile 1<#13><#10>Zeile 2");
    EXPECT_EQ(v[ColCustomerLastChanged], "17.05.2024 10:30:15");
    EXPECT_EQ(w<QLineEdit>("edtTopCustomerClientLastChange")->text(), "17.05.2024 10:30:15");
    // The grid row is updated too, so a new selection shows the new kind.
    EXPECT_EQ(grid.cell(ColCustomerKind, 1), "3");
}

TEST_F(CustomerTabTest, ATypedTwoLineRemarkIsStoredWithEscapes)
{
    auto* memo = w<QPlainTextEdit>("memTopCustomerClientRemark");
    focus(memo);
    memo->setPlainText(QString());
    memo->textCursor().insertText("erste");
    // insertBlock starts a new paragraph; it must be stored as "<#13><#10>" between the two lines.
    memo->textCursor().insertBlock();
    memo->textCursor().insertText("zweite");
    focus(w("edtTopCustomerClientName"));
    EXPECT_EQ(store.files["1"][ColCustomerRemark], "erste<#13><#10>zweite");
    EXPECT_EQ(grid.cell(ColCustomerRemark, 1), "erste<#13><#10>zweite");
    // Shown again and left unchanged: nothing more is written.
    tab->stgTopCustomerClientClientClientClientAfterSelection();
    focus(memo);
    focus(w("edtTopCustomerClientName"));
    // After the panel is filled again, entering and leaving the memo without change adds no second
    // write.
    EXPECT_EQ(store.calls.size(), 1);
}

TEST_F(CustomerTabTest, InvalidMailIsSavedAfterTheWarningAndLeavingOtherMailEditsSavesNothing)
{
    auto* mail = w<QLineEdit>("edtTopCustomerClientEMail");
    focus(mail);
    mail->setText("anna@meyer.mail.de");
    tab->editor()->isValidMailAddress = [](const QString& a) { return a.count('.') == 1; };
    focus(w("edtTopCustomerClientNumber"));
    // The warning is an info only: the address below is stored anyway.
    EXPECT_EQ(messages.infos, QStringList{"Die E-Mail-Adresse scheint ungültig zu sein!"});
    EXPECT_EQ(store.files["1"][ColCustomerEMail], "anna@meyer.mail.de");

    // Typing in the other tab's e-mail edit and leaving it adds neither a write nor a warning;
    // both counts stay at one.
    focus(otherMail);
    otherMail->setText("x");
    focus(w("edtTopCustomerClientNumber"));
    focus(otherMail);
    EXPECT_EQ(store.calls.size(), 1);
    EXPECT_EQ(messages.infos.size(), 1);
}

TEST_F(CustomerTabTest, ViewButtonsFilterAnotherTabOnlyForUsersWhoMayViewIt)
{
    QList<std::pair<int, QString>> shown;
    tab->hooks().showCustomerDocuments = [&](int target, const QString& id) { shown.append({target, id}); };
    bool mayViewInvoices = false;
    // The invoice button asks this right; the other two buttons show their lists here without it.
    tab->hooks().canViewInvoice = [&] { return mayViewInvoices; };
    w<QPushButton>("btnTopCustomerClientViewInvoices")->click();
    EXPECT_TRUE(shown.isEmpty());
    mayViewInvoices = true;
    w<QPushButton>("btnTopCustomerClientViewInvoices")->click();
    w<QPushButton>("btnTopCustomerClientViewCalculations")->click();
    w<QPushButton>("btnTopCustomerClientViewMeasuring")->click();
    tab->btnTopCustomerClientViewCalculationsInvoicesClick(w("btnTopCustomerClientSendMail"));  // any other sender
    // Invoices go to target 1, calculations to 0, measurements to 2, each with the current id "1";
    // the call with another sender adds no entry.
    EXPECT_EQ(shown, (QList<std::pair<int, QString>>{{1, "1"}, {0, "1"}, {2, "1"}}));
}

TEST_F(CustomerTabTest, ToBillOffersTheAllowedDocumentsForTheCurrentCustomer)
{
    QList<int> started;
    tab->hooks().startDocument = [&](int code) { started << code; };
    // Without the calculation right the dialog offers only invoice and measurement, which the item
    // texts below show.
    tab->hooks().canCreateCalculation = [] { return false; };
    QStringList items;
    // The callback gets the modal dialog while it runs, collects its item texts and presses OK
    // with the first item still chosen.
    whenModal([&](QWidget* dlg) {
        for (QRadioButton* rb : dlg->findChildren<QRadioButton*>())
            items << rb->text();
        dlg->findChild<QPushButton*>("btnBottomOK")->click();
    });
    w<QPushButton>("btnTopCustomerClientClientTopToBill")->click();
    // OK on the first item gives code 1, the invoice, which is passed to startDocument.
    EXPECT_EQ(started, QList<int>{1});
    EXPECT_EQ(items, (QStringList{"Eine Rechnung für Meyer GmbH, Anna Meyer, Kiel erstellen?",
                                  "Ein Aufmaß für Meyer GmbH, Anna Meyer, Kiel erstellen?"}));

    // Without any create right nothing is shown and nothing started.
    tab->hooks().canCreateInvoice = [] { return false; };
    tab->hooks().canCreateMeasuring = [] { return false; };
    // With no create right the dialog is not shown at all, so no modal callback is needed and
    // nothing is started.
    tab->btnTopCustomerClientClientTopToBillClick();
    EXPECT_EQ(started.size(), 1);
    // Releases the shared choice dialogs used by the bill button, so later tests start without
    // them.
    destroyChoiceDialogs();
}

TEST_F(CustomerTabTest, InsertedRowIsWrittenAsANewRecordUnderItsRaisedId)
{
    // The appended row gets id "3", which the store already holds from elsewhere.
    tab->hooks().appendRow = [this] {
        grid.setRowCount(grid.rowCount() + 1);
        grid.setCurrentRow(grid.rowCount() - 1);
        grid.setCell(ColCustomerId, grid.currentRow(), "3");
    };
    store.files["3"] = QStringList{"von PC2"};
    w<QPushButton>("btnTopCustomerClientClientTopInsert")->click();
    // Insert puts the focus on the company edit so typing can start at once.
    EXPECT_EQ(window.focusWidget(), w("edtTopCustomerClientCompany"));
    w<QLineEdit>("edtTopCustomerClientCompany")->setText("Neukunde AG");
    focus(w("edtTopCustomerClientName"));
    // The new record is written through writeNew with the id from the row; the store answers with
    // a raised id.
    EXPECT_EQ(store.calls, QStringList{"writeNew 3"});
    // The row takes the raised id "4", and the existing record "3" stays untouched.
    EXPECT_EQ(grid.cell(ColCustomerId, 3), "4");
    EXPECT_EQ(store.files["4"][ColCustomerFirma], "Neukunde AG");
    // A new record gets status "0" without the user choosing one.
    EXPECT_EQ(store.files["4"][ColCustomerStatus], "0");
    EXPECT_EQ(store.files["3"], QStringList{"von PC2"});
    EXPECT_EQ(topLabel, "Aktuelle Firma: Standard, aktueller Kunde: Neukunde AG");
}

TEST_F(CustomerTabTest, DeleteEmptiesTheFilterAndShowsTheCurrentRow)
{
    int filterRuns = 0;
    QObject::connect(w<QLineEdit>("edtTopCustomerClientFilter"), &QLineEdit::textChanged, [&] { ++filterRuns; });
    // Sets a filter so the delete must empty it; the counter is reset after typing.
    w<QLineEdit>("edtTopCustomerClientFilter")->setText("e");
    filterRuns = 0;
    grid.setCurrentRow(2);
    // The scripted answer confirms the delete question with Yes.
    messages.answers = {ui::mrYes};
    w<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    // Only row 2 is removed: one remove call, three rows down to two.
    EXPECT_EQ(store.calls, QStringList{"remove 2"});
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(w<QLineEdit>("edtTopCustomerClientFilter")->text(), "");
    // Emptying the filter changes its text once, so the filter runs once.
    EXPECT_EQ(filterRuns, 1);
    // The panel shows the row now current, row 1.
    EXPECT_EQ(w<QLineEdit>("edtTopCustomerClientCompany")->text(), "Meyer GmbH");
}

TEST_F(CustomerTabTest, StateFilterAndKindNames)
{
    int filterRuns = 0;
    tab->hooks().filterChange = [&] { ++filterRuns; };
    // Choosing state 3 by click runs the filter once.
    w<QRadioButton>("rgrTopCustomerClientRightTop3")->click();
    EXPECT_EQ(tab->stateFilterIndex(), 3);
    EXPECT_EQ(filterRuns, 1);
    tab->resetStateFilter();
    EXPECT_EQ(tab->stateFilterIndex(), 0);
    // A reset sets the state back to 0 but runs no filter, so the count stays at one.
    EXPECT_EQ(filterRuns, 1);  // the reset of a refresh runs no filter

    tab->setCustomerKindNames({"Privat", "Gewerbe", "Verein", "Amt"});
    // Names are given to the kind buttons by position: the fourth name goes to kind 3.
    EXPECT_EQ(w<QRadioButton>("rbxTopCustomerClientKind3")->text(), "Amt");
}

// A picture of the tab with a few customers (written when ZOLMAR_SCREENSHOT_DIR is set).
TEST_F(CustomerTabTest, Screenshot)
{
    // Two more customers fill rows 3 and 4 so the picture shows several rows.
    addCustomer("3", {{ColCustomerFirma, "Schreinerei Holzwurm"}, {ColCustomerName, "Peter Holz"},
                      {ColCustomerAdressOne, "Am Sägewerk 4"}, {ColCustomerCity, "Freiburg"},
                      {ColCustomerCountry, "Deutschland"}, {ColCustomerEMail, "info@holzwurm.de"},
                      {ColCustomerNumber, "0761 123456"}, {ColCustomerSalutation, "Sehr geehrter Herr Holz"},
                      {ColCustomerStatus, "0"}, {ColCustomerKind, "1"}});
    addCustomer("4", {{ColCustomerFirma, "Café Sonnenschein"}, {ColCustomerPartner, "Frau Licht"},
                      {ColCustomerCity, "München"}, {ColCustomerStatus, "0"}, {ColCustomerKind, "0"}});
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setColWidth(c, c == ColCustomerRemark ? 160 : 120);
    // The view is synced after the widths change and again after the selection, so the picture
    // shows both.
    w<GridView>("stgTopCustomerClientClientClientClient")->syncFromGrid();
    grid.setCurrentRow(3);
    tab->stgTopCustomerClientClientClientClientAfterSelection();
    w<GridView>("stgTopCustomerClientClientClientClient")->syncFromGrid();
    // Hidden so the picture shows only the tab.
    otherMail->hide();
    window.resize(1280, 720);
    QApplication::processEvents();
    const QImage shot = tab->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    // The picture is always taken and checked, but saved only when the directory is set.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + "/customers_tab.png"));
    }
}
