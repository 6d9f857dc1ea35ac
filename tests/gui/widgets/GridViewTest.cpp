/*
 * Checks that GridView follows its StringGrid: the grid's title row becomes the header, a row of
 * height zero is hidden, column widths carry over, and the current row stays in step in both
 * directions, offset by one.
 */
#include "gui/widgets/GridView.h"

#include <gtest/gtest.h>

TEST(GridView, ShowsTitlesHidesZeroHeightRowsAndFollowsTheCurrentRow)
{
    StringGrid g(2, 4);
    g.setCell(0, 0, "Nr.");
    g.setCell(1, 0, "Name");
    g.setCell(1, 1, "Anna");
    g.setCell(1, 2, "Bernd");
    g.setCell(1, 3, "Clara");
    GridView v;
    v.setGrid(&g);
    EXPECT_EQ(v.model()->rowCount(), 3);
    EXPECT_EQ(v.model()->headerData(1, Qt::Horizontal).toString(), "Name");
    g.setRowHeight(2, 0);
    // Grid row 2 is view row 1, because grid row 0 only feeds the header.
    EXPECT_TRUE(v.isRowHidden(1));
    g.setCurrentRow(3);
    EXPECT_EQ(v.currentIndex().row(), 2);
    v.setCurrentIndex(v.model()->index(0, 1));
    EXPECT_EQ(g.currentRow(), 1);
    g.setColWidth(1, 150);
    EXPECT_EQ(v.columnWidth(1), 150);
}
