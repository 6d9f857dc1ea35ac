/*
 * Checks the grid helpers that list tabs use: row filtering by text, status bits and customer,
 * reuse and appending of empty rows, counting and summing visible rows, and automatic column and
 * row sizing. Every filter case starts from one address grid with a title row, five records and a
 * trailing empty row, and reads the result from row heights, where height 0 means hidden. The
 * sizing tests use measurers with fixed pixel rules, so each expected width can be worked out by
 * hand. The last test checks the sizer on long lists against a plain cell-by-cell version of the
 * same rule.
 */
#include "core/lists/GridFilter.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <set>

namespace {

// Column indices of the address grid; ColCount is its column count.
enum { ColName, ColStreet, ColState, ColCustomer, ColId, ColCount };

// Five records and a trailing empty row, as a list looks after reading.
StringGrid addressGrid()
{
    // Seven rows: row 0 holds titles, rows 1 to 5 hold records and row 6 stays empty.
    StringGrid g(ColCount, 7);
    g.setRowTexts(0, {"Name", "Straße", "Status", "Kunde", "Id"});
    g.setRowTexts(1, {"Müller", "Hauptstraße 5", "2", "7", "1"});
    g.setRowTexts(2, {"Meier", "Bahnhofstr. 1", "10", "8", "2"});
    g.setRowTexts(3, {"Schulz", "Stra", "18", "7", "3"});
    g.setRowTexts(4, {"Braun", "Weg 3", "0", "9", "4"});
    g.setRowTexts(5, {"Klein", "", "abc", "x", "5"});  // no integers: status and customer pass
    return g;
}

// Row 0 is the title row and is never counted; any height other than 0 counts as shown.
std::set<int> shownRows(const StringGrid& g)
{
    std::set<int> r;
    for (int row = 1; row < g.rowCount(); ++row)
        if (g.rowHeight(row) != 0)
            r.insert(row);
    return r;
}

struct FilterCase {
    const char* name;
    GridFilter filter;
    std::set<int> shown;
};

// The text search covers columns up to ColId, which is every column here, and filterCol -1 means
// any of them. The status and customer tests read their own columns, and a mask of 0 or a customer
// of 0 turns that test off, as the cases below show.
GridFilter make(QString text, int filterCol = -1, int mask = 0, int mode = 0, bool invert = false, int customer = 0)
{
    GridFilter f;
    f.text = text;
    f.lastCol = ColId;
    f.filterCol = filterCol;
    f.statusMask = mask;
    f.statusCol = ColState;
    f.statusMode = mode;
    f.invert = invert;
    f.customerId = customer;
    f.customerCol = ColCustomer;
    return f;
}

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterRows : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRows, ShowsTheMatchingRows)
{
    const FilterCase& c = GetParam();
    StringGrid g = addressGrid();
    // emptyShowsAll expects row 4 back, so each filter pass decides every row again instead of
    // only hiding more.
    g.setRowHeight(4, 0);  // hidden by an earlier filter
    int first = -1;
    const bool any = FilterGridRows(g, c.filter, first);
    EXPECT_EQ(g.rowCount(), 6) << "the empty last row is dropped";
    EXPECT_EQ(shownRows(g), c.shown);
    EXPECT_EQ(any, !c.shown.empty());
    // With nothing shown, first is the row count after the drop, which is 6 here.
    const int expectedFirst = c.shown.empty() ? g.rowCount() : *c.shown.begin();
    EXPECT_EQ(first, expectedFirst);
    if (any) {
        EXPECT_EQ(g.currentRow(), expectedFirst);
    }
}

