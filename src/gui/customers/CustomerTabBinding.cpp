#include "gui/customers/CustomerTabBinding.h"

#include "core/common/AppState.h"
#include "core/lists/GridFilter.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/customers/CustomerStoreBinding.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using List = TfrmMainForm::List;

namespace {

QString companyOf(const TfrmMainForm& form)
{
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
            if (gridHoldsEveryRecord(m_form.grid(r.list), idColumn(r.kind), folder, failed))
                continue;
            // A list loaded earlier may miss what another computer has added since: read it again
            // now, and refuse only when it still cannot be read completely.
            m_form.refresh(r.list);
            if (!gridHoldsEveryRecord(m_form.grid(r.list), idColumn(r.kind), folder, failed))
                return false;
        }
        return true;
    }

    std::vector<Linked> lists() const override
    {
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
    m_store = std::make_unique<FolderCustomerStore>([this] { return customerFolder(); });
    m_links = std::make_unique<MainFormLinkedLists>(form);
    CustomerTab* tab = form.customerTab();
    tab->bind(&form.grid(List::Customer), m_store.get(), m_links.get());
    tab->editor()->isValidMailAddress = [](const QString& a) { return IsValidMailAddress(a); };

    auto& h = tab->hooks();
    h.companyName = [this] { return companyOf(m_form); };
    h.setTopLabel = [this](const QString& text) { m_form.lblTop()->setText(text); };
    h.setCurrentLine = [](const QString& line) { appState().currentCustomerLine = line; };
    h.showCustomerDocuments = [this](int target, const QString& id) { showCustomerDocuments(target, id); };
    // The rights of the logged-in user, asked at the moment of use.
    h.canCreateCalculation = [] { return CanCreateCalculation(); };
    h.canCreateInvoice = [] { return CanCreateInvoice(); };
    h.canCreateMeasuring = [] { return CanCreateMeasuring(); };
    h.canViewCalculation = [] { return CanViewCalculation(); };
    h.canViewInvoice = [] { return CanViewInvoice(); };
    h.canViewMeasuring = [] { return hasRight(Right::MeasuringView); };
    h.canCreateCustomer = [] { return hasRight(Right::CustomerCreate); };
    h.canDeleteCustomer = [] { return hasRight(Right::CustomerDelete); };

    // The shared list behaviour (refresh, filter, selection, navigation) with the customers' own steps.
    ListTabBinding* list = listTabBinding(form, List::Customer);
    Q_ASSERT(list);
    auto& lh = list->tab().hooks();
    lh.afterSelection = [tab](int) { tab->stgTopCustomerClientClientClientClientAfterSelection(); };
    lh.insertRecord = [this, tab] {
        tab->btnTopCustomerClientClientTopInsertClick(m_form.filterEdit(List::Customer));
    };
    lh.resetStateFilter = [this, tab] {
        // "Alle": every row is shown again, also those that only the state filter had hidden.
        tab->resetStateFilter();
        StringGrid& g = m_form.grid(List::Customer);
        for (int r = 1; r < g.rowCount(); ++r)
            g.setRowHeight(r, g.defaultRowHeight());
    };
    lh.afterRead = [tab](bool read) {
        // Only a list read again from its files has no new rows any more; after a failed read an
        // unsaved new row stays new, so its first save still cannot overwrite another customer.
        if (read)
            tab->editor()->forgetRowStates();
    };
    lh.stateFilter = [tab](GridFilter& f) {
        // "Alle" lets every row through; item i the rows whose status is i - 1.
        f.statusMask = tab->stateFilterIndex();
        f.statusMode = 1;
        f.invert = false;
    };
    h.filterChange = [list] { list->tab().filterChanged(); };
    h.appendRow = [this] { AppendGridRow(m_form.grid(List::Customer), ColCustomerId, ColCustomerLastChanged); };
    h.updateCaption = [this, list] {
        m_form.setListCaption(List::Customer, lists::ListCaption(list->tab().spec(), m_form.grid(List::Customer)));
    };
}

CustomerTabBinding::~CustomerTabBinding() = default;

QString CustomerTabBinding::customerFolder() const
{
    return recordFolder(appState().dataPath, companyOf(m_form), RecordKind::Customer);
}

void CustomerTabBinding::showCustomerDocuments(int target, const QString& id)
{
    static const struct {
        List list;
        const char* sheet;
        int customerCol;
    } targets[] = {{List::Calculation, "tshTopCalculation", ColCalculationCustomerID},
                   {List::Invoice, "tshTopInVoice", ColInvoiceCustomerID},
                   {List::Measuring, "tshTopMeasuring", ColMeasuringCustomerID}};
    if (target < 0 || target > 2)
        return;
    QLineEdit* edit = m_form.filterEdit(targets[target].list);
    QWidget* sheet = m_form.findChild<QWidget*>(QLatin1String(targets[target].sheet));
    // The target list compares its customer-id column only, for the duration of this work; however
    // the steps end, all columns count again and the edit is shown again.
    FilterColumn = targets[target].customerCol;
    struct Restore {
        QLineEdit* e;
        ~Restore()
        {
            FilterColumn = -1;
            e->setVisible(true);
        }
    } restore{edit};
    edit->setVisible(false);
    ui::busy().processEvents();
    // A text no customer id equals, so that the id below is a change of the text.
    edit->setText(QStringLiteral("QUARKSTRUDELSAHNESCHNITTENFEST"));
    m_form.pctTop()->showPage(sheet);  // runs the tab change, which loads the list
    edit->setText(id);
    ui::busy().processEvents();
}

CustomerTabBinding* bindCustomerTab(TfrmMainForm& form)
{
    return new CustomerTabBinding(form);
}
