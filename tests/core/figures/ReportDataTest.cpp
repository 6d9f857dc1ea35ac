/*
 * Checks the monthly invoice chart and the customer report built from an invoice grid against the
 * sample invoices, for every time-span choice under both date bases and, for the report, for paid
 * and for open amounts. Each chart point carries a month label, the paid and invoiced sums of that
 * month and a trend. The report is a grid with one row per customer, one column per month, a row
 * total and a closing "Summe" row. Both builders return an outcome with the span they used and a
 * flag for spans with too many months, in which case nothing is built. Further tests cover the
 * trend, the whole-time narrowing, sorting, dropped rows, labels and column widths.
 */
#include "core/figures/ReportData.h"

#include "core/common/DateUtils.h"
#include "core/lists/GridFilter.h"
#include "support/FiguresSamples.h"

#include <gtest/gtest.h>

#include <map>

using namespace figures;

namespace {

// Short names so each case of the tables fits on its lines.
constexpr DateBasis P = DateBasis::PrintDate;
constexpr DateBasis C = DateBasis::CreateDate;

// German month names indexed from January as 0, in the form the builders write into labels and
// titles.
const char* const kMonths[] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                               "Juli", "August", "September", "Oktober", "November", "Dezember"};

// "Mai 2024" for the n-th month counted from (year, month).
QString nthMonth(int year, int month, int n)
{
    // k counts months from January of the year 0, so k % 12 picks the name and k / 12 the year;
    // e.g. (2024, 5, 1): k = 24288 + 4 + 1 = 24293, giving "Juni 2024", and (2023, 12, 1) rolls
    // over to "Januar 2024".
    const int k = year * 12 + month - 1 + n;
    return QString::fromUtf8(kMonths[k % 12]) + QLatin1Char(' ') + QString::number(k / 12);
}

// The span of a choice on the sample's "today"; the free choice has 21.03. to 20.05.2024.
ReportSpan spanOf(int choice)
{
    // The free choice gets the same fixed span as in the overview tests, with the flag left false.
    if (choice == tsFree)
        return {QDate(2024, 3, 21), QDate(2024, 5, 20), false};
    const TimeSpan ts = TimeSpanFor(choice, figsamples::today());
    // The flag is set only for the whole time, which lets the builders narrow the span to the
    // months of the invoice dates instead of the years 1 to 9999.
    return {ts.from, ts.to, choice == tsWholeTime};
}

// ------------------------------------------------------------------------------------------------
// Chart

struct Sums {
    // Expected sums of one month: what was paid and what was invoiced.
    double paid;
    double invoiced;
};

// One expected chart: the first shown month and how many follow, the sums and trends of the months
// that have them, and the span the outcome reports.
struct ChartCase {
    int choice;
    DateBasis basis;
    int year, month, count;               // the months shown
    std::map<QString, Sums> sums;          // months with sums; the others have none
    std::map<QString, double> trends;      // months with a trend; the others 0
    QDate from, to;                        // the span used (whole time: the months of the dates)
};

void PrintTo(const ChartCase& c, std::ostream* os)
{
    *os << "choice " << c.choice << (c.basis == P ? " Druckdatum" : " Erstelldatum");
}

// The months the tables refer to; they serve as map keys and must equal nthMonth's text exactly,
// umlaut included.
const QString mar24 = QStringLiteral("März 2024"), apr24 = QStringLiteral("April 2024"),
              may24 = QStringLiteral("Mai 2024"), jun24 = QStringLiteral("Juni 2024"),
              jul24 = QStringLiteral("Juli 2024"), jan23 = QStringLiteral("Januar 2023"),
              feb23 = QStringLiteral("Februar 2023"), mar23 = QStringLiteral("März 2023"),
              apr23 = QStringLiteral("April 2023"), dec23 = QStringLiteral("Dezember 2023");

