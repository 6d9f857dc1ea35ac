/*
 * Wires the main window's overview figures and its reports tab. installFigures parents the two
 * bindings to the form under fixed object names, which the lookup functions find again as direct
 * children. The overview binding fills its figure labels from the loaded lists. The reports
 * binding sets up the customer grid with a sum-aware delegate and a frozen customer column. It
 * builds the customer report or the invoice chart by the current page, and snaps the date pickers
 * to whole months when focus leaves them. Both clicks do nothing without the report-view right,
 * and a Running guard blocks a second press.
 */
#include "gui/figures/FiguresBinding.h"

#include "core/common/DateUtils.h"
#include "core/common/UiPorts.h"
#include "core/users/UserRights.h"
#include "gui/figures/ReportChart.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/mainwindow/tabs/OverviewTab.h"
#include "gui/mainwindow/tabs/ReportsTab.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"

#include "ui_OverviewTab.h"
#include "ui_ReportsTab.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>

using List = TfrmMainForm::List;
using ui::guarded;

namespace {

// The value labels in the order of the figures.
const char* const kFigureLabels[figures::OverviewFigureCount] = {
    "lblTopOverviewClientArticleOverallSum",
    "lblTopOverviewClientCalcOverallSum",
    "lblTopOverviewClientBillOverallSum",
    "lblTopOverviewClientCustomerOverallSum",
    "lblTopOverviewClientBillOverdueSum",
    "lblTopOverviewClientBillReminderSum",
    "lblTopOverviewClientBillValueOverallSum",
    "lblTopOverviewClientBillValueOverallSumBrutto",
    "lblTopOverviewClientBillValueOverallSumMat",
    "lblTopOverviewClientBillValueOverallSumBruttoMat",
    "lblTopOverviewClientBillValueOverallSumDiv",
    "lblTopOverviewClientBillValueOverallSumDivMat",
    "lblTopOverviewClientCalcOpenSum",
    "lblTopOverviewClientCalcPreparedSum",
    "lblTopOverviewClientBillOpenSum",
    "lblTopOverviewClientBillOverallAverageSum",
    "lblTopOverviewClientBillValueOverallOpenSum",
    "lblTopOverviewClientBillOverallCustomerSum",
};

// Amounts and sums right-aligned; the customers and the month titles as the grid has them.
class ReportCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 0 holds the customers; every other column is an amount.
        if (index.column() > 0)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // The sums in bold.
        const QAbstractItemModel* m = index.model();
        // The last row and the last column hold the sums.
        if (index.row() == m->rowCount() - 1 || index.column() == m->columnCount() - 1)
            option->font.setBold(true);
    }
};

// The customers stay in sight while the months scroll: a second view over the same model shows
// column 0 on top of the table's left edge, with the same selection, rows and scrolling.
class FrozenFirstColumn : public QObject {
public:
    // The frozen view shares the model, the selection model and the delegate, so clicking a
    // customer selects the same cell in the main grid.
    explicit FrozenFirstColumn(GridView* view) : QObject(view), m_view(view), m_frozen(new QTableView(view))
    {
        m_frozen->setObjectName(QStringLiteral("stgTopReportsClientCustomerClientFixed"));
        m_frozen->setModel(view->model());
        m_frozen->setSelectionModel(view->selectionModel());
        m_frozen->setSelectionBehavior(view->selectionBehavior());
        m_frozen->setSelectionMode(view->selectionMode());
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
        m_frozen->verticalHeader()->setMinimumSectionSize(view->verticalHeader()->minimumSectionSize());
        m_frozen->horizontalHeader()->setDefaultAlignment(view->horizontalHeader()->defaultAlignment());
        m_frozen->horizontalHeader()->setHighlightSections(false);
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(view->verticalScrollMode());
        m_frozen->setAlternatingRowColors(view->alternatingRowColors());
        m_frozen->setShowGrid(view->showGrid());
        m_frozen->setWordWrap(false);
        m_frozen->setItemDelegate(view->itemDelegate());
        m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        // The viewport is put under the frozen view so that column 0 is drawn over it.
        view->viewport()->stackUnder(m_frozen);
        connect(view->model(), &QAbstractItemModel::modelReset, this, &FrozenFirstColumn::update);
        connect(view->model(), &QAbstractItemModel::layoutChanged, this, &FrozenFirstColumn::update);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenFirstColumn::update);
        // Scrolling is synced both ways; a slider emits valueChanged only on a real change, so the
        // pair does not loop.
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        view->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_view && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            update();
        return QObject::eventFilter(watched, e);
    }

