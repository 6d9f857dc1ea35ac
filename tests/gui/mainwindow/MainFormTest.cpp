/*
 * Tests the main window on its own. It covers the start-up run by the first paint, the company
 * list, and which lists each tab change loads. It also covers the overview and about pages, the
 * choice of data folder, and how captions and the header fit at small sizes. The fixture builds
 * the window from a fresh AppState and replaces each list's refresh with a handler that only
 * records the list in calls, so a test sees which loads a tab change triggers without reading any
 * record. exitProgram and environment are hooks as well: a failed start-up shows up as an exit
 * code, and the per-user folders point into tmp.
 */
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/MainForm.h"

#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/Profiler.h"
#include "core/invoices/InvoiceRules.h"
#include "core/lists/ListTabs.h"
#include "gui/widgets/GridView.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/widgets/ElidedLabel.h"
#include "support/StartupTestEnvironment.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using List = TfrmMainForm::List;
using testsupport::ScriptedMessages;
using testsupport::TempFolder;

namespace {

// A main window on a temporary per-user folder; XDG_DATA_HOME and HOME point there as well.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the window is built, so nothing an earlier test left in the global state
        // reaches this window.
        appState() = AppState{};
        form = createMainWindow();
        // The first argument is the program's name. A second one such as "debug" switches debug
        // mode, as ProfilerMemoOnlyInDebugMode shows.
        form->setArguments({"Zolmar64"});
        form->hooks().exitProgram = [this](int code) { exitCodes << code; };
        form->hooks().environment = [this] { return testEnvironment(tmp.path()); };
        for (int i = 0; i < TfrmMainForm::ListCount; ++i) {
            const auto l = List(i);
            // l is captured by value, so each handler records its own list.
            form->setRefreshHandler(l, [this, l] { calls.push_back(l); });
        }
    }
    void TearDown() override
    {
        form.reset();
    }

    void showTab(const char* sheet)
    {
        form->pctTop()->setCurrentWidget(form->findChild<QWidget*>(sheet));
    }
    // A list that has been read: title row and two records.
    // A loaded list: records with text (a filter may drop an empty last row, never a record).
    void markLoaded(List l)
    {
        // Three rows: row 0 is the title, and rows 1 and 2 hold text in column 0. A grid like this
        // counts as loaded, so a later visit to its tab reads nothing.
        form->grid(l).setRowCount(3);
        form->grid(l).setCell(0, 1, "a");
        form->grid(l).setCell(0, 2, "b");
    }
    template <typename T>
    T* find(const char* name) const
    {
        T* w = form->findChild<T*>(name);
        // EXPECT rather than ASSERT, so a missing control is reported by name in any test that
        // looks it up.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sends a press and a release at the tab's centre straight to the bar. The click then goes
    // through the bar's own handling, where a refused change takes effect.
    void clickTab(int index)
    {
        QTabBar* bar = form->pctTop()->tabBar();
        const QPoint p = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QApplication::sendEvent(bar, &release);
    }

    TempFolder tmp;
    ScriptedMessages messages;
    std::unique_ptr<TfrmMainForm> form;
    std::vector<List> calls;
    QList<int> exitCodes;

private:
    // Declared last, so it is built after tmp, whose folders it uses, and destroyed before it.
    testsupport::ScopedUserFolders userFolders{tmp};
};

