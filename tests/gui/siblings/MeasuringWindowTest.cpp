#include "core/common/Error.h"
#include "measuring/MeasuringData.h"
#include "measuring/MeasuringWindow.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using measuring::Line;

TEST(MeasuringWindow, QuantitiesFollowTheCellsAndTheLinesComeBack)
{
    MeasuringWindow w("M20240517001", "Holzbau Ernst", {{"Wand", "5", "", "2,5", ""}});
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Aufmaß M20240517001"));
    auto* table = w.findChild<QTableWidget*>("stgMeasuringLines");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->item(0, 5)->text(), QString::fromUtf8("12,50 m²"));

    w.findChild<QPushButton*>("btnMeasuringAddLine")->click();
    ASSERT_EQ(table->rowCount(), 2);
    table->item(1, 0)->setText("Sockel");
    table->item(1, 1)->setText("3,5");
    table->item(1, 4)->setText("2");
    EXPECT_EQ(table->item(1, 5)->text(), "7,00 m");
    table->item(1, 2)->setText("drei");
    EXPECT_EQ(table->item(1, 5)->text(), "?");
    EXPECT_TRUE(w.findChild<QLabel*>("lblMeasuringSummary")->text().contains("keine Zahl"));

    const std::vector<Line> lines = w.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, "Sockel");
    EXPECT_EQ(lines[1].width, "drei");
    table->setCurrentCell(1, 0);
    w.findChild<QPushButton*>("btnMeasuringRemoveLine")->click();
    EXPECT_EQ(w.lines().size(), 1u);
}

TEST(MeasuringData, LinesRoundTripAndTheSummary)
{
    testsupport::TempFolder tmp;
    const std::vector<Line> lines = {{"Wand Nord", "5,2", "", "2,5", ""}, {"", "", "", "", ""}, {"Tür", "", "", "", "3"}};
    measuring::saveLines(tmp.file("7/"), lines);
    const std::vector<Line> back = measuring::loadLines(tmp.file("7/"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].height, "2,5");
    EXPECT_EQ(back[2].count, "3");
    EXPECT_EQ(measuring::summaryText(back),
              QString::fromUtf8("Aufmaß mit 2 Positionen\r\nWand Nord: 13,00 m²\r\nTür: 3,00 Stk"));
    // A linked data folder is never written through.
    tmp.write("ziel/x", "x");
    QFile::link(tmp.file("ziel"), tmp.file("8"));
    EXPECT_THROW(measuring::saveLines(tmp.file("8/"), lines), ZError);
    EXPECT_FALSE(tmp.exists("ziel/Aufmass.ini"));
}
