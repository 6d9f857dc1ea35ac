/*
 * GUI tests that drive the main window's customers tab against a temporary data folder. The
 * fixture writes two customer records, builds the window, has the calculation, invoice and
 * measuring lists read by the store's readers, and starts the window with a fixed clock. Each test
 * switches to the customers tab, selects a row through the grid view, and moves focus between
 * fields, since leaving a field is what stores it. It then checks the record files byte for byte,
 * the grid rows, the top label, the tab caption and the scripted messages. Rights changed in a
 * test are set back at its end.
 */
#include "core/common/AppState.h"
#include "core/lists/GridFilter.h"
#include "core/common/Seams.h"
#include "gui/widgets/GridView.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/MainForm.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "support/MainWindowStart.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

using List = TfrmMainForm::List;

namespace {

// Customer 5 fills every key, with status 1 and kind 2, and a two-line remark whose break is
// stored as <#13><#10>. Tests compare the file against these exact bytes to prove it was not
// rewritten.
const QByteArray kMeyer = "[Data]\r\nFirma=Meyer GmbH\r\nName=Anna Meyer\r\nPartner=\r\nAdressOne=Weg 2\r\n"
                          "AdressTwo=\r\nCity=Kiel\r\nCountry=\r\nEMail=anna@meyer.de\r\nNumber=\r\nSalutation=\r\n"
                          "Remark=Zeile 1<#13><#10>Zeile 2\r\nStatus=1\r\nKind=2\r\nLastChanged=01.02.2024 08:00:00\r\n";
// Customer 7 has few keys, status 0 and no linked records, so it can be deleted. Its city differs
// from customer 5's, which the filter test relies on.
const QByteArray kGartenbau = "[Data]\r\nFirma=\r\nName=Gartenbau\r\nAdressOne=\r\nCity=Berlin\r\nStatus=0\r\n"
                              "Kind=0\r\nLastChanged=03.02.2024 09:00:00\r\n";

// The main window on a fixture data folder with the company "Standard"; the other lists are read by
// the store's readers, as the list machinery does.
class CustomerTabMainTest : public ::testing::Test {
protected:
    // The fixed clock supplies the LastChanged stamp that the first test expects in a freshly
    // written record. The sleeper is built on the same clock.
    CustomerTabMainTest() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15))), sleeper(&clock)
    {
        setAppClock(&clock);
        setAppSleeper(&sleeper);
        // Resetting the global state keeps a data path or customer line from an earlier test out
        // of this one.
        appState() = AppState{};
        // The records are written before the window is created, so its first read of the customer
        // folder finds them.
        tmp.write("data/DataBase/Standard/Customer/5.INI", kMeyer);
        tmp.write("data/DataBase/Standard/Customer/7.INI", kGartenbau);
        form = createMainWindow();
        // The handlers are installed before the start-up. Any refresh of these lists, including
        // one run by a delete check, then reads the folder through ReadRecords.
        readBy(List::Calculation, RecordKind::Calculation);
        readBy(List::Invoice, RecordKind::Invoice);
        readBy(List::Measuring, RecordKind::Measuring);
        // The start-up runs on the first paint: the per-user folder, and so the data folder, is here.
        EXPECT_TRUE(startMainWindow(*form, tmp.path(), clock, 1280, 800));
        // The data path is the temp root followed by "data/". The root already ends with a
        // separator, which later expected paths also rely on.
        EXPECT_EQ(appState().dataPath, tmp.path() + "data/");
        EXPECT_EQ(form->companyList()->currentText(), "Standard");
    }
    // The seams are cleared only after the window is gone and before the clock and sleeper members
    // are destroyed, so no global pointer is left dangling.
    ~CustomerTabMainTest() override
    {
        // Destroyed while shown on a list tab: the window takes its views down before its grids.
        form.reset();
        setAppClock(nullptr);
        setAppSleeper(nullptr);
    }

    // The lambda captures the list and the kind by value and reads company "Standard" into that
    // list's grid. The since and worker outputs are locals and are discarded. It captures this, so
    // the fixture must outlive the window, which the destructor ensures by resetting the form
    // first.
    void readBy(List l, RecordKind kind)
    {
        form->setRefreshHandler(l, [this, l, kind] {
            QDateTime since;
            QString worker;
            ReadRecords(kind, recordFolder(appState().dataPath, "Standard", kind), form->grid(l),
                        GetLocalComputerName(), since, worker);
        });
    }
    void showCustomers()
    {
        form->pctTop()->setCurrentWidget(form->findChild<QWidget*>("tshTopCustomer"));
        // Processing events lets the tab-change handling run before the test touches the tab.
        QApplication::processEvents();
    }
    // Selects the customer with the id, as a click in the grid does.
    void select(const QString& id)
    {
        // Grid row 0 is the header, so grid row r is model row r - 1 in the view. FAIL returns
        // only from this helper, so the calling test goes on with the old selection.
        StringGrid& g = form->grid(List::Customer);
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColCustomerId, r) == id) {
                auto* view = find<GridView>("stgTopCustomerClientClientClientClient");
                view->setCurrentIndex(view->model()->index(r - 1, 0));
                return;
            }
        FAIL() << "no customer " << id.toStdString();
    }
    // Returns null when no child has the name. Callers dereference the result directly, so a wrong
    // name crashes the test.
    template <class T = QWidget>
    T* find(const char* name)
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void focus(const char* name)
    {
        // Focus moves with a tab reason and events are processed. The field that loses focus
        // stores its change before the next step looks at the file.
        find(name)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Paths are relative to the company folder "Standard", and the raw bytes are returned for
    // exact comparison.
    QByteArray file(const QString& rel) { return tmp.read("data/DataBase/Standard/" + rel); }

    // The members are built before the constructor body runs, so the user folders and scripted
    // messages are in place before the window is created. The temp folder is declared first, so it
    // is removed last.
    testsupport::TempFolder tmp;
    FixedClock clock;
    CountingSleeper sleeper;
    // Answers are consumed by the questions that follow, so tests set them right before the click
    // that asks.
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
    std::unique_ptr<TfrmMainForm> form;
    testsupport::ScopedUserFolders userFolders{tmp};
};

} // namespace