// A month's trend is the paid sum of that month and the two before it, divided by 3, counting only
// months the chart shows: with April 300 and May 190 paid, May gets (0 + 300 + 190) / 3 = 490 / 3
// over the last three months but 190 / 3 when it is the only month. The trend runs on for two
// months after the last paid sum, as June and July 2024 in this year show.
const ChartCase kChartCases[] = {
    {tsCurrentMonth, P, 2024, 5, 1, {{may24, {190, 290}}}, {{may24, 190.0 / 3}}, {2024, 5, 1}, {2024, 5, 31}},
    {tsCurrentMonth, C, 2024, 5, 1, {{may24, {810, 310}}}, {{may24, 270}}, {2024, 5, 1}, {2024, 5, 31}},
    {tsLastMonth, P, 2024, 4, 1, {{apr24, {300, 300}}}, {{apr24, 100}}, {2024, 4, 1}, {2024, 4, 30}},
    {tsLastMonth, C, 2024, 4, 1, {{apr24, {0, 100}}}, {}, {2024, 4, 1}, {2024, 4, 30}},
    {tsLastThreeMonths, P, 2024, 3, 3, {{apr24, {300, 300}}, {may24, {190, 290}}},
     {{apr24, 100}, {may24, 490.0 / 3}}, {2024, 3, 1}, {2024, 5, 31}},
    {tsLastThreeMonths, C, 2024, 3, 3, {{mar24, {300, 300}}, {apr24, {0, 100}}, {may24, {810, 310}}},
     {{mar24, 100}, {apr24, 100}, {may24, 370}}, {2024, 3, 1}, {2024, 5, 31}},
    {tsThisYear, P, 2024, 1, 12, {{apr24, {300, 300}}, {may24, {190, 290}}, {jun24, {0, 250}}},
     {{apr24, 100}, {may24, 490.0 / 3}, {jun24, 490.0 / 3}, {jul24, 190.0 / 3}}, {2024, 1, 1}, {2024, 12, 31}},
    {tsThisYear, C, 2024, 1, 12, {{mar24, {300, 300}}, {apr24, {0, 100}}, {may24, {810, 310}}, {jun24, {0, 250}}},
     {{mar24, 100}, {apr24, 100}, {may24, 370}, {jun24, 270}, {jul24, 270}}, {2024, 1, 1}, {2024, 12, 31}},
    {tsLastYear, P, 2023, 1, 12, {{feb23, {75.5, 75.5}}, {dec23, {0, 400}}},
     {{feb23, 75.5 / 3}, {mar23, 75.5 / 3}, {apr23, 75.5 / 3}}, {2023, 1, 1}, {2023, 12, 31}},
    {tsLastYear, C, 2023, 1, 12, {{jan23, {75.5, 75.5}}, {dec23, {0, 400}}},
     {{jan23, 75.5 / 3}, {feb23, 75.5 / 3}, {mar23, 75.5 / 3}}, {2023, 1, 1}, {2023, 12, 31}},
    // The whole time starts with the first month that has a sum: February 2023 (I) by print
    // date, January 2023 (I, created 31.01.) by creation date.
    {tsWholeTime, P, 2023, 2, 17, {{feb23, {75.5, 75.5}}, {dec23, {0, 400}}, {apr24, {300, 300}}, {may24, {190, 290}}, {jun24, {0, 250}}},
     {{feb23, 75.5 / 3}, {mar23, 75.5 / 3}, {apr23, 75.5 / 3}, {apr24, 100}, {may24, 490.0 / 3}, {jun24, 490.0 / 3}},
     {2023, 2, 1}, {2024, 6, 30}},
    {tsWholeTime, C, 2023, 1, 18, {{jan23, {75.5, 75.5}}, {dec23, {0, 400}}, {mar24, {300, 300}}, {apr24, {0, 100}}, {may24, {810, 310}}, {jun24, {0, 250}}},
     {{jan23, 75.5 / 3}, {feb23, 75.5 / 3}, {mar23, 75.5 / 3}, {mar24, 100}, {apr24, 100}, {may24, 370}, {jun24, 270}},
     {2023, 1, 1}, {2024, 6, 30}},
    // 21.03. to 20.05.: March from the 21st (C, created 20.03., is left out), April; May is not
    // over by the 20th.
    {tsFree, P, 2024, 3, 2, {{apr24, {300, 300}}}, {{apr24, 100}}, {2024, 3, 21}, {2024, 5, 20}},
    {tsFree, C, 2024, 3, 2, {{apr24, {0, 100}}}, {}, {2024, 3, 21}, {2024, 5, 20}},
};

