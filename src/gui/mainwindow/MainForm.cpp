#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/ListTabBinding.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Platform.h"
#include "core/common/Profiler.h"
#include "core/common/SafePath.h"
#include "core/common/UiPorts.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/widgets/DesktopOpen.h"
#include "gui/widgets/GridView.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/widgets/TextStart.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "core/startup/MainFormLogic.h"
#include "gui/mainwindow/tabs/AboutTab.h"
#include "gui/mainwindow/tabs/ArticleTab.h"
#include "gui/mainwindow/tabs/CalculationTab.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "gui/mainwindow/tabs/InvoiceTab.h"
#include "gui/mainwindow/tabs/MailsTab.h"
#include "gui/mainwindow/tabs/MeasuringTab.h"
#include "gui/mainwindow/tabs/OptionsTab.h"
#include "gui/mainwindow/tabs/OverviewTab.h"
#include "gui/mainwindow/tabs/ReminderTab.h"
#include "gui/mainwindow/tabs/ReportsTab.h"
#include "gui/widgets/StandardIcons.h"
#include "core/store/CompanyFolder.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"

#include "ui_MainForm.h"
#include "ui_AboutTab.h"
#include "ui_MailsTab.h"
#include "ui_OptionsTab.h"
#include "ui_OverviewTab.h"
#include "ui_ReminderTab.h"
#include "ui_ReportsTab.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

