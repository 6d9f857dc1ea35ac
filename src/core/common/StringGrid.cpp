/*
 * Keeps the table as rows of m_cols texts, with a parallel vector of row heights and a vector of
 * column widths; the methods keep these sizes in step and keep at least one row and one column.
 * Changes reach the listener through the specific call for a cell, height, width or current row,
 * or through gridReset for structural changes. Between beginUpdate and the outermost endUpdate
 * every such notice is folded into one pending reset.
 */
#include "core/common/StringGrid.h"
#include "core/common/Error.h"

#include <algorithm>
#include <iterator>

// Widths are set first; setRowCount then fills the still empty m_cells. With rows = 1 the current
// row, which starts at 1, is clamped to 0.
StringGrid::StringGrid(int cols, int rows) : m_cols(std::max(cols, 1))
{
    m_widths.assign(size_t(m_cols), m_defaultColWidth);
    setRowCount(std::max(rows, 1));
}

void StringGrid::checkCell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= rowCount())
        throw ZError(QStringLiteral("Zelle (%1, %2) liegt außerhalb der Tabelle.").arg(col).arg(row));
}

void StringGrid::setColCount(int n)
{
    n = std::max(n, 1);
    if (n == m_cols)
        return;
    m_cols = n;
    for (auto& r : m_cells)
        r.resize(size_t(n));
    m_widths.resize(size_t(n), m_defaultColWidth);
    notifyReset();
}

void StringGrid::setRowCount(int n)
{
    n = std::max(n, 1);
    const size_t old = m_cells.size();
    if (size_t(n) == old)
        return;
    m_cells.resize(size_t(n));
    // Only the rows added here need filling; kept rows keep their texts, and on shrinking the rows
    // past n are destroyed.
    for (size_t i = old; i < m_cells.size(); ++i)
        m_cells[i].assign(size_t(m_cols), QString());
    m_heights.resize(size_t(n), m_defaultRowHeight);
    if (m_currentRow >= n)
        m_currentRow = n - 1;
    notifyReset();
}

const QString& StringGrid::cell(int col, int row) const
{
    checkCell(col, row);
    return m_cells[size_t(row)][size_t(col)];
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    checkCell(col, row);
    QString& c = m_cells[size_t(row)][size_t(col)];
    // An unchanged text sends nothing. Inside an update the cell notice is dropped and only the
    // pending reset records the change.
    if (c == text)
        return;
    c = text;
    if (m_updateDepth > 0)
        m_resetPending = true;
    else if (m_listener)
        m_listener->gridCellChanged(col, row);
}

QStringList StringGrid::rowTexts(int row) const
{
    checkCell(0, row);
    QStringList r;
    for (const auto& c : m_cells[size_t(row)])
        r << c;
    return r;
}

void StringGrid::setRowTexts(int row, const QStringList& texts)
{
    GridUpdate u(*this);
    // Missing texts clear the rest of the row and extra texts are ignored; the GridUpdate turns
    // the per-cell notices into at most one reset.
    for (int c = 0; c < m_cols; ++c)
        setCell(c, row, c < texts.size() ? texts[c] : QString());
}

void StringGrid::clearRow(int row)
{
    setRowTexts(row, {});
}

std::vector<std::vector<QString>> StringGrid::cutRows(int n)
{
    n = std::max(n, 1);
    std::vector<std::vector<QString>> cut;
    // n is at least 1, so the title row is never cut. Example: with 5 rows, cutRows(2) returns
    // rows 2..4 and leaves rows 0 and 1.
    if (size_t(n) >= m_cells.size())
        return cut;
    cut.reserve(m_cells.size() - size_t(n));
    std::move(m_cells.begin() + n, m_cells.end(), std::back_inserter(cut));
    setRowCount(n);
    return cut;
}

void StringGrid::swapRowCells(int row, std::vector<QString>& cells)
{
    checkCell(0, row);
    // Resizing first keeps every row at colCount texts, padding with empty ones or dropping
    // extras.
    cells.resize(size_t(m_cols));
    m_cells[size_t(row)].swap(cells);
    notifyReset();
}

void StringGrid::insertRow(int at)
{
    at = std::clamp(at, 0, rowCount());
    m_cells.insert(m_cells.begin() + at, std::vector<QString>(size_t(m_cols)));
    m_heights.insert(m_heights.begin() + at, m_defaultRowHeight);
    if (m_currentRow >= at && at > 0 && m_currentRow < rowCount() - 1)
        ++m_currentRow;
    notifyReset();
}

