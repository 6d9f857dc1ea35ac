/*
 * Exercises the measuring window and the line store behind it. The window turns cell text into a
 * quantity per row and a summary, and hands its rows back as Line values. saveLines and loadLines
 * keep those values in an Aufmass.ini inside a record folder. The store tests cover the round
 * trip, the summary text, damaged line counts and links: a linked folder or file is neither
 * written nor read.
 */
#include "core/common/Error.h"
#include "measuring/MeasuringData.h"
#include "measuring/MeasuringWindow.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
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
    // Length 5 times height 2,5 from the constructor's line gives 12,50 m² in the sixth cell.
    EXPECT_EQ(table->item(0, 5)->text(), QString::fromUtf8("12,50 m²"));

    w.findChild<QPushButton*>("btnMeasuringAddLine")->click();
    ASSERT_EQ(table->rowCount(), 2);
    table->item(1, 0)->setText("Sockel");
    table->item(1, 1)->setText("3,5");
    table->item(1, 4)->setText("2");
    // The cells follow the Line fields (cell 2 comes back as width below): 3,5 in the second cell
    // times 2 in the fifth gives 7,00 m.
    EXPECT_EQ(table->item(1, 5)->text(), "7,00 m");
    table->item(1, 2)->setText("drei");
    // A cell that is not a number makes the quantity "?" and the summary say so, while lines()
    // still returns the text as typed.
    EXPECT_EQ(table->item(1, 5)->text(), "?");
    EXPECT_TRUE(w.findChild<QLabel*>("lblMeasuringSummary")->text().contains("keine Zahl"));

    const std::vector<Line> lines = w.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, "Sockel");
    EXPECT_EQ(lines[1].width, "drei");
    // Removing acts on the current row, so the current row is set first.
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
    // The empty middle line is not counted, which leaves two positions. 5,2 times 2,5 gives 13,00
    // m², and a line with only a count gives pieces.
    EXPECT_EQ(measuring::summaryText(back),
              QString::fromUtf8("Aufmaß mit 2 Positionen\r\nWand Nord: 13,00 m²\r\nTür: 3,00 Stk"));
    // A linked data folder is never written through.
    tmp.write("ziel/x", "x");
    // 8 is a link to the folder ziel, which already holds a file.
    QFile::link(tmp.file("ziel"), tmp.file("8"));
    EXPECT_THROW(measuring::saveLines(tmp.file("8/"), lines), ZError);
    EXPECT_FALSE(tmp.exists("ziel/Aufmass.ini"));
}

// The count of a damaged file is a hint: only the lines the file holds are read, with a message.
TEST(MeasuringData, DamagedCountReadsOnlyTheLinesThereWithAMessage)
{
    struct Case {
        const char* name;
        QByteArray file;
        int lines;
        bool damaged;
    };
    const QByteArray two = "[Line1]\r\nBezeichnung=Wand\r\nLaenge=4\r\n[Line2]\r\nBezeichnung=Decke\r\n";
    const Case cases[] = {
        {"largest count", "[Lines]\r\nCount=2147483647\r\n" + two, 2, true},
        {"count past 64 bits", "[Lines]\r\nCount=99999999999999999999999\r\n" + two, 2, true},
        {"negative count", "[Lines]\r\nCount=-5\r\n" + two, 2, true},
        {"no count", two, 2, true},
        {"a line far away", "[Lines]\r\nCount=2147483647\r\n[Line2147483646]\r\nBezeichnung=X\r\n", 1, true},
        {"lines past the count stay out, with the message", "[Lines]\r\nCount=1\r\n" + two, 1, true},
        {"whole file", "[Lines]\r\nCount=2\r\n" + two, 2, false},
        {"empty file", "", 0, false},
        {"no lines", "[Lines]\r\nCount=0\r\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        tmp.write("7/Aufmass.ini", c.file);
        QString problem;
        const std::vector<Line> lines = measuring::loadLines(tmp.file("7/"), &problem);
        EXPECT_EQ(int(lines.size()), c.lines);
        if (c.lines == 2 && c.file.contains("Decke")) {
            EXPECT_EQ(lines[1].name, "Decke");
        }
        // A problem text appears exactly for the damaged cases, and stays under 400 characters
        // even when the count has 23 digits.
        EXPECT_EQ(!problem.isEmpty(), c.damaged) << problem.toStdString();
        if (c.damaged) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8("ist beschädigt"))) << problem.toStdString();
            EXPECT_LT(problem.size(), 400);
        }
    }
}

// A linked "Aufmass.ini" is neither read nor written: its target outside the data folder stays as it is.
TEST(MeasuringData, LinkedLinesFileIsRefused)
{
    testsupport::TempFolder tmp;
    tmp.write("fremd.txt", "[Lines]\r\nCount=1\r\n[Line1]\r\nBezeichnung=geheim\r\n");
    QDir().mkpath(tmp.file("7"));
    // Aufmass.ini is a symbolic link to a file outside the record folder.
    ASSERT_TRUE(QFile::link(tmp.file("fremd.txt"), tmp.file("7/Aufmass.ini")));
    QString problem;
    EXPECT_TRUE(measuring::loadLines(tmp.file("7/"), &problem).empty());
    EXPECT_TRUE(problem.contains("Verweis")) << problem.toStdString();
    EXPECT_THROW(measuring::saveLines(tmp.file("7/"), {{"Wand", "1", "", "", ""}}), ZError);
    // The link's target keeps its bytes after the refused save.
    EXPECT_EQ(tmp.read("fremd.txt"), "[Lines]\r\nCount=1\r\n[Line1]\r\nBezeichnung=geheim\r\n");
}
