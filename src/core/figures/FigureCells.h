#pragma once
#include "core/store/GridLayouts.h"

#include <QDate>
#include <QString>
#include <optional>

class StringGrid;

// Reading the invoice cells that the business figures and the reports use. Each reader takes the
// cell's text and says whether it could be read; a row whose cell cannot be read is left out of the
// figure that needed that cell.
namespace figures {

// Which date of an invoice puts it into a time span or a month.
enum class DateBasis { PrintDate, CreateDate };
// ColInvoicePrintDate or ColInvoiceCreateDate.
int invoiceDateColumn(DateBasis basis);

// The status bits of a `State` cell read as a whole number (blanks around it allowed).
std::optional<int> readState(const QString& cell);

// The date of a date cell as a Julian day: "dd.MM.yyyy" (day and month may have one digit),
// optionally followed by a blank and a time of day, which is ignored.
std::optional<qint64> readCellDay(const QString& cell);

// The amount of an invoice row: its `PayedValue` when the cell is not empty, else its `Netto`,
// read in the German format.
std::optional<double> readInvoiceAmount(const StringGrid& invoices, int row);

// Months as one number: year * 12 + month - 1.
inline int monthKey(int year, int month) { return year * 12 + month - 1; }
int monthKeyOfDay(qint64 julianDay);
QDate firstDayOfMonthKey(int key);
QDate lastDayOfMonthKey(int key);
// "Mai 2024": the month name and the year from the long date text of the month's first day.
QString monthText(int key);

} // namespace figures