// With both records removed, the list holds the header and one empty row. Leaving a field writes
// record 1 with every key in a fixed order, empty values, status and kind 0, and the clock's
// stamp.
TEST_F(CustomerTabMainTest, EmptyListWritesRecordOneWithTheKeysInOrder)
{
    QFile::remove(tmp.file("data/DataBase/Standard/Customer/5.INI"));
    QFile::remove(tmp.file("data/DataBase/Standard/Customer/7.INI"));
    showCustomers();
    EXPECT_EQ(form->grid(List::Customer).rowCount(), 2);
    focus("edtTopCustomerClientCompany");
    focus("edtTopCustomerClientName");
    EXPECT_EQ(file("Customer/1.INI"),
              QByteArray("[Data]\r\nFirma=\r\nName=\r\nPartner=\r\nAdressOne=\r\nAdressTwo=\r\nCity=\r\nCountry=\r\n"
                         "EMail=\r\nNumber=\r\nSalutation=\r\nRemark=\r\nStatus=0\r\nKind=0\r\n"
                         "LastChanged=17.05.2024 10:30:15\r\n"));
    EXPECT_EQ(form->grid(List::Customer).cell(ColCustomerId, 1), "1");
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
}

// Visiting every field, radio button and the refresh button without typing must leave the file
// unchanged, key order and encoded remark included.
TEST_F(CustomerTabMainTest, LeavingUnchangedFieldsKeepsTheFileAndATwoLineRemarkRoundTrips)
{
    showCustomers();
    select("5");
    for (const char* name : {"edtTopCustomerClientCompany", "edtTopCustomerClientName", "edtTopCustomerClientPartner",
                             "edtTopCustomerClientAdress0", "edtTopCustomerClientAdress1", "edtTopCustomerClientCity",
                             "edtTopCustomerClientCountry", "edtTopCustomerClientEMail", "edtTopCustomerClientNumber",
                             "edtTopCustomerClientSalutation", "rbxTopCustomerClientStatus1",
                             "rbxTopCustomerClientKind2", "memTopCustomerClientRemark",
                             "btnTopCustomerClientClientTopRefresh"})
        focus(name);
    EXPECT_EQ(file("Customer/5.INI"), kMeyer);

    select("5");
    auto* memo = find<QPlainTextEdit>("memTopCustomerClientRemark");
    EXPECT_EQ(memo->toPlainText(), "Zeile 1\nZeile 2");
    focus("memTopCustomerClientRemark");
    memo->moveCursor(QTextCursor::End);
    memo->textCursor().insertBlock();
    memo->textCursor().insertText("Zeile 3");
    focus("edtTopCustomerClientCompany");
    // The new line adds one more <#13><#10>, so a break typed in the memo is stored the same way
    // as the one that was read.
    EXPECT_TRUE(file("Customer/5.INI").contains("\r\nRemark=Zeile 1<#13><#10>Zeile 2<#13><#10>Zeile 3\r\n"));
}