namespace {

using List = TfrmMainForm::List;

// The word each list's control names are built from.
const char* listWord(List l)
{
    switch (l) {
    case List::Customer: return "Customer";
    case List::Article: return "Article";
    case List::Calculation: return "Calculation";
    case List::Invoice: return "InVoice";
    case List::Measuring: return "Measuring";
    case List::CurrentReminder: return "CurrentReminder";
    case List::FirstReminder: return "FirstReminder";
    case List::SecondReminder: return "SecondReminder";
    }
    return "";
}

const char* listSheetName(List l)
{
    switch (l) {
    case List::Customer: return "tshTopCustomer";
    case List::Article: return "tshTopArticle";
    case List::Calculation: return "tshTopCalculation";
    case List::Invoice: return "tshTopInVoice";
    case List::Measuring: return "tshTopMeasuring";
    case List::CurrentReminder: return "tshTopReminderClientCurrentReminder";
    case List::FirstReminder: return "tshTopReminderClientFirstReminder";
    case List::SecondReminder: return "tshTopReminderClientSecondReminder";
    }
    return "";
}

RecordKind listKind(List l)
{
    switch (l) {
    case List::Customer: return RecordKind::Customer;
    case List::Article: return RecordKind::Article;
    case List::Calculation: return RecordKind::Calculation;
    case List::Measuring: return RecordKind::Measuring;
    default: return RecordKind::Invoice;
    }
}

constexpr List kAllLists[] = {List::Customer,  List::Article,         List::Calculation,   List::Invoice,
                              List::Measuring, List::CurrentReminder, List::FirstReminder, List::SecondReminder};

// Design captions of the tab sheets that the lists change, restored by ResetOverview.
struct SheetCaption {
    const char* sheet;
    const char* caption;
};
const SheetCaption kListCaptions[] = {
    {"tshTopMeasuring", "Aufmaße"},
    {"tshTopReminder", "Mahnungen"},
    {"tshTopInVoice", "Rechnungen"},
    {"tshTopCalculation", "Kalkulationen/Angebote/Auftragsbestätigungen"},
    {"tshTopCustomer", "Kunden"},
    {"tshTopArticle", "Artikel"},
    {"tshTopReminderClientCurrentReminder", "überfällige, nicht angemahnte Rechnungen"},
    {"tshTopReminderClientFirstReminder", "erste Mahnungen"},
    {"tshTopReminderClientSecondReminder", "zweite Mahnungen"},
};

const char* const kOverviewFigures[] = {
    "lblTopOverviewClientCustomerOverallSum",        "lblTopOverviewClientArticleOverallSum",
    "lblTopOverviewClientCalcOverallSum",            "lblTopOverviewClientCalcOpenSum",
    "lblTopOverviewClientCalcPreparedSum",           "lblTopOverviewClientBillOverallSum",
    "lblTopOverviewClientBillOpenSum",               "lblTopOverviewClientBillOverdueSum",
    "lblTopOverviewClientBillOverallAverageSum",     "lblTopOverviewClientBillOverallCustomerSum",
    "lblTopOverviewClientBillReminderSum",           "lblTopOverviewClientBillValueOverallSum",
    "lblTopOverviewClientBillValueOverallSumBrutto", "lblTopOverviewClientBillValueOverallOpenSum",
    "lblTopOverviewClientBillValueOverallSumMat",    "lblTopOverviewClientBillValueOverallSumBruttoMat",
    "lblTopOverviewClientBillValueOverallSumDiv",    "lblTopOverviewClientBillValueOverallSumDivMat",
};

template <typename T>
T* child(const QObject* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

using ui::guarded;

} // namespace

TfrmMainForm::TfrmMainForm(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::TfrmMainForm>())
{
    m_ui->setupUi(this);
    buildTabs();
    bindLists();
    // The features bind themselves afterwards (gui/app/MainWindowAssembly.h): this window knows none of them.
    // Both time spans show their dates once the start-up has run.
    m_hooks.overviewTimeSpanChange = [this] { m_overview->applyTimeSpan(); };
    m_hooks.reportsTimeSpanChange = [this] { m_reports->applyTimeSpan(); };

    auto* top = pctTop();
    top->setChangeAllowed([this] { return pctTopChanging(); });
    // All eleven tabs stay in sight (the tabs share the width), also when the lists add their
    // counts: a caption that does not fit is shortened at its end (its count stands first) and is
    // shown whole as the tab's hint.
    // A long customer line in the top label neither makes the window wider than the screen nor is cut off
    // in the middle of a word: it is shortened with "…", and the whole line is its tool tip (ElidedLabel).
    // The inner page controls too: a click on a tab takes the focus to their bar.
    pctTopReminderClient()->tabBar()->setFocusPolicy(Qt::StrongFocus);
    pctTopReportsClient()->tabBar()->setFocusPolicy(Qt::StrongFocus);
    // currentChanged also fires while pages are added or hidden: only changes after the
    // construction count, and the program's own page settings stay silent.
    connect(top, &QTabWidget::currentChanged, this, [this](int) {
        if (!m_silentPageChange)
            guarded([this] { pctTopChange(); });
    });
    connect(pctTopReminderClient(), &QTabWidget::currentChanged, this, [this](int) {
        if (!m_silentPageChange)
            guarded([this] { pctTopReminderClientChange(); });
    });
    connect(pctTopReportsClient(), &QTabWidget::currentChanged, this, [this](int) {
        if (!m_silentPageChange && m_hooks.reportsPageChange)
            guarded([this] { m_hooks.reportsPageChange(); });
    });

    auto* opt = m_options->ui();
    connect(opt->btnTopOptionsClientDataBase, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopOptionsClientDataBaseClick(); }); });
    connect(opt->btnTopOptionsClientDataBaseLokal, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopOptionsClientDataBaseLokalClick(); }); });
    connect(opt->btnTopOptionsClientOptions, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopOptionsClientOptionsClick(); }); });
    m_about->ui()->lblPelworth->installEventFilter(this);

    m_arguments = QCoreApplication::arguments();
}

TfrmMainForm::~TfrmMainForm()
{
    // The views and their models refer to the grids, which are members and go before the child
    // widgets would: the window's content goes first.
    delete takeCentralWidget();
}

