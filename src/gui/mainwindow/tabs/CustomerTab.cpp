/*
 * Runs the customers tab sheet: a grid of customer rows, a detail panel of fourteen controls that
 * mirrors the selected row, and a button row. Selecting a row fills the panel and rebuilds the
 * current-customer line. Leaving a detail control hands the panel values to the CustomerEditor
 * that bind creates, and its result decides what the panel shows next. Rights checks, row
 * appending, filtering and opening other tabs go through the Hooks callbacks, and an unset hook is
 * skipped. Each handler reached from a signal runs inside guarded, so a thrown error ends in a
 * message box.
 */
#include "gui/mainwindow/tabs/CustomerTab.h"

#include "core/common/Error.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "gui/widgets/FocusLeave.h"
#include "gui/widgets/GridView.h"
#include "gui/widgets/MemoText.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "gui/widgets/StandardIcons.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"
#include "ui_CustomerTab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {
// An unset right counts as granted. A set right is asked anew on every call.
bool allowed(const std::function<bool()>& right)
{
    return !right || right();
}
} // namespace

CustomerTab::CustomerTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::CustomerTab>())
{
    m_ui->setupUi(this);
    auto& u = *m_ui;

    // Where the window is low, the detail side scrolls on its own and the list keeps its height.
    if (auto* row = qobject_cast<QBoxLayout*>(layout())) {
        QWidget* right = u.pnlTopCustomerClientRight;
        const int at = row->indexOf(right);
        const int stretch = row->stretch(at);
        row->removeWidget(right);
        QScrollArea* scroll = scrollAreaAround(right, QStringLiteral("scrTopCustomerClientRight"), this);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->insertWidget(at, scroll, stretch);
        // Both width limits add the vertical bar's width to the panel's own, so the bar never
        // covers content. With a minimum size hint of 300 and a bar 17 wide, the scroll area is at
        // least 317 wide.
        const int bar = scroll->verticalScrollBar()->sizeHint().width();
        scroll->setMinimumWidth(std::max(right->minimumWidth(), right->minimumSizeHint().width()) + bar);
        scroll->setMaximumWidth(std::max(right->maximumWidth(), right->minimumSizeHint().width()) + bar);
    }

    // Each group takes the radio buttons named prefix0 .. prefix(count-1) inside the box and gives
    // each one its number as id, so checkedId is the item index that panelValues writes.
    auto makeGroup = [this](QGroupBox* box, const QString& prefix, int count) {
        auto* g = new QButtonGroup(box);
        for (int i = 0; i < count; ++i)
            g->addButton(box->findChild<QRadioButton*>(prefix + QString::number(i)), i);
        return g;
    };
    m_status = makeGroup(u.rbxTopCustomerClientStatus, QStringLiteral("rbxTopCustomerClientStatus"), 4);
    m_kind = makeGroup(u.rbxTopCustomerClientKind, QStringLiteral("rbxTopCustomerClientKind"), 4);
    m_stateFilter = makeGroup(u.rgrTopCustomerClientRightTop, QStringLiteral("rgrTopCustomerClientRightTop"), 5);

    // The order follows panelValues, and the focus watcher reacts only to leaving one of these
    // fourteen controls.
    m_detailControls = {u.edtTopCustomerClientCompany,   u.edtTopCustomerClientName,     u.edtTopCustomerClientPartner,
                        u.edtTopCustomerClientAdress0,   u.edtTopCustomerClientAdress1,  u.edtTopCustomerClientCity,
                        u.edtTopCustomerClientCountry,   u.edtTopCustomerClientEMail,    u.edtTopCustomerClientNumber,
                        u.edtTopCustomerClientSalutation, u.rbxTopCustomerClientStatus, u.rbxTopCustomerClientKind,
                        u.memTopCustomerClientRemark,    u.edtTopCustomerClientLastChange};

    // Buttons of the list row: icons beside their short captions; the hints say what they do.
    QStyle* st = style();
    u.btnTopCustomerClientClientTopFirst->setIcon(standardIcon(st, QStyle::SP_MediaSkipBackward));
    u.btnTopCustomerClientClientTopPrior->setIcon(standardIcon(st, QStyle::SP_ArrowUp));
    u.btnTopCustomerClientClientTopNext->setIcon(standardIcon(st, QStyle::SP_ArrowDown));
    u.btnTopCustomerClientClientTopLast->setIcon(standardIcon(st, QStyle::SP_MediaSkipForward));
    u.btnTopCustomerClientClientTopInsert->setIcon(standardIcon(st, QStyle::SP_FileIcon));
    u.btnTopCustomerClientClientTopDelete->setIcon(standardIcon(st, QStyle::SP_TrashIcon));
    u.btnTopCustomerClientClientTopRefresh->setIcon(standardIcon(st, QStyle::SP_BrowserReload));
    u.btnTopCustomerClientClientTopToBill->setIcon(standardIcon(st, QStyle::SP_FileDialogDetailedView));

    // Insert passes its own button as sender, so only a real click moves the focus into the
    // company field.
    connect(u.btnTopCustomerClientClientTopInsert, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopCustomerClientClientTopInsertClick(m_ui->btnTopCustomerClientClientTopInsert); }); });
    connect(u.btnTopCustomerClientClientTopDelete, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopCustomerClientClientTopDeleteClick(); }); });
    connect(u.btnTopCustomerClientClientTopToBill, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopCustomerClientClientTopToBillClick(); }); });
    // Double-clicking a grid row opens the same creation choice as the to-bill button.
    connect(u.stgTopCustomerClientClientClientClient, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { btnTopCustomerClientClientTopToBillClick(); }); });
    // The three view buttons share one handler, which tells them apart by the captured button.
    for (QPushButton* b : {u.btnTopCustomerClientViewCalculations, u.btnTopCustomerClientViewInvoices,
                           u.btnTopCustomerClientViewMeasuring})
        connect(b, &QPushButton::clicked, this,
                [this, b] { guarded([this, b] { btnTopCustomerClientViewCalculationsInvoicesClick(b); }); });
    connect(u.btnTopCustomerClientSendMail, &QPushButton::clicked, this, [this] {
        if (m_hooks.sendMail)
            guarded([this] { m_hooks.sendMail(); });
    });
    // The state filter runs the filter change on a choice of the user, not on the reset of a refresh.
    // (The filter edit, the grid's selection and the navigation buttons belong to the shared list
    // behaviour.)
    connect(m_stateFilter, &QButtonGroup::idClicked, this, [this] {
        if (m_hooks.filterChange)
            guarded([this] { m_hooks.filterChange(); });
    });

    // Leaving a detail control is noticed through the application-wide focus change, wherever the
    // focus goes next.
    connect(qApp, &QApplication::focusChanged, this, &CustomerTab::onFocusChanged);
}

