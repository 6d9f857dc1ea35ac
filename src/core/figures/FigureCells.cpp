/*
 * Out-of-line helpers for the invoice readers: the date column picked by the basis, an invoice
 * row's amount, and month keys turned back into first and last days and into the month's name.
 */
#include "core/figures/FigureCells.h"

#include "core/common/DateUtils.h"
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"

namespace figures {


int invoiceDateColumn(DateBasis basis)
{
    return basis == DateBasis::PrintDate ? ColInvoicePrintDate : ColInvoiceCreateDate;
}





std::optional<double> readInvoiceAmount(const StringGrid& invoices, int row)
{
    const QString& payed = invoices.cell(ColInvoicePayedValue, row);
    return readAmount(payed.isEmpty() ? invoices.cell(ColInvoiceNetto, row) : payed);
}

QDate firstDayOfMonthKey(int key)
{
    // Key 24292 is 2024 * 12 + 4, so year 2024 and month 5: 1 May 2024.
    return QDate(key / 12, key % 12 + 1, 1);
}

QDate lastDayOfMonthKey(int key)
{
    const int y = key / 12, m = key % 12 + 1;
    return QDate(y, m, LastDayOfMonth(y, m, 28));
}

QString monthText(int key)
{
    return DateToLongText(firstDayOfMonthKey(key)).section(QLatin1Char(' '), 1, 2);
}

} // namespace figures
