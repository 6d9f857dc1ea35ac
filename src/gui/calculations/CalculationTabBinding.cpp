/*
 * Wires the main window's calculations, invoices and customers tabs to one shared
 * document-creation object and one calculation-actions object. The constructor fills two hook
 * bundles with lambdas that read grids, detail edits and user rights from the form. It moves the
 * bundles into those two objects, then connects the calculation tab's buttons and grid double
 * click to them through guarded calls. The invoices tab's insert and the customers tab's
 * new-document code run the same creation roads, so every new calculation or invoice passes
 * through m_creation. The binding is a child of the form with a fixed object name, which is how
 * calculationTabBinding() finds it again.
 */
#include "gui/calculations/CalculationTabBinding.h"

#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/customers/CustomerTabBinding.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "gui/documents/DocumentLauncher.h"
#include "gui/invoices/InvoiceTabBinding.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "gui/widgets/GridView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using List = TfrmMainForm::List;
using calculations::Road;
using calculations::Trigger;
using ui::guarded;

namespace {

// Searches every descendant of root by object name; a missing edit gives an empty string, so a
// source line simply gets an empty field.
QString editText(QObject* root, const QString& name)
{
    auto* e = root->findChild<QLineEdit*>(name);
    return e ? e->text() : QString();
}

} // namespace

CalculationTabBinding::CalculationTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("calculationTabBinding"));
    ListTabBinding* calcList = listTabBinding(form, List::Calculation);
    ListTabBinding* invoiceList = listTabBinding(form, List::Invoice);
    InvoiceTabBinding* invoiceTab = invoiceTabBinding(form);
    // Q_ASSERT checks only in debug builds, and all three pointers are dereferenced below, so the
    // calculation list, invoice list and invoice tab bindings must exist before this one is made.
    Q_ASSERT(calcList && invoiceList && invoiceTab);

    // The program's document editor; tests put a recorder in its place.
    m_openEditor = [this](const DocumentEditorRequest& r) { return OpenDocumentEditor(r, &m_form); };
    // Looks at m_openEditor on every call rather than copying it, so a recorder set through
    // openEditor() after construction still receives the requests; the editor's result is dropped
    // here.
    auto openEditor = [this](const DocumentEditorRequest& r) {
        if (m_openEditor)
            m_openEditor(r);
    };

    calculations::CreationHooks c;
    c.customers = &form.grid(List::Customer);
    c.calculations = &form.grid(List::Calculation);
    c.invoices = &form.grid(List::Invoice);
    c.calculationTab = &calcList->tab();
    c.invoiceTab = &invoiceList->tab();
    c.customerLine = [] { return appState().currentCustomerLine; };
    // Read at call time from the detail edits that showCurrentRow() fills; for example
    // "edtTopCalculationClient" + "CNumber" names the offer number edit.
    c.offerLine = [this] {
        const QString e = QStringLiteral("edtTopCalculationClient");
        return calculations::SourceLine(editText(&m_form, e + "CNumber"), editText(&m_form, e + "Company"),
                                        editText(&m_form, e + "Name"), editText(&m_form, e + "Netto"),
                                        editText(&m_form, e + "Created"));
    };
    c.invoiceLine = [this] {
        const QString e = QStringLiteral("edtTopInVoiceClient");
        return calculations::SourceLine(editText(&m_form, e + "CNumber"), editText(&m_form, e + "Company"),
                                        editText(&m_form, e + "Name"), editText(&m_form, e + "Netto"),
                                        editText(&m_form, e + "Created"));
    };
    c.chooseSource = [](const QString& customer, const QString& offer, const QString& invoice, bool canOffer,
                        bool canInvoice, bool canCustomer) {
        return frmSelectCalculationCreation().Execute(customer, offer, invoice, canOffer, canInvoice, canCustomer);
    };
    c.canViewCalculation = [] { return CanViewCalculation(); };
    c.canViewInvoice = [] { return CanViewInvoice(); };
    c.canViewCustomer = [] { return CanViewCustomer(); };
    c.canCreateCalculation = [] { return CanCreateCalculation(); };
    c.canCreateInvoice = [] { return CanCreateInvoice(); };
    // An unknown sheet name leaves the current tab as it is.
    c.showSheet = [this](const QString& sheet) {
        if (QWidget* w = m_form.findChild<QWidget*>(sheet))
            m_form.pctTop()->setCurrentWidget(w);  // runs the tab change, which loads its list
    };
    c.refreshInvoices = [this] { m_form.refresh(List::Invoice); };
    c.editCurrentInvoice = [invoiceTab] { invoiceTab->invoiceActions().openCurrent(); };
    // Unlike the wrapper above, this passes the editor's result on, and gives false when no editor
    // is set.
    c.openEditor = [this](const DocumentEditorRequest& r) { return m_openEditor && m_openEditor(r); };
    m_creation = std::make_unique<calculations::DocumentCreation>(std::move(c));

    calculations::CalculationHooks a;
    a.newCalculation = [this] { m_creation->run(Road::Calculation, Trigger::Other); };
    a.openEditor = openEditor;
    a.loadAllLists = [this] {
        m_form.LoadAllTabs(m_form.findChild<QPushButton*>(QStringLiteral("btnTopCalculationClientClientTopDelete")));
    };
    a.invoices = &form.grid(List::Invoice);
    a.reminders = {&form.grid(List::CurrentReminder), &form.grid(List::FirstReminder), &form.grid(List::SecondReminder)};
    a.invoiceFolder = [] { return currentRecordFolder(RecordKind::Invoice); };
    a.refreshInvoices = [this] { m_form.refresh(List::Invoice); };
    a.canCreateCalculation = [] { return CanCreateCalculation(); };
    a.canDeleteCalculation = [] { return hasRight(Right::CalculationDelete); };
    m_actions = std::make_unique<calculations::CalculationActions>(calcList->tab(), std::move(a));

    // The row argument is ignored because showCurrentRow() reads the grid's current row itself.
    calcList->tab().hooks().afterSelection = [this](int) { showCurrentRow(); };
    const lists::ListSpec& spec = calcList->tab().spec();
    auto button = [this, &spec](lists::ListButton b) {
        return m_form.findChild<QPushButton*>(spec.buttonName(b));
    };
    // A button missing from the form is skipped; each click runs its work inside guarded(), and
    // the lambda keeps its own copy of the work.
    auto onClick = [this](QPushButton* b, std::function<void()> work) {
        if (b)
            connect(b, &QPushButton::clicked, this, [work] { guarded(work); });
    };
    // Insert and ToBill both go through m_creation, differing in road and trigger; Select and
    // OrderConfirmation open the same current row, with true only for the order confirmation.
    onClick(button(lists::ListButton::Insert), [this] { m_creation->run(Road::Calculation, Trigger::OwnInsert); });
    onClick(button(lists::ListButton::ToBill), [this] { m_creation->run(Road::Invoice, Trigger::CalcToBill); });
    onClick(button(lists::ListButton::Select), [this] { m_actions->openCurrent(false); });
    onClick(button(lists::ListButton::OrderConfirmation), [this] { m_actions->openCurrent(true); });
    onClick(button(lists::ListButton::Delete), [this] { m_actions->deleteCurrent(); });
    connect(form.gridView(List::Calculation), &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { m_actions->openCurrent(false); }); });
    calcList->layoutButtonRow();

    // The invoices tab's insert (the choice dialog) and its edit on an empty row (a blank invoice).
    invoiceTab->hooks().newInvoice = [this](bool ownInsert) {
        // False comes from an edit on an empty row, which is run as Trigger::Other.
        m_creation->run(Road::Invoice, ownInsert ? Trigger::OwnInsert : Trigger::Other);
    };
    invoiceTab->hooks().openEditor = openEditor;

    // The customers tab's new document: an offer (0) or an invoice (1) for the selected customer,
    // after its list was read again; other codes go on to whoever handled them before.
    auto& ch = form.customerTab()->hooks();
    // The previous handler is captured before it is replaced, forming a chain: code 2 goes to it,
    // and with none set the code is dropped. Each list is refreshed before the road runs.
    ch.startDocument = [this, next = ch.startDocument](int code) {
        if (code == 0) {
            m_form.refresh(List::Calculation);
            m_creation->run(Road::Calculation, Trigger::CustomerToBill);
        } else if (code == 1) {
            m_form.refresh(List::Invoice);
            m_creation->run(Road::Invoice, Trigger::CustomerToBill);
        } else if (next) {
            next(code);
        }
    };
}