class ChartOfSample : public ::testing::TestWithParam<ChartCase> {};

// Each case builds from a fresh sample grid. firstMonth is the month index year * 12 + month - 1,
// the count nthMonth uses, and each label ends in a line break. Months absent from the tables must
// come out as 0, and EXPECT_DOUBLE_EQ allows for the rounding of the thirds.
TEST_P(ChartOfSample, GivesEveryPoint)
{
    const ChartCase& c = GetParam();
    StringGrid inv;
    figsamples::fillInvoices(inv, figsamples::invoices());
    const InvoiceChart chart = BuildInvoiceChart(inv, c.basis, spanOf(c.choice));
    EXPECT_FALSE(chart.outcome.tooManyMonths);
    EXPECT_EQ(chart.outcome.from, c.from);
    EXPECT_EQ(chart.outcome.to, c.to);
    // ASSERT ends the case before the loop could index past the points.
    ASSERT_EQ(int(chart.points.size()), c.count);
    EXPECT_EQ(chart.firstMonth, c.year * 12 + c.month - 1);
    for (int i = 0; i < c.count; ++i) {
        const QString month = nthMonth(c.year, c.month, i);
        const ChartPoint& p = chart.points[size_t(i)];
        EXPECT_EQ(p.label, month + QStringLiteral("\r\n"));
        const auto s = c.sums.find(month);
        const Sums expected = s == c.sums.end() ? Sums{0, 0} : s->second;
        EXPECT_DOUBLE_EQ(p.paid, expected.paid) << month.toStdString();
        EXPECT_DOUBLE_EQ(p.invoiced, expected.invoiced) << month.toStdString();
        const auto t = c.trends.find(month);
        EXPECT_DOUBLE_EQ(p.trend, t == c.trends.end() ? 0.0 : t->second) << month.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SpansAndBases, ChartOfSample, ::testing::ValuesIn(kChartCases));

// Builds an invoice grid from hand-written rows, laid out as fillInvoices lays out the samples.
StringGrid invoicesFrom(const std::vector<figsamples::Invoice>& rows)
{
    StringGrid g;
    figsamples::fillInvoices(g, rows);
    return g;
}

TEST(Chart, TrendAndMarks)
{
    // Paid sums 300, 600, 900, 0 give the trend 100, 300, 600, 500.
    const StringGrid inv = invoicesFrom({
        {"1", "1", "", "6", "300,00", "", "", "", "", "", "10.01.2024"},
        {"2", "1", "", "6", "600,00", "", "", "", "", "", "10.02.2024"},
        {"3", "1", "", "6", "900,00", "", "", "", "", "", "10.03.2024"},
        {"4", "1", "", "6", "", "", "", "", "", "", "10.04.2024"},
    });
    const InvoiceChart chart = BuildInvoiceChart(inv, P, {QDate(2024, 1, 1), QDate(2024, 4, 30), false});
    ASSERT_EQ(chart.points.size(), 4u);
    const double trend[] = {100, 300, 600, 500};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(chart.points[size_t(i)].trend, trend[i]);
    // The mark text adds the paid sum, with a leading space and two decimals, after the label's
    // line break.
    EXPECT_EQ(chartMarkText(chart.points[0].label, chart.points[0].paid), "Januar 2024\r\n 300,00");
}

TEST(Chart, WholeTimeWithinOneMonthOrWithoutDates)
{
    // All invoices in one month: that month is shown even when both sums are 0.
    StringGrid inv = invoicesFrom({{"1", "1", "", "35", "10,00", "", "", "", "", "", "03.07.2024"}});
    InvoiceChart chart = BuildInvoiceChart(inv, P, {QDate(1, 1, 1), QDate(9999, 12, 31), true});
    ASSERT_EQ(chart.points.size(), 1u);
    EXPECT_EQ(chart.points[0].label, "Juli 2024\r\n");
    // The one invoice adds nothing to the invoiced sum, yet its month still gets a point.
    EXPECT_EQ(chart.points[0].invoiced, 0.0);

    // No readable date: the span ends before it begins and nothing is shown.
    inv = invoicesFrom({{"1", "1", "", "6", "10,00", "", "", "", "", "", "gestern"}});
    chart = BuildInvoiceChart(inv, P, {QDate(1, 1, 1), QDate(9999, 12, 31), true});
    EXPECT_TRUE(chart.points.empty());
    // The narrowed span starts in the last possible month and ends in the first, so from lies
    // after to and no month falls between them.
    EXPECT_EQ(chart.outcome.from, QDate(9999, 12, 1));
    EXPECT_EQ(chart.outcome.to, QDate(1, 1, 31));
}

TEST(Chart, ASpanOfAnyLengthEndsAtOnce)
{
    // The free choice right after the whole time keeps 01.01.0001 to 31.12.9999: far more months
    // than a report shows. Nothing is built, and the walk takes no time worth the name.
    const StringGrid inv = invoicesFrom(figsamples::invoices());
    const InvoiceChart chart = BuildInvoiceChart(inv, P, {QDate(1, 1, 1), QDate(9999, 12, 31), false});
    EXPECT_TRUE(chart.outcome.tooManyMonths);
    EXPECT_TRUE(chart.points.empty());
    // Exactly the limit is still built.
    const InvoiceChart limit = BuildInvoiceChart(inv, P, {QDate(1950, 1, 1), QDate(2049, 12, 31), false});
    EXPECT_FALSE(limit.outcome.tooManyMonths);
    EXPECT_EQ(int(limit.points.size()), MaxReportMonths);
}

// ------------------------------------------------------------------------------------------------
// Customer report

struct ReportRow {
    // One expected report row: the customer label, the text of each filled month cell, and the row
    // total.
    QString label;
    std::map<QString, const char*> cells;  // month -> text; other months empty
    const char* sum;
};

// One expected report: which invoices and amounts go in, the first month column and how many
// follow, and every row below the titles.
struct ReportCase {
    int choice;
    DateBasis basis;
    ReportInvoices which;
    int year, month, count;        // the month columns
    std::vector<ReportRow> rows;   // in their shown order, the "Summe" row last
};

// Also names whether paid or open amounts are reported.
void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << "choice " << c.choice << (c.basis == P ? " Druckdatum" : " Erstelldatum")
        << (c.which == ReportInvoices::Paid ? " bezahlt" : " ausstehend");
}