// The line is the non-empty parts joined by ", ". Customer 7 has no firm, so it reads "Gartenbau,
// Berlin". Once the firm is "Gartenbau Grün", it grows to "Gartenbau Grün, Gartenbau, Berlin".
TEST_F(CustomerTabMainTest, TheCurrentCustomerLineIsShownInTheTopLabel)
{
    showCustomers();
    select("7");
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Standard, aktueller Kunde: Gartenbau, Berlin");
    EXPECT_EQ(appState().currentCustomerLine, "Gartenbau, Berlin");
    // A saved change rebuilds the line.
    focus("edtTopCustomerClientCompany");
    find<QLineEdit>("edtTopCustomerClientCompany")->setText("Gartenbau Grün");
    focus("edtTopCustomerClientCity");
    EXPECT_EQ(form->lblTop()->text(),
              "Aktuelle Firma: Standard, aktueller Kunde: Gartenbau Grün, Gartenbau, Berlin");
}

// The invoice list was never shown, so the link check must read the invoice folder itself to find
// customer 5's reference. The question is asked before the refusal.
TEST_F(CustomerTabMainTest, LinkRuleRefusesAReferencedCustomerAndDeletesAnUnreferencedOne)
{
    // A cancelled invoice of customer 5, in a list that was never shown.
    tmp.write("data/DataBase/Standard/Invoice/1.INI",
              "[Data]\r\nCustomerID=5\r\nNetto=10,00\r\n[TEdit]\r\nOrderNumber=R20240101001\r\nState=34\r\n");
    showCustomers();
    select("5");
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    EXPECT_EQ(messages.questions, QStringList{"Soll der Kunde wirklich gelöscht werden?"});
    EXPECT_EQ(messages.infos.last(), "Der Kunde ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!");
    EXPECT_EQ(file("Customer/5.INI"), kMeyer);

    select("7");
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Customer/7.INI"));
    // Two rows means the header plus Meyer, whose record then fills the detail fields.
    EXPECT_EQ(form->grid(List::Customer).rowCount(), 2);
    EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientCompany")->text(), "Meyer GmbH");
}

// The measuring list's read does nothing here, so the list stays unread. Even an unreferenced
// customer is kept, and one message names the folder that could not be read.
TEST_F(CustomerTabMainTest, DeleteIsRefusedWhenALinkedListCouldNotBeRead)
{
    tmp.write("data/DataBase/Standard/Measuring/3.INI", "[Data]\r\nCustomerID=5\r\n");
    form->setRefreshHandler(List::Measuring, [] {});  // a read that met the folder lock
    showCustomers();
    select("7");
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Der angegebene Ordner \"" + tmp.path() +
                                             "data/DataBase/Standard/Measuring/\""));
    EXPECT_TRUE(tmp.exists("data/DataBase/Standard/Customer/7.INI"));
}

