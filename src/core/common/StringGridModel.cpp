/*
 * Adapts a StringGrid to Qt's model interface by shifting rows by one: grid row 0 feeds the
 * horizontal header and grid row r is model row r - 1. The model registers itself as the grid's
 * listener from construction to destruction and turns each grid notice into the matching model
 * signal.
 */
#include "core/common/StringGridModel.h"

StringGridModel::StringGridModel(StringGrid* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid)
{
    m_grid->setListener(this);
}

StringGridModel::~StringGridModel()
{
    m_grid->setListener(nullptr);
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->rowCount() - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->colCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_grid->cell(index.column(), index.row() + 1);
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal && section >= 0 && section < m_grid->colCount())
        return m_grid->cell(section, 0);
    return {};
}

void StringGridModel::gridReset()
{
    // The grid has already changed when it reports, so the reset is begun and ended at once and
    // views reread everything.
    beginResetModel();
    endResetModel();
    emit layoutFromGridNeeded();
}

void StringGridModel::gridCellChanged(int col, int row)
{
    // Row 0 holds header text, not a model row.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void StringGridModel::gridRowHeightChanged(int row) { emit rowHeightChanged(row); }
void StringGridModel::gridColWidthChanged(int col) { emit colWidthChanged(col); }
void StringGridModel::gridCurrentRowChanged(int row) { emit currentRowChanged(row); }