CustomerTab::~CustomerTab() = default;

// Only std::exception and its subclasses are caught; the text goes to the plainError hook if it is
// set, otherwise to the shared plain message box.
template <class F>
void CustomerTab::guarded(F&& f)
{
    // No exception may cross the event loop: its text is shown in a plain message box.
    try {
        f();
    } catch (const std::exception& e) {
        if (m_hooks.plainError)
            m_hooks.plainError(errorText(e));
        else
            ui::messages().plainMessage(errorText(e));
    }
}

// A fresh editor is created only when both grid and store are given, otherwise the editor is
// dropped; until both are bound, saving and deleting do nothing.
void CustomerTab::bind(StringGrid* grid, CustomerStore* store, CustomerLinkedLists* links)
{
    m_grid = grid;
    m_store = store;
    m_links = links;
    m_editor = grid && store ? std::make_unique<CustomerEditor>(*grid, *store) : nullptr;
    // The view is pointed at the grid only when it shows another one, so a repeated bind leaves it
    // alone.
    auto* view = m_ui->stgTopCustomerClientClientClientClient;
    if (grid && view->grid() != grid)
        view->setGrid(grid);
}

void CustomerTab::setCustomerKindNames(const QStringList& names)
{
    // With fewer than four names, the remaining buttons get empty captions, because value returns
    // an empty string past the end.
    for (int i = 0; i < 4; ++i)
        m_kind->button(i)->setText(names.value(i));
}