CalculationTabBinding::~CalculationTabBinding() = default;

void CalculationTabBinding::showCurrentRow()
{
    const StringGrid& g = m_form.grid(List::Calculation);
    const int row = g.currentRow();
    // Row 0 is the header; a current row of 0, -1 or at rowCount counts as invalid and blanks
    // every edit, while rowCount 2 with current row 1 shows row 1.
    const bool valid = row >= 1 && row < g.rowCount();
    auto cell = [&](int col) { return valid ? g.cell(col, row) : QString(); };
    const std::pair<const char*, int> edits[] = {
        {"CNumber", ColCalculationOrderNumber}, {"Company", ColCalculationFirma},    {"Name", ColCalculationName},
        {"Partner", ColCalculationPartner},     {"Adress0", ColCalculationAdressOne}, {"Adress1", ColCalculationAdressTwo},
        {"City", ColCalculationCity},           {"Country", ColCalculationCountry},   {"EMail", ColCalculationEMail},
        {"Netto", ColCalculationNetto},         {"Brutto", ColCalculationBrutto},     {"Created", ColCalculationCreateDate},
        {"LastChange", ColCalculationLastChanged},
    };
    // For example "Netto" fills edtTopCalculationClientNetto from ColCalculationNetto; edits not
    // found are skipped, and the cursor goes to 0 so long texts show from their start.
    for (const auto& [suffix, col] : edits)
        if (auto* e = m_form.findChild<QLineEdit*>(QStringLiteral("edtTopCalculationClient") + QLatin1String(suffix))) {
            e->setText(cell(col));
            e->setCursorPosition(0);
        }
    // The remark cell holds its line breaks escaped; they are restored for the memo.
    if (auto* m = m_form.findChild<QPlainTextEdit*>(QStringLiteral("memTopCalculationClientRemark")))
        m->setPlainText(UnescapeLineBreaks(cell(ColCalculationRemark)));
}

// The form owns the binding as its QObject parent, so the caller must not delete it.
CalculationTabBinding* bindCalculationTab(TfrmMainForm& form)
{
    return new CalculationTabBinding(form);
}

CalculationTabBinding* calculationTabBinding(TfrmMainForm& form)
{
    // Direct children only: returns nullptr until bindCalculationTab() has run for this form.
    return form.findChild<CalculationTabBinding*>(QStringLiteral("calculationTabBinding"), Qt::FindDirectChildrenOnly);
}