void StringGrid::deleteRow(int row)
{
    checkCell(0, row);
    // The last remaining row is kept so the grid never becomes empty.
    if (rowCount() <= 1)
        return;
    m_cells.erase(m_cells.begin() + row);
    m_heights.erase(m_heights.begin() + row);
    // Example: rows 0..4 with row 4 current; deleting row 4 leaves 4 rows and the current row
    // becomes 3. Deleting a row above the current one moves it up with its record.
    if (m_currentRow > row || m_currentRow >= rowCount())
        m_currentRow = std::max(0, m_currentRow - 1);
    notifyReset();
}

void StringGrid::moveRow(int from, int to)
{
    checkCell(0, from);
    checkCell(0, to);
    if (from == to)
        return;
    auto cells = std::move(m_cells[size_t(from)]);
    const int h = m_heights[size_t(from)];
    m_cells.erase(m_cells.begin() + from);
    m_heights.erase(m_heights.begin() + from);
    m_cells.insert(m_cells.begin() + to, std::move(cells));
    m_heights.insert(m_heights.begin() + to, h);
    // Example: moving row 2 to 5 with row 4 current shifts rows 3..5 up by one, so the current row
    // becomes 3.
    if (m_currentRow == from)
        m_currentRow = to;
    else if (from < m_currentRow && to >= m_currentRow)
        --m_currentRow;
    else if (from > m_currentRow && to <= m_currentRow)
        ++m_currentRow;
    notifyReset();
}

void StringGrid::permuteRows(const std::vector<int>& order)
{
    const int n = rowCount();
    if (int(order.size()) != n - 1)
        throw ZError(QStringLiteral("Interner Fehler: ungültige Zeilenfolge."));
    std::vector<std::vector<QString>> cells;
    cells.resize(size_t(n));
    std::vector<int> heights(static_cast<size_t>(n), 0);
    cells[0] = std::move(m_cells[0]);
    heights[0] = m_heights[0];
    int newCurrent = m_currentRow;
    for (int k = 0; k < n - 1; ++k) {
        const int old = order[size_t(k)];
        // Row 0, the titles, stays put. Example: 4 rows and order {3, 1, 2} give new rows 1, 2, 3
        // = old rows 3, 1, 2; with old row 3 current, the current row becomes 1.
        if (old < 1 || old >= n)
            throw ZError(QStringLiteral("Interner Fehler: ungültige Zeilenfolge."));
        cells[size_t(k + 1)] = std::move(m_cells[size_t(old)]);
        heights[size_t(k + 1)] = m_heights[size_t(old)];
        if (old == m_currentRow)
            newCurrent = k + 1;
    }
    m_cells = std::move(cells);
    m_heights = std::move(heights);
    m_currentRow = newCurrent;
    notifyReset();
}

void StringGrid::setDefaultRowHeight(int h)
{
    // Only rows at the old default follow the new one; hidden rows (0) and rows with their own
    // height keep theirs.
    for (auto& x : m_heights)
        if (x == m_defaultRowHeight)
            x = h;
    m_defaultRowHeight = h;
    notifyReset();
}

void StringGrid::setRowHeight(int row, int h)
{
    checkCell(0, row);
    if (m_heights[size_t(row)] == h)
        return;
    m_heights[size_t(row)] = h;
    if (m_updateDepth > 0)
        m_resetPending = true;
    else if (m_listener)
        m_listener->gridRowHeightChanged(row);
}

void StringGrid::setColWidth(int col, int w)
{
    checkCell(col, 0);
    if (m_widths[size_t(col)] == w)
        return;
    m_widths[size_t(col)] = w;
    if (m_updateDepth > 0)
        m_resetPending = true;
    else if (m_listener)
        m_listener->gridColWidthChanged(col);
}

void StringGrid::setCurrentRow(int row)
{
    checkCell(0, row);
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    if (m_updateDepth > 0)
        m_resetPending = true;
    else if (m_listener)
        m_listener->gridCurrentRowChanged(row);
}

void StringGrid::endUpdate()
{
    // A surplus endUpdate at depth 0 is ignored, and the reset is sent only if something changed
    // inside the update.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_resetPending) {
        m_resetPending = false;
        if (m_listener)
            m_listener->gridReset();
    }
}

void StringGrid::notifyReset()
{
    if (m_updateDepth > 0)
        m_resetPending = true;
    else if (m_listener)
        m_listener->gridReset();
}
