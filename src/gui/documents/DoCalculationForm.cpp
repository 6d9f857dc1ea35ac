/*
 * Runs a modal Qt editor for one priced business document (offer, order confirmation, reminders or
 * invoice): address fields, row groups of positions, payment terms and totals. The constructor
 * registers every named designed widget in m_controls, makes the first row of each group and wires
 * signals. setUp then fills everything from an EditorSetup, the settings file and the stored
 * record, and hands all input texts to m_pricing for one full recomputation. While the dialog
 * runs, edits go through inputChanged and edtChange to m_pricing, and applyUpdates writes the
 * returned texts back into named edits. The shared flag F.loading turns those change signals into
 * plain text hand-overs. accept saves through SaveDocumentRecord using the incremental
 * recordSnapshot, reject may write back through LeaveDocumentUnsaved, and a single-shot end timer
 * tries accept by itself.
 */
#include "gui/documents/DoCalculationForm.h"

#include "core/common/DateUtils.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/TextUtils.h"
#include "core/common/UiPorts.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "gui/articles/SelectArticleForm.h"
#include "gui/documents/UpDownButtons.h"
#include "gui/widgets/MemoText.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/widgets/TextStart.h"

#include "ui_DoCalculationForm.h"

#include <QFileInfo>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScopeGuard>

using namespace documents;

namespace {

// Delay before the first automatic save-and-close attempt. The constructor starts the timer, and
// setEndTimerIntervals can restart it with another delay.
constexpr int EndTimerMs = 6300000;  // 105 minutes
// Upper bound for the wait while the editor is busy: timEndTimerTimer waits
// std::min(BusyRecheckMs, m_retryMs).
constexpr int BusyRecheckMs = 1000;
// Dynamic property name set on widgets. focusLeft reads it from the widget that lost focus and
// picks the exit handler by its value; widgets without it get no exit handling.
const char* const kExitRole = "zolmarExit";  // "customer", "number" or "memo"

// Maps a row group to its pricing group: Material to Material, Earning to Wage, and every other
// group to BoughtIn.
pricing::Group pricingGroup(RowGroup g)
{
    return g == RowGroup::Material ? pricing::Group::Material
           : g == RowGroup::Earning ? pricing::Group::Wage
                                    : pricing::Group::BoughtIn;
}

// Any DocKind not listed here, including the offer itself, is priced as an Offer.
pricing::DocumentKind pricingKind(DocKind k)
{
    switch (k) {
    case DocKind::OrderConfirmation:
        return pricing::DocumentKind::OrderConfirmation;
    case DocKind::FirstReminder:
        return pricing::DocumentKind::FirstReminder;
    case DocKind::SecondReminder:
        return pricing::DocumentKind::SecondReminder;
    case DocKind::Invoice:
        return pricing::DocumentKind::Invoice;
    default:
        return pricing::DocumentKind::Offer;
    }
}

// The order of tests matters: QCheckBox derives from QAbstractButton, so it must be tested before
// the Button case or every checkbox would count as a button.
ControlKind kindOf(const QObject* o)
{
    if (qobject_cast<const QLabel*>(o))
        return ControlKind::Label;
    if (qobject_cast<const QPlainTextEdit*>(o))
        return ControlKind::Memo;
    if (qobject_cast<const QLineEdit*>(o))
        return ControlKind::Edit;
    if (qobject_cast<const QComboBox*>(o))
        return ControlKind::ComboBox;
    if (qobject_cast<const QCheckBox*>(o))
        return ControlKind::CheckBox;
    if (qobject_cast<const QAbstractButton*>(o))
        return ControlKind::Button;
    // The exact class is compared rather than using qobject_cast. Only plain QFrame widgets count
    // as panels, while QFrame subclasses not caught above (scroll areas, for example) end up as
    // Other.
    if (o->metaObject() == &QFrame::staticMetaObject)
        return ControlKind::Panel;
    return ControlKind::Other;
}

// The calendar of the print-date button.
bool runCalendar(QWidget* parent, QDate& date)
{
    // The dialog lives on the stack for this one call. On cancel the function returns false and
    // leaves date untouched.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("CalendarDialog"));
    dlg.setWindowTitle(QStringLiteral("Druckdatum wählen"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* cal = new QCalendarWidget(&dlg);
    cal->setSelectedDate(date);
    cal->setGridVisible(true);
    lay->addWidget(cal);
    auto* box = new QDialogButtonBox(&dlg);
    box->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    lay->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Activating a date (double-click or Enter in the calendar) accepts at once, without the Ok
    // button.
    QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The date is written back only after an accept.
    date = cal->selectedDate();
    return true;
}

// A function-local static, so one command is shared by every form instance. setOutputCommand fills
// it, and the three output buttons call it only when it is set.
TfrmDoCalculationForm::OutputCommand& outputCommand()
{
    static TfrmDoCalculationForm::OutputCommand command;
    return command;
}

}  // namespace

// Replaces the shared command for all forms, including ones already open.
void TfrmDoCalculationForm::setOutputCommand(OutputCommand command) { outputCommand() = std::move(command); }

// m_rows is built from m_controls, F.wageNames and the hooks from rowHooks(). Those hooks capture
// this and are used for every row control created later.
TfrmDoCalculationForm::TfrmDoCalculationForm(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TfrmDoCalculationForm>()),
      m_rows(m_controls, F.wageNames, rowHooks()),
      m_endTimer(new QTimer(this))
{
    ui->setupUi(this);
    // Height of one text line in the memo's font; sizeMemo hands it to memoHeightFor.
    m_textHeight = [](const QPlainTextEdit* m) { return QFontMetrics(m->font()).height(); };
    // Counts lines as the memo displays them, with wrapping at the viewport width. When the memo
    // is hidden or has no width yet, it falls back to counting newline-separated text lines, so
    // "a\nb" gives 2.
    m_displayedLines = [](const QPlainTextEdit* m) {
        const QString text = m->toPlainText();
        if (!m->isVisible() || m->viewport()->width() <= 0)
            return text.isEmpty() ? 0 : int(text.split(QLatin1Char('\n')).size());
        int lines = 0;
        // The usable line width is the viewport width minus the document margin on both sides.
        const qreal width = m->viewport()->width() - 2 * m->document()->documentMargin();
        for (QTextBlock b = m->document()->begin(); b.isValid(); b = b.next()) {
            QTextLayout layout(b.text(), m->font());
            layout.beginLayout();
            int n = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++n;
            }
            layout.endLayout();
            // A block whose layout yields no line, such as an empty paragraph, still takes one
            // displayed line.
            lines += std::max(1, n);
        }
        // An empty memo counts 0 lines, although its document still holds one empty block.
        return text.isEmpty() ? 0 : lines;
    };
    // The print-date button reaches the calendar through this function member, with this window as
    // the dialog's parent.
    m_calendar = [this](QDate& d) { return runCalendar(this, d); };

    // Registration comes first, then each group gets its first row, then wiring.
    // wireDesignedControls finds controls by name through control<>(), so those names must already
    // be registered.
    registerDesignedControls();
    for (RowGroup g : AllGroups)
        m_rows.create(g, 1, true);
    wireDesignedControls();

    // The timer starts at construction, not when the window is shown, so the time before setUp and
    // runModal counts as well.
    m_endTimer->setObjectName(QStringLiteral("timEndTimer"));
    m_endTimer->setSingleShot(true);
    connect(m_endTimer, &QTimer::timeout, this, &TfrmDoCalculationForm::timEndTimerTimer);
    m_endTimer->start(EndTimerMs);
}

TfrmDoCalculationForm::~TfrmDoCalculationForm() = default;

// Restarts the pending end timer with firstMs. retryMs is used after a failed automatic save and
// also caps the busy re-check delay.
void TfrmDoCalculationForm::setEndTimerIntervals(int firstMs, int retryMs)
{
    m_retryMs = retryMs;
    m_endTimer->start(firstMs);
}

// ---- registry and wiring

void TfrmDoCalculationForm::registerDesignedControls()
{
    // One walk over the designed widget tree, in the form's order. The inner parts of edits, combo
    // and spin boxes, memos and up-downs are never entered, and Qt's own unnamed or "qt_" helpers
    // are passed through without being registered.
    std::function<void(QWidget*, const QString&)> walk = [&](QWidget* w, const QString& parentName) {
        // children() gives the widgets in creation order, so the registry keeps the designed order
        // of the form.
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child)
                continue;
            const QString name = child->objectName();
            QString next = parentName;
            // A widget without a usable name is not registered, but its children still are. They
            // get the nearest registered ancestor's name as their parent name, because next keeps
            // parentName.
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
                m_controls.add(name, kindOf(child), child, parentName);
                next = name;
            }
            // Composite input widgets are registered themselves, but their internal child widgets
            // are never walked.
            if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
                qobject_cast<UpDownButtons*>(child))
                continue;
            walk(child, next);
        }
    };
    walk(this, QString());
}