// The whole expected grid, row by row, cells joined by "|".
QStringList expectedGrid(const ReportCase& c)
{
    // Builds the title row from "Kunde", the month names and "Summe", then each expected row with
    // empty text for every month absent from its map, in the '|'-joined form gridRows gives.
    QStringList months;
    for (int i = 0; i < c.count; ++i)
        months << nthMonth(c.year, c.month, i);
    QStringList rows;
    rows << (QStringList{"Kunde"} + months + QStringList{"Summe"}).join('|');
    for (const ReportRow& r : c.rows) {
        QStringList cells{r.label};
        for (const QString& m : months) {
            const auto it = r.cells.find(m);
            cells << (it == r.cells.end() ? QString() : QString::fromLatin1(it->second));
        }
        cells << QString::fromLatin1(r.sum);
        rows << cells.join('|');
    }
    return rows;
}

// Every row of a grid, the title row included, as its cells joined by '|', so whole grids compare
// as lists of text.
QStringList gridRows(const StringGrid& g)
{
    QStringList rows;
    for (int r = 0; r < g.rowCount(); ++r)
        rows << g.rowTexts(r).join('|');
    return rows;
}

using figsamples::c1;
using figsamples::c2;
using figsamples::c4;
using figsamples::c5;
constexpr ReportInvoices Paid = ReportInvoices::Paid;
constexpr ReportInvoices Open = ReportInvoices::Open;
const QString summe = QStringLiteral("Summe");

