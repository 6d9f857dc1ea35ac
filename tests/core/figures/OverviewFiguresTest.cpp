/*
 * Checks the overview figures computed from six list grids (articles, calculations, invoices,
 * overdue, first and second reminders) against fixed sample data, for every time-span choice under
 * both date bases. Further tests cover the edge cases: empty lists, the ends of a span, how list
 * rows are counted, and the cell readers for states, day dates, amounts, ids and invoice amounts.
 * Each parameterized case fills fresh grids from the shared samples and turns its choice into a
 * span on the samples' today. It then runs ComputeOverview and compares every figure by its text.
 */
#include "core/figures/OverviewFigures.h"

#include "core/common/DateUtils.h"
#include "core/common/Formats.h"
#include "support/FiguresSamples.h"

#include <gtest/gtest.h>

#include <random>

using namespace figures;

namespace {

// The span of a time-span choice on the sample's "today"; the free choice has 21.03. to 20.05.2024.
OverviewSpan spanOf(int choice, DateBasis basis)
{
    // The free choice is not tied to today, so it gets a fixed span that cuts through March and
    // May; every other choice is resolved by TimeSpanFor against the samples' today, so the
    // expected figures are tied to that day.
    if (choice == tsFree)
        return {QDate(2024, 3, 21), QDate(2024, 5, 20), basis};
    const TimeSpan ts = TimeSpanFor(choice, figsamples::today());
    return {ts.from, ts.to, basis};
}

// Owns the six sample grids for one test; refs() hands out pointers into this object, so they stay
// valid only while it lives, which is why each test keeps it as a local that outlives the
// ComputeOverview call.
struct Grids {
    StringGrid articles, calculations, invoices, overdue, first, second;
    Grids()
    {
        figsamples::fillArticles(articles);
        figsamples::fillCalculations(calculations);
        figsamples::fillInvoices(invoices, figsamples::invoices());
        figsamples::fillReminders(overdue, first, second);
    }
    // The pointers go in the order articles, calculations, invoices, overdue, first, second.
    OverviewGrids refs() const { return {&articles, &calculations, &invoices, &overdue, &first, &second}; }
};

// One parameter of the suite: a time-span choice, the date basis that decides whether the creation
// or the print date is compared with the span, and the expected text of every figure.
struct OverviewCase {
    int choice;
    DateBasis basis;
    // Figures 1 to 18 in their order.
    std::array<const char*, OverviewFigureCount> expected;
};

// Gives gtest a readable description of a case, its choice number and basis, instead of a raw byte
// dump; gtest finds it by argument-dependent lookup next to OverviewCase.
void PrintTo(const OverviewCase& c, std::ostream* os)
{
    *os << "choice " << c.choice << (c.basis == DateBasis::PrintDate ? " Druckdatum" : " Erstelldatum");
}

class OverviewOfSample : public ::testing::TestWithParam<OverviewCase> {};

// Short names so each case of the table fits on one line.
constexpr DateBasis P = DateBasis::PrintDate;
constexpr DateBasis C = DateBasis::CreateDate;

// Columns: articles, calculations, invoices, customers, overdue, reminded, net, gross, material net,
// material gross, difference, material difference, calculations without / with invoice, open,
// paid average, open net, paid per customer.
const OverviewCase kOverviewCases[] = {
    {tsCurrentMonth, P, {"3", "8", "3", "2", "1", "0", "360,00", "428,40", "90,00", "107,10", "68,40", "17,10", "2", "5", "1", "190,00", "100,00", "95,00"}},
    {tsCurrentMonth, C, {"3", "8", "3", "3", "0", "0", "380,00", "452,20", "50,00", "59,50", "72,20", "9,50", "2", "5", "0", "155,00", "0,00", "103,33"}},
    {tsLastMonth, P, {"3", "8", "1", "1", "0", "1", "300,00", "357,00", "0,00", "0,00", "57,00", "0,00", "2", "5", "0", "300,00", "0,00", "300,00"}},
    {tsLastMonth, C, {"3", "8", "1", "1", "1", "1", "100,00", "119,00", "40,00", "47,60", "19,00", "7,60", "2", "5", "1", "???", "100,00", "0,00"}},
    {tsLastThreeMonths, P, {"3", "8", "5", "4", "2", "1", "660,00", "835,40", "90,00", "107,10", "175,40", "17,10", "2", "5", "2", "245,00", "100,00", "122,50"}},
    {tsLastThreeMonths, C, {"3", "8", "6", "4", "2", "1", "780,00", "978,20", "90,00", "107,10", "198,20", "17,10", "2", "5", "2", "203,33", "100,00", "152,50"}},
    {tsThisYear, P, {"3", "8", "6", "4", "2", "1", "910,00", "1132,90", "90,00", "107,10", "222,90", "17,10", "2", "5", "3", "245,00", "350,00", "122,50"}},
    {tsThisYear, C, {"3", "8", "7", "4", "2", "1", "1030,00", "1275,70", "90,00", "107,10", "245,70", "17,10", "2", "5", "3", "203,33", "350,00", "152,50"}},
    {tsLastYear, P, {"3", "8", "2", "2", "0", "1", "480,00", "571,20", "110,00", "130,90", "91,20", "20,90", "2", "5", "1", "75,50", "400,00", "37,75"}},
    {tsLastYear, C, {"3", "8", "2", "2", "0", "1", "480,00", "571,20", "110,00", "130,90", "91,20", "20,90", "2", "5", "1", "75,50", "400,00", "37,75"}},
    {tsWholeTime, P, {"3", "8", "8", "4", "2", "2", "1390,00", "1704,10", "200,00", "238,00", "314,10", "38,00", "2", "5", "4", "188,50", "750,00", "141,38"}},
    {tsWholeTime, C, {"3", "8", "9", "4", "2", "2", "1510,00", "1846,90", "200,00", "238,00", "336,90", "38,00", "2", "5", "4", "171,38", "750,00", "171,38"}},
    {tsFree, P, {"3", "8", "3", "3", "1", "1", "460,00", "547,40", "40,00", "47,60", "87,40", "7,60", "2", "5", "1", "300,00", "100,00", "100,00"}},
    {tsFree, C, {"3", "8", "4", "3", "1", "1", "480,00", "571,20", "90,00", "107,10", "91,20", "17,10", "2", "5", "1", "155,00", "100,00", "103,33"}},
};

// Fresh grids per case keep the cases independent. Every figure is compared as formatted text, so
// a right number in another format, say "95" for "95,00", fails as well, and the message names the
// figure counting from 1.
TEST_P(OverviewOfSample, GivesEveryFigure)
{
    const OverviewCase& c = GetParam();
    const Grids g;
    const OverviewTexts t = ComputeOverview(g.refs(), spanOf(c.choice, c.basis));
    for (int f = 0; f < OverviewFigureCount; ++f)
        EXPECT_EQ(t[size_t(f)], QString::fromLatin1(c.expected[size_t(f)])) << "figure " << f + 1;
}

INSTANTIATE_TEST_SUITE_P(SpansAndBases, OverviewOfSample, ::testing::ValuesIn(kOverviewCases));

TEST(Overview, WithoutInvoicesCountsZeroAndHasNoAverages)
{
    StringGrid articles, calculations, invoices, overdue, first, second;
    for (StringGrid* g : {&invoices, &overdue, &first, &second})
        applyLayoutTitles(*g, RecordKind::Invoice);
    applyLayoutTitles(articles, RecordKind::Article);
    applyLayoutTitles(calculations, RecordKind::Calculation);
    const OverviewTexts t = ComputeOverview({&articles, &calculations, &invoices, &overdue, &first, &second},
                                            {QDate(1, 1, 1), QDate(9999, 12, 31), DateBasis::PrintDate});
    const char* expected[] = {"0", "0", "0", "0", "0", "0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",
                              "0", "0", "0", "???", "0,00", "???"};
    for (int f = 0; f < OverviewFigureCount; ++f)
        EXPECT_EQ(t[size_t(f)], QString::fromLatin1(expected[f])) << "figure " << f + 1;
}

TEST(Overview, SpanEndsIncludeTheirDaysAndIgnoreTheTimeOfDay)
{
    // B was created on 15.05.2024 at 16:30 and printed on 31.05.2024.
    const Grids g;
    // Only the invoice count is looked at; it counts the invoices whose chosen date lies within
    // from and to, both ends included.
    const auto count = [&](QDate from, QDate to, DateBasis b) {
        return ComputeOverview(g.refs(), {from, to, b})[InvoiceCount];
    };
    // A one-day span on B's creation day still counts B, so the 16:30 time does not push it past
    // the end of that day.
    EXPECT_EQ(count(QDate(2024, 5, 15), QDate(2024, 5, 15), C), "1");
    EXPECT_EQ(count(QDate(2024, 5, 16), QDate(2024, 5, 30), C), "1");  // only L (20.05.)
    EXPECT_EQ(count(QDate(2024, 5, 31), QDate(2024, 5, 31), P), "1");
    // B's print date 31.05. lies just after this span, and nothing printed within it is counted.
    EXPECT_EQ(count(QDate(2024, 5, 21), QDate(2024, 5, 30), P), "0");
    // A print date written without leading zeros is read as well.
    EXPECT_EQ(count(QDate(2024, 6, 1), QDate(2024, 6, 1), P), "1");  // J, printed "1.6.2024"
}

// CountListRows counts the rows under the title row; a grid whose only data row is still empty
// counts as not loaded.
TEST(Overview, ListCountsTakeEveryRowBelowTheTitles)
{
    StringGrid g(3, 2);
    EXPECT_EQ(CountListRows(g), 0);  // not loaded, row 1 empty
    g.setCell(2, 1, "x");
    EXPECT_EQ(CountListRows(g), 1);
    g.setRowCount(4);  // empty and hidden rows count as well
    g.setRowHeight(2, 0);
    EXPECT_EQ(CountListRows(g), 3);
}

TEST(FigureCells, ReadStatesDatesAndAmounts)
{
    // readState trims surrounding spaces and accepts a sign, but refuses empty text, trailing
    // characters and an eleven-digit value.
    EXPECT_EQ(readState(" 7 "), 7);
    EXPECT_EQ(readState("-3"), -3);
    EXPECT_FALSE(readState(""));
    EXPECT_FALSE(readState("7a"));
    EXPECT_FALSE(readState("99999999999"));

    // readCellDay gives the day as year * 10000 + month * 100 + day, e.g. 07.03.2024 -> 20240307;
    // day and month may have one or two digits, and a time after a space is ignored.
    EXPECT_EQ(readCellDay("07.03.2024"), 20240307);
    EXPECT_EQ(readCellDay("7.3.2024 16:30:00"), 20240307);
    EXPECT_FALSE(readCellDay(""));
    // Days that do not exist, two-digit years, trailing text, month names and the year 0 are
    // refused rather than corrected.
    EXPECT_FALSE(readCellDay("31.02.2024"));
    EXPECT_FALSE(readCellDay("07.03.24"));
    EXPECT_FALSE(readCellDay("07.03.2024x"));
    EXPECT_FALSE(readCellDay("7. März 2024"));
    EXPECT_FALSE(readCellDay("29.02.2023"));
    EXPECT_FALSE(readCellDay("01.01.0000"));
    EXPECT_FALSE(readCellDay("00.01.2024"));
    EXPECT_FALSE(readCellDay("01.13.2024"));
    EXPECT_FALSE(readCellDay("01.01.2024:"));
    // A leading space is skipped.
    EXPECT_EQ(readCellDay(" 1.01.2024"), 20240101);
    // Round trips at both ends of QDate's range and across the leap-year rules: 1600 and 2000 have
    // a 29 February, 1900 does not.
    for (const QDate d : {QDate(1, 1, 1), QDate(1600, 2, 29), QDate(1900, 3, 1), QDate(2000, 2, 29), QDate(9999, 12, 31)})
        EXPECT_EQ(readCellDay(d.toString("dd.MM.yyyy")), dayKey(d)) << d.toString().toStdString();
    // A fixed seed keeps the thousand random days the same on every run; the offset keeps each day
    // within the years 1 to 9999.
    std::mt19937 days(5);
    for (int i = 0; i < 1000; ++i) {
        const QDate d = QDate(1, 1, 1).addDays(qint64(days() % 3652058));
        ASSERT_EQ(readCellDay(d.toString("dd.MM.yyyy") + " 12:00:00"), dayKey(d)) << d.toString().toStdString();
    }

    // Amounts are read exactly as the German number parser reads them.
    QStringList amounts = {"0", "-0,00", "12,5", "1.234,50", "1.234.567,89", "1234.5", "12.34", "1.2345", ",5", "5,",
                           "-,5", "+3", "-", "", " 7,50", "7,50 ", "1,2,3", "abc", "12a", "١٢", "0,1", "0,7",
                           "123456789012345", "1234567890123456,78", "99999999999999999999,99", "1..234", ".5"};
    // Adds 2000 random amounts of the form whole number, comma, two digits, from -10000000,00 up
    // to 9999999,99.
    std::mt19937 rnd(11);
    for (int i = 0; i < 2000; ++i)
        amounts << QString::number(int(rnd() % 20000000) - 10000000) + ',' +
                       QString::number(rnd() % 100).rightJustified(2, '0');
    for (const QString& a : amounts) {
        // Both readers must first agree on whether the text is a number at all before their values
        // are compared.
        const std::optional<double> expected = parseGermanNumber(a), got = readAmount(a);
        ASSERT_EQ(got.has_value(), expected.has_value()) << a.toStdString();
        if (expected) {
            EXPECT_EQ(*got, *expected) << a.toStdString();  // bit for bit
        }
    }
    // plainIdNumber accepts only text that reads back unchanged from its number, so the id and its
    // number can stand for each other.
    EXPECT_EQ(plainIdNumber("120"), 120);
    EXPECT_EQ(plainIdNumber("0"), 0);
    EXPECT_FALSE(plainIdNumber("0120"));  // another text than "120"
    EXPECT_FALSE(plainIdNumber("K7"));
    EXPECT_FALSE(plainIdNumber(""));

    StringGrid inv;
    figsamples::fillInvoices(inv, figsamples::byTags("BCL"));
    EXPECT_EQ(readInvoiceAmount(inv, 1), 190.0);  // PayedValue
    EXPECT_EQ(readInvoiceAmount(inv, 2), 300.0);  // Netto, not Brutto
    EXPECT_FALSE(readInvoiceAmount(inv, 3));      // a PayedValue that is no number
}

} // namespace