// Text matching ignores letter case. "stra" in any column finds "Hauptstraße" (row 1) and "Stra"
// (row 3) but not "Bahnhofstr."; limited to ColStreet, only the cell equal to "Stra" matches. Mask
// 24 passes status 10 (bit 8) and 18 (bit 16) but not 2 or 0. Customer 7 keeps rows 1 and 3. Row 5
// holds no integer in either column and passes both tests.
const FilterCase kFilterCases[] = {
    {"emptyShowsAll", make(""), {1, 2, 3, 4, 5}},
    {"textInAnyColumn", make("stra"), {1, 3}},
    {"wholeCellOfOneColumn", make("stra", ColStreet), {3}},
    {"letterCaseOfUmlauts", make("MÜLLER", ColName), {1}},
    {"statusBits", make("", -1, 8 + 16), {2, 3, 5}},
    {"statusBitsInvertedNoText", make("", -1, 8 + 16, 0, true), {1, 4, 5}},
    {"invertWithTextShowsFailedStatusRows", make("müller", -1, 8 + 16, 0, true), {2, 3, 4, 5}},
    {"statusEquality", make("", -1, 1, 1), {4, 5}},
    {"statusEqualityIgnoresInvert", make("", -1, 3, 1, true), {1, 5}},
    {"statusOffWithMaskZero", make("", -1, 0, 1), {1, 2, 3, 4, 5}},
    {"customerId", make("", -1, 0, 0, false, 7), {1, 3, 5}},
    {"customerAndText", make("schulz", -1, 0, 0, false, 7), {3}},
    {"nothingMatches", make("xyz"), {}},
};
INSTANTIATE_TEST_SUITE_P(GridFilter, FilterRows, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Title row plus one empty row: the empty row is dropped, which leaves no record.
TEST(GridFilter, OnlyEmptyRowIsDroppedAndFirstRowIsTheRowCount)
{
    StringGrid g(ColCount, 2);
    int first = -1;
    EXPECT_FALSE(FilterGridRows(g, make(""), first));
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(first, 1);
    // A row that holds only text beyond LastCol counts as empty.
    StringGrid h = addressGrid();
    // With lastCol set to ColCustomer, the id in row 6 lies beyond the searched columns, so row 6
    // still counts as empty and is dropped.
    h.setCell(ColId, 6, "6");
    GridFilter f = make("");
    f.lastCol = ColCustomer;
    EXPECT_TRUE(FilterGridRows(h, f, first));
    EXPECT_EQ(h.rowCount(), 6);
}

TEST(GridFilter, ReminderFilterEndsWithOneEmptySelectedRow)
{
    StringGrid g = addressGrid();
    int first = -1;
    // The second pass starts from the state the first one left and must end the same way.
    for (int pass = 0; pass < 2; ++pass) {
        // Unlike FilterGridRows, the empty last row is kept, shown and made current when nothing
        // matches.
        EXPECT_FALSE(FilterReminderGridRows(g, make("xyz"), first));
        ASSERT_EQ(g.rowCount(), 7);
        EXPECT_EQ(shownRows(g), std::set<int>({6}));
        EXPECT_EQ(g.currentRow(), 6);
        EXPECT_FALSE(RowHasText(g, 6, ColId));
    }
    EXPECT_TRUE(FilterReminderGridRows(g, make("braun"), first));
    EXPECT_EQ(first, 4);
}

TEST(GridFilter, ReuseEmptyRowLooksAtTheLastTenRowsOnly)
{
    StringGrid g(2, 13);
    for (int r = 1; r < 13; ++r)
        g.setCell(0, r, "x");
    g.setCell(0, 2, "");
    // Of the twelve filled rows, only the last ten (rows 3 to 12) are searched for an empty row.
    EXPECT_EQ(ReuseEmptyRow(g, 1), -1);  // row 2 is eleven rows above the last
    g.setCell(0, 3, "");
    // An empty row that is hidden can still be reused; the call makes it current and gives it the
    // default height again.
    g.setRowHeight(3, 0);
    EXPECT_EQ(ReuseEmptyRow(g, 1), 3);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.rowHeight(3), g.defaultRowHeight());
}

TEST(GridFilter, CountVisibleRowsIgnoresHiddenRowsAndTheIdColumn)
{
    StringGrid g = addressGrid();
    // Row 2 is hidden and row 6 holds only an id, so rows 1, 3, 4 and 5 are counted.
    g.setCell(ColId, 6, "6");  // only the id: not counted
    g.setRowHeight(2, 0);
    EXPECT_EQ(CountVisibleRows(g), 4);
}

TEST(GridFilter, CountAndSumLeavesOutCancelledAndHiddenInvoices)
{
    StringGrid g(InvoiceColCount, 7);
    auto row = [&](int r, const QString& netto, int state) {
        g.setCell(ColInvoiceOrderNumber, r, QStringLiteral("R2024051700%1").arg(r));
        g.setCell(ColInvoiceNetto, r, netto);
        g.setCell(ColInvoiceState, r, QString::number(state));
        g.setCell(ColInvoiceId, r, QString::number(r));
    };
    row(1, "1.234,50", InvoiceStatePrinted);
    row(2, "100,00", InvoiceStatePrinted | InvoiceStateCancelled);
    row(3, "abc", InvoiceStatePrinted);  // counted, adds nothing
    row(4, "5,00", InvoiceStatePrinted);
    g.setRowHeight(4, 0);
    row(5, "0,25", 0);
    g.setCell(ColInvoiceState, 5, "x");  // no integer: not cancelled
    double sum = -1;
    // Counted are rows 1, 3 and 5: row 2 is cancelled and row 4 is hidden. The sum is 1234,50 +
    // 0,25, and row 3's "abc" adds 0.
    EXPECT_EQ(CountAndSumVisibleRows(g, ColInvoiceNetto, sum), 3);
    EXPECT_DOUBLE_EQ(sum, 1234.75);
    StringGrid empty(InvoiceColCount, 2);
    // sum still held 1234.75 from the call above and must be set to 0.
    EXPECT_EQ(CountAndSumVisibleRows(empty, ColInvoiceNetto, sum), 0);
    EXPECT_EQ(sum, 0.0);
}