// The start-up is never called here: showing the window and letting events run must start it from
// the paint, and only once. The rights-loading and busy flags are set while the login hook runs
// and are cleared afterwards.
TEST_F(MainFormTest, FirstPaintRunsTheStartUpOnce)
{
    int logins = 0, companyExits = 0;
    bool rightsLoadingDuringLogin = false, busyDuringLogin = false;
    form->hooks().login = [&] {
        ++logins;
        rightsLoadingDuringLogin = form->rightsLoading();
        busyDuringLogin = form->startupBusy();
    };
    form->hooks().companyExit = [&] { ++companyExits; };
    form->show();
    QElapsedTimer t;
    t.start();
    while (!form->startupDone() && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(form->startupDone());  // started by the paint, not by a call
    form->update();
    QApplication::processEvents();
    // A further paint, direct this time, must not run the start-up again; the counts below stay at
    // one.
    form->FormPaint();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(companyExits, 1);
    EXPECT_TRUE(rightsLoadingDuringLogin);
    EXPECT_TRUE(busyDuringLogin);
    EXPECT_FALSE(form->rightsLoading());
    EXPECT_FALSE(form->startupBusy());
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();

    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Standard");
    EXPECT_EQ(appState().currentCompany, "Standard");
    // Without a DEFAULTS.INI, the data folder is the per-user data folder under tmp's xdg, with
    // its SysData as the local folder.
    EXPECT_EQ(appState().dataPath, tmp.path() + "xdg/Zolmar64/");
    EXPECT_EQ(find<QLineEdit>("edtTopOptionsClientDataBase")->text(), tmp.path() + "xdg/Zolmar64/");
    EXPECT_EQ(find<QLineEdit>("edtTopOptionsClientDataBaseLokal")->text(), tmp.path() + "xdg/Zolmar64/SysData/");
    // Long folder texts show their start.
    EXPECT_EQ(find<QLineEdit>("edtTopOptionsClientDataBase")->cursorPosition(), 0);
    EXPECT_EQ(find<QLineEdit>("edtTopOptionsClientDataBaseLokal")->cursorPosition(), 0);
    EXPECT_EQ(form->pctTop()->currentWidget()->objectName(), "tshTopOverview");
    EXPECT_EQ(form->pctTopReminderClient()->currentWidget()->objectName(), "tshTopReminderClientCurrentReminder");
    EXPECT_EQ(form->pctTopReportsClient()->currentWidget()->objectName(), "tshTopReportsClientInvoice");
    EXPECT_EQ(find<QLabel>("lblTopOverviewClientBillOpenSum")->text(), "...");
    // The start-up itself loaded no list.
    EXPECT_TRUE(calls.empty());
    // The local DEFAULTS.INI holds only the start time after a first start-up.
    EXPECT_EQ(tmp.read("xdg/Zolmar64/SysData/DEFAULTS.INI"), "[Common]\r\nLastStarted=07.03.2026 09:05:03\r\n");
    // Nothing is written under HOME's .local; the per-user files go to the XDG folder only.
    EXPECT_FALSE(tmp.exists("home/.local"));

    // These four grids already have their 30 columns, a title row and one empty row before any
    // load, and a title in their last column.
    for (const char* name : {"stgTopInVoiceClientClientClientClient", "stgTopCurrentReminderClientClientClientClient",
                             "stgTopFirstReminderClientClientClientClient",
                             "stgTopSecondReminderClientClientClientClient"}) {
        const StringGrid* g = find<GridView>(name)->grid();
        ASSERT_EQ(g->colCount(), 30) << name;
        EXPECT_EQ(g->rowCount(), 2) << name;
        EXPECT_FALSE(g->cell(29, 0).isEmpty()) << name;
    }
}

// The entries are listed in file order (1=Beta, then 0=Alpha), with "Standard" added last.
// LastCompany=1 picks the entry at index 1, which is Alpha, not the one with key 1.
TEST_F(MainFormTest, CompanyFromTheSharedFileAndTheRememberedPosition)
{
    tmp.write("xdg/Zolmar64/SysData/DEFAULTS.INI", "[Common]\r\nLastCompany=1\r\n\r\n[Companies]\r\n1=Beta\r\n0=Alpha\r\n");
    form->FormPaint();
    QComboBox* cbx = form->companyList();
    ASSERT_EQ(cbx->count(), 3);
    EXPECT_EQ(cbx->itemText(0), "Beta");
    EXPECT_EQ(cbx->itemText(2), "Standard");
    EXPECT_EQ(cbx->currentText(), "Alpha");
    EXPECT_EQ(form->lblTop()->text(), "Aktuelle Firma: Alpha");
}

// A data path in the local settings that the start-up cannot use ends it. The text names the path,
// 255 goes to the exitProgram hook, and neither the login nor the company list follows.
TEST_F(MainFormTest, StartUpFailureShowsTheTextAndEndsWith255)
{
    int logins = 0;
    form->hooks().login = [&] { ++logins; };
    tmp.write("xdg/Zolmar64/SysData/DEFAULTS.INI", "[Common]\r\nPathToDataBase=C:\\Zolmar64\\\r\n");
    form->FormPaint();
    EXPECT_EQ(exitCodes, QList<int>{255});
    ASSERT_EQ(messages.plain.size(), 1);
    EXPECT_TRUE(messages.plain[0].contains("C:\\Zolmar64\\"));
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(form->companyList()->count(), 0);
    EXPECT_FALSE(form->startupBusy());
    form->FormPaint();  // later paints do nothing, also after an error
    EXPECT_EQ(exitCodes.size(), 1);
}

// "debug" as second argument turns debug mode on and shows the profiler memo; "DEBUG2" does not
// count.
TEST_F(MainFormTest, ProfilerMemoOnlyInDebugMode)
{
    form->setArguments({"Zolmar64", "debug"});
    form->FormPaint();
    EXPECT_TRUE(appState().debugMode);
    EXPECT_FALSE(find<QPlainTextEdit>("memProfiler")->isHidden());
    ProfilerReset();
    ProfilerStart("ReadAllArticleData");
    ProfilerStop("ReadAllArticleData");
    // Coming back to the overview shows the profiler's records in the memo.
    showTab("tshTopAbout");
    showTab("tshTopOverview");
    EXPECT_TRUE(find<QPlainTextEdit>("memProfiler")->toPlainText().startsWith("ReadAllArticleData : "));
    ProfilerReset();

    // A second window shares the hooks but has another second argument. debugMode lives in the
    // global appState, so this window's paint overwrites what the first one set.
    TfrmMainForm other;
    other.hooks() = form->hooks();
    other.setArguments({"Zolmar64", "DEBUG2"});
    other.FormPaint();
    EXPECT_FALSE(appState().debugMode);
    EXPECT_TRUE(other.findChild<QPlainTextEdit*>("memProfiler")->isHidden());
}

// With the busy flag set, pctTopChanging refuses, and neither a click on tab 2 nor Ctrl+Tab leaves
// the first tab or loads a list. Once the flag is cleared, the same click shows the article tab
// and loads only its list.
TEST_F(MainFormTest, TabChangesAreRefusedWhileTheStartUpRuns)
{
    form->FormPaint();
    form->resize(1200, 800);
    form->show();
    QApplication::processEvents();

    form->setStartupBusy(true);
    EXPECT_FALSE(form->pctTopChanging());
    clickTab(2);
    EXPECT_EQ(form->pctTop()->currentIndex(), 0);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(form->pctTop(), &ctrlTab);
    EXPECT_EQ(form->pctTop()->currentIndex(), 0);
    EXPECT_TRUE(calls.empty());

    form->setStartupBusy(false);
    clickTab(2);
    EXPECT_EQ(form->pctTop()->currentWidget()->objectName(), "tshTopArticle");
    EXPECT_EQ(calls, std::vector<List>{List::Article});
}

TEST_F(MainFormTest, ListTabsLoadOnlyWhileNotLoaded)
{
    form->FormPaint();
    // The first visit loads the customer list and makes the tab's select button the window's
    // default button.
    showTab("tshTopCustomer");
    EXPECT_EQ(calls, std::vector<List>{List::Customer});
    EXPECT_EQ(form->defaultButton(), find<QPushButton>("btnTopCustomerClientClientTopToBill"));

    // The customer grid has content from here on, so coming back to its tab loads nothing.
    markLoaded(List::Customer);
    showTab("tshTopOverview");
    showTab("tshTopCustomer");
    EXPECT_EQ(calls.size(), 1u);

    struct Case {
        const char* sheet;
        List list;
        const char* defaultButton;
    };
    const Case cases[] = {
        {"tshTopCalculation", List::Calculation, "btnTopCalculationClientClientTopSelect"},
        {"tshTopInVoice", List::Invoice, "btnTopInVoiceClientClientTopSelect"},
        {"tshTopMeasuring", List::Measuring, "btnTopMeasuringClientClientTopSelect"},
        {"tshTopArticle", List::Article, "btnTopMeasuringClientClientTopSelect"},  // articles keep the last one
    };
    for (const Case& c : cases) {
        calls.clear();
        showTab(c.sheet);
        EXPECT_EQ(calls, std::vector<List>{c.list}) << c.sheet;
        EXPECT_EQ(form->defaultButton()->objectName(), c.defaultButton) << c.sheet;
    }
}

// The first visit to the reminders tab loads the invoices and then all three reminder lists. The
// invoice handler here marks its grid loaded, so later visits skip it. The reminder lists are
// loaded again at each visit. A change of the inner tab loads only the inner tab shown, and only
// while the reminders tab is the one shown.
TEST_F(MainFormTest, RemindersLoadTheInvoicesFirstAndRebuildAtEveryVisit)
{
    form->FormPaint();
    form->setRefreshHandler(List::Invoice, [this] {
        calls.push_back(List::Invoice);
        markLoaded(List::Invoice);
    });
    showTab("tshTopReminder");
    EXPECT_EQ(calls, (std::vector<List>{List::Invoice, List::CurrentReminder, List::FirstReminder,
                                        List::SecondReminder}));
    EXPECT_EQ(form->defaultButton(), find<QPushButton>("btnTopCurrentReminderClientClientTopSelect"));

    calls.clear();
    form->pctTopReminderClient()->setCurrentWidget(find<QWidget>("tshTopReminderClientSecondReminder"));
    EXPECT_EQ(calls, std::vector<List>{List::SecondReminder});
    EXPECT_EQ(form->defaultButton(), find<QPushButton>("btnTopSecondReminderClientClientTopSelect"));

    calls.clear();
    showTab("tshTopOverview");
    form->pctTopReminderClient()->setCurrentIndex(1);  // not on the reminders tab: nothing
    EXPECT_TRUE(calls.empty());
    showTab("tshTopReminder");
    // Back on the reminders tab, all three lists are loaded again. The default button follows the
    // inner tab at index 1 that was chosen while away.
    EXPECT_EQ(calls, (std::vector<List>{List::CurrentReminder, List::FirstReminder, List::SecondReminder}));
    EXPECT_EQ(form->defaultButton(), find<QPushButton>("btnTopFirstReminderClientClientTopSelect"));
}

// LoadAllTabs loads each list that is not loaded yet, except the one the calling button belongs
// to, and empties the filters of the lists it skips. The first call comes from the overview's
// button: it skips the marked article and measuring lists and loads the other six.
TEST_F(MainFormTest, LoadAllTabsLoadsWhatIsMissingAndEmptiesTheOtherFilters)
{
    form->FormPaint();
    markLoaded(List::Article);
    find<QLineEdit>("edtTopArticleClientFilter")->setText("Holz");
    int measuringFilterChanges = 0;
    QObject::connect(find<QLineEdit>("edtTopMeasuringClientFilter"), &QLineEdit::textChanged,
                     [&] { ++measuringFilterChanges; });
    markLoaded(List::Measuring);

    form->LoadAllTabs(find<QPushButton>("btnTopOverviewClientDo"));
    EXPECT_EQ(calls, (std::vector<List>{List::Calculation, List::Invoice, List::Customer, List::CurrentReminder,
                                        List::FirstReminder, List::SecondReminder}));
    EXPECT_EQ(find<QLineEdit>("edtTopArticleClientFilter")->text(), "");
    EXPECT_EQ(measuringFilterChanges, 1);  // its change handler runs although it was empty

    calls.clear();
    QPushButton customerDelete;
    customerDelete.setObjectName("btnTopCustomerClientClientTopDelete");
    // After the reset every list counts as not loaded. The caller is the customer list's delete
    // button, so Customer is the one list left out.
    form->resetAllLists();
    form->LoadAllTabs(&customerDelete);
    EXPECT_EQ(calls, (std::vector<List>{List::Article, List::Calculation, List::Invoice, List::CurrentReminder,
                                        List::FirstReminder, List::SecondReminder, List::Measuring}));
}

// Hiding the current sheet makes another tab current, yet the move loads no list.
TEST_F(MainFormTest, HidingTheCurrentSheetLoadsNothing)
{
    form->FormPaint();
    form->setSheetVisible(find<QWidget>("tshTopOverview"), false);
    EXPECT_NE(form->pctTop()->currentIndex(), 0);
    EXPECT_TRUE(calls.empty());
}

// Without any paint, the refresh buttons already run their lists' handlers, in the order clicked.
TEST_F(MainFormTest, RefreshButtonsRunTheirLists)
{
    find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
    find<QPushButton>("btnTopFirstReminderClientClientTopRefresh")->click();
    EXPECT_EQ(calls, (std::vector<List>{List::Invoice, List::FirstReminder}));
    // Every list's refresh button has the same caption and icon.
    for (int i = 0; i < TfrmMainForm::ListCount; ++i) {
        QPushButton* b = form->refreshButton(List(i));
        EXPECT_EQ(b->text(), "Aktualisieren") << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
}

// ResetOverview(false) sets the overview figures back to "..." and keeps the list captions.
// ResetOverview(true) also restores the bare captions, on the top tabs and on the reminder tabs
// alike.
TEST_F(MainFormTest, ResetOverviewRestoresFiguresAndCaptions)
{
    form->setListCaption(List::Customer, "12 Kunden");
    form->setListCaption(List::FirstReminder, "3 erste Mahnungen");
    find<QLabel>("lblTopOverviewClientBillValueOverallSum")->setText("1234,50");
    form->ResetOverview(false);
    EXPECT_EQ(find<QLabel>("lblTopOverviewClientBillValueOverallSum")->text(), "...");
    EXPECT_EQ(form->pctTop()->tabText(1), "12 Kunden");
    form->ResetOverview(true);
    EXPECT_EQ(form->pctTop()->tabText(1), "Kunden");
    EXPECT_EQ(form->pctTopReminderClient()->tabText(1), "erste Mahnungen");
}

TEST_F(MainFormTest, AboutTabAddsTheVersionOnceAndShowsMemory)
{
    form->FormPaint();
    const QString design = find<QLabel>("Label2")->text();
    for (int i = 0; i < 3; ++i) {
        showTab("tshTopAbout");
        showTab("tshTopOverview");
    }
    EXPECT_EQ(find<QLabel>("Label2")->text(), design + "; V1.0.0.0");
    EXPECT_TRUE(find<QLabel>("FreeRes")->text().endsWith(" %"));
    // German captions; the caption of the total names the system the program runs on.
    const QString caption = find<QLabel>("lblAboutPhysMem")->text();
    EXPECT_TRUE(caption.startsWith("Arbeitsspeicher des Systems")) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QSysInfo::kernelType(), Qt::CaseInsensitive)) << caption.toStdString();
    EXPECT_EQ(find<QLabel>("lblAboutFreeRes")->text(), "Davon belegt:");
    EXPECT_EQ(find<QLabel>("lblAboutFreeForApp")->text(), QString::fromUtf8("Für Programme verfügbar:"));
    EXPECT_EQ(find<QLabel>("lblAboutProgramMem")->text(), "Von Zolmar64 belegt:");
    for (QLabel* l : find<QWidget>("grpAboutMemory")->findChildren<QLabel*>())
        for (const char* english : {"Memory", "Physical", "Application", "Windows"})
            EXPECT_FALSE(l->text().contains(english)) << l->text().toStdString();
    // The figures are this system's: the total of /proc/meminfo, what is available below it, and
    // the program's own memory well below both.
    auto kiloBytes = [this](const char* name) {
        QString t = find<QLabel>(name)->text();
        EXPECT_TRUE(t.endsWith(" KB")) << name << ": " << t.toStdString();
        // " KB" is cut off and the thousands dots are removed, so "16.384.000 KB" reads as
        // 16384000.
        return t.chopped(3).remove('.').toULongLong();
    };
    QFile meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // The first line of /proc/meminfo is MemTotal; after simplified(), its second word is the
    // figure in kB.
    const QByteArray total = meminfo.readLine().simplified().split(' ').value(1);
    EXPECT_EQ(kiloBytes("PhysMem"), total.toULongLong());
    EXPECT_LE(kiloBytes("lblFreeForApp"), kiloBytes("PhysMem"));
    EXPECT_GT(kiloBytes("ProgramMem"), 1000u);
    EXPECT_LT(kiloBytes("ProgramMem"), kiloBytes("PhysMem") / 2);

    // A picture of the tab at 1024 x 700 when asked.
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        form->resize(1008, 660);
        form->show();
        showTab("tshTopAbout");
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(dir + "/about_small.png"));
    }
}