private:
    // Runs after a model reset or layout change, a column resize, and a resize or show of the
    // view, so width and height keep up with the main grid.
    void update()
    {
        const int columns = m_view->model()->columnCount();
        for (int c = 0; c < columns; ++c)
            m_frozen->setColumnHidden(c, c != 0);
        m_frozen->setColumnWidth(0, m_view->columnWidth(0));
        m_frozen->horizontalHeader()->setFixedHeight(m_view->horizontalHeader()->height());
        const int frame = m_view->frameWidth();
        // One extra pixel covers the grid line after column 0; the height spans the header plus
        // the viewport.
        m_frozen->setGeometry(frame, frame, m_view->columnWidth(0) + (m_view->showGrid() ? 1 : 0),
                              m_view->viewport()->height() + m_view->horizontalHeader()->height());
        m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
        m_frozen->show();
    }

    GridView* m_view;
    QTableView* m_frozen;
};

// A loaded list gets its filter emptied, which shows all its rows again; one not loaded is read.
void loadOrClearFilter(TfrmMainForm& form, List l)
{
    // The report is built over every row of the list.
    if (gridNotLoaded(form.grid(l)))
        form.refresh(l);
    else
        form.filterEdit(l)->clear();
}

// Hour-glass, and the button kept from a second press until the work is done.
class Running {
public:
    // Sets the flag and disables the button for the guard's scope, with a busy cursor for as long;
    // the destructor undoes both, also when the scope is left by an exception.
    Running(bool& flag, QPushButton* button) : m_flag(flag), m_button(button)
    {
        m_flag = true;
        m_button->setEnabled(false);
    }
    ~Running()
    {
        m_flag = false;
        m_button->setEnabled(true);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& m_flag;
    QPushButton* m_button;
    ui::BusyCursor m_cursor;
};

} // namespace

QString tooManyMonthsText()
{
    return QStringLiteral("Der gewählte Zeitraum umfasst mehr als %1 Monate. Bitte wählen Sie einen kürzeren Zeitraum.")
        .arg(figures::MaxReportMonths);
}

// ------------------------------------------------------------------------------------------------
// Overview

OverviewFiguresBinding::OverviewFiguresBinding(TfrmMainForm& form) : QObject(&form), m_form(form)
{
    // The object name is what overviewFiguresBinding looks for.
    setObjectName(QStringLiteral("OverviewFiguresBinding"));
    connect(form.overviewTab()->ui()->btnTopOverviewClientDo, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopOverviewClientDoClick(); }); });
}

QString OverviewFiguresBinding::figureLabelName(int figure)
{
    return QLatin1String(kFigureLabels[figure]);
}

QLabel* OverviewFiguresBinding::figureLabel(int figure) const
{
    // Looked up by name on each call; a missing label gives null and is skipped below.
    return m_form.overviewTab()->findChild<QLabel*>(figureLabelName(figure));
}

figures::DateBasis OverviewFiguresBinding::dateBasis() const
{
    return m_form.overviewTab()->ui()->rbtTopOverviewClientDatePrint->isChecked() ? figures::DateBasis::PrintDate
                                                                                   : figures::DateBasis::CreateDate;
}

void OverviewFiguresBinding::btnTopOverviewClientDoClick()
{
    // The figures panel is the user's only when the right allows it, whatever shows the button.
    if (m_running || !hasRight(Right::ReportView))
        return;
    QPushButton* button = m_form.overviewTab()->ui()->btnTopOverviewClientDo;
    const Running running(m_running, button);
    // The labels are reset and all lists loaded before the figures are computed.
    m_form.ResetOverview(false);
    const figures::DateBasis basis = dateBasis();
    m_form.LoadAllTabs(button);

    const OverviewTab* tab = m_form.overviewTab();
    const figures::OverviewGrids grids{&m_form.grid(List::Article),         &m_form.grid(List::Calculation),
                                       &m_form.grid(List::Invoice),         &m_form.grid(List::CurrentReminder),
                                       &m_form.grid(List::FirstReminder),   &m_form.grid(List::SecondReminder)};
    const figures::OverviewTexts texts =
        figures::ComputeOverview(grids, {tab->dateFrom()->date(), tab->dateTo()->date(), basis});
    // The labels fill one after the other: after each count, once after the six values, after
    // each figure of the rest.
    for (int f = 0; f < figures::OverviewFigureCount; ++f) {
        if (QLabel* l = figureLabel(f))
            l->setText(texts[size_t(f)]);
        // processEvents lets the labels repaint while the rest is still computed.
        if (f < figures::NetSum || f >= figures::MaterialDifference)
            ui::busy().processEvents();
    }
}