// Only line edits and combo boxes are wired; any other widget passed here gets no connection. A
// combo reports through currentTextChanged, so both index changes and, once editable, typed
// characters arrive.
void TfrmDoCalculationForm::wireInput(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& t) { inputChanged(e, t); });
    else if (auto* c = qobject_cast<QComboBox*>(w))
        connect(c, &QComboBox::currentTextChanged, this, [this, c](const QString& t) { inputChanged(c, t); });
}

// The callbacks PositionRows calls for each control it makes for a new row, so generated rows are
// wired like the designed controls.
PositionRows::Hooks TfrmDoCalculationForm::rowHooks()
{
    PositionRows::Hooks h;
    // A row memo gets two connections: memChange resizes it and its panel, and the second one
    // records it for the length hint in memExit.
    h.memo = [this](QPlainTextEdit* m) {
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { memChange(m); });
        // Changed while the window is up: the length hint may follow when the memo is left.
        m->setProperty(kExitRole, QStringLiteral("memo"));
        // Only while the window is visible. setUp runs before exec, so texts loaded from the
        // record never trigger the hint.
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            if (isVisible())
                m_changedMemos.insert(m);
        });
    };
    // Wage combos get this form as event filter; eventFilter makes them editable on first focus,
    // click or key press.
    h.wageCombo = [this](QComboBox* c) { c->installEventFilter(this); };
    // Number inputs get the "number" exit role, so edtExit cleans their text when focus leaves
    // them.
    h.input = [this](QWidget* w, bool number) {
        if (number)
            w->setProperty(kExitRole, QStringLiteral("number"));
        wireInput(w);
    };
    h.articleButton = [this](QPushButton* b) {
        connect(b, &QPushButton::clicked, this, [this, b] { ui::guarded([&] { btnClientTopMaterial1Click(b); }); });
    };
    // One hook serves the delete, new and change buttons of a row. The action given by
    // PositionRows selects the handler, and the button itself is passed as sender so its name
    // identifies group and row.
    h.rowButton = [this](QToolButton* b, PositionRows::Action action) {
        connect(b, &QToolButton::clicked, this, [this, b, action] {
            ui::guarded([&] {
                if (action == PositionRows::Action::Delete)
                    sbtDeleteMaterialClick(b);
                else if (action == PositionRows::Action::New)
                    sbtNewRowClick(b);
                else
                    sbtChangeClick(b);
            });
        });
    };
    return h;
}

void TfrmDoCalculationForm::wireDesignedControls()
{
    // focusChanged fires for focus changes in the whole application; focusLeft ignores those that
    // do not stay inside this window.
    connect(qApp, &QApplication::focusChanged, this, &TfrmDoCalculationForm::focusLeft);

    // Inputs of the pricing: overhead rates, VAT, the closing panel's payment edits.
    for (RowGroup g : AllGroups) {
        // Each group's overhead-rate edit feeds pricing and is cleaned on exit. The group's "new
        // row" button passes itself as sender, so sbtNewRowClick can find the group from the
        // button name.
        auto* e = control<QLineEdit>(groupNames(g).overheadEdit);
        wireInput(e);
        e->setProperty(kExitRole, QStringLiteral("number"));
        connect(control<QToolButton>(groupNames(g).newButton), &QToolButton::clicked, this,
                [this, g] { ui::guarded([&] { sbtNewRowClick(control<QObject>(groupNames(g).newButton)); }); });
    }
    auto* vat = ui->edtClientBottonTotalUST;
    wireInput(vat);
    vat->setProperty(kExitRole, QStringLiteral("number"));
    wireInput(ui->edtClientBottonTotalUSTEUR);
    for (QLineEdit* e : {ui->edtClientTopCommonTopInvoiceTarget, ui->edtClientTopCommonTopDiscount,
                         ui->edtClientTopCommonTopDiscountDays}) {
        wireInput(e);
    }
    // Each UpDownButtons control steps the number in its buddy edit. The ranges are 0–365 days for
    // the payment target and discount days, 0–99 for the discount, and 1–10 for the count.
    const std::pair<UpDownButtons*, QLineEdit*> updowns[] = {
        {ui->uodClientTopCommonTopInvoiceTarget, ui->edtClientTopCommonTopInvoiceTarget},
        {ui->uodClientTopCommonTopDiscount, ui->edtClientTopCommonTopDiscount},
        {ui->uodClientTopCommonTopDiscountDays, ui->edtClientTopCommonTopDiscountDays},
        {ui->uodBottomCount, ui->edtBottomCount}};
    for (const auto& [u, e] : updowns)
        u->setBuddy(e);
    ui->uodClientTopCommonTopInvoiceTarget->setRange(0, 365);
    ui->uodClientTopCommonTopDiscount->setRange(0, 99);
    ui->uodClientTopCommonTopDiscountDays->setRange(0, 365);
    ui->uodBottomCount->setRange(1, 10);

    // Leaving these refreshes the editor's address, payment and state fields.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->edtTopCustomerClientCompany, ui->edtTopCustomerClientName, ui->edtTopCustomerClientPartner,
             ui->edtTopCustomerClientAdress0, ui->edtTopCustomerClientAdress1, ui->edtTopCustomerClientCity,
             ui->edtTopCustomerClientCountry, ui->edtTopCustomerClientEMail, ui->memTopCalculationClientRemark,
             ui->cbxTopInvoiceClientStateCreated, ui->cbxTopInvoiceClientStatePrinted, ui->cbxTopInvoiceClientStatePayed,
             ui->cbxTopInvoiceClientStateFirstReminder, ui->cbxTopInvoiceClientStateSecondReminder,
             ui->cbxTopInvoiceClientStateCancelled, ui->edtClientTopCommonTopInvoiceTarget,
             ui->edtClientTopCommonTopInvoiceText, ui->edtClientTopCommonTopDiscount,
             ui->edtClientTopCommonTopDiscountDays, ui->edtClientTopCommonTopDiscountText})
        w->setProperty(kExitRole, QStringLiteral("customer"));

    // The two top memos get a margin of 2 and let Tab move focus instead of inserting a tab.
    // memChange also resizes their fixed panels.
    for (QPlainTextEdit* m : {ui->memClientTopCommonTopComments, ui->memClientTopReminderTopComments}) {
        m->document()->setDocumentMargin(2);
        m->setTabChangesFocus(true);
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { memChange(m); });
    }
    ui->memTopCalculationClientRemark->setTabChangesFocus(true);

    connect(ui->cbxClientTopOrderShowMaterial, &QCheckBox::toggled, this,
            [this] { ui::guarded([&] { cbxClientTopOrderShowMaterialChange(); }); });
    connect(ui->btnClientTopOrderNumber, &QPushButton::clicked, this,
            [this] { ui::guarded([&] { btnClientTopOrderNumberClick(); }); });
    connect(ui->btnClientTopOrderPrintDate, &QPushButton::clicked, this,
            [this] { ui::guarded([&] { btnClientTopOrderPrintDateClick(); }); });
    // All three output buttons call the shared output command with the button pressed; nothing
    // happens while no command is set.
    for (QPushButton* b : {ui->btnBottomPrint, ui->btnBottomPrintPDF, ui->btnBottomPrintPDFAndSend})
        connect(b, &QPushButton::clicked, this, [this, b] {
            ui::guarded([&] {
                if (outputCommand())
                    outputCommand()(*this, b);
            });
        });
    connect(ui->btnBottomOK, &QPushButton::clicked, this, &TfrmDoCalculationForm::accept);
    connect(ui->btnBottomCancel, &QPushButton::clicked, this, &TfrmDoCalculationForm::reject);
    // With autoDefault off, pressing Enter inside the editor does not trigger Cancel, the output
    // buttons or the number and print-date buttons.
    ui->btnBottomCancel->setAutoDefault(false);
    ui->btnBottomExport->setVisible(false);
    for (QPushButton* b : {ui->btnBottomPrint, ui->btnBottomPrintPDF, ui->btnBottomPrintPDFAndSend,
                           ui->btnClientTopOrderNumber, ui->btnClientTopOrderPrintDate})
        b->setAutoDefault(false);
}