void TfrmMainForm::buildTabs()
{
    auto place = [](QWidget* sheet, QWidget* content) {
        // A page that does not fit the window scrolls, so that every control stays reachable from
        // 1024 x 700 up; where it fits, it fills the sheet.
        sheet->layout()->addWidget(scrollAreaAround(content, sheet->objectName() + QStringLiteral("Scroll")));
        return content;
    };
    m_overview = static_cast<OverviewTab*>(place(m_ui->tshTopOverview, new OverviewTab));
    m_customer = static_cast<CustomerTab*>(place(m_ui->tshTopCustomer, new CustomerTab));
    m_article = static_cast<ArticleTab*>(place(m_ui->tshTopArticle, new ArticleTab));
    m_calculation = static_cast<CalculationTab*>(place(m_ui->tshTopCalculation, new CalculationTab));
    m_invoice = static_cast<InvoiceTab*>(place(m_ui->tshTopInVoice, new InvoiceTab));
    m_reminder = static_cast<ReminderTab*>(place(m_ui->tshTopReminder, new ReminderTab));
    m_measuring = static_cast<MeasuringTab*>(place(m_ui->tshTopMeasuring, new MeasuringTab));
    m_reports = static_cast<ReportsTab*>(place(m_ui->tshTopReports, new ReportsTab));
    m_mails = static_cast<MailsTab*>(place(m_ui->tshTopMails, new MailsTab));
    m_options = static_cast<OptionsTab*>(place(m_ui->tshTopOptions, new OptionsTab));
    m_about = static_cast<AboutTab*>(place(m_ui->tshTopAbout, new AboutTab));
}

void TfrmMainForm::bindLists()
{
    for (List l : kAllLists) {
        StringGrid& g = grid(l);
        applyLayoutTitles(g, listKind(l));
        GridView* view = gridView(l);
        // Until a list is read, its columns are as wide as their titles.
        const QFontMetrics fm(view->horizontalHeader()->font());
        for (int c = 0; c < g.colCount(); ++c)
            g.setColWidth(c, std::max(g.defaultColWidth(), fm.horizontalAdvance(g.cell(c, 0)) + 16));
        view->setGrid(&g);
        // One caption and one look for the refresh button of every list.
        refreshButton(l)->setText(QStringLiteral("Aktualisieren"));
        refreshButton(l)->setIcon(standardIcon(style(), QStyle::SP_BrowserReload));
        connect(refreshButton(l), &QPushButton::clicked, this, [this, l] {
            guarded([this, l] {
                // The handler may ask whether its own button started it (the reminder lists then read
                // every invoice file again).
                const bool outer = m_refreshByButton;
                m_refreshByButton = true;
                struct Back {
                    bool& flag;
                    bool value;
                    ~Back() { flag = value; }
                } back{m_refreshByButton, outer};
                refresh(l);
            });
        });
    }
    // The shared list-tab behaviour of the five record lists (refresh, filter, navigation).
    installListTabs(*this);
}

GridView* TfrmMainForm::gridView(List l) const
{
    return child<GridView>(this, QStringLiteral("stgTop%1ClientClientClientClient").arg(QLatin1String(listWord(l))));
}

QLineEdit* TfrmMainForm::filterEdit(List l) const
{
    return child<QLineEdit>(this, QStringLiteral("edtTop%1ClientFilter").arg(QLatin1String(listWord(l))));
}

QPushButton* TfrmMainForm::refreshButton(List l) const
{
    return child<QPushButton>(this, QStringLiteral("btnTop%1ClientClientTopRefresh").arg(QLatin1String(listWord(l))));
}

QPushButton* TfrmMainForm::selectButton(List l) const
{
    if (l == List::Article)
        return nullptr;
    const QString word = QLatin1String(listWord(l));
    const QString button = l == List::Customer ? QStringLiteral("ToBill") : QStringLiteral("Select");
    return child<QPushButton>(this, QStringLiteral("btnTop%1ClientClientTop%2").arg(word, button));
}

QWidget* TfrmMainForm::listSheet(List l) const
{
    return child<QWidget>(this, QLatin1String(listSheetName(l)));
}