// ------------------------------------------------------------------------------------------------
// Reports

ReportsBinding::ReportsBinding(TfrmMainForm& form) : QObject(&form), m_form(form), m_report(2, 2)
{
    // The object name is what reportsBinding looks for.
    setObjectName(QStringLiteral("ReportsBinding"));
    auto* u = form.reportsTab()->ui();
    // The grid starts at 2×2 with the customer caption in the top-left cell; BuildCustomerReport
    // refills it.
    m_report.setCell(0, 0, QStringLiteral("Kunde"));
    GridView* view = u->stgTopReportsClientCustomerClient;
    view->setGrid(&m_report);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setShowGrid(true);
    view->setFixedTrailingRows(1);
    view->setItemDelegate(new ReportCellDelegate(view));
    // Parented to the view, so it lives and dies with the grid.
    new FrozenFirstColumn(view);
    // Measured in bold: the sums are shown in bold.
    QFont bold = view->font();
    bold.setBold(true);
    m_measurer = std::make_unique<FontTextMeasurer>(bold);
    // The chart is made only when its area is first shown, or at the first build.
    u->chtTopReportsClientInvoiceClient->installEventFilter(this);

    connect(u->btnTopReportsClientRight, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTopReportsClientRightClick(); }); });
    for (QRadioButton* r : {u->rbtTopReportsClientRightPrint, u->rbtTopReportsClientRightCreate,
                            u->rbtTopReportsClientRightInvoicesPayed, u->rbtTopReportsClientRightInvoicesOpen})
        connect(r, &QRadioButton::clicked, this, [this] { pctTopReportsClientChange(); });
    connect(qApp, &QApplication::focusChanged, this, &ReportsBinding::onFocusChanged);
    // The window calls this hook when the reports page changes.
    form.hooks().reportsPageChange = [this] { pctTopReportsClientChange(); };
}

ReportsBinding::~ReportsBinding() = default;

ReportChart* ReportsBinding::chart() const
{
    // Made on first use and then reused.
    if (!m_chart)
        m_chart = new ReportChart(m_form.reportsTab()->ui()->chtTopReportsClientInvoiceClient);
    return m_chart;
}

bool ReportsBinding::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched == m_form.reportsTab()->ui()->chtTopReportsClientInvoiceClient)
        chart();
    return QObject::eventFilter(watched, e);
}

figures::DateBasis ReportsBinding::dateBasis() const
{
    return m_form.reportsTab()->ui()->rbtTopReportsClientRightPrint->isChecked() ? figures::DateBasis::PrintDate
                                                                                  : figures::DateBasis::CreateDate;
}

figures::ReportInvoices ReportsBinding::invoicesChoice() const
{
    return m_form.reportsTab()->ui()->rbtTopReportsClientRightInvoicesPayed->isChecked()
               ? figures::ReportInvoices::Paid
               : figures::ReportInvoices::Open;
}

void ReportsBinding::pctTopReportsClientChange()
{
    auto* u = m_form.reportsTab()->ui();
    // The paid/open choice applies only to the customer report, so it shows only on that page.
    u->rgrTopReportsClientRightInvoices->setVisible(u->pctTopReportsClient->currentWidget()
                                                    == u->tshTopReportsClientCustomer);
}

void ReportsBinding::dtpTopReportsClientRightExit()
{
    DatePicker* from = m_form.reportsTab()->dateFrom();
    DatePicker* to = m_form.reportsTab()->dateTo();
    const QDate f = from->date(), t = to->date();
    if (f.isValid())
        from->setDate(QDate(f.year(), f.month(), 1));
    // From becomes day 1 of its month, e.g. 14 March gives 1 March; To becomes the day
    // LastDayOfMonth returns for its month. Invalid dates are left as they are.
    if (t.isValid())
        to->setDate(QDate(t.year(), t.month(), LastDayOfMonth(t.year(), t.month(), 28)));
}