// ---- rows

void TfrmDoCalculationForm::sbtNewRowClick(QObject* sender)
{
    // A null sender gives an empty name, which groupOf reports as not found, so the call does
    // nothing.
    const QString name = sender ? sender->objectName() : QString();
    bool found = false;
    const RowGroup g = PositionRows::groupOf(name, &found);
    if (!found)
        return;
    QWidget* newControl = nullptr;
    {
        // F.loading is held while the row is made, so the new row's input signals only hand texts
        // to pricing instead of recomputing. The previous value is restored on success and before
        // an exception is rethrown.
        const bool wasLoading = F.loading;
        F.loading = true;
        try {
            const int n = m_rows.append(g);
            // For material rows, the control scrolled to and focused is the row's article button
            // (row 3 gives "btnClientTopMaterial3"); for other groups it is the row panel.
            newControl = g == RowGroup::Material ? control<QWidget>(QStringLiteral("btnClientTopMaterial") + QString::number(n))
                                                 : m_rows.panel(g, n);
        } catch (...) {
            F.loading = wasLoading;
            throw;
        }
        F.loading = wasLoading;
    }
    ResizeGroupPanels();
    RenumberPositions();
    // Scrolling and focus only happen while the window is shown, and focus only goes to a push
    // button, never to a panel.
    if (isVisible() && newControl) {
        ui->sbxClient->ensureWidgetVisible(newControl);
        if (qobject_cast<QPushButton*>(newControl))
            newControl->setFocus();
    }
}

void TfrmDoCalculationForm::sbtDeleteMaterialClick(QObject* sender)
{
    // The row number comes from the end of the button name; a name ending in 7 removes row 7 of
    // its group.
    const QString name = sender->objectName();
    const RowGroup g = PositionRows::groupOf(name);
    const int n = TrailingNumber(name);
    // Row 1 of a group is never removed; the user is told instead.
    if (n == 1) {
        ui::messages().showMessage(QStringLiteral("Die erste Zeile einer Leistungsgruppe kann nicht gelöscht werden. ") +
                                   QStringLiteral("\r\n") +
                                   QStringLiteral("Wenn diese und alle anderen Zeilen der Gruppe leer sind, wird die Gruppe "
                                                  "im Ausdruck nicht berücksichtigt."));
        return;
    }
    QFrame* panel = m_rows.panel(g, n);
    if (!panel)
        return;
    // The row is only hidden, never destroyed, so the control registry and the record view keep
    // their entries.
    panel->hide();
    ResizeGroupPanels();
    // Outside loading, pricing hides the row, recomputes and returns texts to show, with F.loading
    // set so those writes do not recompute again. A failure is swallowed. While loading, only the
    // visibility flag in pricing changes and nothing is recomputed.
    if (!F.loading) {
        F.loading = true;
        try {
            applyUpdates(m_pricing.changeRowVisible(pricingGroup(g), n, false));
        } catch (...) {
        }
        F.loading = false;
    } else {
        m_pricing.setRowVisible(pricingGroup(g), n, false);
    }
    RenumberPositions();
}

void TfrmDoCalculationForm::sbtChangeClick(QObject* sender)
{
    const QString name = sender->objectName();
    const RowGroup g = PositionRows::groupOf(name);
    const int n = TrailingNumber(name);
    // swapPartner returns 0 when the row has no row to swap with, and nothing happens then.
    const int k = m_rows.swapPartner(g, n);
    if (k == 0)
        return;
    // Both rows are read first, then every field is written with recomputation (and so the wage
    // group's hourly wage lookup) held back, then both rows are priced: a custom hourly wage stays
    // with its row.
    const bool wasLoading = F.loading;
    F.loading = true;
    try {
        m_rows.swapTexts(g, n, k);
        // When the call itself came during loading, only the texts are swapped and pricing is not
        // asked to recompute.
        if (!wasLoading) {
            applyUpdates(m_pricing.recomputeRow(pricingGroup(g), n));
            applyUpdates(m_pricing.recomputeRow(pricingGroup(g), k));
        }
    } catch (...) {
    }
    F.loading = wasLoading;
}

// Position numbers are kept by PositionRows; it is called after rows are added or hidden and at
// the end of set-up.
void TfrmDoCalculationForm::RenumberPositions() { m_rows.renumber(); }

void TfrmDoCalculationForm::ResizeGroupPanels() { m_rows.resizePanels(); }

// ---- memos

int TfrmDoCalculationForm::memoHeightFor(const QString& text, int textHeight, int currentHeight)
{
    // Lines as a list of text lines counts them: a final line break starts no new line.
    QString t = text;
    // Example: "a\r\nb\r\n" becomes "a\nb\n", which has 2 newlines, giving 3 lines; the trailing
    // newline takes one back, leaving 2. Empty text gives 0 lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    int lines = 0;
    if (!t.isEmpty()) {
        lines = int(t.count(QLatin1Char('\n'))) + 1;
        if (t.endsWith(QLatin1Char('\n')))
            --lines;
    }
    return pages::memoHeight(t, textHeight, lines, currentHeight);
}

