/*
 * Builds the program's choice windows. The three radio-button windows share CreationChoiceDialog:
 * after setupUi it finds the group, client panel and bottom panel by object name, wires OK and
 * Cancel, and refits the window whenever the group resizes. runChoice replaces the radio items
 * from a ChoiceItems set, wrapping long texts so the window fits the screen, then runs modally and
 * lets ChoiceItems turn the picked index into a result code. A fourth window offers up to four
 * texts as check boxes. All four are kept in one static set, created on demand with the parent
 * last given to createChoiceDialogs, and reused on every call.
 */
#include "gui/dialogs/ChoiceDialogs.h"

#include "core/common/UiPorts.h"
#include "ui_TfrmGetAStringFromListForm.h"
#include "ui_TfrmSelectCalculationCreation.h"
#include "ui_TfrmSelectCalculationInvoiceCreation.h"
#include "ui_TfrmSelectInvoiceCreation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QFontMetrics>

namespace {
constexpr int GroupToWindowWidth = 40;  // the window is this much wider than its radio group
constexpr int GroupVerticalSpace = 24;   // room above and below the group on the client panel

constexpr int MaxWindowWidth = 960;     // a choice window never grows wider, on any screen
constexpr int ScreenEdge = 40;          // room left beside the window on a narrow screen

// Lines of at most `maxWidth` pixels: the words of `text` fill each line, a line break stands for
// the blank it replaces; a word wider than a line is split between its characters.
QString wrapChoiceText(const QString& text, const QFontMetrics& fm, int maxWidth)
{
    // A text that already fits is returned as it is, so it never gains a line break.
    if (fm.horizontalAdvance(text) <= maxWidth)
        return text;
    QString out, line;
    auto flushLine = [&] {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += line;
        line.clear();
    };
    // Words are added to the current line while it fits. For example, when "Angebot für" fits but
    // "Angebot für Kunde" does not, "Angebot für" is closed and "Kunde" starts the next line.
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        // The line is only closed when it holds something, so the result never starts with an
        // empty line.
        if (!line.isEmpty())
            flushLine();
        QString rest = word;
        // Each pass cuts off the longest prefix that fits. n starts at 1, so a piece holds at
        // least one character even when that character is wider than maxWidth, and the loop always
        // ends.
        while (fm.horizontalAdvance(rest) > maxWidth && rest.size() > 1) {
            qsizetype n = 1;
            while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= maxWidth)
                ++n;
            // Split pieces go straight into out; only the last, fitting rest stays open as a line
            // for the following words.
            out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + rest.left(n);
            rest = rest.mid(n);
        }
        line = rest;
    }
    // The last line is always closed here.
    flushLine();
    return out;
}

void centreOnScreen(QWidget* w)
{
    // Without any screen the window keeps its position.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry includes the title bar, so the whole window is centred in the screen's
    // area left free by task bars.
    QRect r = w->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}
} // namespace

// ---------------------------------------------------------------------------------------------
CreationChoiceDialog::CreationChoiceDialog(QWidget* parent) : QDialog(parent) {}