void ReportsBinding::onFocusChanged(QWidget* old, QWidget* now)
{
    // Leaving a picker for another control of this window (not for a pop-up or another window).
    QWidget* win = m_form.window();
    // Focus moving to or from a pop-up or another window does not count as leaving the picker.
    if (!old || old->window() != win || !now || now->window() != win)
        return;
    for (DatePicker* p : {m_form.reportsTab()->dateFrom(), m_form.reportsTab()->dateTo()}) {
        // Focus moved from inside this picker to outside it; one snap per change is enough.
        if ((old == p || p->isAncestorOf(old)) && !(now == p || p->isAncestorOf(now))) {
            guarded([this] { dtpTopReportsClientRightExit(); });
            return;
        }
    }
}

figures::ReportSpan ReportsBinding::span() const
{
    const ReportsTab* tab = m_form.reportsTab();
    // The whole time is chosen by the time-span combo box at index tsWholeTime.
    return {tab->dateFrom()->date(), tab->dateTo()->date(),
            tab->ui()->cbxTopReportsClientRightTimeSpan->currentIndex() == tsWholeTime};
}

void ReportsBinding::showUsedSpan(const figures::ReportOutcome& outcome)
{
    // The whole time shows the months of the invoices' dates.
    if (!span().wholeTime)
        return;
    // With the whole time, the pickers show the months the build actually used.
    m_form.reportsTab()->dateFrom()->setDate(outcome.from);
    m_form.reportsTab()->dateTo()->setDate(outcome.to);
}

bool ReportsBinding::refuseLongSpan(const figures::ReportOutcome& outcome)
{
    // Shows the message only when the span was too long; callers ignore the returned flag.
    if (outcome.tooManyMonths)
        ui::messages().showMessage(tooManyMonthsText());
    return outcome.tooManyMonths;
}

void ReportsBinding::btnTopReportsClientRightClick()
{
    if (!hasRight(Right::ReportView))
        return;
    auto* u = m_form.reportsTab()->ui();
    // The flag exists only for the guard; the disabled button is what stops a second press.
    bool running = false;
    const Running guard(running, u->btnTopReportsClientRight);
    if (u->pctTopReportsClient->currentWidget() == u->tshTopReportsClientCustomer)
        buildCustomerReport();
    else
        buildChart();
}

void ReportsBinding::buildChart()
{
    loadOrClearFilter(m_form, List::Invoice);
    const figures::InvoiceChart data = figures::BuildInvoiceChart(m_form.grid(List::Invoice), dateBasis(), span());
    showUsedSpan(data.outcome);
    // The chart is shown before the long-span message, even for a refused span.
    chart()->show(data);
    refuseLongSpan(data.outcome);
}

void ReportsBinding::buildCustomerReport()
{
    loadOrClearFilter(m_form, List::Invoice);
    // Both lists are loaded or unfiltered first; the report is written into m_report, which the
    // grid shows.
    loadOrClearFilter(m_form, List::Customer);
    const figures::ReportOutcome outcome =
        figures::BuildCustomerReport(m_form.grid(List::Invoice), m_form.grid(List::Customer), dateBasis(),
                                     invoicesChoice(), span(), m_report, m_measurer.get());
    showUsedSpan(outcome);
    refuseLongSpan(outcome);
}

// ------------------------------------------------------------------------------------------------

void installFigures(TfrmMainForm& form)
{
    // Owned by the form and deleted with it.
    new OverviewFiguresBinding(form);
    new ReportsBinding(form);
}

OverviewFiguresBinding* overviewFiguresBinding(TfrmMainForm& form)
{
    // Null when installFigures has not run for this form.
    return form.findChild<OverviewFiguresBinding*>(QStringLiteral("OverviewFiguresBinding"), Qt::FindDirectChildrenOnly);
}

ReportsBinding* reportsBinding(TfrmMainForm& form)
{
    return form.findChild<ReportsBinding*>(QStringLiteral("ReportsBinding"), Qt::FindDirectChildrenOnly);
}