void TfrmDoCalculationForm::memChange(QObject* sender)
{
    auto* memo = qobject_cast<QPlainTextEdit*>(sender);
    if (!memo)
        return;
    const QString name = memo->objectName();
    // The memo's panel is its nearest ancestor whose name is in the registry. The two top memos
    // instead use their fixed panels, set just below.
    QWidget* panel = memo->parentWidget();
    while (panel && !m_controls.contains(panel->objectName()))
        panel = panel->parentWidget();
    if (name == QLatin1String("memClientTopReminderTopComments"))
        panel = ui->pnlClientTopReminderTop;
    else if (name == QLatin1String("memClientTopCommonTopComments"))
        panel = ui->pnlClientTopCommonTop;
    sizeMemo(memo);
    if (name == QLatin1String("memClientTopReminderTopComments")) {
        // The reminder panel's height follows its memo only for order confirmations; 56 leaves
        // room for the caption.
        if (F.isOrderConfirmation)
            ui->pnlClientTopReminderTop->setFixedHeight(memo->minimumHeight() + 56);
    } else if (name == QLatin1String("memClientTopCommonTopComments")) {
        // Room for the payment-target and discount rows when they are shown; the caption and the
        // memo only otherwise.
        const bool paymentRows = isInvoiceFamily(F.kind()) && (F.showRespiteText || F.showDiscountText);
        ui->pnlClientTopCommonTop->setFixedHeight(memo->minimumHeight() + (paymentRows ? 140 : 56));
    } else if (panel && !panel->isHidden()) {
        // The row's panel follows its memo (the other rows keep their heights).
        panel->setFixedHeight(PositionRows::panelHeight(memo->minimumHeight(), TrailingNumber(name) == 1));
    }
}

void TfrmDoCalculationForm::memExit(QObject* sender)
{
    // Never while the user types or a document opens: only a description changed since it was
    // entered, when it is left, and only while the user has not switched the hint off.
    auto* memo = qobject_cast<QPlainTextEdit*>(sender);
    // remove() returns true only when the memo was changed while the window was visible since its
    // last check, so each editing visit gives at most one check.
    if (!memo || !m_changedMemos.remove(memo))
        return;
    const QWidget* panel = memo->parentWidget();
    // The hint needs at least 5 displayed lines, no progress display running, and a visible panel.
    if (m_displayedLines(memo) >= 5 && !ui::progress().isActive() && panel && !panel->isHidden())
        ui::messages().showMessageOnce(
            QStringLiteral("Mehrzeilige Artikelbezeichnungen können (und werden) den Ausdruck deutlich weniger "
                           "ansprechend machen. Bitte beschränken Sie sich auf maximal vier Zeilen!"),
            true, false);
}

void TfrmDoCalculationForm::sizeMemo(QPlainTextEdit* memo)
{
    // Before any fixed height has been set, minimumHeight is 0, and 23 is used as the current
    // height.
    const int current = memo->minimumHeight() > 0 ? memo->minimumHeight() : 23;
    memo->setFixedHeight(memoHeightFor(memo->toPlainText(), m_textHeight(memo), current));
}

void TfrmDoCalculationForm::AdjustAllMemoHeights()
{
    // Every registered memo whose name starts with a group's memo prefix and ends in a row number
    // above 0 is resized, then the two top memos.
    for (const auto& e : m_controls.entries()) {
        if (e.kind != ControlKind::Memo)
            continue;
        for (RowGroup g : AllGroups)
            if (e.name.startsWith(groupNames(g).memo) && TrailingNumber(e.name) > 0)
                memChange(e.object);
    }
    memChange(ui->memClientTopCommonTopComments);
    memChange(ui->memClientTopReminderTopComments);
}

// The Earning and Strange groups are shown only when F.showMaterial is set. setHidden is called
// only when the state differs from the wanted one.
void TfrmDoCalculationForm::ApplyShowMaterial()
{
    // Only a real change: showing a group that is not hidden still lays out all of its rows.
    for (QWidget* group : {static_cast<QWidget*>(ui->pnlClientTopEarningTop), static_cast<QWidget*>(ui->pnlClientTopStrangeTop)})
        if (group->isHidden() == F.showMaterial)
            group->setHidden(!F.showMaterial);
    // The material caption reads "Material" only in the detailed view and is empty otherwise, both
    // in the main label and in the small label when that exists.
    const QString caption = F.showMaterial ? QStringLiteral("Material") : QString();
    ui->lblClientMaterial1->setText(caption);
    if (auto* l = control<QLabel>(QStringLiteral("lblClientMaterialSmall1")))
        l->setText(caption);
}

void TfrmDoCalculationForm::cbxClientTopOrderShowMaterialChange()
{
    // While loading, the box has just been set from F.showMaterial, so the flag is not flipped.
    // Otherwise each toggle flips it.
    if (!F.loading)
        F.showMaterial = !F.showMaterial;
    ApplyShowMaterial();
    edtChange(ui->cbxClientTopOrderShowMaterial);
}

// ---- pricing

void TfrmDoCalculationForm::applyUpdates(const pricing::TextUpdates& updates)
{
    // The Heading entry goes to the offer label. Every other name is looked up as a line edit, and
    // names that are not registered edits are skipped.
    for (const auto& [name, text] : updates) {
        if (name == QLatin1String(pricing::names::Heading)) {
            ui->lblClientOffer->setText(text);
            continue;
        }
        // Unchanged texts are not written again, so no textChanged is emitted for them and their
        // record-view entry is not marked.
        if (auto* e = control<QLineEdit>(name); e && e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0);  // long texts show their beginning
        }
    }
}

void TfrmDoCalculationForm::inputChanged(QObject* sender, const QString& text)
{
    // While loading, pricing only stores the text and nothing is recomputed or written back.
    if (F.loading) {
        m_pricing.setText(sender->objectName(), text);
        return;
    }
    edtChange(sender);
}

void TfrmDoCalculationForm::edtChange(QObject* sender)
{
    // F.loading is set while pricing recomputes, so the edits written by applyUpdates come back
    // through inputChanged only as stored texts instead of a nested edtChange.
    if (F.loading || !sender)
        return;
    F.loading = true;
    try {
        // The detailed checkbox has no text, so pricing gets its state through changeDetailed.
        if (sender == ui->cbxClientTopOrderShowMaterial) {
            applyUpdates(m_pricing.changeDetailed(F.showMaterial));
        } else {
            QString text;
            if (auto* e = qobject_cast<QLineEdit*>(sender))
                text = e->text();
            else if (auto* c = qobject_cast<QComboBox*>(sender))
                text = c->currentText();
            applyUpdates(m_pricing.change(sender->objectName(), text));
        }
    } catch (...) {
        // A failed recomputation leaves its cells as they were.
    }
    // F.loading is reset to false, not to an earlier value, because the early return above already
    // excludes a call made during loading.
    F.loading = false;
}

void TfrmDoCalculationForm::edtExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    // Read-only edits, which hold computed values, are left as they are.
    if (!e || e->isReadOnly())
        return;
    const QString typed = e->text();
    // When pricing::leftNumberText returns another text than the one typed, the edit takes the
    // returned text, and that change goes through inputChanged like typing.
    const QString text = pricing::leftNumberText(typed);
    if (text != typed)
        e->setText(text);
    // A typo counts 0 and its field is emptied: the user is told which text that was.
    if (isTypedNoNumber(typed))
        ui::messages().showMessage(notANumberMessage(typed));
}

// ---- field handlers

