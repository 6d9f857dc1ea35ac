#pragma once
#include <QString>

class StringGrid;

// Filtering, counting and sizing of the list grids. Row 0 is the title row: never filtered or
// counted. A row is hidden by the height 0 and shown with the grid's default row height.

// The column the list filters compare, or -1 for every column. The customer tab's buttons that
// show a customer's documents set it to the target list's customer id column.
extern int FilterColumn;

// The factor the list tabs pass to AutoSizeGridColumns.
constexpr double GridAutoSizeFactor = 1.04;

// True when at least one cell of `row` in the columns 0..lastCol is not empty.
bool RowHasText(const StringGrid& grid, int row, int lastCol);

// Looks at the rows from the last one upwards, at most 10 and never row 0; the first one without
// text in 0..lastCol gets the default height and becomes the current row. Returns that row, or -1
// when none of them is empty (then nothing changes).
int ReuseEmptyRow(StringGrid& grid, int lastCol);

struct GridFilter {
    QString text;          // the filter edit's text
    int lastCol = 0;       // last column of the trailing empty row test
    int filterCol = -1;    // column compared as a whole, or -1: text found in any column
    int statusMask = 0;    // <= 0: no status test
    int statusCol = 0;
    int statusMode = 0;    // 0: a bit in common with the mask; 1: state == mask - 1
    bool invert = false;
    int customerId = 0;    // 0: no customer test
    int customerCol = 0;
};

// Shows the matching rows and hides the others; drops one empty last row first. `firstRow` gets
// the first shown row (the row count when none) and becomes the current row when it is a row of the
// grid. True when a row is shown.
bool FilterGridRows(StringGrid& grid, const GridFilter& filter, int& firstRow);

// The reminder lists' variant: when nothing is shown, one empty row is shown and made current
// (appended when the last row holds text).
bool FilterReminderGridRows(StringGrid& grid, const GridFilter& filter, int& firstRow);

// Shown rows below the title row that hold text in the columns 0..colCount-2.
int CountVisibleRows(const StringGrid& grid);

// Like CountVisibleRows on the invoice layout, leaving out cancelled invoices; `sum` gets the sum of
// column `sumCol` of the counted rows (German number format; a cell that is no number adds nothing).
int CountAndSumVisibleRows(const StringGrid& grid, int sumCol, double& sum);

// A new row for a customer or an article: when the current row holds text in 0..lastCol, a row is
// appended, made current and given the next id in `idCol`; otherwise the empty row is reused.
void AppendGridRow(StringGrid& grid, int idCol, int lastCol);

// Text sizes for AutoSizeGridColumns; the program measures with the grid's font, tests with a fake.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int textWidth(const QString& text) const = 0;
    virtual int textHeight(const QString& text) const = 0;
    // Makes the measurer ready to be called from several threads at once and tells whether it is;
    // the auto-size then measures long lists on several threads. Default: not.
    virtual bool prepareConcurrentUse() const { return false; }
};

// Widens each column to its widest text times `factor` plus 8 and raises the default row height to
// the tallest text times `factor` plus 8; nothing ever shrinks. In detail, cell by cell, column by
// column and each column from row 0 down: a text wider than the column (after the factor) makes it
// that wide (at most `maxSize`) plus 8; a text taller than its row's height raises the default
// row height to its height (at most `maxSize`) plus 8 when that is more. The cells are measured row by
// row (the cells of a row lie together in memory), on several threads when the measurer allows it. Columns of width -1 are skipped, and
// with `defaultWidthOnly` every column whose width differs from the default. `titleRowOnly`
// measures row 0 alone; `maxSize` caps a measured size.
void AutoSizeGridColumns(const TextMeasurer& measurer, StringGrid& grid, bool titleRowOnly, bool defaultWidthOnly,
                         int maxSize, double factor);