TEST_F(CustomerTabMainTest, ViewButtonShowsTheInvoicesOfTheCustomer)
{
    showCustomers();
    select("7");
    find<QPushButton>("btnTopCustomerClientViewInvoices")->click();
    EXPECT_EQ(form->pctTop()->currentWidget()->objectName(), "tshTopInVoice");
    EXPECT_EQ(form->filterEdit(List::Invoice)->text(), "7");
    EXPECT_TRUE(form->filterEdit(List::Invoice)->isVisibleTo(form.get()));

    // A user who may not view measurements stays on the customers tab (the button follows the
    // create right, the tab the view right).
    showCustomers();
    // The right is set back right after the click, before the check, so later code sees it set
    // again.
    sessionRights().set(Right::MeasuringView, false);
    find<QPushButton>("btnTopCustomerClientViewMeasuring")->click();
    sessionRights().set(Right::MeasuringView, true);
    EXPECT_EQ(form->pctTop()->currentWidget()->objectName(), "tshTopCustomer");
}

// The main window on the customers tab with a few customers (written when ZOLMAR_SCREENSHOT_DIR is set).
TEST_F(CustomerTabMainTest, Screenshot)
{
    tmp.write("data/DataBase/Standard/Customer/8.INI",
              "[Data]\r\nFirma=Schreinerei Holzwurm\r\nName=Peter Holz\r\nAdressOne=Am Sägewerk 4\r\n"
              "City=79098 Freiburg\r\nCountry=Deutschland\r\nEMail=info@holzwurm.de\r\nNumber=0761 123456\r\n"
              "Salutation=Sehr geehrter Herr Holz\r\nRemark=Stammkunde seit 2019<#13><#10>Skonto 2 %\r\n"
              "Status=0\r\nKind=1\r\nLastChanged=12.03.2024 14:12:00\r\n");
    tmp.write("data/DataBase/Standard/Customer/9.INI",
              "[Data]\r\nFirma=Café Sonnenschein\r\nPartner=Frau Licht\r\nAdressOne=Marktplatz 1\r\n"
              "City=80331 München\r\nStatus=0\r\nKind=0\r\nLastChanged=20.04.2024 11:00:00\r\n");
    tmp.write("data/DataBase/Standard/Customer/10.INI",
              "[Data]\r\nFirma=Autohaus Schnell\r\nName=Jens Schnell\r\nCity=20095 Hamburg\r\nStatus=2\r\n"
              "Kind=3\r\nLastChanged=02.05.2024 16:45:00\r\n");
    showCustomers();
    select("8");
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + "/customers_tab_main.png"));
        // The smallest and a large screen, on the customers and the options tab.
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            form->resize(size);
            for (const char* sheet : {"tshTopCustomer", "tshTopOptions", "tshTopOverview", "tshTopMeasuring", "tshTopMails"}) {
                form->pctTop()->setCurrentWidget(find(sheet));
                QApplication::processEvents();
                const QString name = QStringLiteral("/%1_%2x%3.png").arg(sheet).arg(size.width()).arg(size.height());
                EXPECT_TRUE(form->grab().save(dir + name));
            }
            // The rights panel open on the options tab.
            find("pnlTopOptionsClientBottom")->show();
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/rights_%1x%2.png").arg(size.width()).arg(size.height())));
            find("pnlTopOptionsClientBottom")->hide();
        }
    }
}

namespace {
// Counts the data rows that are not hidden, skipping the header row 0.
int shownRows(const StringGrid& g)
{
    int n = 0;
    for (int r = 1; r < g.rowCount(); ++r)
        n += g.isRowHidden(r) ? 0 : 1;
    return n;
}
// The caption carries the count of shown customers, as in "2 Kunden".
QString tabCaption(TfrmMainForm& form, const char* sheet)
{
    auto* tw = static_cast<QTabWidget*>(form.pctTop());
    return tw->tabText(tw->indexOf(form.findChild<QWidget*>(sheet)));
}
} // namespace