TEST(GridFilter, AppendGridRowAddsOneRowWithTheNextIdAndReusesIt)
{
    enum { Name, LastChanged, Id };
    StringGrid g(3, 3);
    g.setRowTexts(1, {"Meier", "01.01.2024", "3"});
    g.setRowTexts(2, {"Adam", "", "9"});
    g.setCurrentRow(2);
    // The new id is the highest id plus one (9 + 1), not the row count.
    AppendGridRow(g, Id, LastChanged);
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.cell(Id, 3), "10");
    AppendGridRow(g, Id, LastChanged);  // the new row is still empty: reused, nothing added
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3);

    // Only titles: the appended row becomes row 1 and gets id 1.
    StringGrid titlesOnly(3, 1);  // a filter dropped the only, empty row
    titlesOnly.setRowTexts(0, {"Name", "Geändert", "Id"});
    AppendGridRow(titlesOnly, Id, LastChanged);
    ASSERT_EQ(titlesOnly.rowCount(), 2);
    EXPECT_EQ(titlesOnly.currentRow(), 1);
    EXPECT_EQ(titlesOnly.cell(Id, 1), "1");

    StringGrid fresh(3, 2);  // not loaded
    fresh.setCurrentRow(1);
    fresh.setRowHeight(1, 0);
    // The single empty row is reused instead of adding one, and its hidden height is reset.
    AppendGridRow(fresh, Id, LastChanged);
    EXPECT_EQ(fresh.rowCount(), 2);
    EXPECT_EQ(fresh.rowHeight(1), fresh.defaultRowHeight());
}

// Width: 7 pixels a character; height 13.
class FakeMeasurer : public TextMeasurer {
public:
    // Fixed rules make every width a multiple of 7, so expected widths can be worked out by hand.
    int textWidth(const QString& t) const override { return 7 * int(t.size()); }
    int textHeight(const QString&) const override { return 13; }
};

TEST(GridFilter, AutoSizeGrowsColumnsAndTheRowHeightButNeverShrinks)
{
    StringGrid g(5, 3);
    g.setDefaultRowHeight(10);
    for (int c = 0; c < 5; ++c)
        g.setColWidth(c, 1);
    g.setRowTexts(0, {"Nr", "Name", "Breit", "Fest", "Aus"});
    g.setRowTexts(1, {"1", "Hauptstraße 12", "x", "lang genug", "zzzzzzzzzzzz"});
    g.setRowTexts(2, {"12345", "", "y", "", ""});
    g.setColWidth(2, 500);
    g.setColWidth(4, -1);
    g.setRowHeight(2, 0);  // a hidden row keeps its height and cannot lower the default
    // A column's width becomes round(factor * widest text) plus 8, and hidden row 2 still counts
    // for widths: "12345" is 35 pixels, which gives 36 + 8 in column 0. The height 1.04 * 13 =
    // 13.52 rounds to 14, which sets the default row height to 22.
    AutoSizeGridColumns(FakeMeasurer(), g, false, false, 2147483646, 1.04);
    EXPECT_EQ(g.colWidth(0), 36 + 8);   // round(1.04 * 35) = 36
    EXPECT_EQ(g.colWidth(1), 102 + 8);  // round(1.04 * 98) = 101.92 -> 102
    EXPECT_EQ(g.colWidth(2), 500);      // never narrower
    EXPECT_EQ(g.colWidth(3), 73 + 8);   // round(1.04 * 70) = 72.8 -> 73
    EXPECT_EQ(g.colWidth(4), -1);       // skipped
    EXPECT_EQ(g.defaultRowHeight(), 14 + 8);
    // Row 1 has no height of its own and follows the new default.
    EXPECT_EQ(g.rowHeight(1), 22);
    EXPECT_EQ(g.rowHeight(2), 0);
}

