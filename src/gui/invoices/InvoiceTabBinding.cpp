/*
 * Connects the invoice list tab and the three reminder lists (overdue, first and second) of the
 * main window to their action objects and detail controls. The constructor sets the default hooks,
 * then binds the invoice tab, whose ListTab comes from the form's list binding, and builds a
 * ListTab of its own for each reminder kind over the form's grid for that list. Every action
 * object is created with liveHooks(), which forward to m_hooks at call time, so hooks assigned
 * later still take effect. Selection, filter, button and checkbox signals end either in the action
 * objects or in fillDetail, which copies the current grid row into line edits, a memo and six
 * state boxes; each handler runs inside guarded.
 */
#include "gui/invoices/InvoiceTabBinding.h"

#include "core/common/AppState.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

using List = TfrmMainForm::List;
using invoices::ReminderKind;
using ui::guarded;

namespace {

// The six state boxes end in these names in bit order: box i shows bit 1 << i of the invoice
// state.
const char* const kStateSuffix[] = {"Created", "Printed", "Payed", "FirstReminder", "SecondReminder", "Cancelled"};

// Finds a widget by object name among all descendants; the result is null when none matches, and
// every caller here checks for that.
template <class W>
W* child(QObject* parent, const QString& name)
{
    return parent->findChild<W*>(name);
}

// The row colours of the invoice grid: every row but the title and the current row gets the brush of
// its state; cancelled rows keep the grid's own drawing.
class InvoiceRowDelegate : public QStyledItemDelegate {
public:
    // The delegate reads the grid whenever a cell is drawn, so the colours follow the grid's
    // current content.
    InvoiceRowDelegate(StringGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Grid row 0 holds the titles, so model row 0 is grid row 1.
        const int row = index.row() + 1;
        if (row < 1 || row >= m_grid.rowCount() || row == m_grid.currentRow())
            return;
        // The brush comes from the row and the current time of appClock; a result of 0 leaves the
        // default background, any other value gets full opacity added to the 24-bit colour.
        const uint32_t rgb = invoices::brushRgb(invoices::invoiceRowBrush(m_grid, row, appClock().now()));
        if (rgb)
            option->backgroundBrush = QColor::fromRgb(QRgb(0xFF000000u | rgb));
    }

private:
    StringGrid& m_grid;
};

// Fills the detail controls `<edit prefix><suffix>` etc. from `row` of an invoice-layout grid.
struct DetailNames {
    QString edit;        // "edtTopInVoiceClient", "edtTopCurrentReminderClient"
    QString eMail;       // the e-mail edit's full name
    QString respite;     // the respite edit's full name
    QString remark;      // the memo's full name
    QString statePrefix; // "cbxTopInvoiceClientState"
    bool payedValue;     // the invoices tab shows the paid amount
};

void fillDetail(QWidget* root, const DetailNames& n, const StringGrid& g, int row)
{
    // A row outside 1 to rowCount - 1, such as the title row 0 or no current row, gives empty text
    // for every field; controls the form does not have are skipped.
    const bool valid = row >= 1 && row < g.rowCount();
    auto cell = [&](int col) { return valid ? g.cell(col, row) : QString(); };
    auto set = [root](const QString& name, const QString& text) {
        if (auto* e = child<QLineEdit>(root, name)) {
            e->setText(text);
            // The cursor goes back to the start, so a long text shows its beginning.
            e->setCursorPosition(0);
        }
    };
    const std::pair<const char*, int> edits[] = {
        {"CNumber", ColInvoiceOrderNumber}, {"Company", ColInvoiceFirma},    {"Name", ColInvoiceName},
        {"Partner", ColInvoicePartner},     {"Adress0", ColInvoiceAdressOne}, {"Adress1", ColInvoiceAdressTwo},
        {"City", ColInvoiceCity},           {"Country", ColInvoiceCountry},   {"Netto", ColInvoiceNetto},
        {"Brutto", ColInvoiceBrutto},       {"Created", ColInvoiceCreateDate}, {"LastChange", ColInvoiceLastChanged},
    };
    for (const auto& [suffix, col] : edits)
        set(n.edit + QLatin1String(suffix), cell(col));
    if (n.payedValue)
        set(n.edit + QStringLiteral("PayedValue"), cell(ColInvoicePayedValue));
    set(n.eMail, cell(ColInvoiceEMail));
    set(n.respite, cell(ColInvoiceRespite));
    if (auto* m = child<QPlainTextEdit>(root, n.remark))
        m->setPlainText(UnescapeLineBreaks(cell(ColInvoiceRemark)));
    const int state = invoices::stateOf(cell(ColInvoiceState));
    for (int i = 0; i < 6; ++i) {
        if (auto* box = child<QCheckBox>(root, n.statePrefix + QLatin1String(kStateSuffix[i]))) {
            // Blocking signals keeps the toggled handlers, which call fillDetail again, from
            // running while the boxes are set.
            const QSignalBlocker block(box);
            box->setChecked(state & (1 << i));
        }
    }
}

DetailNames invoiceNames()
{
    return {QStringLiteral("edtTopInVoiceClient"), QStringLiteral("edtTopInvoiceClientEMail"),
            QStringLiteral("edtTopInvoiceClientRespite"), QStringLiteral("memTopInVoiceClientRemark"),
            QStringLiteral("cbxTopInvoiceClientState"), true};
}

// The edit prefix, e-mail, respite, memo and state names are all built from the reminder word;
// unlike the invoice tab, the reminders show no paid amount.
DetailNames reminderNames(ReminderKind kind)
{
    const QString w = invoices::reminderWord(kind) + QStringLiteral("Reminder");
    const QString edit = QStringLiteral("edtTop%1Client").arg(w);
    return {edit, edit + QStringLiteral("EMail"), edit + QStringLiteral("Respite"),
            QStringLiteral("memTop%1ClientRemark").arg(w), QStringLiteral("cbxTop%1ClientState").arg(w), false};
}

List reminderList(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Overdue: return List::CurrentReminder;
    case ReminderKind::First: return List::FirstReminder;
    case ReminderKind::Second: return List::SecondReminder;
    }
    // A value outside the three kinds falls back to the overdue list.
    return List::CurrentReminder;
}

} // namespace