int CustomerTab::stateFilterIndex() const
{
    // With no button checked, checkedId is -1, which is reported as 0, the "Alle" filter.
    const int id = m_stateFilter->checkedId();
    return id < 0 ? 0 : id;
}

void CustomerTab::resetStateFilter()
{
    m_stateFilter->button(0)->setChecked(true);
}

void CustomerTab::setGroupIndex(QButtonGroup* group, int index)
{
    // An index in range checks that button. A negative or unknown index, such as a cell whose item
    // is not known, unchecks every button below.
    if (index >= 0 && group->button(index)) {
        group->button(index)->setChecked(true);
        return;
    }
    // No item: an exclusive group cannot uncheck its last button directly.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    // The group is exclusive again, so the user's next click acts as a single choice.
    group->setExclusive(true);
}

// The values come in the order of m_detailControls. Each radio group gives its checked id as a
// number, "-1" when nothing is checked, and the remark memo is converted to its cell form.
QStringList CustomerTab::panelValues() const
{
    const auto& u = *m_ui;
    QStringList v;
    v << u.edtTopCustomerClientCompany->text() << u.edtTopCustomerClientName->text()
      << u.edtTopCustomerClientPartner->text() << u.edtTopCustomerClientAdress0->text()
      << u.edtTopCustomerClientAdress1->text() << u.edtTopCustomerClientCity->text()
      << u.edtTopCustomerClientCountry->text() << u.edtTopCustomerClientEMail->text()
      << u.edtTopCustomerClientNumber->text() << u.edtTopCustomerClientSalutation->text()
      << QString::number(m_status->checkedId()) << QString::number(m_kind->checkedId())
      << customerRemarkToCell(memoText(u.memTopCustomerClientRemark)) << u.edtTopCustomerClientLastChange->text();
    return v;
}

void CustomerTab::stgTopCustomerClientClientClientClientAfterSelection()
{
    // Rows below 1 or past the end leave the panel as it is.
    if (!m_grid)
        return;
    const int row = m_grid->currentRow();
    if (row < 1 || row >= m_grid->rowCount())
        return;
    auto& u = *m_ui;
    auto cell = [&](int col) { return m_grid->cell(col, row); };
    u.edtTopCustomerClientCompany->setText(cell(ColCustomerFirma));
    u.edtTopCustomerClientName->setText(cell(ColCustomerName));
    u.edtTopCustomerClientPartner->setText(cell(ColCustomerPartner));
    u.edtTopCustomerClientAdress0->setText(cell(ColCustomerAdressOne));
    u.edtTopCustomerClientAdress1->setText(cell(ColCustomerAdressTwo));
    u.edtTopCustomerClientCity->setText(cell(ColCustomerCity));
    u.edtTopCustomerClientCountry->setText(cell(ColCustomerCountry));
    u.edtTopCustomerClientEMail->setText(cell(ColCustomerEMail));
    u.edtTopCustomerClientNumber->setText(cell(ColCustomerNumber));
    u.edtTopCustomerClientSalutation->setText(cell(ColCustomerSalutation));
    // The status and kind cells are turned back into radio indices; a value that yields no valid
    // index clears the group.
    setGroupIndex(m_status, customerItemIndex(cell(ColCustomerStatus)));
    setGroupIndex(m_kind, customerItemIndex(cell(ColCustomerKind)));
    setMemoText(u.memTopCustomerClientRemark, customerRemarkToMemo(cell(ColCustomerRemark)));
    u.edtTopCustomerClientLastChange->setText(cell(ColCustomerLastChanged));
    // A long text shows its start. Only the fields filled here: the filter edit, and any field the
    // user is typing in, keep their text and caret.
    for (QLineEdit* e : {u.edtTopCustomerClientCompany, u.edtTopCustomerClientName, u.edtTopCustomerClientPartner,
                         u.edtTopCustomerClientAdress0, u.edtTopCustomerClientAdress1, u.edtTopCustomerClientCity,
                         u.edtTopCustomerClientCountry, u.edtTopCustomerClientEMail, u.edtTopCustomerClientNumber,
                         u.edtTopCustomerClientSalutation, u.edtTopCustomerClientLastChange})
        e->setCursorPosition(0);
    // The line is rebuilt from what the panel now shows, so it matches the selected row.
    rebuildCustomerLine();
}

