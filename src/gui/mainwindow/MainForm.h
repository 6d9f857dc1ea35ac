#pragma once
#include "core/common/StringGrid.h"
#include "core/startup/StartupLogic.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class GridView;
class GuardedTabWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class OverviewTab;
class CustomerTab;
class ArticleTab;
class CalculationTab;
class InvoiceTab;
class ReminderTab;
class MeasuringTab;
class ReportsTab;
class MailsTab;
class OptionsTab;
class AboutTab;

namespace Ui {
class TfrmMainForm;
}

// The main window: the company label over the page control with its eleven tabs. Each tab's
// content is a widget of its own; the list grids are owned here and shown through GridViews.
//
// The start-up runs once, queued from the window's first paint. While it runs the user cannot
// change the main tab. Each list is read the first time its tab is shown, through a refresh
// handler that the list's code installs with setRefreshHandler().
//
// The window knows none of the features: each binds itself from its own folder through this
// class's lists, tabs and hooks, and gui/app/MainWindowAssembly.h installs them in their order.
class TfrmMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The lists of the main window: five record lists and the three reminder lists.
    enum class List { Customer, Article, Calculation, Invoice, Measuring, CurrentReminder, FirstReminder, SecondReminder };
    static constexpr int ListCount = 8;

    // Points where later parts of the program plug in. Unset hooks do nothing (or use the
    // system where said).
    struct Hooks {
        std::function<void()> login;                   // logs the user in; unset: all rights stay on
        std::function<void()> companyExit;             // leaving the company list: remember it, read its kinds
        std::function<void()> overviewTimeSpanChange;  // run once at start
        std::function<void()> reportsTimeSpanChange;   // run once at start
        std::function<void()> reportsPageChange;       // the reports tab was shown
        std::function<void()> openOptions;             // the company settings of the current company
        std::function<startup::Environment()> environment;   // unset: the running machine
        std::function<void(int)> exitProgram;                // unset: ends the event loop with the code
        std::function<QString()> selectDirectory;            // unset: the folder dialog; "" = cancelled
        std::function<bool(const QString&)> openFolder;      // unset: desktop::openFolder
        std::function<bool(const QString&)> openWebPage;     // unset: desktop::openWebPage (https only)
    };

    explicit TfrmMainForm(QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    Hooks& hooks() { return m_hooks; }
    // Command line as QCoreApplication::arguments() gives it (program first).
    void setArguments(const QStringList& args) { m_arguments = args; }

    // --- Lists
    StringGrid& grid(List l) { return m_grids[size_t(l)]; }
    GridView* gridView(List l) const;
    QLineEdit* filterEdit(List l) const;
    QPushButton* refreshButton(List l) const;
    // The button that becomes the default button with the list (nullptr for the articles).
    QPushButton* selectButton(List l) const;
    // The tab sheet whose caption counts the list (for the reminders: their sub-page).
    QWidget* listSheet(List l) const;
    void setListCaption(List l, const QString& caption);
    // A tab's caption, also its hint (a long caption is shortened on the tab).
    void setSheetCaption(QWidget* sheet, const QString& caption);
    // The list's refresh (its refresh button runs it too). Unset: nothing happens.
    void setRefreshHandler(List l, std::function<void()> handler);
    void refresh(List l);
    // True while a list's refresh runs because its own refresh button was pressed.
    bool refreshByButton() const { return m_refreshByButton; }
    // Every list back to "not loaded" (two rows, row 1 empty): a company switch, another data folder.
    void resetAllLists();

    // --- Tabs and controls
    GuardedTabWidget* pctTop() const;
    QTabWidget* pctTopReminderClient() const;
    QTabWidget* pctTopReportsClient() const;
    QLabel* lblTop() const;
    QComboBox* companyList() const;  // cbxTopOverviewClientCompany
    OverviewTab* overviewTab() const { return m_overview; }
    CustomerTab* customerTab() const { return m_customer; }
    ArticleTab* articleTab() const { return m_article; }
    CalculationTab* calculationTab() const { return m_calculation; }
    InvoiceTab* invoiceTab() const { return m_invoice; }
    ReminderTab* reminderTab() const { return m_reminder; }
    MeasuringTab* measuringTab() const { return m_measuring; }
    ReportsTab* reportsTab() const { return m_reports; }
    MailsTab* mailsTab() const { return m_mails; }
    OptionsTab* optionsTab() const { return m_options; }
    AboutTab* aboutTab() const { return m_about; }
    // Shows a tab sheet (of pctTop or a sub-page control) without running its change handler.
    void setActivePageSilently(QWidget* sheet);
    // Shows or hides a tab sheet (rights); a current page that moves away runs no change handler.
    void setSheetVisible(QWidget* sheet, bool visible);
    // The button that Return presses in this window (nullptr: none).
    QPushButton* defaultButton() const { return m_defaultButton; }
    void setDefaultButton(QPushButton* button);

    // --- Company list
    // Reads the company list of the data folder again; keeps the company when it is still listed,
    // else selects the first. Throws ZError when the shared settings cannot be read.
    void reloadCompanyList();
    // Selects an entry of the company list and shows it in lblTop.
    // `atStartUp`: the company the start-up takes up by itself (its folder is made only in a data folder in use).
    void selectCompany(int index, bool atStartUp = false);
    // Company names of the shared file that were skipped as no allowed name (last reading).
    const QStringList& rejectedCompanies() const { return m_rejectedCompanies; }

    // --- State of the start-up
    bool startupDone() const { return m_startupDone; }
    bool startupBusy() const { return m_startupBusy; }
    void setStartupBusy(bool on) { m_startupBusy = on; }
    // True while the login shows a user's rights, so that the rights boxes do not write back.
    bool rightsLoading() const { return m_rightsLoading; }
    void setRightsLoading(bool on) { m_rightsLoading = on; }

    // --- Handlers
    void FormPaint();                   // the start-up; runs once
    bool pctTopChanging() const;        // may the user change the main tab now?
    void pctTopChange();                // the main tab now shown
    void pctTopReminderClientChange();  // the reminder sub-page now shown
    // Loads every list not loaded yet; `sender` may be the customers' or calculations' delete button.
    void LoadAllTabs(QObject* sender = nullptr);
    void ResetOverview(bool withCaptions);
    void btnTopOptionsClientDataBaseClick();
    void btnTopOptionsClientDataBaseLokalClick();
    // Opens the company settings of the current company; afterwards its customer kinds are read again.
    void btnTopOptionsClientOptionsClick();
    void lblPelworthClick();

protected:
    bool event(QEvent* e) override;
    // Closing: the locks this program could not give back (its folders took no writes) are given back
    // now, at the latest.
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildTabs();
    void bindLists();
    void showAbout();
    void showMails();
    void showProfilerReport();
    void clearFilter(List l);
    QTabWidget* tabWidgetOf(QWidget* sheet) const;

    std::unique_ptr<Ui::TfrmMainForm> m_ui;
    OverviewTab* m_overview = nullptr;
    CustomerTab* m_customer = nullptr;
    ArticleTab* m_article = nullptr;
    CalculationTab* m_calculation = nullptr;
    InvoiceTab* m_invoice = nullptr;
    ReminderTab* m_reminder = nullptr;
    MeasuringTab* m_measuring = nullptr;
    ReportsTab* m_reports = nullptr;
    MailsTab* m_mails = nullptr;
    OptionsTab* m_options = nullptr;
    AboutTab* m_about = nullptr;

    std::array<StringGrid, ListCount> m_grids;
    std::array<std::function<void()>, ListCount> m_refreshHandlers;
    Hooks m_hooks;
    QStringList m_arguments;
    QStringList m_rejectedCompanies;
    QPushButton* m_defaultButton = nullptr;
    bool m_startupQueued = false;
    bool m_startupDone = false;
    bool m_startupBusy = false;
    bool m_rightsLoading = false;
    bool m_silentPageChange = false;
    bool m_refreshByButton = false;
    bool m_aboutSuffixAdded = false;
};