// A function-local static builds the cases once, on the first call, so they do not depend on the
// order in which objects at namespace scope in other files are set up.
const std::vector<ReportCase>& reportCases()
{
    // Customer rows come in ascending order of their totals, e.g. 75,50, 120,00, 190,00, 300,00
    // for the whole time by creation date, with the Summe row last; a report without amounts keeps
    // only the Summe row, its total empty.
    static const std::vector<ReportCase> cases = {
        {tsCurrentMonth, P, Paid, 2024, 5, 1, {{c1(), {{may24, "190,00"}}, "190,00"}, {summe, {{may24, "190,00"}}, "190,00"}}},
        {tsCurrentMonth, C, Paid, 2024, 5, 1,
         {{c4(), {{may24, "120,00"}}, "120,00"}, {c1(), {{may24, "190,00"}}, "190,00"}, {summe, {{may24, "310,00"}}, "310,00"}}},
        {tsLastMonth, P, Paid, 2024, 4, 1, {{c2(), {{apr24, "300,00"}}, "300,00"}, {summe, {{apr24, "300,00"}}, "300,00"}}},
        {tsLastMonth, C, Paid, 2024, 4, 1, {{summe, {}, ""}}},
        {tsLastThreeMonths, P, Paid, 2024, 3, 3,
         {{c1(), {{may24, "190,00"}}, "190,00"}, {c2(), {{apr24, "300,00"}}, "300,00"},
          {summe, {{apr24, "300,00"}, {may24, "190,00"}}, "490,00"}}},
        {tsLastThreeMonths, C, Paid, 2024, 3, 3,
         {{c4(), {{may24, "120,00"}}, "120,00"}, {c1(), {{may24, "190,00"}}, "190,00"}, {c2(), {{mar24, "300,00"}}, "300,00"},
          {summe, {{mar24, "300,00"}, {may24, "310,00"}}, "610,00"}}},
        {tsThisYear, P, Paid, 2024, 1, 12,
         {{c1(), {{may24, "190,00"}}, "190,00"}, {c2(), {{apr24, "300,00"}}, "300,00"},
          {summe, {{apr24, "300,00"}, {may24, "190,00"}}, "490,00"}}},
        {tsThisYear, C, Paid, 2024, 1, 12,
         {{c4(), {{may24, "120,00"}}, "120,00"}, {c1(), {{may24, "190,00"}}, "190,00"}, {c2(), {{mar24, "300,00"}}, "300,00"},
          {summe, {{mar24, "300,00"}, {may24, "310,00"}}, "610,00"}}},
        {tsLastYear, P, Paid, 2023, 1, 12, {{c5(), {{feb23, "75,50"}}, "75,50"}, {summe, {{feb23, "75,50"}}, "75,50"}}},
        {tsLastYear, C, Paid, 2023, 1, 12, {{c5(), {{jan23, "75,50"}}, "75,50"}, {summe, {{jan23, "75,50"}}, "75,50"}}},
        {tsWholeTime, P, Paid, 2023, 2, 17,
         {{c5(), {{feb23, "75,50"}}, "75,50"}, {c1(), {{may24, "190,00"}}, "190,00"}, {c2(), {{apr24, "300,00"}}, "300,00"},
          {summe, {{feb23, "75,50"}, {apr24, "300,00"}, {may24, "190,00"}}, "565,50"}}},
        {tsWholeTime, C, Paid, 2023, 1, 18,
         {{c5(), {{jan23, "75,50"}}, "75,50"}, {c4(), {{may24, "120,00"}}, "120,00"}, {c1(), {{may24, "190,00"}}, "190,00"},
          {c2(), {{mar24, "300,00"}}, "300,00"},
          {summe, {{jan23, "75,50"}, {mar24, "300,00"}, {may24, "310,00"}}, "685,50"}}},
        {tsFree, P, Paid, 2024, 3, 2, {{c2(), {{apr24, "300,00"}}, "300,00"}, {summe, {{apr24, "300,00"}}, "300,00"}}},
        {tsFree, C, Paid, 2024, 3, 2, {{summe, {}, ""}}},

        {tsCurrentMonth, P, Open, 2024, 5, 1, {{c1(), {{may24, "100,00"}}, "100,00"}, {summe, {{may24, "100,00"}}, "100,00"}}},
        {tsCurrentMonth, C, Open, 2024, 5, 1, {{summe, {}, ""}}},
        {tsLastMonth, P, Open, 2024, 4, 1, {{summe, {}, ""}}},
        {tsLastMonth, C, Open, 2024, 4, 1, {{c1(), {{apr24, "100,00"}}, "100,00"}, {summe, {{apr24, "100,00"}}, "100,00"}}},
        {tsLastThreeMonths, P, Open, 2024, 3, 3, {{c1(), {{may24, "100,00"}}, "100,00"}, {summe, {{may24, "100,00"}}, "100,00"}}},
        {tsLastThreeMonths, C, Open, 2024, 3, 3, {{c1(), {{apr24, "100,00"}}, "100,00"}, {summe, {{apr24, "100,00"}}, "100,00"}}},
        {tsThisYear, P, Open, 2024, 1, 12,
         {{c1(), {{may24, "100,00"}}, "100,00"}, {c2(), {{jun24, "250,00"}}, "250,00"},
          {summe, {{may24, "100,00"}, {jun24, "250,00"}}, "350,00"}}},
        {tsThisYear, C, Open, 2024, 1, 12,
         {{c1(), {{apr24, "100,00"}}, "100,00"}, {c2(), {{jun24, "250,00"}}, "250,00"},
          {summe, {{apr24, "100,00"}, {jun24, "250,00"}}, "350,00"}}},
        {tsLastYear, P, Open, 2023, 1, 12, {{c2(), {{dec23, "400,00"}}, "400,00"}, {summe, {{dec23, "400,00"}}, "400,00"}}},
        {tsLastYear, C, Open, 2023, 1, 12, {{c2(), {{dec23, "400,00"}}, "400,00"}, {summe, {{dec23, "400,00"}}, "400,00"}}},
        {tsWholeTime, P, Open, 2023, 12, 7,
         {{c1(), {{may24, "100,00"}}, "100,00"}, {c2(), {{dec23, "400,00"}, {jun24, "250,00"}}, "650,00"},
          {summe, {{dec23, "400,00"}, {may24, "100,00"}, {jun24, "250,00"}}, "750,00"}}},
        {tsWholeTime, C, Open, 2023, 12, 7,
         {{c1(), {{apr24, "100,00"}}, "100,00"}, {c2(), {{dec23, "400,00"}, {jun24, "250,00"}}, "650,00"},
          {summe, {{dec23, "400,00"}, {apr24, "100,00"}, {jun24, "250,00"}}, "750,00"}}},
        {tsFree, P, Open, 2024, 3, 2, {{summe, {}, ""}}},
        {tsFree, C, Open, 2024, 3, 2, {{c1(), {{apr24, "100,00"}}, "100,00"}, {summe, {{apr24, "100,00"}}, "100,00"}}},
    };
    return cases;
}

