/*
 * Filters, counts, appends and auto-sizes the list grids. rowMatches decides one row from the
 * status, customer and text tests, and FilterGridRows hides each failing row with height 0 inside
 * one GridUpdate, then looks for the first shown row. Text tests upper-case the cell unit by unit
 * against a filter text that GermanUpper upper-cased once; a cell holding surrogates goes through
 * GermanUpper whole. AutoSizeGridColumns measures every cell first, on several threads when
 * allowed, then applies widths and heights on one thread in a fixed order.
 */
#include "core/lists/GridFilter.h"
#include "core/common/Formats.h"
#include "core/common/Parallel.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/store/GridLayouts.h"
#include "core/store/RecordIds.h"

#include <algorithm>
#include <cmath>

// Starts at -1, so every column is compared until a customer-tab button sets it.
int FilterColumn = -1;

namespace {

// Upper case of one UTF-16 unit as GermanUpper gives it for a text without surrogates.
inline char16_t upperUnit(char16_t u)
{
    // ASCII: only a to z move, by 32; every other ASCII unit stays.
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
    if (QChar::isSurrogate(u))
        return u;
    const char32_t up = QChar::toUpper(char32_t(u));
    // An upper case beyond 0xFFFF would need two units; the unit stays, so the cell keeps one unit
    // per unit and its positions line up with the needle's.
    return up <= 0xFFFF ? char16_t(up) : u;
}

// `upperNeedle` (already upper-cased, not empty) occurs in the upper-cased `cell`.
bool containsUpper(const QString& cell, const QString& upperNeedle)
{
    // With surrogates the whole cell goes through GermanUpper, so pairs are upper-cased as a
    // whole.
    if (std::any_of(cell.begin(), cell.end(), [](QChar c) { return c.isSurrogate(); }))
        return GermanUpper(cell).contains(upperNeedle);
    const qsizetype n = cell.size(), m = upperNeedle.size();
    if (m > n)
        return false;
    const char16_t* h = reinterpret_cast<const char16_t*>(cell.constData());
    const char16_t* s = reinterpret_cast<const char16_t*>(upperNeedle.constData());
    const char16_t first = s[0];
    // Example: cell "abc", needle "BC": at i 0, 'A' is not 'B'; at i 1, 'B' matches, j reaches 2,
    // which is m, so true.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (upperUnit(h[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < m && upperUnit(h[i + j]) == s[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

bool equalsUpper(const QString& cell, const QString& upperText)
{
    if (std::any_of(cell.begin(), cell.end(), [](QChar c) { return c.isSurrogate(); }))
        return GermanUpper(cell) == upperText;
    // upperUnit maps one unit to one unit, so differing lengths can never be equal.
    if (cell.size() != upperText.size())
        return false;
    for (qsizetype i = 0; i < cell.size(); ++i)
        if (upperUnit(cell[i].unicode()) != upperText[i].unicode())
            return false;
    return true;
}

// False when the column lies outside the grid or the trimmed cell is no whole number; `value` then
// holds whatever toInt gave.
bool cellInt(const StringGrid& grid, int col, int row, int& value)
{
    if (col < 0 || col >= grid.colCount())
        return false;
    bool ok = false;
    value = grid.cell(col, row).trimmed().toInt(&ok);
    return ok;
}

bool rowMatches(const StringGrid& grid, int r, const GridFilter& f, const QString& upperFilter)
{
    int state = 0;
    bool pass = true;
    // A status cell that is no number passes the status test.
    if (f.statusMask > 0 && cellInt(grid, f.statusCol, r, state)) {
        // Example: mask 9 selects only rows whose state is exactly 8; mask 1 selects state 0.
        if (f.statusMode == 1)
            pass = state == f.statusMask - 1;
        else
            pass = f.invert ? (state & f.statusMask) == 0 : (state & f.statusMask) != 0;
    }
    if (pass && f.customerId != 0) {
        int id = 0;
        // A customer cell that is no number passes.
        if (cellInt(grid, f.customerCol, r, id))
            pass = id == f.customerId;
    }
    if (pass && !upperFilter.isEmpty()) {
        if (f.filterCol < 0) {
            bool found = false;
            for (int c = 0; c < grid.colCount() && !found; ++c)
                found = containsUpper(grid.cell(c, r), upperFilter);
            pass = found;
        } else {
            // A filter column beyond the grid fails every row.
            pass = f.filterCol < grid.colCount() && equalsUpper(grid.cell(f.filterCol, r), upperFilter);
        }
    }
    // With a filter text, invert negates the whole result, the status test already inverted above
    // included.
    if (f.invert && !upperFilter.isEmpty())
        pass = !pass;
    return pass;
}

} // namespace

bool RowHasText(const StringGrid& grid, int row, int lastCol)
{
    // A negative lastCol runs no loop and gives false.
    const int last = std::min(lastCol, grid.colCount() - 1);
    for (int c = 0; c <= last; ++c)
        if (!grid.cell(c, row).isEmpty())
            return true;
    return false;
}

int ReuseEmptyRow(StringGrid& grid, int lastCol)
{
    const int last = grid.rowCount() - 1;
    // With last 25 the rows 25 down to 16 are checked; row 0 never.
    for (int r = last; r >= 1 && r > last - 10; --r) {
        if (!RowHasText(grid, r, lastCol)) {
            grid.setRowHeight(r, grid.defaultRowHeight());
            grid.setCurrentRow(r);
            return r;
        }
    }
    return -1;
}

bool FilterGridRows(StringGrid& grid, const GridFilter& f, int& firstRow)
{
    {
        GridUpdate update(grid);
        // Only one trailing empty row is dropped, and never row 0.
        if (grid.rowCount() > 1 && !RowHasText(grid, grid.rowCount() - 1, f.lastCol))
            grid.setRowCount(grid.rowCount() - 1);
        const QString upperFilter = GermanUpper(f.text);
        const int shown = grid.defaultRowHeight();
        // Row 0 is never given a height here.
        for (int r = 1; r < grid.rowCount(); ++r)
            grid.setRowHeight(r, rowMatches(grid, r, f, upperFilter) ? shown : 0);
    }
    // The update block has closed before the current row is set.
    firstRow = 1;
    while (firstRow < grid.rowCount() && grid.rowHeight(firstRow) == 0)
        ++firstRow;
    if (firstRow < grid.rowCount()) {
        grid.setCurrentRow(firstRow);
        return true;
    }
    return false;
}

bool FilterReminderGridRows(StringGrid& grid, const GridFilter& f, int& firstRow)
{
    if (FilterGridRows(grid, f, firstRow))
        return true;
    // A last row with text, or a grid of titles only, gets a new empty row, so ReuseEmptyRow finds
    // one.
    if (RowHasText(grid, grid.rowCount() - 1, f.lastCol) || grid.rowCount() == 1)
        grid.setRowCount(grid.rowCount() + 1);
    ReuseEmptyRow(grid, f.lastCol);
    return false;
}

int CountVisibleRows(const StringGrid& grid)
{
    int n = 0;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.rowHeight(r) != 0 && RowHasText(grid, r, grid.colCount() - 2))
            ++n;
    return n;
}