// A cancelled choice (an empty string from the hook) changes nothing. A chosen folder becomes the
// data path with a trailing slash and is stored without one in the local DEFAULTS.INI. It also
// sets every list back to a title row plus an empty row and fills the company list from the
// folder's shared file, with "Standard" after it.
TEST_F(MainFormTest, ChoosingADataFolderUnloadsEveryListAndReadsItsCompanies)
{
    form->FormPaint();
    markLoaded(List::Customer);
    markLoaded(List::SecondReminder);
    tmp.write("netz/SysData/DEFAULTS.INI", "[Companies]\r\n0=Nord\r\n");
    form->hooks().selectDirectory = [] { return QString(); };
    form->btnTopOptionsClientDataBaseClick();  // cancelled: nothing changes
    EXPECT_EQ(appState().dataPath, tmp.path() + "xdg/Zolmar64/");

    form->hooks().selectDirectory = [this] { return tmp.path() + "netz"; };
    find<QPushButton>("btnTopOptionsClientDataBase")->click();
    EXPECT_EQ(appState().dataPath, tmp.path() + "netz/");
    EXPECT_EQ(find<QLineEdit>("edtTopOptionsClientDataBase")->text(), tmp.path() + "netz");
    IniFile local(tmp.path() + "xdg/Zolmar64/SysData/DEFAULTS.INI");
    EXPECT_EQ(local.readString("Common", "PathToDataBase", ""), tmp.path() + "netz");
    for (int i = 0; i < TfrmMainForm::ListCount; ++i)
        EXPECT_EQ(form->grid(List(i)).rowCount(), 2) << i;
    ASSERT_EQ(form->companyList()->count(), 2);
    EXPECT_EQ(form->companyList()->itemText(0), "Nord");
    EXPECT_EQ(form->companyList()->currentText(), "Standard");
    EXPECT_TRUE(messages.all.isEmpty());
}

