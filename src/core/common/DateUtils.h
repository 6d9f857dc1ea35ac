#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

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

// Reads a date that may lack its day or its day and month, as list cells hold them: leading
// characters that are no digits are dropped ("Rechnung 17.05.2024", "Mai 2024" -> "2024"); four
// characters are a year ("2024" -> 01.01.2024), six or seven a month and a year ("5.2024",
// "05.2024" -> 01.05.2024). Throws ZError when the rest is no date.
QDate ParsePartialDate(const QString& text);

// The time-span choice of the overview and the reports tab.
enum TimeSpanChoice {
    tsCurrentMonth = 0,
    tsLastMonth = 1,
    tsLastThreeMonths = 2,
    tsThisYear = 3,
    tsLastYear = 4,
    tsWholeTime = 5,
    tsFree = 6,
};
// The item texts in index order: "Aktueller Monat" .. "Zeitraum frei wählen".
QStringList TimeSpanItemTexts();

struct TimeSpan {
    bool setDates = false;  // false: the pickers keep their dates
    QDate from;
    QDate to;
    bool editable = false;  // the pickers may be changed by the user (only the free choice)
};
// The dates of a choice on a given day. An index outside 0..6 sets nothing and leaves the pickers
// read-only; the free choice keeps the dates and makes the pickers editable.
TimeSpan TimeSpanFor(int choice, const QDate& today);