void CreationChoiceDialog::bindControls()
{
    m_group = findChild<QGroupBox*>(QStringLiteral("rgrInvoice"));
    m_client = findChild<QWidget*>(QStringLiteral("pnlClient"));
    m_bottom = findChild<QWidget*>(QStringLiteral("pnlBottom"));
    // setupUi of each window must create widgets with these names.
    Q_ASSERT(m_group && m_client && m_bottom);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    int i = 0;
    // The radio buttons from the .ui file get ids 0, 1, 2 in the order findChildren returns them;
    // setChoiceItems later replaces them all.
    for (QRadioButton* rb : m_group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        m_buttons->addButton(rb, i++);
    if (QAbstractButton* first = m_buttons->button(0))
        first->setChecked(true);
    auto* ok = findChild<QPushButton*>(QStringLiteral("btnBottomOK"));
    auto* cancel = findChild<QPushButton*>(QStringLiteral("btnBottomCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any later resize of the group, such as the one caused by new items, reaches eventFilter and
    // refits the window.
    m_group->installEventFilter(this);
    // Activating the layout gives the group its size now, before the window is fitted to it.
    m_group->layout()->activate();
    rgrInvoiceResize();
}

void CreationChoiceDialog::setChoiceItems(const ChoiceItems& items)
{
    m_items = items;
    // Both the buttons from the .ui file and those of an earlier call are deleted.
    const auto old = m_buttons->buttons();
    for (QAbstractButton* b : old) {
        m_buttons->removeButton(b);
        delete b;
    }
    // An item wider than the window may be is wrapped into lines: the window stays on the screen.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the width falls back to MaxWindowWidth.
    const int screenWidth = screen ? screen->availableGeometry().width() : MaxWindowWidth;
    const int maxWindow = std::min(MaxWindowWidth, screenWidth - ScreenEdge);
    const QMargins margins = m_group->layout()->contentsMargins();
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                          style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 8;
    const int groupChrome = margins.left() + margins.right() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The text width is what is left of the window after the outer space, the group's margins and
    // frame, and the radio indicator. For example, on a 1920-pixel screen maxWindow is min(960,
    // 1880) = 960; with margins of 9 + 9, a frame of 1 on each side and an indicator of 13 + 6 +
    // 8, this gives 960 - 40 - 20 - 27 = 873. The floor of 200 keeps a tiny screen from producing
    // a useless width.
    const int textWidth = std::max(200, maxWindow - GroupToWindowWidth - groupChrome - indicator);
    for (int i = 0; i < items.count(); ++i) {
        auto* rb = new QRadioButton(m_group);
        // "&" is shown as itself ("GmbH & Co. KG"), never as the mark of a shortcut key.
        rb->setText(wrapChoiceText(items.texts[i], rb->fontMetrics(), textWidth).replace(QLatin1Char('&'), QStringLiteral("&&")));
        rb->setObjectName(QStringLiteral("rgrInvoiceItem%1").arg(i));
        m_group->layout()->addWidget(rb);
        // The button id is the item's index, and ChoiceItems maps it to a code in resultFor.
        m_buttons->addButton(rb, i);
    }
    // When there are items, one is always checked, so OK always returns a choice.
    if (QAbstractButton* first = m_buttons->button(0))
        first->setChecked(true);
    // The group sizes itself to its items; the window follows in rgrInvoiceResize.
    m_group->layout()->activate();
    rgrInvoiceResize();
}

int CreationChoiceDialog::selectedIndex() const
{
    return m_buttons->checkedId();
}

int CreationChoiceDialog::runChoice(const ChoiceItems& items)
{
    if (items.isEmpty())
        return ChoiceCancelled;
    setChoiceItems(items);
    const bool accepted = exec() == QDialog::Accepted;
    // The selection is read after exec returns, so the item checked when the window closed is the
    // one that counts.
    return m_items.resultFor(accepted, selectedIndex());
}

bool CreationChoiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on afterwards, so the group still handles its own resize.
    if (watched == m_group && event->type() == QEvent::Resize)
        rgrInvoiceResize();
    return QDialog::eventFilter(watched, event);
}

void CreationChoiceDialog::rgrInvoiceResize()
{
    // Example: a group of 300 x 120 gives a client of at least 340 x 144 and puts the group at
    // (20, 12). The window becomes 340 wide and 144 plus the bottom panel's height tall, and the
    // user cannot resize it.
    const QSize g = m_group->size();
    const int width = g.width() + GroupToWindowWidth;
    const int clientHeight = g.height() + GroupVerticalSpace;
    m_client->setMinimumSize(width, clientHeight);
    m_group->move(GroupToWindowWidth / 2, GroupVerticalSpace / 2);
    setFixedSize(width, clientHeight + m_bottom->sizeHint().height());
}

void CreationChoiceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // The checked button, item 0 after setChoiceItems, takes the focus, so the arrow keys move
    // between the choices at once.
    if (QAbstractButton* b = m_buttons->checkedButton())
        b->setFocus();
}

// ---------------------------------------------------------------------------------------------
TfrmSelectCalculationInvoiceCreation::TfrmSelectCalculationInvoiceCreation(QWidget* parent)
    : CreationChoiceDialog(parent), ui(std::make_unique<Ui::TfrmSelectCalculationInvoiceCreation>())
{
    ui->setupUi(this);
    // bindControls looks up widgets that setupUi has just made, so it must come second.
    bindControls();
}

TfrmSelectCalculationInvoiceCreation::~TfrmSelectCalculationInvoiceCreation() = default;

int TfrmSelectCalculationInvoiceCreation::Execute(const QString& customerLine, bool canCalculation, bool canInvoice,
                                                   bool canMeasuring)
{
    // When the rights leave no items, runChoice returns ChoiceCancelled without showing the
    // window.
    return runChoice(customerCreationItems(customerLine, canCalculation, canInvoice, canMeasuring));
}

TfrmSelectCalculationCreation::TfrmSelectCalculationCreation(QWidget* parent)
    : CreationChoiceDialog(parent), ui(std::make_unique<Ui::TfrmSelectCalculationCreation>())
{
    ui->setupUi(this);
    bindControls();
}

TfrmSelectCalculationCreation::~TfrmSelectCalculationCreation() = default;

int TfrmSelectCalculationCreation::Execute(const QString& customerLine, const QString& offerLine,
                                            const QString& invoiceLine, bool canOffer, bool canInvoice,
                                            bool canCustomer)
{
    return runChoice(sourceCreationItems(customerLine, offerLine, invoiceLine, canOffer, canInvoice, canCustomer));
}

TfrmSelectInvoiceCreation::TfrmSelectInvoiceCreation(QWidget* parent)
    : CreationChoiceDialog(parent), ui(std::make_unique<Ui::TfrmSelectInvoiceCreation>())
{
    ui->setupUi(this);
    bindControls();
}

TfrmSelectInvoiceCreation::~TfrmSelectInvoiceCreation() = default;

// ---------------------------------------------------------------------------------------------
TfrmGetAStringFromListForm::TfrmGetAStringFromListForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmGetAStringFromListForm>())
{
    ui->setupUi(this);
    // Unlike the radio windows, this one keeps its designed size whatever the number of items.
    setFixedSize(size());
    connect(ui->btnBottomOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnBottomCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGetAStringFromListForm::~TfrmGetAStringFromListForm() = default;

void TfrmGetAStringFromListForm::prepare(const QString& caption, const QString& groupCaption, const QString& item1,
                                         const QString& item2, const QString& item3, const QString& item4)
{
    setWindowTitle(caption);
    ui->ckgClient->setTitle(groupCaption);
    // The check boxes of the previous call are deleted, which also removes them from the layout.
    qDeleteAll(m_checks);
    m_checks.clear();
    auto* lay = qobject_cast<QVBoxLayout*>(ui->ckgClient->layout());
    // Empty texts are dropped, so CheckedItem's index counts the boxes shown, not the four
    // parameters.
    const QStringList texts = nonEmptyTexts(item1, item2, item3, item4);
    for (int i = 0; i < texts.size(); ++i) {
        auto* cb = new QCheckBox(texts[i], ui->ckgClient);
        cb->setObjectName(QStringLiteral("ckgClientItem%1").arg(i));
        cb->setChecked(false);
        lay->insertWidget(i, cb);  // above the closing spacer
        m_checks << cb;
    }
}

int TfrmGetAStringFromListForm::Execute(const QString& caption, const QString& groupCaption, const QString& item1,
                                        const QString& item2, const QString& item3, const QString& item4)
{
    prepare(caption, groupCaption, item1, item2, item3, item4);
    // The check states stay in place after exec, so callers read them with CheckedItem afterwards.
    return exec() == QDialog::Accepted ? ui::mrOk : ui::mrCancel;
}

QString TfrmGetAStringFromListForm::CheckedItem(int index) const
{
    if (index < 0 || index >= m_checks.size() || !m_checks[index]->isChecked())
        return {};
    return m_checks[index]->text();
}

void TfrmGetAStringFromListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Without items, the group takes the focus instead.
    if (!m_checks.isEmpty())
        m_checks.first()->setFocus();
    else
        ui->ckgClient->setFocus();
}

// ---------------------------------------------------------------------------------------------
namespace {
// A QPointer becomes null when its window is deleted, for example together with its parent, so
// ensure then makes a new one.
struct ChoiceDialogSet {
    QPointer<TfrmSelectCalculationInvoiceCreation> calcInvoice;
    QPointer<TfrmSelectCalculationCreation> calculation;
    QPointer<TfrmSelectInvoiceCreation> invoice;
    QPointer<TfrmGetAStringFromListForm> fromList;
    QWidget* parent = nullptr;
};
ChoiceDialogSet& dialogSet()
{
    static ChoiceDialogSet s;
    return s;
}
template <class T>
T& ensure(QPointer<T>& p)
{
    // Windows created later on demand also get the parent stored by createChoiceDialogs; before
    // that call, the parent is null.
    if (!p)
        p = new T(dialogSet().parent);
    return *p;
}
} // namespace

void createChoiceDialogs(QWidget* parent)
{
    // The parent is stored before the windows are created, since ensure reads it.
    dialogSet().parent = parent;
    ensure(dialogSet().calcInvoice);
    ensure(dialogSet().calculation);
    ensure(dialogSet().invoice);
    ensure(dialogSet().fromList);
}

void destroyChoiceDialogs()
{
    auto& s = dialogSet();
    // Deleting a null pointer does nothing, and each QPointer turns null itself. With the parent
    // cleared, a later use makes windows without a parent.
    delete s.calcInvoice.data();
    delete s.calculation.data();
    delete s.invoice.data();
    delete s.fromList.data();
    s.parent = nullptr;
}

TfrmSelectCalculationInvoiceCreation& frmSelectCalculationInvoiceCreation() { return ensure(dialogSet().calcInvoice); }
TfrmSelectCalculationCreation& frmSelectCalculationCreation() { return ensure(dialogSet().calculation); }
TfrmSelectInvoiceCreation& frmSelectInvoiceCreation() { return ensure(dialogSet().invoice); }
TfrmGetAStringFromListForm& frmGetAStringFromListForm() { return ensure(dialogSet().fromList); }