// Both go through hooks, so nothing opens on the machine running the test. A hook that returns
// false makes the window tell the user, naming the folder or the address.
TEST_F(MainFormTest, LocalFolderAndMakerPageGoToTheDesktop)
{
    form->FormPaint();
    QStringList folders, pages;
    form->hooks().openFolder = [&](const QString& f) { folders << f; return true; };
    form->hooks().openWebPage = [&](const QString& u) { pages << u; return true; };
    find<QPushButton>("btnTopOptionsClientDataBaseLokal")->click();
    EXPECT_EQ(folders, QStringList{tmp.path() + "xdg/Zolmar64/SysData/"});

    QLabel* link = find<QLabel>("lblPelworth");
    // The link reacts to the release alone; no press is sent before it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &release);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith("https://"));
    EXPECT_TRUE(pages[0].endsWith("?Zolmar64"));
    EXPECT_TRUE(messages.all.isEmpty());

    // A desktop that takes neither (no file manager, no browser) is no silent failure: the user is
    // told, with the folder or the address.
    form->hooks().openFolder = [](const QString&) { return false; };
    form->hooks().openWebPage = [](const QString&) { return false; };
    find<QPushButton>("btnTopOptionsClientDataBaseLokal")->click();
    QApplication::sendEvent(link, &release);
    ASSERT_EQ(messages.infos.size(), 2);
    EXPECT_TRUE(messages.infos[0].contains(tmp.path() + "xdg/Zolmar64/SysData/"));
    EXPECT_TRUE(messages.infos[0].contains(QString::fromUtf8("konnte nicht geöffnet werden")));
    EXPECT_TRUE(messages.infos[1].contains(pages[0]));
}

