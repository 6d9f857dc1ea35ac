/*
 * Tests StringGrid, a table of strings addressed as column, then row: rows move together with
 * their heights and the current-row marker, inserts and deletes shift the cells, out-of-range
 * reads throw, a GridUpdate scope turns many changes into a single reset notice, and cut rows come
 * back as their cell vectors.
 */
#include "core/common/StringGrid.h"

#include <gtest/gtest.h>

namespace {
StringGrid makeGrid()
{
    StringGrid g(2, 4);
    g.setCell(0, 0, "Id");
    for (int r = 1; r < 4; ++r)
        g.setCell(0, r, QString::number(r));
    return g;
}
} // namespace

TEST(StringGrid, RowsKeepTheirHeightsAndTheCurrentRowFollowsItsRecord)
{
    StringGrid g = makeGrid();
    g.setRowHeight(2, 0);
    g.setCurrentRow(2);
    // Rows 1 to 3 are reversed; row 2 is the middle one and so keeps its place, its zero height
    // and the current-row marker.
    g.permuteRows({3, 2, 1});
    EXPECT_EQ(g.cell(0, 2), "2");
    EXPECT_EQ(g.rowHeight(2), 0);
    EXPECT_EQ(g.currentRow(), 2);
    g.moveRow(2, 1);
    EXPECT_EQ(g.cell(0, 1), "2");
    EXPECT_EQ(g.currentRow(), 1);
    // The zero height travelled with the row, so row 1 now counts as hidden.
    EXPECT_TRUE(g.isRowHidden(1));
}

TEST(StringGrid, InsertDeleteAndBounds)
{
    StringGrid g = makeGrid();
    g.insertRow(1);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(0, 1), "");
    g.deleteRow(1);
    EXPECT_EQ(g.cell(0, 1), "1");
    // Column 2 is beyond the two columns and row 4 beyond the four rows.
    EXPECT_ANY_THROW(g.cell(2, 0));
    EXPECT_ANY_THROW(g.cell(0, 4));
    g.setRowCount(2);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(0, 0), "Id");
}

TEST(StringGrid, BulkUpdatesNotifyOnce)
{
    struct L : StringGrid::Listener {
        int resets = 0, cells = 0;
        void gridReset() override { ++resets; }
        void gridCellChanged(int, int) override { ++cells; }
        void gridRowHeightChanged(int) override {}
        void gridColWidthChanged(int) override {}
        void gridCurrentRowChanged(int) override {}
    } l;
    StringGrid g = makeGrid();
    g.setListener(&l);
    {
        // While u lives, changes send no notices; when it ends, one reset is sent and the cell
        // changes are not reported one by one.
        GridUpdate u(g);
        g.setRowCount(100);
        for (int r = 1; r < 100; ++r)
            g.setCell(1, r, "x");
    }
    EXPECT_EQ(l.resets, 1);
    EXPECT_EQ(l.cells, 0);
    g.setCell(1, 1, "y");
    EXPECT_EQ(l.cells, 1);
}

TEST(StringGrid, CutRowsHandsBackTheirCellsAndSwapRowCellsFitsTheRow)
{
    StringGrid g(2, 4);
    g.setCell(0, 3, "drei");
    g.setCurrentRow(3);
    // Cuts the last two rows, 2 and 3, so cut[1] is row 3; the current row 3 no longer exists and
    // moves to the new last row, 1.
    const auto cut = g.cutRows(2);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1][0], "drei");
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    // Only two rows are left, so asking for five returns nothing.
    EXPECT_TRUE(g.cutRows(5).empty());

    std::vector<QString> cells{"a", "b", "c"};
    g.setCell(0, 1, "alt");
    // The row takes as many cells as the grid has columns ("a", "b"), and the vector comes back
    // holding the row's old two cells.
    g.swapRowCells(1, cells);
    EXPECT_EQ(g.rowTexts(1), (QStringList{"a", "b"}));
    EXPECT_EQ(cells, (std::vector<QString>{"alt", ""}));
}
