#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// One fixed German format for every number and date the program shows, stores or computes,
// independent of the process locale: decimal ",", no thousands separator in stored or computed
// texts, dates "dd.MM.yyyy", date and time "dd.MM.yyyy hh:mm:ss".

// Fixed-point text with `decimals` places, rounded half away from zero on the value taken to
// 15 significant digits, as a person would round it: 0.625 -> "0,63", 8.925 -> "8,93".
QString formatFixed(double value, int decimals);
// An amount as "%0.2f" with ",": formatFixed(value, 2).
QString formatAmount(double value);
// The value rounded as formatFixed shows it.
double roundHalfUp(double value, int decimals);

// Parses a number typed by a user or standing in a grid cell, strictly in the German format:
// "1.234,50" is 1234.5, "12,5" is 12.5, "-3" is -3; "12.5", "", "1,2,3" and "abc" are no number.
std::optional<double> parseGermanNumber(const QString& text);
// parseGermanNumber with a fallback for a text that is no number.
double germanNumberOr(const QString& text, double fallback);
// A typed text that is not empty (blanks aside) and yet no number. Number fields count such a text
// 0; when one is left, it is named in notANumberMessage, so that a typo never counts 0 unseen.
bool isTypedNoNumber(const QString& text);
// The one message for it, naming the text as typed (without outer blanks):
// „12,5x“ ist keine gültige Zahl.
QString notANumberMessage(const QString& text);

// Stored floats (lock times, positions): shortest text that reads back to the same value, with ",".
QString formatStoredFloat(double value);
// Tolerant reading of stored floats: "," or "." as decimal separator; `def` when no number.
double parseStoredFloat(const QString& text, double def);

// Dates.
QString formatDate(const QDate& d);              // "dd.MM.yyyy"
QString formatDateTime(const QDateTime& dt);     // "dd.MM.yyyy hh:mm:ss"
// "dd.MM.yyyy" (day and month may have one digit); an invalid QDate when no date.
QDate parseDate(const QString& text);
// Tolerant: "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm" or a date alone; invalid when no date.
QDateTime parseDateTime(const QString& text);

// Day numbers: days since 30.12.1899 with the time as the fraction (how lock times are stored).
double dateTimeToDayNumber(const QDateTime& dt);
QDateTime dayNumberToDateTime(double days);