TEST_F(MainFormTest, ATabClickTakesTheFocusToTheTabBarAndNoFieldIsLeftTwice)
{
    // A settings file that cannot be read: each run of the company list's exit handler says so.
    tmp.write("xdg/Zolmar64/SysData/Standard/CommonSettings.INI/x", "");
    // A folder named CommonSettings.INI stands where the file belongs, so each read of the
    // settings gives one plain message. The count of messages thus tells how often the file was
    // read.
    form->FormPaint();
    ASSERT_EQ(messages.plain.size(), 1);  // the start-up's own run
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // After the start-up the focus is on the company list, so the first tab click leaves it.
    ASSERT_EQ(QApplication::focusWidget(), form->companyList());

    QStringList focused;
    QObject::connect(qApp, &QApplication::focusChanged, form.get(), [&](QWidget*, QWidget* now) {
        if (now)
            focused << now->objectName();
    });
    QTabBar* bar = form->pctTop()->tabBar();
    const char* sheets[] = {"tshTopMails", "tshTopCustomer", "tshTopOverview", "tshTopOptions", "tshTopOverview",
                            "tshTopAbout"};
    for (const char* sheet : sheets) {
        const int i = form->pctTop()->indexOf(find<QWidget>(sheet));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        EXPECT_EQ(form->pctTop()->currentWidget()->objectName(), sheet);
        EXPECT_EQ(QApplication::focusWidget(), bar) << sheet;
    }
    // The focus went to the tab bar once and stayed there; the company list was left once. The
    // messages: the start-up's run, leaving the list, and the mail tab's own read of the file.
    EXPECT_EQ(focused, QStringList{bar->objectName()});
    EXPECT_EQ(messages.plain.size(), 3);
}