QTabWidget* TfrmMainForm::tabWidgetOf(QWidget* sheet) const
{
    for (QTabWidget* tw : {static_cast<QTabWidget*>(pctTop()), pctTopReminderClient(), pctTopReportsClient()}) {
        if (tw->indexOf(sheet) >= 0)
            return tw;
    }
    return nullptr;
}

void TfrmMainForm::setListCaption(List l, const QString& caption)
{
    setSheetCaption(listSheet(l), caption);
}

void TfrmMainForm::setSheetCaption(QWidget* sheet, const QString& caption)
{
    if (QTabWidget* tw = tabWidgetOf(sheet)) {
        tw->setTabText(tw->indexOf(sheet), caption);
        tw->setTabToolTip(tw->indexOf(sheet), caption);
    }
}

void TfrmMainForm::setRefreshHandler(List l, std::function<void()> handler)
{
    m_refreshHandlers[size_t(l)] = std::move(handler);
}

void TfrmMainForm::refresh(List l)
{
    if (auto& h = m_refreshHandlers[size_t(l)])
        h();
}

void TfrmMainForm::resetAllLists()
{
    for (List l : kAllLists) {
        StringGrid& g = grid(l);
        GridUpdate update(g);
        g.setRowCount(2);
        g.clearRow(1);
        g.setRowHeight(1, g.defaultRowHeight());
        g.setCurrentRow(1);
    }
}

GuardedTabWidget* TfrmMainForm::pctTop() const { return m_ui->pctTop; }
QTabWidget* TfrmMainForm::pctTopReminderClient() const { return m_reminder->ui()->pctTopReminderClient; }
QTabWidget* TfrmMainForm::pctTopReportsClient() const { return m_reports->ui()->pctTopReportsClient; }
QLabel* TfrmMainForm::lblTop() const { return m_ui->lblTop; }
QComboBox* TfrmMainForm::companyList() const { return m_overview->ui()->cbxTopOverviewClientCompany; }

void TfrmMainForm::setActivePageSilently(QWidget* sheet)
{
    QTabWidget* tw = tabWidgetOf(sheet);
    if (!tw)
        return;
    m_silentPageChange = true;
    tw->setCurrentWidget(sheet);
    m_silentPageChange = false;
}

void TfrmMainForm::setSheetVisible(QWidget* sheet, bool visible)
{
    QTabWidget* tw = tabWidgetOf(sheet);
    if (!tw)
        return;
    m_silentPageChange = true;
    tw->setTabVisible(tw->indexOf(sheet), visible);
    m_silentPageChange = false;
}

void TfrmMainForm::setDefaultButton(QPushButton* button)
{
    if (m_defaultButton == button)
        return;
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (m_defaultButton)
        m_defaultButton->setDefault(true);
}

// ------------------------------------------------------------------------------------------------
// Company list

void TfrmMainForm::selectCompany(int index, bool atStartUp)
{
    QComboBox* cbx = companyList();
    {
        const QSignalBlocker block(cbx);
        cbx->setCurrentIndex(startup::companyIndexFor(index, cbx->count()));
    }
    appState().currentCompany = cbx->currentText();
    lblTop()->setText(QStringLiteral("Aktuelle Firma: ") + cbx->currentText());
    // The company is taken up: its folder is made here (when missing), as no lock or write makes it; by the
    // start-up only in a data folder in use, never in the empty mount point of a share not mounted yet.
    makeCompanyFolder(appState().dataPath, appState().currentCompany, atStartUp);
}

void TfrmMainForm::reloadCompanyList()
{
    const QString current = companyList()->currentText();
    const startup::CompanyList list = startup::readCompanyList(appState().dataPath);
    m_rejectedCompanies = list.rejected;
    {
        const QSignalBlocker block(companyList());
        companyList()->clear();
        companyList()->addItems(list.companies);
    }
    selectCompany(int(list.companies.indexOf(current)));
    if (m_hooks.companyExit)
        m_hooks.companyExit();
}

// ------------------------------------------------------------------------------------------------
// Start-up

