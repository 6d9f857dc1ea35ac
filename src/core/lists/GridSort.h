#pragma once
#include <QByteArray>
#include <vector>

class StringGrid;

// Sorting of the list grids by one or more columns. Each sort column is first classified as
// holding numbers, dates or text; rows are then ordered by the most significant column first.
// A sort moves whole rows (cells and heights), and the grid's current row follows its record.

enum class GridColumnKind { Number, Date, Text };

// The kind of each column in `columns`. Examines rows 1 to the last row, leaving out a last row
// whose every cell is empty. Number: every examined cell is empty or, with "," read as ".", a
// plain decimal number. Date: otherwise, every cell is empty or, with "," read as a blank, a
// (partial) date. Text: everything else. `allText` makes every column a text column.
std::vector<GridColumnKind> DetectGridColumnKinds(const StringGrid& grid, const std::vector<int>& columns,
                                                  bool allText = false);

// -1, 0 or 1: rows `rowA` and `rowB` compared over `columns` (kinds as detected above, one per
// column); the first column in which they differ decides.
// - An empty cell compares as text, before every non-empty text.
// - Number columns: "," read as "."; a text that is no number counts 0.
// - Date columns: "," read as "."; a cell that is no date then counts as the earliest date.
// - Text columns: umlauts expanded ("Ä" -> "AÄ", ...), upper-cased letter by letter ("ß" stays),
//   compared byte by byte in UTF-8; a proper prefix first.
int CompareGridRows(const StringGrid& grid, int rowA, int rowB, const std::vector<int>& columns,
                    const std::vector<GridColumnKind>& kinds);

// Sorts rows firstRow..lastRow (clamped to 1..rowCount-1, the title row never moves) by `columns`,
// the most significant first; ascending, or descending when `descending` is set. Column indexes
// outside the grid are ignored. Sort keys are computed once per row; rows that compare equal keep
// their order. The grid is changed in one step at the end, so a failure leaves it untouched.
void SortGrid(StringGrid& grid, int firstRow, int lastRow, const std::vector<int>& columns, bool descending,
              bool allText = false);

// The list sort's text key of one cell: umlauts expanded and upper-cased as above, in UTF-8.
QByteArray GridTextSortKey(const QString& text);