TEST_F(MainFormTest, AllElevenTabsAreInSightAt1280AndEveryPageFitsFrom1024x700)
{
    // Four- and seven-digit figures are set before the window is shown, so the widths are tested
    // with captions about as long as the lists produce.
    form->FormPaint();
    // Counts as the lists give them once loaded.
    form->setListCaption(List::Customer, "1234 Kunden");
    form->setListCaption(List::Article, "2345 Artikel");
    form->setListCaption(List::Calculation, QString::fromUtf8("3456 Kalkulationen/Angebote/Auftragsbestätigungen"));
    form->setListCaption(List::Invoice, "4567 Rechnungen mit einem Nettowert von 1234567,89");
    form->setListCaption(List::Measuring, QString::fromUtf8("567 Aufmaße"));
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    QTabBar* bar = form->pctTop()->tabBar();
    ASSERT_EQ(bar->count(), 11);
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
        // Only tabs 1 to 6, the tabs whose captions a list sets, carry a tool tip with their whole
        // caption. The overview tab and the tabs after 6 have none.
        EXPECT_EQ(bar->tabToolTip(i).isEmpty(), i == 0 || i > 6) << bar->tabText(i).toStdString();
    }
    EXPECT_EQ(bar->tabToolTip(3), QString::fromUtf8("3456 Kalkulationen/Angebote/Auftragsbestätigungen"));
    // Only the long captions are shortened; the short ones stand whole.
    for (int i : {0, 1, 2, 5, 6, 7, 8, 9, 10})
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << bar->tabText(i).toStdString();

    // At 1024 x 700 the window keeps that size; a page that does not fit scrolls, and a long
    // customer line in the top label is cut rather than widening the window.
    form->lblTop()->setText("Aktuelle Firma: Standard, aktueller Kunde: " + QString(200, 'x'));
    form->resize(1024, 700);
    QApplication::processEvents();
    // The minimum size hint must fit within 1024 x 700; otherwise the window could not be made
    // that small.
    EXPECT_LE(form->minimumSizeHint().width(), 1024);
    EXPECT_LE(form->minimumSizeHint().height(), 700);
    EXPECT_EQ(form->size(), QSize(1024, 700));
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
}

