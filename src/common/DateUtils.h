#pragma once
#include <QDate>
#include <QString>

// German long dates ("7. März 2024") and month arithmetic.

// The German month name, 1 = "Januar" .. 12 = "Dezember".
QString germanMonthName(int month);
// Day without leading zero, ". ", the month name, a blank, the year: "7. März 2024".
QString DateToLongText(const QDate& d);
// Long date text back to the short date text "dd.MM.yyyy" (empty for an empty text). An unknown
// month name means January; a missing year or a day the month does not have throws ZError.
QString LongTextToDate(const QString& text);
// The same without throwing: false (and `shortDate` untouched) where LongTextToDate would throw.
bool TryLongTextToDate(const QString& text, QString& shortDate);
// The last day of the month, found by trying the days after StartDay (callers pass 28).
int LastDayOfMonth(int year, int month, int startDay = 28);