void TfrmMainForm::closeEvent(QCloseEvent* e)
{
    // The locks this program still owes are given back, waiting for a removal turn that stands in the way
    // (shown when it lasts; "Abbrechen" leaves the rest). What stays is named, with how long it blocks at
    // most; the list stays in the local settings, and the next start gives those locks back.
    giveBackLeftLocks();
    const std::vector<ownlocks::LeftLock> left = ownlocks::leftLocks(QString());
    if (!left.empty())
        ui::messages().showMessage(leftAtCloseText(left));
    QMainWindow::closeEvent(e);
}

bool TfrmMainForm::event(QEvent* e)
{
    // The start-up belongs to the first paint; it runs queued, outside the paint, because it
    // may show modal windows.
    if (e->type() == QEvent::Paint && !m_startupDone && !m_startupQueued) {
        m_startupQueued = true;
        QTimer::singleShot(0, this, [this] { FormPaint(); });
    }
    return QMainWindow::event(e);
}

void TfrmMainForm::FormPaint()
{
    if (m_startupDone)
        return;
    m_startupBusy = true;
    m_startupDone = true;
    struct BusyReset {
        bool& flag;
        ~BusyReset() { flag = false; }
    } busyReset{m_startupBusy};

    try {
        AppState& st = appState();
        st.debugMode = startup::debugModeFromArguments(m_arguments);
        m_overview->ui()->memProfiler->setVisible(st.debugMode);
        setPalette(QApplication::palette());

        setActivePageSilently(m_ui->tshTopOverview);
        setActivePageSilently(m_reminder->ui()->tshTopReminderClientCurrentReminder);
        setActivePageSilently(m_reports->ui()->tshTopReportsClientInvoice);

        for (List l : {List::Invoice, List::CurrentReminder, List::FirstReminder, List::SecondReminder})
            applyLayoutTitles(grid(l), RecordKind::Invoice);

        const startup::Environment env = m_hooks.environment ? m_hooks.environment() : startup::systemEnvironment();
        const startup::Result r = startup::readStartupSettings(env);
        st.portableMode = r.portableMode;
        st.localSysDataPath = r.localSysDataPath;
        m_options->ui()->edtTopOptionsClientDataBaseLokal->setText(r.localSysDataPath);
        if (!r.ok()) {
            ui::messages().plainMessage(r.errorText);
            if (m_hooks.exitProgram)
                m_hooks.exitProgram(r.exitCode);
            else
                QCoreApplication::exit(r.exitCode);
            return;
        }
        st.dataPath = r.dataPath;
        m_options->ui()->edtTopOptionsClientDataBase->setText(r.dataPath);
        // The locks a run before this one could not give back (kept in the local settings): given back now,
        // each with one try; what stays is tried again with the next lock in its folder and at the close.
        takeUpLeftLocksOfLastRun();
        showTextStarts(m_options);

        m_rejectedCompanies = r.companyList.rejected;
        {
            const QSignalBlocker block(companyList());
            companyList()->clear();
            companyList()->addItems(r.companyList.companies);
        }
        selectCompany(r.companyIndex, true);
        st.currentCustomerLine.clear();

        if (m_hooks.companyExit)
            m_hooks.companyExit();
        ResetOverview(true);
        companyList()->setFocus();
        if (m_hooks.overviewTimeSpanChange)
            m_hooks.overviewTimeSpanChange();
        if (m_hooks.reportsTimeSpanChange)
            m_hooks.reportsTimeSpanChange();

        m_rightsLoading = true;
        struct RightsReset {
            bool& flag;
            ~RightsReset() { flag = false; }
        } rightsReset{m_rightsLoading};
        if (m_hooks.login)
            m_hooks.login();
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

// ------------------------------------------------------------------------------------------------
// Tabs

bool TfrmMainForm::pctTopChanging() const { return !m_startupBusy; }

void TfrmMainForm::pctTopChange()
{
    QWidget* page = pctTop()->currentWidget();
    auto showList = [this](List l) {
        if (QPushButton* b = selectButton(l))
            setDefaultButton(b);
        if (gridNotLoaded(grid(l)))
            refresh(l);
    };
    if (page == m_ui->tshTopAbout) {
        showAbout();
    } else if (page == m_ui->tshTopOverview) {
        showProfilerReport();
    } else if (page == m_ui->tshTopCustomer) {
        showList(List::Customer);
    } else if (page == m_ui->tshTopArticle) {
        showList(List::Article);
    } else if (page == m_ui->tshTopCalculation) {
        showList(List::Calculation);
    } else if (page == m_ui->tshTopMeasuring) {
        showList(List::Measuring);
    } else if (page == m_ui->tshTopInVoice) {
        showList(List::Invoice);
    } else if (page == m_ui->tshTopReminder) {
        // The reminder lists are built from the invoice list's rows.
        if (gridNotLoaded(grid(List::Invoice)))
            refresh(List::Invoice);
        const int sub = pctTopReminderClient()->currentIndex();
        const List shown = sub == 1 ? List::FirstReminder : sub == 2 ? List::SecondReminder : List::CurrentReminder;
        setDefaultButton(selectButton(shown));
        refresh(List::CurrentReminder);
        refresh(List::FirstReminder);
        refresh(List::SecondReminder);
    } else if (page == m_ui->tshTopMails) {
        showMails();
    } else if (page == m_ui->tshTopReports) {
        if (m_hooks.reportsPageChange)
            m_hooks.reportsPageChange();
    }
}

void TfrmMainForm::pctTopReminderClientChange()
{
    if (pctTop()->currentWidget() != m_ui->tshTopReminder)
        return;
    const int sub = pctTopReminderClient()->currentIndex();
    const List shown = sub == 1 ? List::FirstReminder : sub == 2 ? List::SecondReminder : List::CurrentReminder;
    setDefaultButton(selectButton(shown));
    if (gridNotLoaded(grid(shown)))
        refresh(shown);
}

void TfrmMainForm::showAbout()
{
    auto* a = m_about->ui();
    if (!m_aboutSuffixAdded) {
        a->Label2->setText(a->Label2->text() + mainform::aboutVersionSuffix());
        m_aboutSuffixAdded = true;
    }
    const platform::MemoryStatus m = platform::memoryStatus();
    a->PhysMem->setText(mainform::formatKiloBytes(double(m.totalPhysBytes) / 1024.0));
    a->FreeRes->setText(QStringLiteral("%1 %").arg(m.memoryLoadPercent));
    a->lblFreeForApp->setText(mainform::formatKiloBytes(double(m.availPhysBytes) / 1024.0));
    a->ProgramMem->setText(mainform::formatKiloBytes(double(m.processBytes) / 1024.0));
}

void TfrmMainForm::showProfilerReport()
{
    if (!appState().debugMode)
        return;
    QString report;
    ProfilerReport(report);
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (report.endsWith(QLatin1Char('\n')))
        report.chop(1);
    m_overview->ui()->memProfiler->appendPlainText(report);
}

void TfrmMainForm::showMails()
{
    auto* m = m_mails->ui();
    try {
        // A key the company does not have gives an empty text, never the text another company left
        // in the control. Showing the texts is no edit: nothing is stored until the user changes one.
        const mainform::MailTexts t = mainform::readMailTexts(
            mainform::commonSettingsFile(appState().dataPath, companyList()->currentText()), {});
        m->edtTopSendMailClientClientClientSubject->setText(t.subject);
        m->edtTopSendMailClientClientClientTestMail->setText(t.testMail);
        m->memTopSendMailClientClientClientBody->setPlainText(t.body);
        m->memTopSendMailClientClientClientBody->document()->setModified(false);
        showTextStarts(m_mails);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

void TfrmMainForm::clearFilter(List l)
{
    // Emptying the filter shows every row again through the filter's change handler, also when
    // the edit was empty already (a state filter may still hide rows).
    QLineEdit* e = filterEdit(l);
    if (e->text().isEmpty())
        emit e->textChanged(QString());
    else
        e->clear();
}

void TfrmMainForm::LoadAllTabs(QObject* sender)
{
    auto loadOrClear = [this](List l) {
        if (gridNotLoaded(grid(l)))
            refresh(l);
        else
            clearFilter(l);
    };
    const QString from = sender ? sender->objectName() : QString();
    loadOrClear(List::Article);
    if (from != QLatin1String("btnTopCalculationClientClientTopDelete"))
        loadOrClear(List::Calculation);
    loadOrClear(List::Invoice);
    if (from != QLatin1String("btnTopCustomerClientClientTopDelete"))
        loadOrClear(List::Customer);
    refresh(List::CurrentReminder);
    refresh(List::FirstReminder);
    refresh(List::SecondReminder);
    loadOrClear(List::Measuring);
}

void TfrmMainForm::ResetOverview(bool withCaptions)
{
    for (const char* name : kOverviewFigures) {
        if (auto* l = child<QLabel>(m_overview, QLatin1String(name)))
            l->setText(QStringLiteral("..."));
    }
    if (withCaptions) {
        for (const SheetCaption& c : kListCaptions) {
            setSheetCaption(child<QWidget>(this, QLatin1String(c.sheet)), QString::fromUtf8(c.caption));
        }
    }
    ui::busy().processEvents();
}

// ------------------------------------------------------------------------------------------------
// Options and About

void TfrmMainForm::btnTopOptionsClientDataBaseClick()
{
    const QString chosen = m_hooks.selectDirectory
                               ? m_hooks.selectDirectory()
                               : chooseFolder(this, QStringLiteral("Datenordner wählen"), appState().dataPath);
    if (chosen.isEmpty())
        return;
    m_options->ui()->edtTopOptionsClientDataBase->setText(chosen);
    m_options->ui()->edtTopOptionsClientDataBase->setCursorPosition(0);
    appState().dataPath = withTrailingSlash(chosen);
    guarded([&] {
        IniFile local(appState().localSysDataPath + QStringLiteral("DEFAULTS.INI"));
        local.setCreateFolders(true);
        local.writeString(QStringLiteral("Common"), QStringLiteral("PathToDataBase"), chosen);
    });
    // Nothing of the old folder may stay on screen while writes go to the new one.
    resetAllLists();
    ResetOverview(true);
    guarded([this] { reloadCompanyList(); });
}

void TfrmMainForm::btnTopOptionsClientDataBaseLokalClick()
{
    const QString text = m_options->ui()->edtTopOptionsClientDataBaseLokal->text();
    const QString folder = text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty())
        return;
    const bool opened = m_hooks.openFolder ? m_hooks.openFolder(folder) : desktop::openFolder(folder);
    if (!opened)
        ui::messages().showMessage(desktop::folderNotOpenedText(folder));
}

void TfrmMainForm::lblPelworthClick()
{
    const QString url = mainform::makerPageUrl(m_about->ui()->lblPelworth->text());
    const bool opened = m_hooks.openWebPage ? m_hooks.openWebPage(url) : desktop::openWebPage(url);
    if (!opened)
        ui::messages().showMessage(desktop::webPageNotOpenedText(url));
}

bool TfrmMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_about->ui()->lblPelworth && e->type() == QEvent::MouseButtonRelease) {
        guarded([this] { lblPelworthClick(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TfrmMainForm::keyPressEvent(QKeyEvent* e)
{
    // Outside a dialog Qt has no default button: Return comes here when no control used it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
            m_defaultButton->click();
            e->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

void TfrmMainForm::btnTopOptionsClientOptionsClick()
{
    if (m_hooks.openOptions)
        m_hooks.openOptions();
    // The customer kinds may have changed: leaving the company list reads them again.
    if (m_hooks.companyExit)
        m_hooks.companyExit();
}
