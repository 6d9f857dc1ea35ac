#pragma once
#include "core/common/StringGridModel.h"

#include <QTableView>

// A QTableView over a StringGrid: row 0 of the grid is the header, rows of height 0 are hidden,
// column widths and the current row follow the grid. Selecting a row in the view moves the
// grid's current row.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void setGrid(StringGrid* grid);
    StringGrid* grid() const { return m_model ? m_model->grid() : nullptr; }
    StringGridModel* gridModel() const { return m_model; }

    // Applies hidden rows, widths and the current row of the grid to the view.
    void syncFromGrid();

    // Rows at the end of the grid that a click on a column title never moves (a row of sums).
    void setFixedTrailingRows(int n) { m_fixedTrailingRows = n; }

signals:
    // The user moved to another grid row (not emitted for changes made by the program).
    void currentGridRowChanged(int gridRow);

private:
    void sortByTitleClick(int col);
    void applyRowHeight(int gridRow);
    void applyColWidth(int col);
    void applyCurrentRow(int gridRow);

    StringGridModel* m_model = nullptr;
    bool m_syncing = false;
    int m_sortCol = -1;
    bool m_sortDescending = false;
    int m_fixedTrailingRows = 0;
};