void TfrmDoCalculationForm::btnClientTopMaterial1Click(QObject* sender)
{
    // The row number comes from the button name; "btnClientTopMaterial4" fills the memo, purchase
    // price and count of row 4.
    const QString n = QString::number(TrailingNumber(sender->objectName()));
    const auto article = pickArticle();
    if (!article)
        return;
    setMemoText(control<QPlainTextEdit>(QStringLiteral("memClientTopMaterial") + n), article->text());
    control<QLineEdit>(QStringLiteral("edtClientTopPurchasePrice") + n)->setText(article->price);
    auto* count = control<QLineEdit>(QStringLiteral("edtClientMaterialCount") + n);
    // An existing count is kept; only an empty one becomes 1.
    if (count->text().isEmpty())
        count->setText(QStringLiteral("1"));
    count->setFocus();
}

int TfrmDoCalculationForm::numberKind() const { return documentNumberKind(F.kind()); }

void TfrmDoCalculationForm::claimNewDocumentNumber()
{
    // The number is taken and written into the document's record under the folder lock, so two
    // computers making documents at the same moment never print the same number. Without the lock the
    // user is told and the field stays empty: the number button tries again.
    ui->edtClientTopOrderNumber->setText(takeNumber(false));
}

// drawNew is false for the number claimed at opening and true for the number button. The last
// argument is true once the document was printed or made as a PDF. On an exception the user gets
// its text and the result is an empty string.
QString TfrmDoCalculationForm::takeNumber(bool drawNew)
{
    try {
        return TakeDocumentNumber(F.saveFolder, F.saveFile, numberKind(), drawNew, m_output.printed || m_output.pdf);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
        return QString();
    }
}

void TfrmDoCalculationForm::btnClientTopOrderNumberClick()
{
    // A new number, also for an existing document, taken as at the opening; the field keeps its text
    // when none could be taken.
    if (!m_numberBeforeDraw && F.saveFile.endsWith(QStringLiteral(".INI")) && QFileInfo(F.saveFolder + F.saveFile).isFile())
        m_numberBeforeDraw = m_recordNumber;
    const QString number = takeNumber(true);
    // When no number could be taken, the field and m_recordNumber keep their old values.
    if (!number.isEmpty()) {
        ui->edtClientTopOrderNumber->setText(number);
        m_recordNumber = number;
    }
}

void TfrmDoCalculationForm::btnClientTopOrderPrintDateClick()
{
    // The calendar always opens at today's date, not at the date in the field.
    QDate d = appClock().today();
    if (m_calendar(d))
        ui->edtClientTopOrderPrintDate->setText(DateToLongText(d));
}

void TfrmDoCalculationForm::edtTopCustomerEditExit(QObject* sender)
{
    // accept calls this with nullptr, which skips the mail check and only copies the fields.
    if (sender == ui->edtTopCustomerClientEMail) {
        const QString mail = ui->edtTopCustomerClientEMail->text().trimmed();
        if (!mail.isEmpty() && !IsValidMailAddress(mail))
            ui::messages().showMessage(QStringLiteral("Die E-Mail-Adresse scheint ungültig zu sein!"));
    }
    takeRecordFields();
}

void TfrmDoCalculationForm::takeRecordFields()
{
    // Replaces the RecordFields part of F with the current widget values, then sets the remark
    // from the remark memo.
    static_cast<RecordFields&>(F) = currentRecordFields();
    F.remark = memoText(ui->memTopCalculationClientRemark);
}

RecordFields TfrmDoCalculationForm::currentRecordFields() const
{
    // Starting from F keeps every field that is not read from a widget below.
    RecordFields r = F;
    r.docKind = F.kind();
    r.firma = ui->edtTopCustomerClientCompany->text();
    r.name = ui->edtTopCustomerClientName->text();
    r.partner = ui->edtTopCustomerClientPartner->text();
    r.adressOne = ui->edtTopCustomerClientAdress0->text();
    r.adressTwo = ui->edtTopCustomerClientAdress1->text();
    r.city = ui->edtTopCustomerClientCity->text();
    r.country = ui->edtTopCustomerClientCountry->text();
    r.eMail = ui->edtTopCustomerClientEMail->text();
    r.number = ui->edtTopCustomerClientNumber->text();
    r.salutation = ui->edtTopCustomerClientSalutation->text();
    // wholeNumberOr is given 14, 3 and 5 as fallbacks for the payment target, discount and
    // discount days.
    r.respite = wholeNumberOr(ui->edtClientTopCommonTopInvoiceTarget->text(), 14);
    r.discount = wholeNumberOr(ui->edtClientTopCommonTopDiscount->text(), 3);
    r.discountDays = wholeNumberOr(ui->edtClientTopCommonTopDiscountDays->text(), 5);
    // The boxes are passed in the same order as the boxes array in setUp, where index i is ticked
    // by stateBoxTicked.
    r.state = stateFromBoxes({ui->cbxTopInvoiceClientStateCreated->isChecked(),
                              ui->cbxTopInvoiceClientStatePrinted->isChecked(),
                              ui->cbxTopInvoiceClientStatePayed->isChecked(),
                              ui->cbxTopInvoiceClientStateFirstReminder->isChecked(),
                              ui->cbxTopInvoiceClientStateSecondReminder->isChecked(),
                              ui->cbxTopInvoiceClientStateCancelled->isChecked()});
    return r;
}

void TfrmDoCalculationForm::focusLeft(QWidget* old, QWidget* now)
{
    // Leaving a control inside this window for another control of it; window deactivation and
    // pop-ups are no leaving.
    if (!old || !now || m_inExit || old->window() != this || now->window() != this)
        return;
    const QString role = old->property(kExitRole).toString();
    if (role.isEmpty())
        return;
    m_inExit = true;
    ui::guarded([&] {
        if (role == QLatin1String("number"))
            edtExit(old);
        else if (role == QLatin1String("memo"))
            memExit(old);
        else
            edtTopCustomerEditExit(old);
    });
    m_inExit = false;
}

void TfrmDoCalculationForm::timEndTimerTimer()
{
    // Never while another window runs over the editor or an output command runs: look again soon.
    if (!isVisible() || QApplication::activeModalWidget() != this || m_outputRunning || m_saving) {
        m_endTimer->start(std::min(BusyRecheckMs, m_retryMs));
        return;
    }
    // On success accept closes the window, so isVisible turns false and no retry is scheduled.
    accept();
    // The save failed: try again later, the work stays. A save refused with its reason told (another
    // computer holds the record now, the user said "Nein" to writing over a changed one, the record is
    // gone) is not tried again by itself: the user decides.
    if (isVisible() && !m_saveTold)
        m_endTimer->start(m_retryMs);
}

// ---- set-up

void TfrmDoCalculationForm::makeComboEditable(QComboBox* c) { PositionRows::makeComboEditable(c); }

bool TfrmDoCalculationForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only on wage combos, and the name check limits it to them. The first
    // focus, click or key press makes the combo editable.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::KeyPress) &&
        watched->objectName().startsWith(QLatin1String("cbxClientEarningGroup")))
        if (auto* c = qobject_cast<QComboBox*>(watched))
            makeComboEditable(c);
    return QDialog::eventFilter(watched, event);
}