void CustomerTab::rebuildCustomerLine()
{
    // The line is built from panelValues, so it reflects the panel's current contents. The top
    // label joins the companyName hook's text (empty when unset) with this line.
    m_currentLine = buildCustomerLine(panelValues());
    if (m_hooks.setCurrentLine)
        m_hooks.setCurrentLine(m_currentLine);
    if (m_hooks.setTopLabel)
        m_hooks.setTopLabel(customerTopLabel(m_hooks.companyName ? m_hooks.companyName() : QString(), m_currentLine));
}

QWidget* CustomerTab::detailControlOf(QWidget* w) const
{
    // Uses the same fourteen controls that the focus watcher checks.
    return controlAmong(w, m_detailControls, this);
}

void CustomerTab::onFocusChanged(QWidget* old, QWidget* now)
{
    // Focus moves that happen while a save is running, such as those caused by a message it shows,
    // are ignored.
    if (m_inExit)
        return;
    if (QWidget* left = controlLeft(this, old, now, m_detailControls))
        guarded([this, left] { edtTopCustomerClientExit(left); });
}

void CustomerTab::edtTopCustomerClientExit(QWidget* left)
{
    if (!m_editor || !m_grid || m_inExit)
        return;
    // Nothing is saved when no valid row is current.
    const int row = m_grid->currentRow();
    if (row < 1 || row >= m_grid->rowCount())
        return;
    // A modal message during the save moves the focus: that must not save again.
    m_inExit = true;
    // Clears m_inExit on every way out of this method, also when the save throws, so later exits
    // are not blocked.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inExit};

    QStringList values = panelValues();
    // The editor gets the panel values and whether the control left was the e-mail field. Its
    // result tells the branches below what to update.
    const auto result = m_editor->saveOnLeave(values, left == m_ui->edtTopCustomerClientEMail);
    if (result == CustomerEditor::SaveResult::NotCreated) {
        // The new customer could not be stored: its row is gone, the panel shows the row now current. The
        // focus goes to the list, not into a field of that other customer, whom the next keys would change.
        m_ui->stgTopCustomerClientClientClientClient->syncFromGrid();
        if (m_hooks.updateCaption)
            m_hooks.updateCaption();
        stgTopCustomerClientClientClientClientAfterSelection();
        m_ui->stgTopCustomerClientClientClientClient->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Saved and NotSaved both show the last-change value as values holds it after the call. Only
    // Saved rebuilds the line and the caption.
    if (result == CustomerEditor::SaveResult::Saved || result == CustomerEditor::SaveResult::NotSaved)
        m_ui->edtTopCustomerClientLastChange->setText(values[ColCustomerLastChanged]);
    if (result == CustomerEditor::SaveResult::Saved) {
        rebuildCustomerLine();
        if (m_hooks.updateCaption)
            m_hooks.updateCaption();
    }
}

void CustomerTab::btnTopCustomerClientClientTopInsertClick(QObject* sender)
{
    // The right is asked here too: the filter's no-match road reaches this without the button.
    if (!m_grid || !m_hooks.appendRow || (m_hooks.canCreateCustomer && !m_hooks.canCreateCustomer()))
        return;
    m_hooks.appendRow();
    // The row is empty (appended now or taken again): a record that was read always holds text,
    // so this row has no file yet and its first save writes a new record.
    const int row = m_grid->currentRow();
    // The scan stops at the first filled cell between the company and last-change columns. One
    // filled cell means the row was read from a file, and the editor is not told of a new row.
    bool empty = true;
    for (int c = ColCustomerFirma; c <= ColCustomerLastChanged && empty; ++c)
        empty = m_grid->cell(c, row).isEmpty();
    if (m_editor && empty)
        m_editor->noteNewCurrentRow();
    // The view is synchronised before the panel is filled, so both show the new current row.
    m_ui->stgTopCustomerClientClientClientClient->syncFromGrid();
    stgTopCustomerClientClientClientClientAfterSelection();
    // A call from any other path leaves the focus where it is.
    if (sender == m_ui->btnTopCustomerClientClientTopInsert)
        m_ui->edtTopCustomerClientCompany->setFocus();
}

void CustomerTab::btnTopCustomerClientClientTopDeleteClick()
{
    // Deleting needs the editor and the linked lists bound, plus the delete right. Any result
    // other than Deleted leaves the tab unchanged.
    if (!m_editor || !m_links || (m_hooks.canDeleteCustomer && !m_hooks.canDeleteCustomer()))
        return;
    const auto result = m_editor->deleteCurrent(*m_links);
    if (result != CustomerEditor::DeleteResult::Deleted)
        return;
    m_ui->stgTopCustomerClientClientClientClient->syncFromGrid();
    if (!m_ui->edtTopCustomerClientFilter->text().isEmpty())
        m_ui->edtTopCustomerClientFilter->clear();  // runs the filter change once
    else if (m_hooks.updateCaption)
        m_hooks.updateCaption();
    // The panel is refilled from whichever row is current after the deletion.
    stgTopCustomerClientClientClientClientAfterSelection();
}

void CustomerTab::btnTopCustomerClientClientTopToBillClick()
{
    const bool calc = allowed(m_hooks.canCreateCalculation);
    const bool inv = allowed(m_hooks.canCreateInvoice);
    const bool meas = allowed(m_hooks.canCreateMeasuring);
    // The three rights decide which choices the dialog offers, and the dialog returns the chosen
    // code.
    const int code = frmSelectCalculationInvoiceCreation().Execute(m_currentLine, calc, inv, meas);
    // The rights are asked again: they may have changed while the window was open.
    const bool mayGo = (code == CreateOffer && allowed(m_hooks.canCreateCalculation)) ||
                       (code == CreateInvoice && allowed(m_hooks.canCreateInvoice)) ||
                       (code == CreateMeasuring && allowed(m_hooks.canCreateMeasuring));
    // A cancelled choice, a code whose right is gone, or an unset startDocument hook starts
    // nothing.
    if (mayGo && m_hooks.startDocument)
        m_hooks.startDocument(code);
}

void CustomerTab::btnTopCustomerClientViewCalculationsInvoicesClick(QObject* sender)
{
    // The sender picks the document kind: calculations 0, invoices 1, measurements 2, each with
    // its own view right. Any other sender keeps -1 and returns.
    int target = -1;
    bool may = false;
    if (sender == m_ui->btnTopCustomerClientViewCalculations) {
        target = 0;
        may = allowed(m_hooks.canViewCalculation);
    } else if (sender == m_ui->btnTopCustomerClientViewInvoices) {
        target = 1;
        may = allowed(m_hooks.canViewInvoice);
    } else if (sender == m_ui->btnTopCustomerClientViewMeasuring) {
        target = 2;
        may = allowed(m_hooks.canViewMeasuring);
    }
    // Another tab is shown only to a user who may see it.
    if (target < 0 || !may || !m_grid || !m_hooks.showCustomerDocuments)
        return;
    // The customer is passed by the id cell of the current grid row.
    m_hooks.showCustomerDocuments(target, m_grid->cell(ColCustomerId, m_grid->currentRow()));
}
