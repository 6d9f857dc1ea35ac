// Reminder lists benchmark: the three lists (overdue, first and second reminders) rebuilt from
// 10,000 invoices, against the floor of one pass over the invoice grid that reads the State,
// PrintDate and Respite cells of every row as numbers and a date (what deciding a row needs).
// Prints the best of several rounds of each and the ratio (target: at most 2 and under 50 ms).
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/invoices/InvoiceRules.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"
#include "core/store/GridLayouts.h"
#include "InvoiceBenchData.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestOf(int rounds, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Width 7 a character, height 13: the auto-size's arithmetic without a font.
class FixedMeasurer : public TextMeasurer {
public:
    int textWidth(const QString& t) const override { return 7 * int(t.size()); }
    int textHeight(const QString&) const override { return 13; }
};

// The three lists rebuilt from `invoices`; prints the figures against the floor.
void measure(const char* title, const StringGrid& invoices)
{
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    const invoices::ReminderKind kinds[] = {invoices::ReminderKind::Overdue, invoices::ReminderKind::First,
                                            invoices::ReminderKind::Second};
    StringGrid lists[3] = {StringGrid(InvoiceColCount, 2), StringGrid(InvoiceColCount, 2),
                           StringGrid(InvoiceColCount, 2)};
    volatile long sink = 0;

    const double floor = bestOf(9, [&] {
        long s = 0;
        for (int r = 1; r < invoices.rowCount(); ++r) {
            s += invoices::stateOf(invoices.cell(ColInvoiceState, r));
            s += parseDate(invoices.cell(ColInvoicePrintDate, r)).day();
            s += invoices::wholeNumberOr(invoices.cell(ColInvoiceRespite, r), 0);
        }
        sink = sink + s;
    });
    const std::vector<int> keys{ColInvoiceOrderNumber, ColInvoiceFirma, ColInvoiceName, ColInvoiceLastChanged};
    const double select = bestOf(9, [&] {
        for (int k = 0; k < 3; ++k)
            invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
    });
    const double rebuild = bestOf(9, [&] {
        for (int k = 0; k < 3; ++k) {
            invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
            SortGrid(lists[k], 1, lists[k].rowCount() - 1, keys, true);
        }
    });
    FixedMeasurer measurer;
    const double withSize = bestOf(9, [&] {
        for (int k = 0; k < 3; ++k) {
            invoices::CollectReminderRows(kinds[k], invoices, lists[k], now);
            AutoSizeGridColumns(measurer, lists[k], false, false, 2147483646, GridAutoSizeFactor);
            SortGrid(lists[k], 1, lists[k].rowCount() - 1, keys, true);
        }
    });
    std::printf("%s: %d invoices, %d overdue, %d first, %d second reminders\n", title, invoices.rowCount() - 1,
                lists[0].rowCount() - 1, lists[1].rowCount() - 1, lists[2].rowCount() - 1);
    std::printf("  floor: one pass reading State, PrintDate, Respite   %8.2f ms\n", floor);
    std::printf("  selection and copy of the three lists               %8.2f ms  ratio %.2f\n", select, select / floor);
    std::printf("  rebuild (selection, copy, sort)                     %8.2f ms  ratio %.2f (target <= 2, < 50 ms)\n",
                rebuild, rebuild / floor);
    std::printf("  rebuild with the column auto-size                   %8.2f ms\n", withSize);
}

} // namespace

int main()
{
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