void TfrmDoCalculationForm::setUp(const EditorSetup& s, const PagePictures& pictures)
{
    // The set-up also shows and hides edits, which tell no such change: a record view taken before
    // it is made anew at its next use.
    m_viewMarks.reset();
    // The busy cursor stays for the whole set-up and is released when busy leaves scope.
    ui::BusyCursor busy;
    const DocKind kind = s.kind();
    const DocumentEditorRequest& r = s.request;
    // 1. Address block and payment values.
    ui->pctClient->setCurrentWidget(ui->tshCustomer);
    ui->edtTopCustomerClientCompany->setText(r.firma);
    ui->edtTopCustomerClientName->setText(r.name);
    ui->edtTopCustomerClientPartner->setText(r.partner);
    ui->edtTopCustomerClientAdress0->setText(r.adressOne);
    ui->edtTopCustomerClientAdress1->setText(r.adressTwo);
    ui->edtTopCustomerClientCity->setText(r.city);
    ui->edtTopCustomerClientCountry->setText(r.country);
    ui->edtTopCustomerClientEMail->setText(r.eMail);
    ui->edtTopCustomerClientNumber->setText(r.number);
    ui->edtTopCustomerClientSalutation->setText(r.salutation);
    setMemoText(ui->memTopCalculationClientRemark, UnescapeLineBreaks(r.remark));
    // The payment edits still hold their old text at this point, so the values read for them are
    // then replaced from the request.
    takeRecordFields();  // the payment values and the state follow from the request
    F.respite = r.respite;
    F.discount = r.discount;
    F.discountDays = r.discountDays;
    F.state = r.state;
    // 2. Status boxes.
    const std::array<QCheckBox*, 6> boxes{ui->cbxTopInvoiceClientStateCreated, ui->cbxTopInvoiceClientStatePrinted,
                                          ui->cbxTopInvoiceClientStatePayed, ui->cbxTopInvoiceClientStateFirstReminder,
                                          ui->cbxTopInvoiceClientStateSecondReminder,
                                          ui->cbxTopInvoiceClientStateCancelled};
    // Box i is ticked by stateBoxTicked for state bit i; the six boxes follow the order used in
    // currentRecordFields.
    for (int i = 0; i < 6; ++i)
        boxes[size_t(i)]->setChecked(stateBoxTicked(r.state, i));
    // 3. Lists, folders, page rows and pictures.
    F.wageNames = s.launcher.wageNames;
    F.wageRates = s.launcher.wageRates;
    F.loadFolder = s.paths.loadFolder;
    F.settingsFile = s.paths.settingsFile;
    F.loadFile = s.paths.loadFile;
    F.saveFolder = s.paths.saveFolder;
    F.saveFile = s.paths.saveFile;
    F.customerId = r.customerId;
    // Entries 0 to 5 of pageRows are the upper and lower values of the first, second and third
    // page.
    F.gFirstPageUpper = s.launcher.pageRows[0];
    F.gFirstPageLower = s.launcher.pageRows[1];
    F.gSecondPageUpper = s.launcher.pageRows[2];
    F.gSecondPageLower = s.launcher.pageRows[3];
    F.gThirdPageUpper = s.launcher.pageRows[4];
    F.gThirdPageLower = s.launcher.pageRows[5];
    F.pageHeight = s.pageHeight;
    m_pictures = pictures;
    // The first wage combo is filled with signals blocked, and index -1 leaves no wage chosen, so
    // nothing reaches pricing yet.
    if (auto* c = control<QComboBox>(QStringLiteral("cbxClientEarningGroup1"))) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(F.wageNames);
        c->setCurrentIndex(-1);
    }
    F.isInvoiceKind = r.isInvoiceKind;
    F.isFirstReminder = r.isFirstReminder;
    F.isSecondReminder = r.isSecondReminder;
    F.isOrderConfirmation = r.isOrderConfirmation;
    m_pricing.setKind(pricingKind(kind));
    m_pricing.setWageGroups(F.wageNames, F.wageRates);

    // 4. Company settings.
    EditorSettings es = defaultEditorSettings(kind);
    try {
        IniFile settings(s.paths.settingsFile);
        es = readEditorSettings(settings, kind);
    } catch (const std::exception&) {
        // The launcher has just shown why the settings cannot be read; the editor works with its
        // defaults (the file is only read here, nothing is lost).
    }
    // Replaces the EditorSettings part of F; showMaterial is then set from the same settings
    // again.
    static_cast<EditorSettings&>(F) = es;
    F.showMaterial = es.showMaterial;
    m_pricing.setRespiteTexts(F.respiteText1, F.respiteText2, F.respiteText3);
    m_pricing.setDiscountTexts(F.discountText1, F.discountText2);
    const PaymentTexts pay = initialPaymentTexts(es, r.respite, r.discount, r.discountDays);
    ui->edtClientTopCommonTopInvoiceTarget->setText(pay.target);
    ui->edtClientTopCommonTopDiscount->setText(pay.discount);
    ui->edtClientTopCommonTopDiscountDays->setText(pay.discountDays);
    applyUpdates(m_pricing.respiteUpdate());
    applyUpdates(m_pricing.discountUpdate());
    // 5. Reminder panel.
    if (kind == DocKind::OrderConfirmation || kind == DocKind::FirstReminder || kind == DocKind::SecondReminder) {
        setMemoText(ui->memClientTopReminderTopComments, F.kindText);
        if (kind == DocKind::OrderConfirmation)
            ui->lblClientReminder->setText(QStringLiteral("Text der Auftragsbestätigung"));
        ui->pnlClientTopReminderTop->setHidden(false);
        sizeMemo(ui->memClientTopReminderTopComments);
    } else {
        ui->memClientTopReminderTopComments->clear();
        ui->pnlClientTopReminderTop->setHidden(true);
    }
    // These settings values are only defaults: the record header read below can replace each of
    // them.
    ui->edtBottomCount->setText(es.bottomCount);
    ui->edtClientTopMaterialTopOverheadRate->setText(es.overheadMaterial);
    ui->edtClientTopEarningTopOverheadRate->setText(es.overheadEarning);
    ui->edtClientTopStrangeTopOverheadRate->setText(es.overheadStrange);
    ui->edtClientBottonTotalUST->setText(es.vat);

    // 6.-8. The record: header values, rows and comments.
    {
        IniFile record(s.paths.loadFolder + s.paths.loadFile);
        RecordHeader current;
        current.showMaterial = F.showMaterial;
        current.overheadMaterial = es.overheadMaterial;
        current.overheadEarning = es.overheadEarning;
        current.overheadStrange = es.overheadStrange;
        current.vat = es.vat;
        current.orderNumber = ui->edtClientTopOrderNumber->text();
        current.printDate = ui->edtClientTopOrderPrintDate->text();
        // readRecordHeader is given the values set so far as fallbacks, and today's date.
        const RecordHeader h = readRecordHeader(record, kind, current, appClock().today());
        F.showMaterial = h.showMaterial;
        ui->edtClientTopMaterialTopOverheadRate->setText(h.overheadMaterial);
        ui->edtClientTopEarningTopOverheadRate->setText(h.overheadEarning);
        ui->edtClientTopStrangeTopOverheadRate->setText(h.overheadStrange);
        ui->edtClientBottonTotalUST->setText(h.vat);
        ui->edtClientTopOrderNumber->setText(h.orderNumber);
        ui->edtClientTopOrderPrintDate->setText(h.printDate);
        // A new document always gets a freshly claimed number and today as print date, whatever
        // the header said.
        if (!r.isExisting) {
            claimNewDocumentNumber();
            ui->edtClientTopOrderPrintDate->setText(DateToLongText(appClock().today()));
        }
        // Rows are loaded with F.loading set, so their input signals only store texts in pricing.
        F.loading = true;
        // The group layouts are laid out once when all rows are in, not once per row.
        std::vector<QLayout*> paused;
        // Each enabled group layout is disabled while rows load. The scope guard enables and
        // invalidates them again, also when loading throws.
        for (RowGroup g : AllGroups)
            if (QLayout* l = control<QWidget>(groupNames(g).groupPanel)->layout(); l && l->isEnabled()) {
                l->setEnabled(false);
                paused.push_back(l);
            }
        const auto resume = qScopeGuard([&] {
            for (QLayout* l : paused) {
                l->setEnabled(true);
                l->invalidate();
            }
        });
        try {
            for (RowGroup g : AllGroups)
                m_rows.load(record, g);
            const CommentTexts comments = loadCommentMemos(record, kind);
            setMemoText(ui->memClientTopCommonTopComments, comments.common);
            if (comments.reminder)
                setMemoText(ui->memClientTopReminderTopComments, *comments.reminder);
            AdjustAllMemoHeights();
        } catch (...) {
            F.loading = false;
            throw;
        }
        F.loading = false;
    }
    // 9. Positions, prices, position numbers.
    F.positions = s.launcher.positions;
    m_pricing.setDetailed(F.showMaterial);
    // Inputs whose text was already in place when it was set again fired no change: hand the
    // pricing every input once before everything is computed.
    for (const auto& c : m_controls.entries()) {
        if (auto* edit = qobject_cast<QLineEdit*>(c.object.data()))
            m_pricing.setText(c.name, edit->text());
        else if (auto* combo = qobject_cast<QComboBox*>(c.object.data()))
            m_pricing.setText(c.name, combo->currentText());
    }
    // recomputeAll runs with F.loading set, so its written texts do not start per-field
    // recomputations.
    F.loading = true;
    applyUpdates(m_pricing.recomputeAll());
    F.loading = false;
    RenumberPositions();
    // 10. Controls of the kind.
    const bool invoice = isInvoiceFamily(kind);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lblClientTopCommonTopInvoiceTarget, ui->edtClientTopCommonTopInvoiceTarget,
             ui->uodClientTopCommonTopInvoiceTarget, ui->lblTopCustomerClientInvoiceText,
             ui->edtClientTopCommonTopInvoiceText})
        w->setHidden(!(invoice && F.showRespiteText));
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lblClientTopCommonTopDiscount, ui->edtClientTopCommonTopDiscount, ui->uodClientTopCommonTopDiscount,
             ui->lblTopCustomerClientDiscountText, ui->edtClientTopCommonTopDiscountText,
             ui->lblClientTopCommonTopDiscountDays, ui->edtClientTopCommonTopDiscountDays,
             ui->uodClientTopCommonTopDiscountDays})
        w->setHidden(!(invoice && F.showDiscountText));
    ui->lblClientCommon->setText(commonPanelCaption(invoice, F.showRespiteText, F.showDiscountText));
    ui->lblTopInvoiceClientState->setHidden(!invoice);
    for (QCheckBox* b : boxes)
        b->setHidden(!invoice);
    ui->pctClient->setTabText(ui->pctClient->indexOf(ui->tshOffer), offerTabCaption(kind));
    ui->lblClientTopOrderNumber->setText(numberLabelText(kind));
    // (A new document took its number above; when that was refused, the user was told once.)
    if (r.isExisting && ui->edtClientTopOrderNumber->text().isEmpty())
        claimNewDocumentNumber();
    // Per-session state starts fresh: the record's number, no earlier number to give back, nothing
    // printed or made as a PDF.
    m_recordNumber = ui->edtClientTopOrderNumber->text();
    m_numberBeforeDraw.reset();
    m_output = Output();
    m_newDocument = !r.isExisting;
    // 11. The detailed switch and the totals.
    F.loading = true;
    ui->cbxClientTopOrderShowMaterial->setChecked(F.showMaterial);
    F.loading = false;
    ApplyShowMaterial();
    F.loading = true;
    // Totals are recomputed last, after the rows, kind and detail state are all in place.
    applyUpdates(m_pricing.recomputeTotals());
    F.loading = false;
}

