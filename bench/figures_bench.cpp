// Business figures benchmark over 10,000 invoices (the benchmarks' shared list: five years, 900
// customers), 1,000 customers, 5,000 calculations
// and reminder lists of 450 rows:
// - the overview's eighteen figures against the floor of one pass over the invoice and calculation
//   grids that reads every cell the figures use (same run; target: at most 2 times the floor and
//   under 50 ms);
// - the reports' chart (data and series with their marks) and customer table (sorting the invoice
//   list, sums, sizing with the grid's font) over the same data (target: under 100 ms).
// Prints best and median of several rounds.
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/figures/OverviewFigures.h"
#include "core/figures/ReportData.h"
#include "core/store/GridLayouts.h"
#include "gui/figures/ReportChart.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "InvoiceBenchData.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kInvoices = 10000;
constexpr int kCalculations = 5000;
constexpr int kCustomers = 1000;
constexpr int kRounds = 31;

StringGrid makeCalculations()
{
    StringGrid g;
    applyLayoutTitles(g, RecordKind::Calculation);
    g.setRowCount(kCalculations + 1);
    GridUpdate u(g);
    for (int r = 1; r <= kCalculations; ++r) {
        g.setCell(ColCalculationOrderNumber, r, QStringLiteral("A%1").arg(r));
        g.setCell(ColCalculationId, r, QString::number(r));
    }
    return g;
}

StringGrid makeCustomers()
{
    StringGrid g;
    applyLayoutTitles(g, RecordKind::Customer);
    g.setRowCount(kCustomers + 1);
    GridUpdate u(g);
    for (int r = 1; r <= kCustomers; ++r) {
        g.setCell(ColCustomerFirma, r, r % 3 ? QStringLiteral("Betrieb %1 GmbH").arg(r) : QString());
        g.setCell(ColCustomerName, r, QStringLiteral("Kunde Nummer %1").arg(r));
        g.setCell(ColCustomerId, r, QString::number(r));
    }
    return g;
}

// One pass over the invoice and calculation grids that reads every cell the figures use: each
// character is looked at once.
__attribute__((noinline)) unsigned floorPass(const StringGrid& inv, const StringGrid& calc)
{
    static const int cols[] = {ColInvoiceState,   ColInvoicePrintDate,    ColInvoiceNetto,     ColInvoiceBrutto,
                               ColInvoiceEKNetto, ColInvoiceEKBrutto,     ColInvoicePayedValue, ColInvoiceCustomerID,
                               ColInvoiceCalculationID};
    unsigned sum = 0;
    for (int r = 1; r < inv.rowCount(); ++r)
        for (int c : cols)
            for (QChar ch : inv.cell(c, r))
                sum += ch.unicode();
    for (int r = 1; r < calc.rowCount(); ++r)
        for (QChar ch : calc.cell(ColCalculationId, r))
            sum += ch.unicode();
    return sum;
}

struct Timing {
    double best;
    double median;
};

Timing measure(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

void print(const char* what, const Timing& t, double target)
{
    std::printf("%-58s best %7.2f ms  median %7.2f ms  (target < %.0f ms: %s)\n", what, t.best, t.median, target,
                t.median < target ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const StringGrid invoices = makeInvoiceGrid(kInvoices);
    const StringGrid calculations = makeCalculations();
    const StringGrid customers = makeCustomers();
    StringGrid articles;
    applyLayoutTitles(articles, RecordKind::Article);
    const StringGrid overdue = makeInvoiceGrid(300), first = makeInvoiceGrid(100), second = makeInvoiceGrid(50);
    const figures::OverviewGrids grids{&articles, &calculations, &invoices, &overdue, &first, &second};

    std::printf("Figures over %d invoices, %d calculations, %d customers, reminder lists of 450 rows\n", kInvoices,
                kCalculations, kCustomers);
    volatile unsigned sink = 0;
    // Floor and overview alternate in the same rounds, each by both date bases and two spans.
    const figures::OverviewSpan spans[] = {{QDate(1, 1, 1), QDate(9999, 12, 31), figures::DateBasis::PrintDate},
                                           {QDate(2023, 1, 1), QDate(2023, 12, 31), figures::DateBasis::CreateDate}};
    for (const figures::OverviewSpan& span : spans) {
        // Floor and overview take turns in every round, so that a busy machine slows both alike;
        // the ratio is taken per round.
        std::vector<double> floorMs, overviewMs, ratios;
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer t;
            t.start();
            sink = sink + floorPass(invoices, calculations);
            floorMs.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const figures::OverviewTexts texts = figures::ComputeOverview(grids, span);
            overviewMs.push_back(double(t.nsecsElapsed()) / 1e6);
            sink = sink + unsigned(texts[0].size());
            ratios.push_back(overviewMs.back() / floorMs.back());
        }
        for (auto* v : {&floorMs, &overviewMs, &ratios})
            std::sort(v->begin(), v->end());
        const Timing floor{floorMs.front(), floorMs[floorMs.size() / 2]};
        const Timing overview{overviewMs.front(), overviewMs[overviewMs.size() / 2]};
        const char* basis = span.basis == figures::DateBasis::PrintDate ? "print date, whole time" : "creation date, 2023";
        std::printf("Floor: one pass reading the figures' cells%*s best %7.2f ms  median %7.2f ms\n", 16, "", floor.best,
                    floor.median);
        char what[96];
        std::snprintf(what, sizeof what, "Overview, 18 figures (%s)", basis);
        print(what, overview, 50);
        std::printf("  ratio overview / floor: best %.2f (best times), median %.2f (per round) (target <= 2: %s)\n",
                    overview.best / floor.best, ratios[ratios.size() / 2],
                    ratios[ratios.size() / 2] <= 2 ? "met" : "MISSED");
    }

    // Reports: the chart (data, series and marks on a chart view) and the customer table.
    QChartView view;
    view.resize(900, 600);
    ReportChart chart(&view);
    QTableView table;
    const FontTextMeasurer measurer(table);
    const figures::ReportSpan whole{QDate(1, 1, 1), QDate(9999, 12, 31), true};
    const Timing chartTime = measure([] {}, [&] {
        chart.show(figures::BuildInvoiceChart(invoices, figures::DateBasis::PrintDate, whole));
    });
    print("Reports: chart, whole time (60 months, data and series)", chartTime, 100);
    StringGrid sortedCopy, report;
    const Timing tableTime = measure([&] { sortedCopy = invoices; },
                                     [&] {
                                         figures::BuildCustomerReport(sortedCopy, customers,
                                                                      figures::DateBasis::PrintDate,
                                                                      figures::ReportInvoices::Paid, whole, report,
                                                                      &measurer);
                                     });
    print("Reports: customer table, whole time (sort, sums, sizing)", tableTime, 100);
    std::printf("  customer table: %d rows x %d columns\n", report.rowCount(), report.colCount());
    const Timing both = {chartTime.best + tableTime.best, chartTime.median + tableTime.median};
    print("Reports: chart and table together", both, 100);
    return 0;
}
