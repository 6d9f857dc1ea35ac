/*
 * Checks the grid sort: how each key column's kind (number, date or text) is detected, how rows
 * compare under those kinds, and that sorting moves whole rows, with their heights and the current
 * row, within a given range only. Parameterised cases fix the order for one column of known
 * values. The last test sorts thousands of random rows and expects the same order as a stable sort
 * that uses CompareGridRows.
 */
#include "core/lists/GridSort.h"
#include "core/common/StringGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Column 0 holds the values, column 1 a row tag; row 0 holds titles.
StringGrid columnGrid(const QStringList& values)
{
    // One row per value after the title row; the tag in column 1 is the value's position counted
    // from 1.
    StringGrid g(2, int(values.size()) + 1);
    g.setCell(0, 0, "Wert");
    g.setCell(1, 0, "Tag");
    for (int i = 0; i < values.size(); ++i) {
        g.setCell(0, i + 1, values[i]);
        g.setCell(1, i + 1, QString::number(i + 1));
    }
    return g;
}

// Reads one column from row 1 down, leaving out the title row.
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
    // Only column 0 is a key, so element 0 holds its kind.
    EXPECT_EQ(DetectGridColumnKinds(g, {0}).at(0), c.kind);
    // Sorts every row except the title row, by column 0.
    SortGrid(g, 1, g.rowCount() - 1, {0}, c.descending);
    EXPECT_EQ(column(g, 0), c.expected);
    EXPECT_EQ(g.rowCount(), int(c.values.size()) + 1);
}

// A single non-number makes the whole column text, which then compares character by character
// ("10" < "12,5" < "9"). Text order follows GridTextSortKey: "Äpfel" becomes "AÄPFEL" and sorts
// after "AST", and "Straße" becomes "STRAß", whose UTF-8 bytes come after those of "STRASSE" and
// "STRAST".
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
    // Rows 1 and 2 differ only in letter case on both keys and compare equal.
    EXPECT_EQ(CompareGridRows(g, 1, 2, {0, 1}, kinds), 0);
    // Column 0 ties, so column 1 decides: "Meier" comes after "Adam".
    EXPECT_EQ(CompareGridRows(g, 1, 3, {0, 1}, kinds), 1);
    EXPECT_EQ(CompareGridRows(g, 3, 1, {0, 1}, kinds), -1);
    // A date column whose cell is no date: earliest, never an error.
    g.setCell(0, 1, "kein Datum");
    g.setCell(0, 2, "01.01.0001");
    // Even 01.01.0001 is later than a cell that is no date at all.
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
    // Descending: the Beta rows first, ordered by date as Name ties ("Adam"), then Alpha with
    // "Zorn" before "Berg", and the two "Berg" rows by date.
    SortGrid(g, 1, 5, {0, 1, 2}, true);
    EXPECT_EQ(column(g, 3), QStringList({"2", "5", "3", "4", "1"}));
    EXPECT_EQ(g.rowTexts(5), QStringList({"Alpha", "Berg", "01.01.2024", "1"}));
    // The hidden row keeps height 0 when it moves to row 5, and the row that takes its place has
    // the default height.
    EXPECT_EQ(g.rowHeight(5), 0);
    EXPECT_EQ(g.rowHeight(1), g.defaultRowHeight());
    // The current row follows its record (id 2) from row 2 to row 1.
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.cell(3, g.currentRow()), "2");
}

TEST(GridSort, SortsOnlyTheRangeAndNeverTheTitleRow)
{
    StringGrid g = columnGrid({"c", "b", "a", "0"});
    // Only rows 2 and 3 are swapped; rows 1 and 4 stay where they are.
    SortGrid(g, 2, 3, {0}, false);
    EXPECT_EQ(column(g, 0), QStringList({"c", "a", "b", "0"}));
    // The range is clamped to rows 1 to 4, so the title row stays; with only column 0 left as a
    // key, which is text because of the letters, "0" comes first.
    SortGrid(g, 0, 99, {0, 7, -1}, false);  // range clamped, unknown columns ignored
    EXPECT_EQ(g.cell(0, 0), "Wert");
    EXPECT_EQ(column(g, 0), QStringList({"0", "a", "b", "c"}));
}