InvoiceTabBinding::InvoiceTabBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("invoiceTabBinding"));
    // Defaults for the two right checks and the settings file; the editor, new-invoice and mail
    // hooks stay empty until set from outside.
    m_hooks.canCreateInvoice = [] { return CanCreateInvoice(); };
    m_hooks.canDeleteInvoice = [] { return hasRight(Right::InvoiceDelete); };
    // The company folder is taken from the company list each time the hook runs, so a company
    // switch changes the file; the name passes through checkedPathPart before joining the path.
    m_hooks.settingsFile = [this] {
        return appState().dataPath + QStringLiteral("SysData/") + checkedPathPart(m_form.companyList()->currentText())
               + QStringLiteral("/CommonSettings.INI");
    };
    bindInvoiceTab();
    for (ReminderKind k : {ReminderKind::Overdue, ReminderKind::First, ReminderKind::Second})
        bindReminder(k);
}

InvoiceTabBinding::~InvoiceTabBinding() = default;

invoices::InvoiceHooks InvoiceTabBinding::liveHooks()
{
    // The actions ask the hooks as they are when they run, so that the editor, the invoice road and
    // the mail program can be plugged in after the binding was made.
    invoices::InvoiceHooks h;
    h.openEditor = [this](const DocumentEditorRequest& c) {
        if (m_hooks.openEditor)
            m_hooks.openEditor(c);
    };
    h.newInvoice = [this](bool ownInsert) {
        if (m_hooks.newInvoice)
            m_hooks.newInvoice(ownInsert);
    };
    // Unlike the other hooks, a missing mail hook is an error: a ZError reports that the mail
    // program is not set up.
    h.sendMail = [this](const QString& to, const QString& subject, const QString& body) {
        if (!m_hooks.sendMail)
            throw ZError(QStringLiteral("Das Mailprogramm ist nicht eingerichtet."));
        return m_hooks.sendMail(to, subject, body);
    };
    // An unset settings hook yields an empty path, and an unset right check below allows the
    // action.
    h.settingsFile = [this] { return m_hooks.settingsFile ? m_hooks.settingsFile() : QString(); };
    h.canCreateInvoice = [this] { return !m_hooks.canCreateInvoice || m_hooks.canCreateInvoice(); };
    h.canDeleteInvoice = [this] { return !m_hooks.canDeleteInvoice || m_hooks.canDeleteInvoice(); };
    return h;
}

void InvoiceTabBinding::showInvoiceRow()
{
    // fillDetail empties the fields when the grid has no valid current row.
    const StringGrid& g = m_form.grid(List::Invoice);
    fillDetail(&m_form, invoiceNames(), g, g.currentRow());
}

void InvoiceTabBinding::showReminderRow(ReminderKind kind)
{
    const StringGrid& g = m_form.grid(reminderList(kind));
    fillDetail(&m_form, reminderNames(kind), g, g.currentRow());
}