// The header names the company and the current customer. Where the line does not fit (1024 x 700), it is
// shortened at its end with "…" and its whole text is the header's tool tip; where it fits, it stands whole
// without a tool tip. Never is it cut in the middle of a word without a sign.
TEST_F(MainFormTest, TheHeaderIsWholeOrShortenedWithItsWholeTextAsToolTip)
{
    form->FormPaint();
    const QString line = QString::fromUtf8("Aktuelle Firma: Standard, aktueller Kunde: Dachdeckerei und Zimmerei Ährens "
                                           "& Söhne GmbH, Karl Ährens, Brigitte Ährens-Oberhuber, Obere Hauptstraße "
                                           "123, Hinterhaus, 12345 Neustadt an der Weinstraße");
    auto* label = qobject_cast<ElidedLabel*>(form->lblTop());
    ASSERT_TRUE(label);
    label->setText(line);
    // At 2400 the whole line fits; at 1024 and 1280 it does not.
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800), QSize(2400, 800)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        form->show();
        QApplication::processEvents();
        label->repaint();
        const QString shown = label->shownText();
        EXPECT_EQ(label->text(), line);
        // At every width the shown text fits the label's contents rect.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        if (size.width() == 2400) {
            EXPECT_EQ(shown, line);
            EXPECT_EQ(label->toolTip(), QString());
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The shown text without its ellipsis is a prefix of the whole line, so only its end
            // was dropped.
            EXPECT_TRUE(line.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(label->toolTip(), line);
        }
    }
}

// Every list tab's caption carries a figure (the count; "Rechnungen" its net value as well): at 1024 x
// 700 and 1280 x 800, with four-digit counts and a seven-digit value, each tab is in sight and the
// caption as drawn holds its figures whole within the tab's room.
TEST_F(MainFormTest, ListCaptionsKeepTheirFiguresAt1024x700)
{
    form->FormPaint();
    struct Caption {
        List list;
        const char* sheet;
        QString count, words, value;
    };
    using lists::ListId;
    const QString value = QStringLiteral("1234567,89");
    const Caption captions[] = {
        {List::Customer, "tshTopCustomer", "1234", lists::listSpec(ListId::Customer).captionWords, ""},
        {List::Article, "tshTopArticle", "2345", lists::listSpec(ListId::Article).captionWords, ""},
        {List::Calculation, "tshTopCalculation", "3456", lists::listSpec(ListId::Calculation).captionWords, ""},
        {List::Invoice, "tshTopInVoice", "4567", lists::listSpec(ListId::Invoice).captionWords, value},
        {List::Measuring, "tshTopMeasuring", "5678", lists::listSpec(ListId::Measuring).captionWords, ""},
        {List::CurrentReminder, "tshTopReminderClientCurrentReminder", "1234",
         invoices::reminderCaptionWords(invoices::ReminderKind::Overdue), ""},
        {List::FirstReminder, "tshTopReminderClientFirstReminder", "2345",
         invoices::reminderCaptionWords(invoices::ReminderKind::First), ""},
        {List::SecondReminder, "tshTopReminderClientSecondReminder", "3456",
         invoices::reminderCaptionWords(invoices::ReminderKind::Second), ""},
    };
    // count + words + value gives the whole caption, so captionWords carries its own spaces, as
    // the invoice caption checked next shows: "4567" + " Rechnungen mit einem Nettowert von " +
    // "1234567,89".
    for (const Caption& c : captions)
        form->setListCaption(c.list, c.count + c.words + c.value);
    EXPECT_EQ(form->pctTop()->tabText(form->pctTop()->indexOf(find<QWidget>("tshTopInVoice"))),
              "4567 Rechnungen mit einem Nettowert von 1234567,89");
    form->show();
    showTab("tshTopReminder");  // the reminder lists' tabs get their width
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800)}) {
        form->resize(size);
        QApplication::processEvents();
        for (const Caption& c : captions) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + c.sheet);
            QWidget* sheet = find<QWidget>(c.sheet);
            // A QTabWidget keeps its pages in an inner stack, so the tab widget is two parents up
            // from the sheet. This holds for the top tabs and for the reminder tabs alike.
            auto* tabs = qobject_cast<QTabWidget*>(sheet->parentWidget()->parentWidget());
            ASSERT_NE(tabs, nullptr);
            auto* bar = qobject_cast<FairTabBar*>(tabs->tabBar());
            ASSERT_NE(bar, nullptr);
            const int i = tabs->indexOf(sheet);
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
            const QString shown = bar->shownText(i);
            // However the bar shortens a caption, the count at its start and the value at its end
            // stay whole, and the drawn text fits the room the bar gives it.
            EXPECT_TRUE(shown.startsWith(c.count + " ")) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(c.value)) << shown.toStdString();
            EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->textRoom(i)) << shown.toStdString();
        }
        // Pictures of the tab bars when asked.
        const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(form->grab().save(QStringLiteral("%1/list_captions_%2.png").arg(dir).arg(size.width())));
        }
    }
}