int TfrmDoCalculationForm::runModal()
{
    // ResultNoSave is returned unless accept or reject stores another result before exec returns.
    m_result = ResultNoSave;
    fitToScreen(this, QSize(1432, 976));
    showTextStarts(this);
    exec();
    return m_result;
}

int TfrmDoCalculationForm::ExecuteDocumentEditor(const EditorSetup& setup, const PagePictures& pictures)
{
    // setUp can throw (for example from loading the rows), and then the dialog is never shown.
    setUp(setup, pictures);
    return runModal();
}

void TfrmDoCalculationForm::accept()
{
    // m_saving makes a second accept during a save a no-op, whether it comes from the timer or the
    // OK button.
    if (m_saving)
        return;
    m_saving = true;
    // Exit handling with a null sender only copies the field values into F before saving.
    edtTopCustomerEditExit(nullptr);
    const bool saved = SaveDocumentRecord();
    m_saving = false;
    if (saved) {
        m_result = ResultOk;
        m_endTimer->stop();
        QDialog::accept();
        return;
    }
    // The window stays open after the message, so that no work is lost.
    if (!m_saveTold)
        ui::messages().showMessage(saveFailedMessage(F.kind()));
}

void TfrmDoCalculationForm::reject()
{
    if (m_saving)
        return;
    // Once a print or PDF went out, the question defaults to "Nein", and a "Ja" leaves with that
    // output's record instead of the current edits.
    const bool wentOut = m_output.any();
    // The kept document's "Ja" drops what was changed since it went out: "Nein" is its default.
    if (!(wentOut ? ui::messages().askDefaultNo(keptDocumentQuestion(F.kind(), m_output.lastPrinted, m_output.printed,
                                                                     m_output.pdf, m_output.number))
                  : ui::messages().ask(QStringLiteral("Soll der Dialog ohne Speichern verlassen werden?"))))
        return;
    // The window stays open when the write-back for leaving could not be done.
    if (!leaveWithoutSaving())
        return;
    // ResultKept tells the caller that output was made, even though this window did not save.
    m_result = wentOut ? ResultKept : ResultNoSave;
    m_endTimer->stop();
    QDialog::reject();
}

void TfrmDoCalculationForm::noteOutputMade(bool printed)
{
    (printed ? m_output.printed : m_output.pdf) = true;
    m_output.lastPrinted = printed;
    m_output.number = ui->edtClientTopOrderNumber->text();
    // The record as the save would write it now: what the customer was given.
    m_output.record.fields = currentRecordFields();
    m_output.record.controls = recordSnapshot();
}

bool TfrmDoCalculationForm::leaveWithoutSaving()
{
    UnsavedLeave leave;
    leave.recordNumber = m_recordNumber;
    // After output, the output's record is written even when the number button drew another number
    // later. Without output, an earlier number is given back only for an existing document whose
    // number changed.
    if (m_output.any())
        leave.wentOut = m_output.record;  // also when the button drew another number after it
    else if (m_numberBeforeDraw && !m_newDocument && *m_numberBeforeDraw != m_recordNumber)
        leave.numberBack = m_numberBeforeDraw;
    // Nothing to write, so leaving goes ahead at once.
    if (!leave.wentOut && !leave.numberBack)
        return true;
    const LeaveOutcome outcome = LeaveDocumentUnsaved(F.saveFolder, F.saveFile, F.kind(), leave, appClock().now());
    switch (outcome.kind) {
    case LeaveOutcome::Done:
        break;
    case LeaveOutcome::Busy:
        return false;  // the folder-lock message was shown: nothing written, the window stays
    // With the folder taking no writes, the user is asked (default "Nein") whether to leave
    // without storing.
    case LeaveOutcome::NotStored:
        // The folder takes no writes: the user decides whether to leave without it.
        if (!ui::messages().askDefaultNo(notStoredQuestion(outcome, m_output.any(), m_output.printed, m_output.pdf,
                                                  m_output.number, m_recordNumber,
                                                  m_numberBeforeDraw.value_or(QString()))))
            return false;
        break;
    }
    // Once leaving is settled, there is no earlier number left to give back.
    m_numberBeforeDraw.reset();
    return true;
}