void InvoiceTabBinding::bindInvoiceTab()
{
    // The invoice ListTab belongs to the list binding for List::Invoice, which must exist before
    // this binding is made; the assertion checks that in debug builds.
    ListTabBinding* list = listTabBinding(m_form, List::Invoice);
    Q_ASSERT(list);
    lists::ListTab& tab = list->tab();
    m_invoiceActions = std::make_unique<invoices::InvoiceListActions>(tab, liveHooks());

    auto& lh = tab.hooks();
    // The row passed is ignored; the detail reads the grid's current row.
    lh.afterSelection = [this](int) { showInvoiceRow(); };
    // The status filter: items 0-3 add their bits, item 4 inverts.
    auto item = [this](int i) {
        return child<QCheckBox>(&m_form, QStringLiteral("ckgTopInVoiceClientRightTop%1").arg(i));
    };
    // With boxes 0 and 3 checked the mask is Printed | Cancelled; box 2 stands for both reminder
    // bits, and box 4 inverts the result. Status mode and customer id are always 0 here.
    lh.stateFilter = [item](GridFilter& f) {
        static const int bits[] = {InvoiceStatePrinted, InvoiceStatePayed,
                                   InvoiceStateFirstReminder | InvoiceStateSecondReminder, InvoiceStateCancelled};
        int mask = 0;
        for (int i = 0; i < 4; ++i)
            if (item(i) && item(i)->isChecked())
                mask |= bits[i];
        f.statusMask = mask;
        f.statusMode = 0;
        f.invert = item(4) && item(4)->isChecked();
        f.customerId = 0;
    };
    lh.resetStateFilter = [item] {
        for (int i = 0; i < 5; ++i)
            if (QCheckBox* b = item(i)) {
                const QSignalBlocker block(b);  // unchecking runs no item-click handler
                b->setChecked(false);
            }
    };
    // The five boxes only signal a change; the mask itself is read by stateFilter when the tab
    // filters.
    for (int i = 0; i < 5; ++i)
        if (QCheckBox* b = item(i))
            connect(b, &QCheckBox::clicked, this, [&tab] { guarded([&tab] { tab.filterChanged(); }); });
    // The status boxes show the stored bits only: a change puts them back at once.
    for (const char* s : kStateSuffix)
        if (auto* box = child<QCheckBox>(&m_form, QStringLiteral("cbxTopInvoiceClientState") + QLatin1String(s)))
            connect(box, &QCheckBox::toggled, this, [this] { guarded([this] { showInvoiceRow(); }); });

    GridView* view = m_form.gridView(List::Invoice);
    // The delegate is parented to the view and is deleted with it.
    view->setItemDelegate(new InvoiceRowDelegate(m_form.grid(List::Invoice), view));
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { m_invoiceActions->openCurrent(); }); });
    const lists::ListSpec& spec = tab.spec();
    // Connects a list button, found by the spec's button name, to a member function of the invoice
    // actions; a button the form lacks is skipped.
    auto onClick = [this, &spec](lists::ListButton b, void (invoices::InvoiceListActions::*action)()) {
        if (auto* button = child<QPushButton>(&m_form, spec.buttonName(b)))
            connect(button, &QPushButton::clicked, this,
                    [this, action] { guarded([this, action] { ((*m_invoiceActions).*action)(); }); });
    };
    onClick(lists::ListButton::Select, &invoices::InvoiceListActions::openCurrent);
    onClick(lists::ListButton::Insert, &invoices::InvoiceListActions::startNewInvoice);
    onClick(lists::ListButton::Delete, &invoices::InvoiceListActions::deleteCurrent);
    onClick(lists::ListButton::Payed, &invoices::InvoiceListActions::markCurrentPaid);
    // Lays out the invoice tab's button row once all its buttons are connected.
    list->layoutButtonRow();
}