TEST(GridFilter, AutoSizeRoundsHalvesToEvenAndHonoursItsSwitches)
{
    StringGrid h(3, 2);
    for (int c = 0; c < 3; ++c)
        h.setColWidth(c, 1);
    h.setRowTexts(0, {"abcde", "abcdefg", "x"});
    h.setRowTexts(1, {"", "", "a much longer text"});
    // The first switch measures the title row only, and halves round to even.
    AutoSizeGridColumns(FakeMeasurer(), h, true, false, 2147483646, 1.5);
    EXPECT_EQ(h.colWidth(0), 52 + 8);  // 1.5 * 35 = 52.5 -> 52
    EXPECT_EQ(h.colWidth(1), 74 + 8);  // 1.5 * 49 = 73.5 -> 74
    EXPECT_EQ(h.colWidth(2), 10 + 8);  // title row only: 1.5 * 7 = 10.5 -> 10
    StringGrid k(2, 2);
    k.setRowTexts(1, {"a much longer text", "a much longer text"});
    k.setColWidth(1, 10);
    // Both texts are 126 pixels wide; the cap of 100 applies before the margin of 8 is added. The
    // second switch sizes only columns still at the default width.
    AutoSizeGridColumns(FakeMeasurer(), k, false, true, 100, 1.0);
    EXPECT_EQ(k.colWidth(0), 108);  // capped at 100, plus 8
    EXPECT_EQ(k.colWidth(1), 10);   // not at the default width: left alone
}

// Widths by the characters, heights by the text (so that the order of the cells matters); measures
// from several threads when asked.
class VaryingMeasurer : public TextMeasurer {
public:
    // Upper-case letters and digits get other widths than the rest, so texts of equal length can
    // differ in width.
    explicit VaryingMeasurer(bool concurrent) : m_concurrent(concurrent) {}
    int textWidth(const QString& t) const override
    {
        int w = 0;
        for (QChar c : t)
            w += c.isUpper() ? 9 : c.isDigit() ? 6 : 5;
        return w;
    }
    int textHeight(const QString& t) const override { return 10 + int(t.size()) % 7; }
    // Returning true lets the sizer measure from several threads at once.
    bool prepareConcurrentUse() const override { return m_concurrent; }

private:
    bool m_concurrent;
};

// The rule cell by cell, column by column, each column from row 0 down.
void autoSizeCellByCell(const TextMeasurer& m, StringGrid& g, int maxSize, double factor)
{
    for (int c = 0; c < g.colCount(); ++c) {
        if (g.colWidth(c) == -1)
            continue;
        for (int r = 0; r < g.rowCount(); ++r) {
            const QString& t = g.cell(c, r);
            if (t.isEmpty())
                continue;
            // std::nearbyint under the default rounding mode rounds halves to even, like the
            // sizer.
            int w = int(std::nearbyint(factor * m.textWidth(t)));
            if (g.colWidth(c) < w)
                g.setColWidth(c, std::min(w, maxSize) + 8);
            int h = int(std::nearbyint(factor * m.textHeight(t)));
            if (g.rowHeight(r) < h) {
                h = std::min(h, maxSize);
                if (g.rowHeight(r) < h && g.defaultRowHeight() < h + 8)
                    g.setDefaultRowHeight(h + 8);
            }
        }
    }
}

TEST(GridFilter, AutoSizeOfLongListsEqualsTheCellByCellRule)
{
    // Texts whose widths lie within 8 of each other (which of them widens a column depends on their
    // order), heights that vary, hidden rows and rows of their own height, a cap.
    std::mt19937 rnd(815);
    const QStringList words{"Bau", "Meier", "MEIER", "Hauptstraße 1", "12,50", "Schreinerei Öztürk", "x", "",
                            "Müller & Söhne KG", "info@example.de", "R20240517001", "Zimmermann"};
    for (int round = 0; round < 6; ++round) {
        const int rows = round < 3 ? 5000 : 40;
        StringGrid g(7, rows + 1);
        g.setRowTexts(0, {"Nr", "Firma", "Name", "Ort", "Netto", "Aus", "Mail"});
        for (int r = 1; r <= rows; ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << words[int(rnd() % words.size())] + (rnd() % 3 ? QString() : QString::number(rnd() % 1000));
            g.setRowTexts(r, cells);
            // About one row in 50 is hidden or gets its own height of 15.
            if (rnd() % 50 == 0)
                g.setRowHeight(r, rnd() % 2 ? 0 : 15);
        }
        g.setColWidth(5, -1);
        g.setDefaultRowHeight(8 + round);
        // The copy is taken before sizing, so both versions start from the same widths and
        // heights.
        StringGrid expected = g;
        // Only round 2 caps sizes, at 60.
        const int maxSize = round == 2 ? 60 : 2147483646;
        autoSizeCellByCell(VaryingMeasurer(false), expected, maxSize, 1.04);
        // Even rounds measure on several threads; the result must not depend on that.
        AutoSizeGridColumns(VaryingMeasurer(round % 2 == 0), g, false, false, maxSize, 1.04);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(g.colWidth(c), expected.colWidth(c)) << "round " << round << ", column " << c;
        EXPECT_EQ(g.defaultRowHeight(), expected.defaultRowHeight()) << "round " << round;
        for (int r = 0; r <= rows; ++r)
            ASSERT_EQ(g.rowHeight(r), expected.rowHeight(r)) << "round " << round << ", row " << r;
    }
}

} // namespace
