/*
 * Checks that clicking a column title in a GridView sorts the StringGrid it shows, and that a
 * second click on the same title reverses the order. It checks that the title shows the sort
 * direction and that the current record stays selected. It also checks that FontTextMeasurer gives
 * widths close to QFontMetrics, and the same widths when several threads share one measurer after
 * prepareConcurrentUse. Grid row 0 holds the titles, so view row n is grid row n + 1.
 */
#include "core/common/StringGrid.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "gui/widgets/GridView.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(GridViewSort, TitleClickSortsAndSecondClickReverses)
{
    // Two columns and four rows; setRowTexts(0, ...) makes row 0 the title row, which leaves three
    // records.
    StringGrid g(2, 4);
    g.setRowTexts(0, {"Name", "Netto"});
    g.setRowTexts(1, {"b", "100,00"});
    g.setRowTexts(2, {"c", "9,50"});
    g.setRowTexts(3, {"a", "20,00"});
    // Grid row 2 holds "c", so after the sort the test can check that the current row moved with
    // that record instead of staying at index 2.
    g.setCurrentRow(2);
    GridView view;
    view.setGrid(&g);
    emit view.horizontalHeader()->sectionClicked(1);
    // The amounts sort by value: 9,50 < 20,00 < 100,00. Sorting them as text would put "100,00"
    // first.
    EXPECT_EQ(g.cell(1, 1), "9,50");
    EXPECT_EQ(g.cell(1, 3), "100,00");
    EXPECT_EQ(g.cell(0, g.currentRow()), "c");
    // The view has no row for the grid's title row, so its row index is one less than the grid's.
    EXPECT_EQ(view.currentIndex().row(), g.currentRow() - 1);
    emit view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(g.cell(1, 1), "100,00");
    emit view.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(g.cell(0, 1), "a");
}

TEST(GridViewSort, TheColumnTitleShowsTheSortDirection)
{
    StringGrid g(2, 3);
    g.setRowTexts(0, {"Name", "Netto"});
    g.setRowTexts(1, {"b", "1"});
    g.setRowTexts(2, {"a", "2"});
    GridView view;
    view.setGrid(&g);
    QHeaderView* h = view.horizontalHeader();
    EXPECT_FALSE(h->isSortIndicatorShown());  // nothing sorted by a title yet
    const struct {
        int col;
        Qt::SortOrder order;
    } clicks[] = {{1, Qt::AscendingOrder}, {1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}, {0, Qt::DescendingOrder}};
    for (const auto& c : clicks) {
        emit h->sectionClicked(c.col);
        EXPECT_TRUE(h->isSortIndicatorShown());
        EXPECT_EQ(h->sortIndicatorSection(), c.col);
        EXPECT_EQ(h->sortIndicatorOrder(), c.order);
    }
    // The last click sorted names in descending order, so "b" comes before "a".
    EXPECT_EQ(g.cell(0, 1), "b");
}

TEST(GridViewSort, FontMeasurerStaysCloseToTheFontsOwnWidth)
{
    GridView view;
    const FontTextMeasurer m(view);
    const QFontMetrics fm(view.font());
    for (const QString t : {"Hauptstraße 12", "info1234@example.de", "AVAWAT Tischlerei", "12.345,67", "Ölbaum Überweg",
                            "R20240517001", "e\u0301t\u00e9", "tab\there"}) {
        const int exact = fm.horizontalAdvance(t);
        // The allowed range grows with the text length: a 14-character text with an exact width of
        // 100 may measure from 99 up to 100 + 2 + 3 = 105.
        EXPECT_GE(m.textWidth(t), exact - 1) << t.toStdString();
        EXPECT_LE(m.textWidth(t), exact + 2 + int(t.size()) / 4) << t.toStdString();
    }
    EXPECT_EQ(m.textWidth(""), 0);
    EXPECT_EQ(m.textHeight("x"), fm.height());
}

TEST(GridViewSort, FontMeasurerGivesTheSameWidthsOnSeveralThreads)
{
    GridView view;
    const FontTextMeasurer alone(view), shared(view);
    QStringList texts;
    for (const char* t : {"Hauptstraße 12", "info1234@example.de", "Ölbaum Überweg", "e\u0301t\u00e9", "tab\there",
                          "\u20ac 12,50", "\u0141\u00f3d\u017a", "\u65e5\u672c", "\U0001F600 Smile", ""})
        for (int n = 0; n < 50; ++n)
            texts << QString::fromUtf8(t) + QString::number(n);
    std::vector<int> expected;
    for (const QString& t : texts)
        expected.push_back(alone.textWidth(t));
    // The reference widths come from a second measurer that is never shared, so a cache filled by
    // the threads cannot affect them.
    ASSERT_TRUE(shared.prepareConcurrentUse());
    // Eight threads each measure the 500 texts (10 bases × 50 suffixes) 20 times, so each thread
    // records 10000 widths in its own vector.
    std::vector<std::vector<int>> got(8);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < got.size(); ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 20; ++round)
                for (const QString& t : texts)
                    got[k].push_back(shared.textWidth(t));
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<int>& g : got)
        for (size_t i = 0; i < g.size(); ++i)
            ASSERT_EQ(g[i], expected[i % texts.size()]) << texts[int(i % texts.size())].toStdString();
}