void InvoiceTabBinding::bindReminder(ReminderKind kind)
{
    // Each reminder kind has its own entry, owning its spec, tab, actions and measurer. The spec
    // starts from the invoice list spec with its own word, no sheet name and only navigation,
    // refresh, select and paid buttons.
    Reminder& r = m_reminders[size_t(kind)];
    const List list = reminderList(kind);
    r.spec = lists::listSpec(lists::ListId::Invoice);
    r.spec.word = invoices::reminderWord(kind) + QStringLiteral("Reminder");
    r.spec.sheetName.clear();
    using B = lists::ListButton;
    r.spec.buttons = {B::First, B::Prior, B::Next, B::Last, B::Refresh, B::Select, B::Payed};
    GridView* view = m_form.gridView(list);
    QLineEdit* edit = m_form.filterEdit(list);
    // Kept in the entry because the autoSize hook below holds a raw pointer to it.
    r.measurer = std::make_unique<FontTextMeasurer>(*view);

    lists::ListTab::Hooks h;
    h.afterSelection = [this, kind](int) { showReminderRow(kind); };
    h.folder = [] { return currentRecordFolder(RecordKind::Invoice); };
    // The tab works on the form's grid for this reminder list, with the afterSelection and folder
    // hooks moved into it.
    r.tab = std::make_unique<lists::ListTab>(r.spec, m_form.grid(list), std::move(h));

    invoices::ReminderListActions::ListHooks lh;
    lh.refreshInvoices = [this] { m_form.refresh(List::Invoice); };
    lh.clearFilter = [edit] { edit->clear(); };
    lh.filterText = [edit] { return edit->text(); };
    FontTextMeasurer* measurer = r.measurer.get();
    lh.autoSize = [measurer](StringGrid& g) {
        AutoSizeGridColumns(*measurer, g, false, false, 2147483646, GridAutoSizeFactor);
    };
    lh.setCaption = [this, list](const QString& c) { m_form.setListCaption(list, c); };
    // The actions work on both the invoice tab and this reminder's tab.
    r.actions = std::make_unique<invoices::ReminderListActions>(kind, listTabBinding(m_form, List::Invoice)->tab(),
                                                                *r.tab, liveHooks(), std::move(lh));

    invoices::ReminderListActions* actions = r.actions.get();
    // Shown tab or LoadAllTabs: a rebuild from the invoice grid as it is; the list's own refresh
    // button reads every invoice file again first.
    m_form.setRefreshHandler(list, [this, actions] {
        // True when the refresh came from the list's own button; it decides whether the invoice
        // files are read again.
        const bool own = m_form.refreshByButton();
        guarded([actions, own] { actions->rebuild(own); });
    });
    connect(edit, &QLineEdit::textChanged, this, [actions] { guarded([actions] { actions->filterChanged(); }); });
    connect(view, &GridView::currentGridRowChanged, this,
            [this, kind] { guarded([this, kind] { showReminderRow(kind); }); });
    connect(view, &QAbstractItemView::doubleClicked, this, [actions] { guarded([actions] { actions->selectCurrent(); }); });
    lists::ListTab* tab = r.tab.get();
    const std::pair<B, lists::Navigation> nav[] = {{B::First, lists::Navigation::First},
                                                   {B::Prior, lists::Navigation::Prior},
                                                   {B::Next, lists::Navigation::Next},
                                                   {B::Last, lists::Navigation::Last}};
    for (const auto& [button, move] : nav)
        if (auto* b = child<QPushButton>(&m_form, r.spec.buttonName(button))) {
            // Lambdas cannot capture structured bindings before C++20, so the value is copied into
            // n first.
            const lists::Navigation n = move;
            connect(b, &QPushButton::clicked, this, [tab, n] { guarded([tab, n] { tab->navigate(n); }); });
        }
    if (auto* b = child<QPushButton>(&m_form, r.spec.buttonName(B::Select)))
        connect(b, &QPushButton::clicked, this, [actions] { guarded([actions] { actions->selectCurrent(); }); });
    if (auto* b = child<QPushButton>(&m_form, r.spec.buttonName(B::Payed)))
        connect(b, &QPushButton::clicked, this, [actions] { guarded([actions] { actions->markCurrentPaid(); }); });
    for (const char* s : kStateSuffix)
        if (auto* box = child<QCheckBox>(&m_form, reminderNames(kind).statePrefix + QLatin1String(s)))
            connect(box, &QCheckBox::toggled, this, [this, kind] { guarded([this, kind] { showReminderRow(kind); }); });
    // Resizes of the panel lay its button row out again through eventFilter; a form without the
    // panel skips this.
    r.panel = child<QWidget>(&m_form, r.spec.panelName());
    if (r.panel) {
        r.panel->installEventFilter(this);
        applyButtonRow(r.panel, r.spec);
    }
}

bool InvoiceTabBinding::eventFilter(QObject* watched, QEvent* e)
{
    // A resize of any reminder panel re-lays its button row; the event then goes on to QObject's
    // default handling and is not consumed.
    if (e->type() == QEvent::Resize)
        for (Reminder& r : m_reminders)
            if (watched == r.panel)
                applyButtonRow(r.panel, r.spec);
    return QObject::eventFilter(watched, e);
}

InvoiceTabBinding* bindInvoiceTab(TfrmMainForm& form)
{
    // The binding is a child of the form and is deleted with it.
    return new InvoiceTabBinding(form);
}

InvoiceTabBinding* invoiceTabBinding(TfrmMainForm& form)
{
    // Found by the object name set in the constructor, among the form's direct children only; null
    // when none was made.
    return form.findChild<InvoiceTabBinding*>(QStringLiteral("invoiceTabBinding"), Qt::FindDirectChildrenOnly);
}
