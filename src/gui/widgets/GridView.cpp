/*
 * Shows a StringGrid in a table view through a StringGridModel, where view row r is grid row r+1
 * because grid row 0 is the header. Grid changes reach the view through the model's signals for
 * widths, hidden rows and the current row. Current-row changes in the view are written back to the
 * grid. m_syncing marks each direction's own updates so that neither one echoes back into the
 * other. A click on a column title sorts the grid rows in place between the header and any fixed
 * trailing rows.
 */
#include "gui/widgets/GridView.h"
#include "core/common/Error.h"
#include "core/lists/GridSort.h"
#include "core/common/UiPorts.h"

#include <QHeaderView>
#include <QItemSelectionModel>

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a column title sorts by that column; a second click on it reverses the order.
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::sortByTitleClick);
}

void GridView::sortByTitleClick(int col)
{
    StringGrid* g = grid();
    if (!g)
        return;
    // A new column starts ascending and the same column again toggles: clicks on 2, 2, 3 give
    // ascending, descending, ascending.
    m_sortDescending = (col == m_sortCol) ? !m_sortDescending : false;
    m_sortCol = col;
    // The title shows by which column and in which direction the list is sorted.
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(col, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    try {
        // The range starts after the header and ends before the fixed trailing rows: with 10 grid
        // rows and one row of sums it ends at row 8.
        SortGrid(*g, 1, g->rowCount() - 1 - m_fixedTrailingRows, {col}, m_sortDescending);
    } catch (const std::exception& e) {
        // A failing sort is shown as a message instead of leaving the slot as an exception.
        ui::messages().plainMessage(errorText(e));
    }
}

void GridView::setGrid(StringGrid* grid)
{
    // Replacing the grid deletes the old model, and its connections go with it.
    delete m_model;
    m_model = new StringGridModel(grid, this);
    setModel(m_model);
    connect(m_model, &StringGridModel::layoutFromGridNeeded, this, &GridView::syncFromGrid);
    connect(m_model, &StringGridModel::rowHeightChanged, this, &GridView::applyRowHeight);
    connect(m_model, &StringGridModel::colWidthChanged, this, &GridView::applyColWidth);
    connect(m_model, &StringGridModel::currentRowChanged, this, &GridView::applyCurrentRow);
    // setModel gives the view a new selection model, so this connection must come after setModel.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) {
                if (m_syncing || !cur.isValid() || !m_model)
                    return;
                const int gridRow = cur.row() + 1;
                if (m_model->grid()->currentRow() != gridRow) {
                    // m_syncing is set while the grid is written, so that applyCurrentRow ignores
                    // the grid's own notice of the change.
                    m_syncing = true;
                    m_model->grid()->setCurrentRow(gridRow);
                    m_syncing = false;
                    emit currentGridRowChanged(gridRow);
                }
            });
    syncFromGrid();
}

void GridView::syncFromGrid()
{
    if (!m_model)
        return;
    StringGrid* g = m_model->grid();
    // While m_syncing is set, selection changes caused by hiding rows are not written back as if
    // the user had moved.
    m_syncing = true;
    for (int c = 0; c < g->colCount(); ++c)
        setColumnWidth(c, g->colWidth(c));
    for (int r = 1; r < g->rowCount(); ++r)
        setRowHidden(r - 1, g->rowHeight(r) == 0);
    m_syncing = false;
    // This runs after m_syncing is cleared, so the guard in applyCurrentRow lets it through.
    applyCurrentRow(g->currentRow());
}

void GridView::applyRowHeight(int gridRow)
{
    // Row 0 is the header and has no view row.
    if (gridRow >= 1)
        setRowHidden(gridRow - 1, m_model->grid()->rowHeight(gridRow) == 0);
}

void GridView::applyColWidth(int col)
{
    setColumnWidth(col, m_model->grid()->colWidth(col));
}

void GridView::applyCurrentRow(int gridRow)
{
    // Skips the model's notice of a row change that the view itself just wrote to the grid.
    if (m_syncing && sender() == m_model)
        return;
    // Ignores the header row and rows past the end, such as row 0 or rowCount.
    if (gridRow < 1 || gridRow >= m_model->grid()->rowCount())
        return;
    m_syncing = true;
    // Keeps the current column, using column 0 when there is no current index (column -1).
    const QModelIndex idx = m_model->index(gridRow - 1, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
    m_syncing = false;
}
