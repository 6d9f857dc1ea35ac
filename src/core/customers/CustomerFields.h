#pragma once
#include <QString>
#include <QStringList>

class StringGrid;

// The customer's detail panel as values: the fourteen fields in the order of the customer grid's
// columns Firma .. LastChanged (index = column). Texts as they stand, the status and kind as the
// decimal text of the radio group's item index ("-1" for none), the remark with its line breaks
// escaped as "<#13>" and "<#10>", LastChanged as shown.
constexpr int CustomerFieldCount = 14;

// The panel's values as they would stand in the row: what the leave handler compares and writes.
QStringList customerRowValues(const StringGrid& grid, int row);

// The radio group item that a Status or Kind cell selects: the cell as a decimal number; "-1"
// selects none (-1); a cell that is no number, or a number below -1 or above 3, selects item 0.
int customerItemIndex(const QString& cell);

// The remark between the cell (escapes) and the memo (CR and LF).
QString customerRemarkToMemo(const QString& cell);
QString customerRemarkToCell(const QString& memoText);

// The current-customer line from the panel values: company, then name, partner, address, address
// addition and city, each after ", " when it holds more than blanks and control characters; a
// leading "," left by an empty company is dropped.
QString buildCustomerLine(const QStringList& values);

// "Aktuelle Firma: " + company + ", aktueller Kunde: " + line.
QString customerTopLabel(const QString& company, const QString& customerLine);

// True when `id` equals, as exact text, the cell of `col` in any row 1 .. RowCount-1 of `grid`
// (hidden rows included).
bool gridReferencesCustomer(const StringGrid& grid, int col, const QString& id);
