// Reminder lists benchmark: the three lists (overdue, first and second reminders) rebuilt from
// 10,000 invoices, against the floor of one pass over the invoice grid that reads the State,
// PrintDate and Respite cells of every row as numbers and a date (what deciding a row needs).
// Prints the median and best of nine rounds of each, work and floor alternating, and the ratio of the
// medians (target: at most 2 and under 50 ms). The columns are sized with the grid's font, as the
// program does.
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/invoices/InvoiceRules.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"
#include "core/store/GridLayouts.h"
#include "gui/widgets/FontTextMeasurer.h"
#include "InvoiceBenchData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double best = 0, median = 0;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

double ms(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// The three lists rebuilt from `invoices`; prints the figures against the floor.
void measure(const char* title, const StringGrid& invoices)
{
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    const invoices::ReminderKind kinds[] = {invoices::ReminderKind::Overdue, invoices::ReminderKind::First,
                                            invoices::ReminderKind::Second};
    StringGrid lists[3] = {StringGrid(InvoiceColCount, 2), StringGrid(InvoiceColCount, 2),
                           StringGrid(InvoiceColCount, 2)};
    volatile long sink = 0;

    auto floorPass = [&] {
        long s = 0;
        for (int r = 1; r < invoices.rowCount(); ++r) {
            s += invoices::stateOf(invoices.cell(ColInvoiceState, r));
            s += parseDate(invoices.cell(ColInvoicePrintDate, r)).day();
            s += invoices::wholeNumberOr(invoices.cell(ColInvoiceRespite, r), 0);
        }
        sink = sink + s;
    };
    const std::vector<int> keys{ColInvoiceOrderNumber, ColInvoiceFirma, ColInvoiceName, ColInvoiceLastChanged};
    QTableView view;
    const FontTextMeasurer measurer(view);
    std::vector<double> floor, select, rebuild, withSize;
    for (int round = 0; round < 9; ++round) {
        floor.push_back(ms(floorPass));
        select.push_back(ms([&] {
            for (int k = 0; k < 3; ++k)
                invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
        }));
        floor.push_back(ms(floorPass));
        rebuild.push_back(ms([&] {
            for (int k = 0; k < 3; ++k) {
                invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
                SortGrid(lists[k], 1, lists[k].rowCount() - 1, keys, true);
            }
        }));
        floor.push_back(ms(floorPass));
        withSize.push_back(ms([&] {
            for (int k = 0; k < 3; ++k) {
                invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
                AutoSizeGridColumns(measurer, lists[k], false, false, 2147483646, GridAutoSizeFactor);
                SortGrid(lists[k], 1, lists[k].rowCount() - 1, keys, true);
            }
        }));
    }
    const Figures f = figures(floor), s = figures(select), r = figures(rebuild), w = figures(withSize);
    std::printf("%s: %d invoices, %d overdue, %d first, %d second reminders\n", title, invoices.rowCount() - 1,
                lists[0].rowCount() - 1, lists[1].rowCount() - 1, lists[2].rowCount() - 1);
    std::printf("  floor: one pass reading State, PrintDate, Respite   best %7.2f ms, median %7.2f ms\n", f.best, f.median);
    std::printf("  selection and copy of the three lists               best %7.2f ms, median %7.2f ms; ratio %.2f\n",
                s.best, s.median, s.median / f.median);
    std::printf("  rebuild (selection, copy, sort)                     best %7.2f ms, median %7.2f ms; ratio %.2f "
                "(goal <= 2 and < 50 ms: %s)\n",
                r.best, r.median, r.median / f.median, r.median / f.median <= 2 && r.median < 50 ? "met" : "MISSED");
    std::printf("  rebuild with the column auto-size (grid font)       best %7.2f ms, median %7.2f ms; ratio %.2f "
                "(goal < 50 ms: %s)\n",
                w.best, w.median, w.median / f.median, w.median < 50 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A firm's five years: nearly every invoice paid, a few open, a handful reminded.
    StringGrid firm = makeInvoiceGrid(10000);
    std::mt19937 rnd(815);
    for (int r = 1; r < firm.rowCount(); ++r) {
        const unsigned p = rnd() % 1000;
        firm.setCell(ColInvoiceState, r, QString::number(p < 940 ? 7 : p < 970 ? 3 : p < 985 ? 11 : p < 990 ? 27 : 35));
    }
    measure("A firm's invoices", firm);
    // Half of all invoices in the lists: the sort of thousands of rows dominates.
    measure("Heavy case", makeInvoiceGrid(10000));
    return 0;
}
