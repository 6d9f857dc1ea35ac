/*
 * Decides from an invoice row's State bits, print date and respite which colour the row gets,
 * whether it is overdue and which of the three reminder lists it belongs to; CollectReminderRows
 * copies every passing row of the invoice grid into a list grid. A cell that is no whole number
 * counts as its fallback, so an unreadable State is 0. The time is passed in, so one pass judges
 * all rows against the same moment.
 */
#include "core/invoices/InvoiceRules.h"

#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"

namespace invoices {

// Empty text, non-digits and values beyond int all give `fallback`.
int wholeNumberOr(const QString& cell, int fallback)
{
    bool ok = false;
    const int v = cell.toInt(&ok);
    return ok ? v : fallback;
}

int stateOf(const QString& cell) { return wholeNumberOr(cell, 0); }

bool isOverdue(const QString& printDateCell, const QString& respiteCell, const QDateTime& now)
{
    const QDate due = parseDate(printDateCell);
    if (!due.isValid())
        return false;  // read as now plus one second: never overdue
    const int respite = wholeNumberOr(respiteCell, 0);
    // Now - respite days > due, on the wall clock: the date moves by whole days, the time of day
    // stays; due is 00:00 of its day.
    const QDate shifted = now.date().addDays(-qint64(respite));
    // A respite large enough to push the date out of QDate's range is treated as not overdue.
    if (!shifted.isValid())
        return false;
    // Example: printed on day D with respite 14; on D+13 not overdue, on D+14 overdue once any
    // time past 00:00 has gone, on D+15 always.
    if (shifted != due)
        return shifted > due;
    return now.time() > QTime(0, 0);
}

RowBrush invoiceRowBrush(const StringGrid& g, int row, const QDateTime& now)
{
    const int state = stateOf(g.cell(ColInvoiceState, row));
    // Cancelled wins over every other bit, so a cancelled paid invoice keeps the grid's own brush.
    if (state & InvoiceStateCancelled)
        return RowBrush::GridOwn;
    const bool paid = state & InvoiceStatePayed;
    const bool printed = state & InvoiceStatePrinted;
    if (paid)
        return printed ? RowBrush::PaleGreen : RowBrush::PaleYellow;
    if (!printed)
        return RowBrush::PaleYellow;
    return isOverdue(g.cell(ColInvoicePrintDate, row), g.cell(ColInvoiceRespite, row), now) ? RowBrush::LightRed
                                                                                          : RowBrush::VeryPaleRed;
}

uint32_t brushRgb(RowBrush brush)
{
    switch (brush) {
    case RowBrush::GridOwn: return 0;
    case RowBrush::PaleGreen: return 0xEEFFEE;
    case RowBrush::PaleYellow: return 0xFFFFF0;
    case RowBrush::LightRed: return 0xFFDDDD;
    case RowBrush::VeryPaleRed: return 0xFFF0F0;
    }
    // Reached only for a value outside the enum; it gives the same 0 as GridOwn.
    return 0;
}

bool passesReminderRule(ReminderKind kind, const StringGrid& g, int row, const QDateTime& now)
{
    const int s = stateOf(g.cell(ColInvoiceState, row));
    // `has` needs every given bit, `none` needs each of them clear; by these bit tests each
    // invoice fits at most one of the three lists.
    const auto has = [s](int bits) { return (s & bits) == bits; };
    const auto none = [s](int bits) { return (s & bits) == 0; };
    switch (kind) {
    case ReminderKind::Overdue:
        // Cheap tests first; the print date is read only for the candidates.
        return has(InvoiceStatePrinted)
               && none(InvoiceStatePayed | InvoiceStateFirstReminder | InvoiceStateSecondReminder
                       | InvoiceStateCancelled)
               && g.cell(ColInvoiceBrutto, row) != QLatin1String("0")
               && isOverdue(g.cell(ColInvoicePrintDate, row), g.cell(ColInvoiceRespite, row), now);
    case ReminderKind::First:
        return has(InvoiceStatePrinted | InvoiceStateFirstReminder)
               && none(InvoiceStatePayed | InvoiceStateSecondReminder | InvoiceStateCancelled);
    case ReminderKind::Second:
        return has(InvoiceStatePrinted | InvoiceStateFirstReminder | InvoiceStateSecondReminder)
               && none(InvoiceStatePayed | InvoiceStateCancelled);
    }
    return false;
}

void CollectReminderRows(ReminderKind kind, const StringGrid& invoices, StringGrid& list, const QDateTime& now)
{
    GridUpdate update(list);
    list.setColCount(InvoiceColCount);
    // The list is cut back to one empty data row, which the first passing invoice fills instead of
    // appending after it.
    list.clearRow(1);
    list.setRowCount(2);
    list.setRowHeight(1, list.defaultRowHeight());
    for (int r = 1; r < invoices.rowCount(); ++r) {
        if (!passesReminderRule(kind, invoices, r, now))
            continue;
        int target = list.rowCount() - 1;
        // Row 1 counts as free only while it is the sole data row and columns 0 to LastChanged are
        // all empty.
        bool rowOneFree = list.rowCount() == 2;
        if (rowOneFree)
            for (int c = 0; c <= ColInvoiceLastChanged && rowOneFree; ++c)
                rowOneFree = list.cell(c, 1).isEmpty();
        if (!rowOneFree) {
            list.setRowCount(list.rowCount() + 1);
            target = list.rowCount() - 1;
        }
        for (int c = 0; c < InvoiceColCount; ++c)
            list.setCell(c, target, invoices.cell(c, r));
    }
}

int reminderStatusBit(ReminderKind kind)
{
    // The overdue list leads to the first reminder; the first and second lists both set the
    // second-reminder bit.
    return kind == ReminderKind::Overdue ? InvoiceStateFirstReminder : InvoiceStateSecondReminder;
}

QString reminderCaptionWords(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Overdue: return QStringLiteral(" überfällige, nicht angemahnte Rechnungen");
    case ReminderKind::First: return QStringLiteral(" erste Mahnungen");
    case ReminderKind::Second: return QStringLiteral(" zweite Mahnungen");
    }
    return {};
}

QString reminderWord(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Overdue: return QStringLiteral("Current");
    case ReminderKind::First: return QStringLiteral("First");
    case ReminderKind::Second: return QStringLiteral("Second");
    }
    return {};
}

} // namespace invoices
