#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// A list as the program keeps it in memory: a table of texts whose row 0 holds the column titles.
// Row heights of 0 hide a row (filters); the current row lives here, not in any view.
// Cells are addressed as cell(col, row).
class StringGrid {
public:
    // Told about changes; the table model listens to show the grid in a view.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void gridReset() = 0;                 // structure or many cells changed
        virtual void gridCellChanged(int col, int row) = 0;
        virtual void gridRowHeightChanged(int row) = 0;
        virtual void gridColWidthChanged(int col) = 0;
        virtual void gridCurrentRowChanged(int row) = 0;
    };

    StringGrid(int cols = 1, int rows = 2);

    int colCount() const { return m_cols; }
    int rowCount() const { return int(m_cells.size()); }
    void setColCount(int n);
    void setRowCount(int n);

    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList& texts);
    void clearRow(int row);

    // Cuts the grid back to `n` rows as setRowCount(n) does and hands the cells of the rows cut off to
    // the caller, who may free them elsewhere (such as on another thread).
    std::vector<std::vector<QString>> cutRows(int n);
    // Puts `cells` (made to hold colCount texts) in place of the cells of `row`; the row's old cells
    // come back in `cells`. Listeners hear of it as of a change of many cells.
    void swapRowCells(int row, std::vector<QString>& cells);

    void insertRow(int at);  // new empty row at `at`, default height
    void deleteRow(int row);
    // Moves a whole row (cells and height) so that it stands at `to`.
    void moveRow(int from, int to);
    // Reorders rows 1..n-1 by `order` (order[k] = old index of the row that goes to position k+1);
    // heights go with their rows and the current row follows its record.
    void permuteRows(const std::vector<int>& order);

    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int h);
    int rowHeight(int row) const { return m_heights[size_t(row)]; }
    void setRowHeight(int row, int h);
    bool isRowHidden(int row) const { return rowHeight(row) == 0; }

    int colWidth(int col) const { return m_widths[size_t(col)]; }
    void setColWidth(int col, int w);
    int defaultColWidth() const { return m_defaultColWidth; }

    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    // Bulk changes: listeners hear one reset at the outermost endUpdate().
    void beginUpdate() { ++m_updateDepth; }
    void endUpdate();

    void setListener(Listener* l) { m_listener = l; }

private:
    void checkCell(int col, int row) const;
    void notifyReset();

    int m_cols;
    std::vector<std::vector<QString>> m_cells;
    std::vector<int> m_heights;
    std::vector<int> m_widths;
    int m_defaultRowHeight = 24;
    int m_defaultColWidth = 64;
    int m_currentRow = 1;
    int m_updateDepth = 0;
    bool m_resetPending = false;
    Listener* m_listener = nullptr;
};

// RAII for beginUpdate()/endUpdate().
class GridUpdate {
public:
    explicit GridUpdate(StringGrid& g) : m_g(g) { m_g.beginUpdate(); }
    ~GridUpdate() { m_g.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    StringGrid& m_g;
};