class CustomerReportOfSample : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CustomerReportOfSample, GivesEveryCell)
{
    const ReportCase& c = GetParam();
    // The report grid starts at 2 by 2, so the comparison also shows that building replaces its
    // content and size.
    StringGrid inv, customers, report(2, 2);
    figsamples::fillInvoices(inv, figsamples::invoices());
    figsamples::fillCustomers(customers);
    const ReportOutcome out = BuildCustomerReport(inv, customers, c.basis, c.which, spanOf(c.choice), report, nullptr);
    EXPECT_FALSE(out.tooManyMonths);
    EXPECT_EQ(gridRows(report), expectedGrid(c));
}

INSTANTIATE_TEST_SUITE_P(SpansBasesAndKinds, CustomerReportOfSample, ::testing::ValuesIn(reportCases()));

TEST(CustomerReport, SortsTheInvoiceListByCustomerAndKeepsItsCurrentRecord)
{
    StringGrid inv, customers, report;
    figsamples::fillInvoices(inv, figsamples::invoices());
    figsamples::fillCustomers(customers);
    inv.setCurrentRow(3);  // C
    inv.setRowHeight(5, 0);  // E hidden: the height goes with its row
    // Building the report reorders the invoice grid itself.
    BuildCustomerReport(inv, customers, P, Paid, spanOf(tsWholeTime), report, nullptr);
    QString order;
    // Row 0 holds the titles, so the walk starts at row 1.
    for (int r = 1; r < inv.rowCount(); ++r)
        order += inv.cell(ColInvoiceId, r);
    EXPECT_EQ(order, "ABHCFJDEGKIL");  // by customer id, equal ids in their old order
    // The current record follows its row to its new position.
    EXPECT_EQ(inv.cell(ColInvoiceId, inv.currentRow()), "C");
    // E is still hidden at its new place; index 0 of order is grid row 1.
    EXPECT_TRUE(inv.isRowHidden(order.indexOf('E') + 1));
}

