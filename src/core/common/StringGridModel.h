#pragma once
#include "core/common/StringGrid.h"

#include <QAbstractTableModel>

// Shows a StringGrid in a QTableView: grid row 0 is the header, grid row r is model row r - 1.
// Hidden rows, column widths and the current row are applied by the view (GridView).
class StringGridModel : public QAbstractTableModel, public StringGrid::Listener {
    Q_OBJECT
public:
    explicit StringGridModel(StringGrid* grid, QObject* parent = nullptr);
    ~StringGridModel() override;

    StringGrid* grid() const { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void gridReset() override;
    void gridCellChanged(int col, int row) override;
    void gridRowHeightChanged(int row) override;
    void gridColWidthChanged(int col) override;
    void gridCurrentRowChanged(int row) override;

signals:
    void layoutFromGridNeeded();       // hidden rows / widths must be applied again
    void rowHeightChanged(int gridRow);
    void colWidthChanged(int col);
    void currentRowChanged(int gridRow);

private:
    StringGrid* m_grid;
};