// Button 2 shows status 1, so only Meyer (5) appears. Button 1 shows status 0, so only Gartenbau
// (7) appears.
TEST_F(CustomerTabMainTest, StatusFilterShowsTheCustomersOfOneStateAndInsertsWhenNoneMatches)
{
    showCustomers();
    const StringGrid& g = form->grid(List::Customer);
    EXPECT_EQ(tabCaption(*form, "tshTopCustomer"), "2 Kunden");
    find<QRadioButton>("rgrTopCustomerClientRightTop2")->click();  // "Inaktiv": status 1
    EXPECT_EQ(shownRows(g), 1);
    EXPECT_EQ(g.cell(ColCustomerId, g.currentRow()), "5");
    EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientCompany")->text(), "Meyer GmbH");
    EXPECT_EQ(tabCaption(*form, "tshTopCustomer"), "1 Kunden");
    find<QRadioButton>("rgrTopCustomerClientRightTop1")->click();  // "Aktiv": status 0
    EXPECT_EQ(g.cell(ColCustomerId, g.currentRow()), "7");
    EXPECT_EQ(shownRows(g), 1);

    // "Anderes" matches no customer: a new customer row is made and shown.
    find<QRadioButton>("rgrTopCustomerClientRightTop4")->click();
    // The row count grows from 3 to 4, and the new row 3 gets id 8, one past the highest id 7.
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_FALSE(g.isRowHidden(3));
    EXPECT_EQ(g.cell(ColCustomerId, 3), "8");
    EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientCompany")->text(), "");

    // A refresh shows every customer again with "Alle" selected.
    find<QPushButton>("btnTopCustomerClientClientTopRefresh")->click();
    EXPECT_TRUE(find<QRadioButton>("rgrTopCustomerClientRightTop0")->isChecked());
    EXPECT_EQ(shownRows(g), 2);
    EXPECT_EQ(tabCaption(*form, "tshTopCustomer"), "2 Kunden");
}

// Invoice 2 has CustomerID 17, which contains "7", and invoice 3 has "7" only in its firm. Only
// invoice 1 may show, so the filter matches the customer id column exactly. FilterColumn stays -1
// afterwards.
TEST_F(CustomerTabMainTest, ViewButtonFiltersTheInvoicesByTheCustomerIdColumn)
{
    tmp.write("data/DataBase/Standard/Invoice/1.INI", "[Data]\r\nFirma=Kunde 7\r\nCustomerID=7\r\n");
    tmp.write("data/DataBase/Standard/Invoice/2.INI", "[Data]\r\nFirma=Kunde 17\r\nCustomerID=17\r\n");
    tmp.write("data/DataBase/Standard/Invoice/3.INI", "[Data]\r\nFirma=Nummer 7\r\nCustomerID=9\r\n");
    showCustomers();
    select("7");
    find<QPushButton>("btnTopCustomerClientViewInvoices")->click();
    const StringGrid& inv = form->grid(List::Invoice);
    EXPECT_EQ(shownRows(inv), 1);
    EXPECT_EQ(inv.cell(ColInvoiceCustomerID, inv.currentRow()), "7");
    EXPECT_EQ(FilterColumn, -1);
    EXPECT_EQ(form->filterEdit(List::Invoice)->text(), "7");

    // Without invoices: the invoices tab shows an empty row.
    showCustomers();
    select("5");
    find<QPushButton>("btnTopCustomerClientViewInvoices")->click();
    EXPECT_EQ(form->filterEdit(List::Invoice)->text(), "5");
    EXPECT_EQ(shownRows(inv), 1);
    EXPECT_EQ(inv.cell(ColInvoiceId, inv.currentRow()), "");
}