// Return in the filter edit goes to the default button, here the calculation tab's select button,
// which became the default when the tab was shown.
TEST_F(MainFormTest, ReturnPressesTheDefaultButtonOfTheTabShown)
{
    form->FormPaint();
    form->show();
    markLoaded(List::Calculation);
    showTab("tshTopCalculation");
    int selects = 0;
    QObject::connect(find<QPushButton>("btnTopCalculationClientClientTopSelect"), &QPushButton::clicked,
                     [&] { ++selects; });
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(find<QLineEdit>("edtTopCalculationClientFilter"), &ret);
    EXPECT_EQ(selects, 1);
}

// The mail tab reads its fields from the company's CommonSettings.INI each time it is shown, here
// written after the start-up. <#13><#10> becomes a line break in the memo.
TEST_F(MainFormTest, MailTabReadsTheCompanyTexts)
{
    form->FormPaint();
    tmp.write("xdg/Zolmar64/SysData/Standard/CommonSettings.INI",
              "[SendMail]\r\nedtTopSendMailClientClientClientSubject=Frohe Feiertage\r\n"
              "memTopSendMailClientClientClientBody=Hallo<#13><#10>und tschüss\r\n");
    find<QLineEdit>("edtTopSendMailClientClientClientTestMail")->setText("ich@example.de");
    showTab("tshTopMails");
    EXPECT_EQ(find<QLineEdit>("edtTopSendMailClientClientClientSubject")->text(), "Frohe Feiertage");
    // A key the company does not have is empty, not what the control showed before.
    EXPECT_EQ(find<QLineEdit>("edtTopSendMailClientClientClientTestMail")->text(), "");
    EXPECT_EQ(find<QPlainTextEdit>("memTopSendMailClientClientClientBody")->toPlainText(),
              QString::fromUtf8("Hallo\nund tschüss"));
}

TEST_F(MainFormTest, EveryNamedControlExists)
{
    // Tests look controls up by these object names, so a renamed control shows up here first.
    for (const char* name :
         {"lblTop", "pctTop", "tshTopOverview", "tshTopCustomer", "tshTopArticle", "tshTopCalculation", "tshTopInVoice",
          "tshTopReminder", "tshTopMeasuring", "tshTopReports", "tshTopMails", "tshTopOptions", "tshTopAbout",
          "pctTopReminderClient", "pctTopReportsClient", "tshTopReportsClientInvoice", "cbxTopOverviewClientCompany",
          "memProfiler", "edtTopOptionsClientDataBase", "edtTopOptionsClientDataBaseLokal",
          "btnTopOptionsClientDataBase", "btnTopOptionsClientDataBaseLokal", "Label2", "PhysMem", "FreeRes",
          "lblFreeForApp", "lblPelworth", "edtTopCustomerClientFilter", "edtTopArticleClientFilter",
          "edtTopCalculationClientFilter", "edtTopInVoiceClientFilter", "edtTopMeasuringClientFilter",
          "edtTopCurrentReminderClientFilter", "edtTopFirstReminderClientFilter", "edtTopSecondReminderClientFilter",
          "stgTopCustomerClientClientClientClient", "stgTopArticleClientClientClientClient",
          "stgTopCalculationClientClientClientClient", "stgTopMeasuringClientClientClientClient"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form->pctTop()->count(), 11);
    // Tab 3 keeps its whole caption while no list has set a count.
    EXPECT_EQ(form->pctTop()->tabText(3), QString::fromUtf8("Kalkulationen/Angebote/Auftragsbestätigungen"));
    EXPECT_EQ(form->pctTop()->tabText(10), QString::fromUtf8("Über Zolmar64"));
    EXPECT_TRUE(find<QLineEdit>("edtTopOptionsClientDataBaseLokal")->isReadOnly());
}

} // namespace