int CountAndSumVisibleRows(const StringGrid& grid, int sumCol, double& sum)
{
    sum = 0;
    int n = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.rowHeight(r) == 0 || !RowHasText(grid, r, grid.colCount() - 2))
            continue;
        int state = 0;
        // A state cell that is no number counts 0, so the row is counted.
        if (!cellInt(grid, ColInvoiceState, r, state))
            state = 0;
        if (state & InvoiceStateCancelled)
            continue;
        ++n;
        if (sumCol >= 0 && sumCol < grid.colCount())
            sum += germanNumberOr(grid.cell(sumCol, r), 0.0);
    }
    return n;
}

void AppendGridRow(StringGrid& grid, int idCol, int lastCol)
{
    const int cur = grid.currentRow();
    // Row 0 is current only in a grid without data rows: its titles count as text.
    if (cur < 1 || RowHasText(grid, cur, lastCol)) {
        // The id is taken before the new row exists.
        const QString id = GetNextGridNumber(grid, idCol);
        grid.setRowCount(grid.rowCount() + 1);
        const int row = grid.rowCount() - 1;
        grid.setCurrentRow(row);
        grid.setCell(idCol, row, id);
        return;
    }
    // The empty row is found by ReuseEmptyRow from the bottom, not taken from the current row.
    ReuseEmptyRow(grid, lastCol);
}

void AutoSizeGridColumns(const TextMeasurer& measurer, StringGrid& grid, bool titleRowOnly, bool defaultWidthOnly,
                         int maxSize, double factor)
{
    GridUpdate update(grid);
    const int rows = titleRowOnly ? 1 : grid.rowCount();
    std::vector<int> cols;
    for (int c = 0; c < grid.colCount(); ++c)
        if (grid.colWidth(c) != -1 && !(defaultWidthOnly && grid.colWidth(c) != grid.defaultColWidth()))
            cols.push_back(c);
    if (cols.empty() || rows < 1)
        return;

    // Every cell's size after the factor, row by row: {width, height}, or {-1, -1} for an empty cell.
    const size_t nc = cols.size();
    // Row-major: the cell of row r and k-th chosen column is at r times nc plus k.
    std::vector<std::pair<int, int>> sizes(size_t(rows) * nc);
    auto measureRows = [&](int from, int to) {
        for (int r = from; r < to; ++r) {
            std::pair<int, int>* out = &sizes[size_t(r) * nc];
            for (size_t k = 0; k < nc; ++k) {
                const QString& text = grid.cell(cols[k], r);
                out[k] = text.isEmpty() ? std::pair<int, int>(-1, -1)
                                        : std::pair<int, int>(int(std::nearbyint(factor * measurer.textWidth(text))),
                                                              int(std::nearbyint(factor * measurer.textHeight(text))));
            }
        }
    };
    // Example: 1000 rows of 20 chosen columns give 20000 cells, enough for several threads when
    // the measurer agrees.
    const int parts = rows * int(nc) >= 20000 && measurer.prepareConcurrentUse() ? usableProcessors() : 1;
    // Example: 10 rows in 3 parts give rows 0..2, 3..5 and 6..9; qint64 keeps the product from
    // overflowing.
    runInParts(parts, [&](int p) { measureRows(int(qint64(rows) * p / parts), int(qint64(rows) * (p + 1) / parts)); });

    // The rules in their order: column by column, each from row 0 down.
    for (size_t k = 0; k < nc; ++k) {
        const int c = cols[k];
        int width = grid.colWidth(c);
        for (int r = 0; r < rows; ++r) {
            const auto [w, h] = sizes[size_t(r) * nc + k];
            if (w < 0)
                continue;
            // Example: width 50, text 120, maxSize 100 give 108; a later text 110 gives 108 again.
            if (width < w)
                width = std::min(w, maxSize) + 8;
            // The cell is held against its own row's height, but only the default row height is
            // raised.
            if (grid.rowHeight(r) < h) {
                const int capped = std::min(h, maxSize);
                if (grid.rowHeight(r) < capped && grid.defaultRowHeight() < capped + 8)
                    grid.setDefaultRowHeight(capped + 8);
            }
        }
        grid.setColWidth(c, width);
    }
}