TEST(GridSort, AllTextComparesNumbersAsText)
{
    StringGrid g = columnGrid({"9", "10"});
    // The sixth argument treats every key as text, so "10" comes before "9".
    SortGrid(g, 1, 2, {0}, false, true);
    EXPECT_EQ(column(g, 0), QStringList({"10", "9"}));
}

TEST(GridSort, TextSortKey)
{
    // An initial umlaut puts its base letter in front and the text is upper-cased, so "Öl" sorts
    // among the words that start with O. "ß" stays as it is and gets no base letter in front.
    EXPECT_EQ(GridTextSortKey("Öl"), QString("OÖL").toUtf8());
    EXPECT_EQ(GridTextSortKey("ärger"), QString("AÄRGER").toUtf8());
    EXPECT_EQ(GridTextSortKey("Fuß"), QString("FUß").toUtf8());
}

} // namespace

TEST(GridSort, LongListsSortAsTheRowComparisonWithTiesInTheirOrder)
{
    // Thousands of rows (the keys are made on several threads), few values a column (many ties on
    // every key), long texts that share their first 16 bytes and more, umlauts, empty cells, numbers
    // and dates. Expected: a stable sort of the rows by CompareGridRows.
    std::mt19937 rnd(4711);
    const QStringList texts{"Musterbau GmbH & Co. KG Niederlassung 1", "Musterbau GmbH & Co. KG Niederlassung 12",
                            "Musterbau GmbH & Co. KG Niederlassung", "Musterbau GmbH & Co. KG", "musterbau gmbh",
                            "Müller", "Mueller", "Muller", "Öztürk", "Ozturk", "", "R20240517001", "R2024051700",
                            "Bau\u00dfe", "Zeile\tTab", QString(QChar(0)) + "x", "a"};
    const QStringList numbers{"", "1", "1,0", "-3", "12,5", "0", "7"};
    const QStringList dates{"", "17.05.2024", "05.2024", "2024", "1.5.2024", "Rechnung 17.05.2024"};
    const int rows = 6000;
    StringGrid g(5, rows + 1);
    g.setRowTexts(0, {"Text", "Zahl", "Datum", "Text2", "Tag"});
    for (int r = 1; r <= rows; ++r)
        g.setRowTexts(r, {texts[int(rnd() % texts.size())], numbers[int(rnd() % numbers.size())],
                          dates[int(rnd() % dates.size())], texts[int(rnd() % 4)], QString::number(r)});
    // Three key sets in turn, mixing text, number and date columns and changing their order.
    for (const std::vector<int>& cols : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{3, 2, 0}, std::vector<int>{2}}) {
        for (bool descending : {false, true}) {
            const std::vector<GridColumnKind> kinds = DetectGridColumnKinds(g, cols);
            std::vector<int> expected(rows);
            for (int i = 0; i < rows; ++i)
                expected[size_t(i)] = i + 1;
            // The reference is stable, so rows that compare equal on every key keep their order
            // from before the sort.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = CompareGridRows(g, a, b, cols, kinds);
                return descending ? c > 0 : c < 0;
            });
            StringGrid sorted = g;
            SortGrid(sorted, 1, rows, cols, descending);
            int wrong = 0;
            for (int i = 0; i < rows && wrong < 5; ++i)
                if (sorted.cell(4, i + 1) != g.cell(4, expected[size_t(i)])) {
                    ADD_FAILURE() << "row " << i + 1 << ": tag " << sorted.cell(4, i + 1).toStdString() << ", expected "
                                  << g.cell(4, expected[size_t(i)]).toStdString() << (descending ? " (descending)" : "");
                    ++wrong;
                }
        }
    }
    // Column 0 is text, column 1 number and column 2 date, even with empty cells in every column.
    EXPECT_EQ(DetectGridColumnKinds(g, {0, 1, 2}),
              (std::vector<GridColumnKind>{GridColumnKind::Text, GridColumnKind::Number, GridColumnKind::Date}));
}
