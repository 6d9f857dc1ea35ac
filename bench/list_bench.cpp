// List grid benchmark: 10,000 invoice rows sorted by the documents' four keys, filtered by a text
// and by a status mask, counted and summed, and auto-sized with the grid's font (the program's own
// measurer). Each figure: the median and best of nine rounds in which the work and its floor
// alternate; the floor is one pass over the same cells that reads every character (what any work on
// them must at least do). Goals: the sort and the auto-size at most 16 ms each (one frame), median;
// the others at most 50 ms.
#include "core/common/Formats.h"
#include "core/common/Parallel.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"
#include "core/common/StringGrid.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "core/store/GridLayouts.h"
#include "InvoiceBenchData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 9;

struct Figures {
    double best, median, floorMedian, ratio;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of `work` (after `prepare`, not timed) alternating with rounds of `floor`.
Figures measure(const std::function<void()>& prepare, const std::function<void()>& work,
                const std::function<void()>& floor)
{
    std::vector<double> w, f;
    for (int i = 0; i < kRounds; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        w.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        floor();
        f.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double m = median(w), fm = median(f);
    return {*std::min_element(w.begin(), w.end()), m, fm, m / fm};
}

void report(const char* what, const Figures& f, double goal)
{
    std::printf("%-48s best %7.2f ms, median %7.2f ms; floor %6.2f ms, ratio %5.2f; goal <= %2.0f ms: %s\n", what,
                f.best, f.median, f.floorMedian, f.ratio, goal, f.median <= goal ? "met" : "MISSED");
}

// Reads every character of the given columns (all columns when empty).
volatile long sink = 0;
void readCells(const StringGrid& g, std::vector<int> cols)
{
    if (cols.empty())
        for (int c = 0; c < g.colCount(); ++c)
            cols.push_back(c);
    long s = 0;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c : cols)
            for (QChar ch : g.cell(c, r))
                s += ch.unicode();
    sink = sink + s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const StringGrid source = makeInvoiceGrid(kRows);
    StringGrid g;
    const std::vector<int> keys{ColInvoiceOrderNumber, ColInvoiceFirma, ColInvoiceName, ColInvoiceLastChanged};
    std::printf("List grid benchmark, %d invoice rows x %d columns, %d usable processors, %d rounds each\n", kRows,
                InvoiceColCount, usableProcessors(), kRounds);

    report("sort by OrderNumber, Firma, Name, LastChanged (desc)",
           measure([&] { g = source; }, [&] { SortGrid(g, 1, g.rowCount() - 1, keys, true); },
                   [&] { readCells(source, keys); }),
           16);
    const std::vector<int> keys2{ColInvoiceFirma, ColInvoiceName, ColInvoiceNetto};
    report("sort by Firma, Name, Netto (asc)",
           measure([&] { g = source; }, [&] { SortGrid(g, 1, g.rowCount() - 1, keys2, false); },
                   [&] { readCells(source, keys2); }),
           16);

    QTableView view;
    const FontTextMeasurer measurer(view);
    report("auto-size the columns (grid font)",
           measure([&] { g = source; },
                   [&] { AutoSizeGridColumns(measurer, g, false, false, 2147483646, GridAutoSizeFactor); },
                   [&] { readCells(source, {}); }),
           16);

    GridFilter text;
    text.text = QStringLiteral("straße");
    text.lastCol = ColInvoiceId;
    text.statusCol = ColInvoiceState;
    text.customerCol = ColInvoiceCustomerID;
    int first = 0;
    report("filter by the text \"straße\" in any column",
           measure([&] { g = source; }, [&] { FilterGridRows(g, text, first); }, [&] { readCells(source, {}); }), 50);
    const int shown = CountVisibleRows(g);
    GridFilter status = text;
    status.text.clear();
    status.statusMask = InvoiceStateFirstReminder | InvoiceStateSecondReminder;
    report("filter by the status mask 8 + 16",
           measure([&] { g = source; }, [&] { FilterGridRows(g, status, first); },
                   [&] { readCells(source, {ColInvoiceState}); }),
           50);
    const int reminded = CountVisibleRows(g);

    g = source;
    double sum = 0;
    int counted = 0;
    report("count and sum the net amounts",
           measure([] {}, [&] { counted = CountAndSumVisibleRows(g, ColInvoiceNetto, sum); },
                   [&] { readCells(source, {ColInvoiceState, ColInvoiceNetto}); }),
           50);

    std::printf("(text filter shows %d rows, status filter %d; %d invoices not cancelled, net sum %s)\n", shown,
                reminded, counted, qPrintable(formatAmount(sum)));
    return 0;
}