// ---- record

ControlSnapshot TfrmDoCalculationForm::snapshot() const
{
    // A full snapshot of every registered widget, including hidden ones, each with its own hidden
    // flag rather than its effective visibility.
    ControlSnapshot snap;
    snap.reserve(m_controls.size());
    for (const auto& e : m_controls.entries()) {
        auto* w = qobject_cast<QWidget*>(e.object.data());
        if (!w)
            continue;
        ControlEntry c;
        c.name = e.name;
        c.kind = e.kind;
        c.parentName = e.parentName;
        c.ownVisible = !w->isHidden();
        // Heights matter for memos and panels only; a fixed height is the one set for it.
        if (c.kind == ControlKind::Memo || c.kind == ControlKind::Panel)
            c.height = w->minimumHeight() > 0 && w->minimumHeight() == w->maximumHeight() ? w->minimumHeight()
                                                                                           : w->height();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            c.text = memoText(m);
        else if (auto* ed = qobject_cast<QLineEdit*>(w))
            c.text = ed->text();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            c.text = cb->currentText();
        else if (auto* ch = qobject_cast<QCheckBox*>(w))
            c.text = ch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* l = qobject_cast<QLabel*>(w))
            c.text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            c.text = b->text();
        snap.append(std::move(c));
    }
    return snap;
}

namespace {
// Only edits, combos, memos and panels enter the incremental record view.
bool recordKind(ControlKind k)
{
    return k == ControlKind::Edit || k == ControlKind::ComboBox || k == ControlKind::Memo || k == ControlKind::Panel;
}

// The text of a control of the record view, read by its kind (the kind was taken from the class when
// the control was registered); a panel has none.
QString recordText(ControlKind k, QWidget* w)
{
    switch (k) {
    case ControlKind::Edit:
        return static_cast<QLineEdit*>(w)->text();
    case ControlKind::ComboBox:
        return static_cast<QComboBox*>(w)->currentText();
    case ControlKind::Memo:
        return memoText(static_cast<QPlainTextEdit*>(w));
    default:
        return QString();
    }
}

}  // namespace

void TfrmDoCalculationForm::markRecordEntry(int i)
{
    // The marked flag keeps an entry from entering markedList twice between two snapshots.
    char& marked = m_view.marked[size_t(i)];
    if (!marked) {
        marked = 1;
        m_view.markedList.push_back(i);
    }
}

void TfrmDoCalculationForm::addToRecordView(int registryIndex)
{
    // Adds registry entry registryIndex to the record view. Its position in the view, i, differs
    // from the registry index because other kinds are skipped.
    const ControlRegistry::Entry& e = m_controls.entries()[size_t(registryIndex)];
    if (!recordKind(e.kind))
        return;
    QObject* o = e.object.data();
    if (!o)
        return;  // gone: left out, as snapshot() does
    QWidget* w = nullptr;
    switch (e.kind) {
    case ControlKind::Edit:
        w = static_cast<QLineEdit*>(o);
        break;
    case ControlKind::ComboBox:
        w = static_cast<QComboBox*>(o);
        break;
    case ControlKind::Memo:
        w = static_cast<QPlainTextEdit*>(o);
        break;
    default:
        w = static_cast<QFrame*>(o);
        break;
    }
    const int i = int(m_view.widgets.size());
    ControlEntry c;
    c.name = e.name;
    c.kind = e.kind;
    c.parentName = e.parentName;
    c.text = recordText(e.kind, w);
    c.ownVisible = !w->isHidden();
    m_view.snap.append(std::move(c));
    m_view.widgets.push_back(w);
    m_view.marked.push_back(0);
    // Panel positions are kept so their visibility can be read again on each snapshot.
    if (e.kind == ControlKind::Panel)
        m_view.panels.push_back(i);
    const QObject* marks = m_viewMarks.get();
    // m_viewMarks is the context object, so this connection and the text ones below end when the
    // view is rebuilt.
    connect(w, &QObject::destroyed, marks, [this] { m_view.gone = true; });
    // Every change of the text, by code or by typing, marks the entry. A combo box's current text
    // also changes with its index and, once editable, with every typed character.
    const auto mark = [this, i] { markRecordEntry(i); };
    switch (e.kind) {
    case ControlKind::Edit:
        connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, marks, mark);
        break;
    case ControlKind::ComboBox:
        connect(static_cast<QComboBox*>(w), &QComboBox::currentTextChanged, marks, mark);
        break;
    case ControlKind::Memo:
        connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, marks, mark);
        break;
    default:
        break;
    }
}

const ControlSnapshot& TfrmDoCalculationForm::recordSnapshot()
{
    // A control destroyed since it was taken in (rows are hidden, never destroyed: a safeguard), or
    // a new set-up: the view is made anew, and the old marks go with their receiver.
    if (m_view.gone || !m_viewMarks) {
        m_viewMarks = std::make_unique<QObject>();
        m_view = RecordView();
        m_view.snap.reserve(m_controls.size());
    }
    // Panels tell no change of their visibility (a deleted row is only hidden): their flags are read
    // on every call, a few hundred bit tests.
    for (int i : m_view.panels)
        m_view.snap.setOwnVisible(size_t(i), !m_view.widgets[size_t(i)]->isHidden());
    // Only entries whose text changed since the last call are read again, then unmarked.
    for (int i : m_view.markedList) {
        m_view.snap.setText(size_t(i), recordText(m_view.snap.entries()[size_t(i)].kind, m_view.widgets[size_t(i)]));
        m_view.marked[size_t(i)] = 0;
    }
    m_view.markedList.clear();
    // Controls registered since the last call (the registry only grows: rows are made, never removed).
    const auto& registry = m_controls.entries();
    // Controls registered since the last call are added in registry order, keeping view positions
    // stable.
    for (; m_view.registrySeen < registry.size(); ++m_view.registrySeen)
        addToRecordView(int(m_view.registrySeen));
    return m_view.snap;
}

bool TfrmDoCalculationForm::SaveDocumentRecord()
{
    // The save may change the state, which is why rf.state is copied back into F.
    RecordFields rf = F;
    rf.docKind = F.kind();
    const bool ok = documents::SaveDocumentRecord(F.saveFolder, F.saveFile, rf, recordSnapshot(), appClock().now(),
                                                  &m_recordRepeat, &m_saveTold);
    F.state = rf.state;
    // After a successful save the record holds the window's number, so there is no earlier number
    // to give back.
    if (ok) {
        // The record now holds the window's number: nothing to give back any more.
        m_recordNumber = ui->edtClientTopOrderNumber->text();
        m_numberBeforeDraw.reset();
    }
    return ok;
}

QString TfrmDoCalculationForm::GetDocumentTitle() const
{
    // The title comes from the document kind and the company, name and both address lines last
    // copied into F.
    return documentTitle(F.kind(), F.firma, F.name, F.adressOne, F.adressTwo);
}
