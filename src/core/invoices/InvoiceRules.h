#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

class StringGrid;

// The rules on invoice rows that need no window: status bits, the overdue test, the row colours of
// the invoices tab and the selection rules of the three reminder lists. They read grid cells only;
// a cell that is no number or no date never stops them.
namespace invoices {

// The cell as a whole number, or `fallback` when it is none.
int wholeNumberOr(const QString& cell, int fallback);
// The State cell's bits; 0 when the cell is no whole number.
int stateOf(const QString& cell);

// True when the payment target of a printed invoice is exceeded: now minus `respite` days is later
// than the print date (a date alone, so 00:00 of that day). Wall-clock day arithmetic on the local
// date and time, true across daylight-saving changes. A print date that cannot be read is never
// overdue; a respite that is no whole number counts 0 days.
bool isOverdue(const QString& printDateCell, const QString& respiteCell, const QDateTime& now);

// The brush of an invoice row on the invoices tab.
enum class RowBrush {
    GridOwn,      // cancelled: the grid's own drawing
    PaleGreen,    // paid and printed
    PaleYellow,   // paid and not printed, or neither printed nor paid
    LightRed,     // printed, unpaid, overdue
    VeryPaleRed,  // printed, unpaid, not overdue
};
RowBrush invoiceRowBrush(const StringGrid& grid, int row, const QDateTime& now);
// The brush as 0xRRGGBB (GridOwn gives 0).
uint32_t brushRgb(RowBrush brush);

// The three reminder lists.
enum class ReminderKind { Overdue, First, Second };
// True when invoice row `row` belongs in the list.
bool passesReminderRule(ReminderKind kind, const StringGrid& invoices, int row, const QDateTime& now);
// Fills `list` from the invoice grid: row 1 emptied, two rows, then every passing invoice row
// (hidden rows included) copied whole, the first into the empty row 1.
void CollectReminderRows(ReminderKind kind, const StringGrid& invoices, StringGrid& list, const QDateTime& now);

// What the list's select button adds: 8 from the overdue list, 16 from the two others.
int reminderStatusBit(ReminderKind kind);
// The words behind the count in the list's sub-page caption.
QString reminderCaptionWords(ReminderKind kind);
// The word in the list's control names: "Current", "First", "Second".
QString reminderWord(ReminderKind kind);

} // namespace invoices