TEST(CustomerReport, SumRowStaysLastAndIdsMatchAsText)
{
    // A credit note makes one customer's sum negative, so the grand total is not the largest
    // value; ids that are no numbers are matched by their text.
    StringGrid customers;
    // A customer grid built by hand: titles plus three customers, one id that is no number and two
    // that order differently as text and as numbers.
    applyLayoutTitles(customers, RecordKind::Customer);
    customers.setRowCount(4);
    const QStringList ids = {"K7", "10", "9"};
    for (int i = 0; i < 3; ++i) {
        customers.setCell(ColCustomerName, i + 1, QStringLiteral("Kunde %1").arg(ids[i]));
        customers.setCell(ColCustomerId, i + 1, ids[i]);
    }
    StringGrid inv = invoicesFrom({
        {"1", "K7", "", "6", "100,00", "", "", "", "", "", "05.01.2024"},
        {"2", "10", "", "6", "-50,00", "", "", "", "", "", "06.01.2024"},
        {"3", "9", "", "6", "30,00", "", "", "", "", "", "07.01.2024"},
        {"4", "09", "", "6", "1000,00", "", "", "", "", "", "07.01.2024"},  // no customer has "09"
    });
    StringGrid report;
    // The invoice for "09" matches no customer by text and appears neither in the rows nor in the
    // Summe row: 100 - 50 + 30 = 80.
    BuildCustomerReport(inv, customers, P, Paid, {QDate(2024, 1, 1), QDate(2024, 1, 31), false}, report, nullptr);
    // Rows come in ascending order of their totals, so the negative one leads.
    EXPECT_EQ(gridRows(report), (QStringList{"Kunde|Januar 2024|Summe", "Kunde 10|-50,00|-50,00",
                                             "Kunde 9|30,00|30,00", "Kunde K7|100,00|100,00", "Summe|80,00|80,00"}));

    // A title click sorts the customers by that column; "Summe" stays last.
    SortCustomerReport(report, 1, true);
    EXPECT_EQ(gridRows(report).mid(1), (QStringList{"Kunde K7|100,00|100,00", "Kunde 9|30,00|30,00",
                                                    "Kunde 10|-50,00|-50,00", "Summe|80,00|80,00"}));
    // Sorting by the label column keeps Summe last as well.
    SortCustomerReport(report, 0, false);
    EXPECT_EQ(gridRows(report).last(), "Summe|80,00|80,00");
}

