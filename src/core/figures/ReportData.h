#pragma once
#include "core/figures/FigureCells.h"

#include <QDate>
#include <QString>
#include <vector>

class StringGrid;
class TextMeasurer;

// The reports over the invoice list: a chart of the paid and invoiced sums per month with a
// three-month trend, and a table of the paid or outstanding sums per customer and month.
//
// Months run from the month of the span's first day (the first month starting on that day) to the
// last month whose last day is not after the span's last day. A row's amount is its `PayedValue`,
// else its `Netto`; a row whose state, date or amount cannot be read counts nowhere. Each invoice
// row is read once per report, and the work grows with the rows plus the months, never with their
// product.
namespace figures {

// A report never shows more months than this; a longer span is refused (tooManyMonths).
constexpr int MaxReportMonths = 1200;

struct ReportSpan {
    QDate from;
    QDate to;
    // "Gesamter Zeitraum": the span becomes the months of the earliest and the latest readable
    // date of the invoices, and leading months without any sum are left out.
    bool wholeTime = false;
};

// What a report was built over.
struct ReportOutcome {
    QDate from;  // the span used: for the whole time, the months of the invoices' dates
    QDate to;
    bool tooManyMonths = false;  // more than MaxReportMonths months: nothing was built
};

struct ChartPoint {
    QString label;  // the month text followed by CR LF, as the point marks show it
    double paid = 0;      // invoices with the paid bit, not cancelled
    double invoiced = 0;  // printed invoices, not cancelled
    double trend = 0;     // the paid sums of this month and the two before, divided by 3
};

struct InvoiceChart {
    ReportOutcome outcome;
    std::vector<ChartPoint> points;  // one per month; the x value of point i is i + 1
    int firstMonth = 0;              // the month of the first point (year * 12 + month - 1)
};

InvoiceChart BuildInvoiceChart(const StringGrid& invoices, DateBasis basis, const ReportSpan& span);

// The text of a point mark: the point's label, a blank and the value with two decimals.
QString chartMarkText(const QString& label, double value);

enum class ReportInvoices { Paid, Open };

// Fills `report` with one row per customer that has an amount in the span (labelled from Firma and
// Name) and one column per month, each cell the customer's sum in that month ("%0.2f", empty for
// 0), then a "Summe" column of the row sums and a "Summe" row of the column sums; cell (0, 0) is
// "Kunde". The rows are ordered by their sum, ascending, the "Summe" row last. Columns are sized
// with `measurer` when given.
//
// The invoice list is sorted by customer id first (ascending), and keeps that order; its current
// row stays on its record.
ReportOutcome BuildCustomerReport(StringGrid& invoices, const StringGrid& customers, DateBasis basis,
                                  ReportInvoices which, const ReportSpan& span, StringGrid& report,
                                  const TextMeasurer* measurer);

// Sorts the customer rows of a built report by one column; the "Summe" row stays last.
void SortCustomerReport(StringGrid& report, int col, bool descending);

// The label of a customer row: Firma, ", " and Name; Firma alone when Name is blank; Name alone
// when Firma is blank.
QString customerReportLabel(const StringGrid& customers, int row);

} // namespace figures