// Only customer 7 is left and selected on show. Deleting it leaves the header and an empty row,
// the caption "0 Kunden", and an empty customer in the label.
TEST_F(CustomerTabMainTest, DeletingTheOnlyCustomerLeavesZeroCustomers)
{
    QFile::remove(tmp.file("data/DataBase/Standard/Customer/5.INI"));
    showCustomers();
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Customer/7.INI"));
    EXPECT_EQ(form->grid(List::Customer).rowCount(), 2);
    EXPECT_EQ(tabCaption(*form, "tshTopCustomer"), "0 Kunden");
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Standard, aktueller Kunde: ");
}

// Changing the tab while a changed field has the focus saves it.
TEST_F(CustomerTabMainTest, ShowingAnotherTabLeavesTheField)
{
    showCustomers();
    select("7");
    focus("edtTopCustomerClientCity");
    find<QLineEdit>("edtTopCustomerClientCity")->setText("Potsdam");
    form->pctTop()->setCurrentWidget(find("tshTopArticle"));
    QApplication::processEvents();
    EXPECT_TRUE(file("Customer/7.INI").contains("\r\nCity=Potsdam\r\n"));
}

// Each key refilters, and only Meyer's city contains "kiel". The refill of the details must not
// take the caret from the filter.
TEST_F(CustomerTabMainTest, TypingIntoTheFilterKeepsTextAndCaret)
{
    showCustomers();
    auto* filter = find<QLineEdit>("edtTopCustomerClientFilter");
    focus("edtTopCustomerClientFilter");
    // Each letter filters the list and selects its first row, which fills the detail panel.
    QTest::keyClicks(filter, QString::fromUtf8("kiel"));
    EXPECT_EQ(filter->text(), "kiel");
    EXPECT_EQ(filter->cursorPosition(), 4);
    EXPECT_EQ(shownRows(form->grid(List::Customer)), 1);
    EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientCompany")->text(), "Meyer GmbH");
    // The detail fields filled by the selection show the start of their texts.
    EXPECT_EQ(find<QLineEdit>("edtTopCustomerClientCompany")->cursorPosition(), 0);
    // Backspace then "l" gives "kiel" again, so the caret stayed at the end through the refilter.
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClicks(filter, QString::fromUtf8("l"));
    EXPECT_EQ(filter->text(), "kiel");
}

// The eight buttons share the panel's width, left to right; where a share is too narrow for the
// captions (a window of 1024 x 700), the row wraps and the panel grows.
TEST_F(CustomerTabMainTest, ButtonRowSharesThePanelWidth)
{
    // The order gives each button's slot from left to right.
    const char* order[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Refresh", "ToBill"};
    auto button = [&](int i) {
        return find<QPushButton>((QByteArray("btnTopCustomerClientClientTop") + order[i]).constData());
    };
    form->resize(1920, 1080);
    showCustomers();
    QWidget* panel = find("pnlTopCustomerClientClientTop");
    // Wide layout: button i starts at i * w + 2 with height 30, and the panel is 32 high.
    const int w = panel->width() / 8;
    ASSERT_GT(w, 50);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(button(i)->geometry(), QRect(i * w + 2, 1, w, 30)) << order[i];
    }
    EXPECT_EQ(panel->height(), 32);

    form->resize(1024, 700);
    QApplication::processEvents();
    // Narrow layout: four buttons per row, each a quarter of the panel wide. Button 5 (Delete)
    // sits at (half + 2, 33), and the panel doubles to 64 high. Each button must stay at least its
    // caption width plus 20 wide.
    const int half = panel->width() / 4;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(button(i)->geometry(), QRect((i % 4) * half + 2, 1 + (i / 4) * 32, half, 30)) << order[i];
        EXPECT_GE(button(i)->width(), button(i)->fontMetrics().horizontalAdvance(button(i)->text()) + 20) << order[i];
        EXPECT_LT(button(i)->geometry().bottom(), panel->height()) << order[i];
    }
    EXPECT_EQ(panel->height(), 64);
}