TEST(CustomerReport, RowsWhoseCellsCancelOutAreDroppedButStillInTheColumnSums)
{
    StringGrid customers;
    figsamples::fillCustomers(customers);
    // Customer 1 pays 100 in January and gets 100 back in February; customer 2 pays 40 in
    // February.
    StringGrid inv = invoicesFrom({
        {"1", "1", "", "6", "100,00", "", "", "", "", "", "05.01.2024"},
        {"2", "1", "", "6", "-100,00", "", "", "", "", "", "05.02.2024"},
        {"3", "2", "", "6", "40,00", "", "", "", "", "", "05.02.2024"},
    });
    StringGrid report;
    // Customer 1's row totals 0 and is left out, but its cells stay in the column sums: January
    // 100, February 40 - 100 = -60, total 40.
    BuildCustomerReport(inv, customers, P, Paid, {QDate(2024, 1, 1), QDate(2024, 2, 29), false}, report, nullptr);
    EXPECT_EQ(gridRows(report), (QStringList{"Kunde|Januar 2024|Februar 2024|Summe", "Erika Schmidt||40,00|40,00",
                                             "Summe|100,00|-60,00|40,00"}));
}

TEST(CustomerReport, WithoutAmountsOnlyTheSumsAreLeft)
{
    // The whole time over invoices that have nothing paid: no month gets a column.
    StringGrid customers, report;
    figsamples::fillCustomers(customers);
    StringGrid inv = invoicesFrom({{"1", "1", "", "3", "100,00", "", "", "", "", "", "05.01.2024"},
                                   {"2", "2", "", "6", "0,00", "", "", "", "", "", "05.03.2024"}});
    // Neither invoice adds a paid amount, so no month gets a column and the Summe row's total is
    // empty text.
    BuildCustomerReport(inv, customers, P, Paid, {QDate(1, 1, 1), QDate(9999, 12, 31), true}, report, nullptr);
    EXPECT_EQ(gridRows(report), (QStringList{"Kunde|Summe", "Summe|"}));
}

TEST(CustomerReport, LabelsAndSizing)
{
    StringGrid customers;
    figsamples::fillCustomers(customers);
    // Each label is built from the customer grid row given.
    EXPECT_EQ(customerReportLabel(customers, 1), "Müller GmbH, Hans Müller");
    EXPECT_EQ(customerReportLabel(customers, 2), "Erika Schmidt");
    EXPECT_EQ(customerReportLabel(customers, 3), "Bau AG");
    EXPECT_EQ(customerReportLabel(customers, 5), "Lisa Weber");
    EXPECT_EQ(customerReportLabel(customers, 6), "Ohne Rechnung");

    struct TenPerChar : TextMeasurer {
        int textWidth(const QString& t) const override { return 10 * int(t.size()); }
        int textHeight(const QString&) const override { return 10; }
    } measurer;
    StringGrid inv, report;
    figsamples::fillInvoices(inv, figsamples::invoices());
    BuildCustomerReport(inv, customers, P, Paid, spanOf(tsCurrentMonth), report, &measurer);
    // "Müller GmbH, Hans Müller": 24 characters -> 240 * 1.04, rounded, + 8.
    EXPECT_EQ(report.colWidth(0), 250 + 8);
}

TEST(CustomerReport, ASpanOfAnyLengthEndsAtOnce)
{
    // The report grid starts at 2 by 2 with one title, to show that nothing of it changes.
    StringGrid inv, customers, report(2, 2);
    figsamples::fillInvoices(inv, figsamples::invoices());
    figsamples::fillCustomers(customers);
    report.setCell(0, 0, "Kunde");
    const ReportOutcome out =
        BuildCustomerReport(inv, customers, P, Paid, {QDate(1, 1, 1), QDate(9999, 12, 31), false}, report, nullptr);
    // The years 1 to 9999 without the whole-time flag are too many months, so the report grid is
    // not touched.
    EXPECT_TRUE(out.tooManyMonths);
    EXPECT_EQ(report.colCount(), 2);  // left as it was
    EXPECT_EQ(report.rowCount(), 2);
}

} // namespace
