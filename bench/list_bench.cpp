// List grid benchmark: 10,000 invoice rows sorted by the documents' four keys, filtered by a text
// and by a status mask, counted and summed, and auto-sized with the grid's font.
// Prints each figure (best of five runs); the target is at most 50 ms each.
#include "core/common/Formats.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"
#include "core/common/StringGrid.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "core/store/GridLayouts.h"
#include "InvoiceBenchData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kRows = 10000;

double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void report(const char* what, double ms)
{
    std::printf("%-52s %8.2f ms  %s\n", what, ms, ms <= 50.0 ? "(target <= 50 ms: met)" : "(target <= 50 ms: MISSED)");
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
    std::printf("List grid benchmark, %d invoice rows x %d columns\n", kRows, InvoiceColCount);

    report("sort by OrderNumber, Firma, Name, LastChanged (desc)",
           bestOf(5, [&] { g = source; }, [&] { SortGrid(g, 1, g.rowCount() - 1, keys, true); }));
    report("sort by Firma, Name, Netto (asc)",
           bestOf(5, [&] { g = source; },
                  [&] { SortGrid(g, 1, g.rowCount() - 1, {ColInvoiceFirma, ColInvoiceName, ColInvoiceNetto}, false); }));

    GridFilter text;
    text.text = QStringLiteral("straße");
    text.lastCol = ColInvoiceId;
    text.statusCol = ColInvoiceState;
    text.customerCol = ColInvoiceCustomerID;
    int first = 0;
    int shown = 0;
    report("filter by the text \"straße\" in any column",
           bestOf(5, [&] { g = source; }, [&] { FilterGridRows(g, text, first); }));
    shown = CountVisibleRows(g);
    GridFilter status = text;
    status.text.clear();
    status.statusMask = InvoiceStateFirstReminder | InvoiceStateSecondReminder;
    report("filter by the status mask 8 + 16",
           bestOf(5, [&] { g = source; }, [&] { FilterGridRows(g, status, first); }));
    const int reminded = CountVisibleRows(g);

    g = source;
    double sum = 0;
    int counted = 0;
    report("count and sum the net amounts",
           bestOf(5, [] {}, [&] { counted = CountAndSumVisibleRows(g, ColInvoiceNetto, sum); }));
    report("count visible rows", bestOf(5, [] {}, [&] { CountVisibleRows(g); }));

    QTableView view;
    const FontTextMeasurer measurer(view);
    report("auto-size the columns (grid font)",
           bestOf(5, [&] { g = source; },
                  [&] { AutoSizeGridColumns(measurer, g, false, false, 2147483646, GridAutoSizeFactor); }));

    std::printf("(text filter shows %d rows, status filter %d; %d invoices not cancelled, net sum %s)\n", shown,
                reminded, counted, qPrintable(formatAmount(sum)));
    return 0;
}