// The new row is only in the grid, not stored. The refresh meets a lock file from another worker
// and cannot read, and the one question it may raise is answered No.
TEST_F(CustomerTabMainTest, UnsavedNewRowStaysNewWhenARefreshCouldNotRead)
{
    showCustomers();
    find<QPushButton>("btnTopCustomerClientClientTopInsert")->click();
    QApplication::processEvents();
    StringGrid& g = form->grid(List::Customer);
    const QString newId = g.cell(ColCustomerId, g.currentRow());
    // The refresh meets another computer's folder lock and cannot read; the new row stays unsaved.
    tmp.write("data/DataBase/Standard/Customer/BLOCKED.TXT", "[Worker]\r\nWorker=OTHER\r\nBlocked=45000\r\n");
    messages.answers = {ui::mrNo};
    find<QPushButton>("btnTopCustomerClientClientTopRefresh")->click();
    QApplication::processEvents();
    QFile::remove(tmp.file("data/DataBase/Standard/Customer/BLOCKED.TXT"));
    // Meanwhile another computer stored its new customer under the same id.
    const QByteArray foreign = "[Data]\r\nFirma=Fremd AG\r\nName=Fremd\r\nLastChanged=17.05.2024 10:00:00\r\n";
    tmp.write("data/DataBase/Standard/Customer/" + newId + ".INI", foreign);
    select(newId);
    focus("edtTopCustomerClientCompany");
    find<QLineEdit>("edtTopCustomerClientCompany")->setText("Neu GmbH");
    focus("edtTopCustomerClientName");
    // Storing the edit would overwrite the other computer's record with the same id. The file must
    // still hold those foreign bytes.
    EXPECT_EQ(file("Customer/" + newId + ".INI"), foreign);
}

// The invoice list is loaded with invoices 1 and 3, both for customer 5, and invoice 2 appears
// only afterwards.
TEST_F(CustomerTabMainTest, DeleteReadsAnOutdatedLinkedListAgainInsteadOfRefusing)
{
    tmp.write("data/DataBase/Standard/Invoice/1.INI", "[Data]\r\nCustomerID=5\r\n[TEdit]\r\nState=2\r\n");
    tmp.write("data/DataBase/Standard/Invoice/3.INI", "[Data]\r\nCustomerID=5\r\n[TEdit]\r\nState=2\r\n");
    form->refresh(List::Invoice);
    showCustomers();
    // Another computer adds an invoice for another customer after the invoice list was loaded.
    tmp.write("data/DataBase/Standard/Invoice/2.INI", "[Data]\r\nCustomerID=3\r\n[TEdit]\r\nState=2\r\n");
    select("7");
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopCustomerClientClientTopDelete")->click();
    EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Customer/7.INI"));
    // Four rows means the header plus all three invoices, so the delete read the outdated list
    // again before it decided.
    EXPECT_EQ(form->grid(List::Invoice).rowCount(), 4);
}

// With the create right set, a filter without a match would insert a row, as the status filter
// test shows. Here the row count must not change.
TEST_F(CustomerTabMainTest, WithoutTheRightsNoRowIsAddedOrDeletedEvenPastTheButtons)
{
    showCustomers();
    StringGrid& g = form->grid(List::Customer);
    const int rows = g.rowCount();
    sessionRights().set(Right::CustomerCreate, false);
    sessionRights().set(Right::CustomerDelete, false);
    // A filter without a match would add a new row for a user who may create customers.
    find<QLineEdit>("edtTopCustomerClientFilter")->setText("zzzz-kein-Treffer");
    QApplication::processEvents();
    EXPECT_EQ(g.rowCount(), rows);
    find<QLineEdit>("edtTopCustomerClientFilter")->clear();
    select("7");
    messages.answers = {ui::mrYes};
    // The click handler is called directly, past the button's state, so the delete right itself
    // must stop the delete.
    form->customerTab()->btnTopCustomerClientClientTopDeleteClick();
    EXPECT_TRUE(tmp.exists("data/DataBase/Standard/Customer/7.INI"));
    sessionRights().set(Right::CustomerCreate, true);
    sessionRights().set(Right::CustomerDelete, true);
}
