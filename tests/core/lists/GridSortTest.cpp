#include "core/lists/GridSort.h"
#include "core/common/StringGrid.h"

#include <gtest/gtest.h>

namespace {

// Column 0 holds the values, column 1 a row tag; row 0 holds titles.
StringGrid columnGrid(const QStringList& values)
{
    StringGrid g(2, int(values.size()) + 1);
    g.setCell(0, 0, "Wert");
    g.setCell(1, 0, "Tag");
    for (int i = 0; i < values.size(); ++i) {
        g.setCell(0, i + 1, values[i]);
        g.setCell(1, i + 1, QString::number(i + 1));
    }
    return g;
}

QStringList column(const StringGrid& g, int col)
{
    QStringList r;
    for (int row = 1; row < g.rowCount(); ++row)
        r << g.cell(col, row);
    return r;
}

struct SortCase {
    const char* name;
    QStringList values;
    bool descending;
    GridColumnKind kind;
    QStringList expected;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, SortsByTheDetectedKind)
{
    const SortCase& c = GetParam();
    StringGrid g = columnGrid(c.values);
    EXPECT_EQ(DetectGridColumnKinds(g, {0}).at(0), c.kind);
    SortGrid(g, 1, g.rowCount() - 1, {0}, c.descending);
    EXPECT_EQ(column(g, 0), c.expected);
    EXPECT_EQ(g.rowCount(), int(c.values.size()) + 1);
}

const SortCase kSortCases[] = {
    {"amounts", {"2500,00", "99,00", "10,5"}, false, GridColumnKind::Number, {"10,5", "99,00", "2500,00"}},
    {"amountsDescending", {"99,00", "2500,00", "-3"}, true, GridColumnKind::Number, {"2500,00", "99,00", "-3"}},
    {"oneTextMakesText", {"9", "12,5", "n/a", "10"}, false, GridColumnKind::Text, {"10", "12,5", "9", "n/a"}},
    {"shortDates", {"17.05.2024", "03.01.2025", "01.12.2023"}, false, GridColumnKind::Date,
     {"01.12.2023", "17.05.2024", "03.01.2025"}},
    {"datesDescending", {"17.05.2024", "03.01.2025", "01.12.2023"}, true, GridColumnKind::Date,
     {"03.01.2025", "17.05.2024", "01.12.2023"}},
    {"monthTextsAreNumbers", {"12.2023", "05.2024"}, false, GridColumnKind::Number, {"05.2024", "12.2023"}},
    {"partialDates", {"Rechnung 17.05.2024", "2023", "05.2024"}, false, GridColumnKind::Date,
     {"2023", "05.2024", "Rechnung 17.05.2024"}},
    {"documentNumbers", {"R20240517001", "A20240517003", "R20240101002"}, false, GridColumnKind::Text,
     {"A20240517003", "R20240101002", "R20240517001"}},
    {"umlautsAndCase", {"Zebra", "Äpfel", "Öl", "apfel", "ohne", "Ast", "Ofen"}, false, GridColumnKind::Text,
     {"apfel", "Ast", "Äpfel", "Ofen", "ohne", "Öl", "Zebra"}},
    {"sharpSStaysAfterS", {"Straße", "Strasse", "Strast"}, false, GridColumnKind::Text,
     {"Strasse", "Strast", "Straße"}},
    {"emptyNumberCellFirst", {"5", "", "-1"}, false, GridColumnKind::Number, {"", "-1", "5"}},
    {"emptyLastRowIsSortedToo", {"b", "a", ""}, false, GridColumnKind::Text, {"", "a", "b"}},
    // Passes the kind test (comma read as a blank) but not the comparison (comma read as a point):
    // counts as the earliest date instead of stopping the sort.
    {"unreadableDateIsEarliest", {"17.05.2024", "12.05.2024,", "01.01.2000"}, false, GridColumnKind::Date,
     {"12.05.2024,", "01.01.2000", "17.05.2024"}},
};
INSTANTIATE_TEST_SUITE_P(GridSort, SortOrder, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridSort, CompareGridRowsIgnoresLetterCaseAndUsesLaterKeysForTies)
{
    StringGrid g(3, 4);
    g.setRowTexts(1, {"Bau GmbH", "Meier", "x"});
    g.setRowTexts(2, {"BAU GMBH", "meier", "y"});
    g.setRowTexts(3, {"bau gmbh", "Adam", "z"});
    const auto kinds = DetectGridColumnKinds(g, {0, 1});
    EXPECT_EQ(CompareGridRows(g, 1, 2, {0, 1}, kinds), 0);
    EXPECT_EQ(CompareGridRows(g, 1, 3, {0, 1}, kinds), 1);
    EXPECT_EQ(CompareGridRows(g, 3, 1, {0, 1}, kinds), -1);
    // A date column whose cell is no date: earliest, never an error.
    g.setCell(0, 1, "kein Datum");
    g.setCell(0, 2, "01.01.0001");
    EXPECT_EQ(CompareGridRows(g, 1, 2, {0}, {GridColumnKind::Date}), -1);

}

TEST(GridSort, SeveralKeysDescendingKeepRowsWhole)
{
    // Firma, Name, LastChanged, Id - sorted descending by the first three.
    StringGrid g(4, 6);
    g.setRowTexts(1, {"Alpha", "Berg", "01.01.2024", "1"});
    g.setRowTexts(2, {"Beta", "Adam", "02.01.2024", "2"});
    g.setRowTexts(3, {"Alpha", "Zorn", "03.01.2024", "3"});
    g.setRowTexts(4, {"Alpha", "Berg", "05.01.2024", "4"});
    g.setRowTexts(5, {"Beta", "Adam", "01.02.2023", "5"});
    g.setRowHeight(1, 0);  // hidden by a filter
    g.setCurrentRow(2);
    SortGrid(g, 1, 5, {0, 1, 2}, true);
    EXPECT_EQ(column(g, 3), QStringList({"2", "5", "3", "4", "1"}));
    EXPECT_EQ(g.rowTexts(5), QStringList({"Alpha", "Berg", "01.01.2024", "1"}));
    EXPECT_EQ(g.rowHeight(5), 0);
    EXPECT_EQ(g.rowHeight(1), g.defaultRowHeight());
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.cell(3, g.currentRow()), "2");
}

TEST(GridSort, SortsOnlyTheRangeAndNeverTheTitleRow)
{
    StringGrid g = columnGrid({"c", "b", "a", "0"});
    SortGrid(g, 2, 3, {0}, false);
    EXPECT_EQ(column(g, 0), QStringList({"c", "a", "b", "0"}));
    SortGrid(g, 0, 99, {0, 7, -1}, false);  // range clamped, unknown columns ignored
    EXPECT_EQ(g.cell(0, 0), "Wert");
    EXPECT_EQ(column(g, 0), QStringList({"0", "a", "b", "c"}));
}

TEST(GridSort, AllTextComparesNumbersAsText)
{
    StringGrid g = columnGrid({"9", "10"});
    SortGrid(g, 1, 2, {0}, false, true);
    EXPECT_EQ(column(g, 0), QStringList({"10", "9"}));
}

TEST(GridSort, TextSortKey)
{
    EXPECT_EQ(GridTextSortKey("Öl"), QString("OÖL").toUtf8());
    EXPECT_EQ(GridTextSortKey("ärger"), QString("AÄRGER").toUtf8());
    EXPECT_EQ(GridTextSortKey("Fuß"), QString("FUß").toUtf8());
}

} // namespace
