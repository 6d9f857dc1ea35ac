/*
 * Connects the main window's customer tab to a customer store, to the grids checked for links and
 * to the window's controls. The constructor builds a folder store whose folder follows the
 * selected company, binds the tab to the customer grid and fills the tab's hooks. refresh reloads
 * the customer list from that folder. showCustomerDocuments switches to the calculation, invoice
 * or measuring list filtered by a customer id. The binding is a QObject child of the form.
 */
#include "mainwindow/CustomerTabBinding.h"

#include "common/AppState.h"
#include "common/StringGrid.h"
#include "common/TextUtils.h"
#include "common/UiPorts.h"
#include "common/widgets/GridView.h"
#include "mainwindow/CustomerFields.h"
#include "mainwindow/CustomerStoreBinding.h"
#include "mainwindow/GuardedTabWidget.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/tabs/CustomerTab.h"
#include "store/GridLayouts.h"
#include "store/Locks.h"
#include "store/RecordReaders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using List = TfrmMainForm::List;

namespace {

QString companyOf(const TfrmMainForm& form)
{
    // The company is read from the combo box on each call, so folders follow a change of company.
    return form.companyList()->currentText();
}

// The lists that the delete's link rule checks, loaded through the main window; a list is complete
// when its grid holds every record file of its folder.
class MainFormLinkedLists : public CustomerLinkedLists {
public:
    explicit MainFormLinkedLists(TfrmMainForm& form) : m_form(form) {}

    bool loadAll(CustomerLockInfo& failed) override
    {
        m_form.LoadAllTabs(m_form.customerTab()->findChild<QPushButton*>(QStringLiteral("btnTopCustomerClientClientTopDelete")));
        const struct {
            List list;
            RecordKind kind;
        } read[] = {{List::Calculation, RecordKind::Calculation},
                    {List::Invoice, RecordKind::Invoice},
                    {List::Measuring, RecordKind::Measuring}};
        for (const auto& r : read) {
            const QString folder = recordFolder(appState().dataPath, companyOf(m_form), r.kind);
            // Stops at the first list whose grid fails the check; failed is handed on to
            // gridHoldsEveryRecord.
            if (!gridHoldsEveryRecord(m_form.grid(r.list), idColumn(r.kind), folder, failed))
                return false;
        }
        return true;
    }

    std::vector<Linked> lists() const override
    {
        // loadAll checks three lists, but the link check also covers the three reminder grids,
        // which use the invoice customer-id column.
        return {{&m_form.grid(List::Calculation), ColCalculationCustomerID},
                {&m_form.grid(List::Invoice), ColInvoiceCustomerID},
                {&m_form.grid(List::CurrentReminder), ColInvoiceCustomerID},
                {&m_form.grid(List::FirstReminder), ColInvoiceCustomerID},
                {&m_form.grid(List::SecondReminder), ColInvoiceCustomerID},
                {&m_form.grid(List::Measuring), ColMeasuringCustomerID}};
    }

private:
    TfrmMainForm& m_form;
};

} // namespace

CustomerTabBinding::CustomerTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    // The store gets a function rather than a path, so the folder is worked out from the company
    // selected at the time of the call.
    m_store = std::make_unique<FolderCustomerStore>([this] { return customerFolder(); });
    m_links = std::make_unique<MainFormLinkedLists>(form);
    CustomerTab* tab = form.customerTab();
    // m_store and m_links are owned by this binding and handed to the tab as raw pointers, so they
    // live as long as the binding.
    tab->bind(&form.grid(List::Customer), m_store.get(), m_links.get());
    tab->editor()->isValidMailAddress = [](const QString& a) { return IsValidMailAddress(a); };

    auto& h = tab->hooks();
    h.companyName = [this] { return companyOf(m_form); };
    h.setTopLabel = [this](const QString& text) { m_form.lblTop()->setText(text); };
    h.setCurrentLine = [](const QString& line) { appState().currentCustomerLine = line; };
    h.showCustomerDocuments = [this](int target, const QString& id) { showCustomerDocuments(target, id); };
    // The form reaches refresh for the customer list through this handler.
    form.setRefreshHandler(List::Customer, [this] { refresh(); });
}

CustomerTabBinding::~CustomerTabBinding() = default;

QString CustomerTabBinding::customerFolder() const
{
    return recordFolder(appState().dataPath, companyOf(m_form), RecordKind::Customer);
}

void CustomerTabBinding::refresh()
{
    CustomerTab* tab = m_form.customerTab();
    StringGrid& grid = m_form.grid(List::Customer);
    GridView* view = m_form.gridView(List::Customer);
    ui::BusyCursor busy;
    view->setVisible(false);
    // The view is hidden during the reload and shown again in a destructor, so it comes back even
    // if a step throws.
    struct ShowAgain {
        GridView* v;
        ~ShowAgain() { v->setVisible(true); }
    } showAgain{view};

    grid.setCurrentRow(1);
    m_form.filterEdit(List::Customer)->clear();
    tab->resetStateFilter();
    grid.clearRow(1);
    tab->editor()->forgetRowStates();
    QDateTime since;
    QString worker;
    const QString folder = customerFolder();
    // On false, the worker and since values filled in by the read go into the lock message.
    if (!ReadAllCustomerData(folder, grid, GetLocalComputerName(), since, worker))
        ShowFolderLockMessage(folder, worker, since);
    // Widths and hidden rows of the reloaded grid reach the view before the current row is set to
    // the first data row again.
    view->syncFromGrid();
    grid.setCurrentRow(1);
    tab->stgTopCustomerClientClientClientClientAfterSelection();
    // updateCaption is optional, and an unset hook is skipped.
    if (tab->hooks().updateCaption)
        tab->hooks().updateCaption();
}

void CustomerTabBinding::showCustomerDocuments(int target, const QString& id)
{
    static const struct {
        List list;
        const char* sheet;
    } targets[] = {{List::Calculation, "tshTopCalculation"}, {List::Invoice, "tshTopInVoice"},
                   {List::Measuring, "tshTopMeasuring"}};
    // target indexes the table: 0 is calculations, 1 invoices and 2 measurings; any other value
    // does nothing.
    if (target < 0 || target > 2)
        return;
    QLineEdit* edit = m_form.filterEdit(targets[target].list);
    QWidget* sheet = m_form.findChild<QWidget*>(QLatin1String(targets[target].sheet));
    // However the steps end, the edit is shown again.
    struct Restore {
        QLineEdit* e;
        ~Restore() { e->setVisible(true); }
    } restore{edit};
    // The edit stays hidden while its text changes twice, and processEvents lets pending events
    // run with it hidden.
    edit->setVisible(false);
    ui::busy().processEvents();
    // A text no customer id equals, so that the id below is a change of the text.
    edit->setText(QStringLiteral("QUARKSTRUDELSAHNESCHNITTENFEST"));
    // Order matters: the tab change comes between the two texts, so the list is loaded before the
    // id is set and setting the id is still a change.
    m_form.pctTop()->setCurrentWidget(sheet);  // runs the tab change, which loads the list
    edit->setText(id);
    ui::busy().processEvents();
}

// The caller gets a raw pointer; the form, as the QObject parent, owns the binding.
CustomerTabBinding* bindCustomerTab(TfrmMainForm& form)
{
    return new CustomerTabBinding(form);
}
