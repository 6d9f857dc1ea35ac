#pragma once
#include "core/store/GridLayouts.h"

#include "core/common/Formats.h"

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

// A date as one number that orders as the dates do: year * 10000 + month * 100 + day.
inline int dayKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }
inline int dayKey(const QDate& d) { return dayKey(d.year(), d.month(), d.day()); }

// The date of a date cell as its day key: "dd.MM.yyyy" (day and month may have one digit),
// optionally followed by a blank and a time of day, which is ignored.
std::optional<int> readCellDay(const QString& cell);

// An amount cell read exactly as parseGermanNumber reads it ("1.234,50" is 1234.5), without the
// detours that parser takes for the texts a list mostly holds.
std::optional<double> readAmount(const QString& cell);

// A record id as a number when the text is the plain decimal form of one (digits, no leading zero,
// at most 18 digits), so that equal numbers mean equal texts; nothing otherwise.
std::optional<qint64> plainIdNumber(const QString& cell);

// The amount of an invoice row: its `PayedValue` when the cell is not empty, else its `Netto`,
// read in the German format.
std::optional<double> readInvoiceAmount(const StringGrid& invoices, int row);

// Months as one number: year * 12 + month - 1.
inline int monthKey(int year, int month) { return year * 12 + month - 1; }
inline int monthKeyOfDay(int dayKey) { return monthKey(dayKey / 10000, dayKey / 100 % 100); }
QDate firstDayOfMonthKey(int key);
QDate lastDayOfMonthKey(int key);
// "Mai 2024": the month name and the year from the long date text of the month's first day.
QString monthText(int key);

// --- The readers, inline: they run for every cell of a list.

namespace cells {

inline bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// Digits from `i` on, at most `maxDigits`; false when there are none or more.
inline bool readDigits(const QChar* s, int n, int& i, int maxDigits, int& value)
{
    int digits = 0;
    value = 0;
    while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (s[i].unicode() - '0');
        ++i;
    }
    return digits > 0;
}

} // namespace cells

inline std::optional<int> readState(const QString& cell)
{
    const QChar* s = cell.constData();
    int n = int(cell.size());
    if (n == 1 || n == 2) {
        // The usual one or two digits.
        const char16_t a = s[0].unicode(), b = n == 2 ? s[1].unicode() : u'0';
        if (a >= '0' && a <= '9' && b >= '0' && b <= '9')
            return n == 1 ? int(a - '0') : int(a - '0') * 10 + int(b - '0');
    }
    int i = 0;
    while (i < n && cells::isBlank(s[i]))
        ++i;
    while (n > i && cells::isBlank(s[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        v = v * 10 + (u - '0');
        if (v > qint64(1) << 31)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 0x7fffffff || v < -qint64(0x80000000))
        return std::nullopt;
    return int(v);
}

inline std::optional<int> readCellDay(const QString& cell)
{
    const QChar* s = cell.constData();
    const int n = int(cell.size());
    int d = 0, m = 0, y = 0;
    const auto digit = [s](int i) { return s[i].unicode() >= '0' && s[i].unicode() <= '9'; };
    const auto value = [s](int i) { return int(s[i].unicode() - '0'); };
    if (n >= 10 && s[2] == QLatin1Char('.') && s[5] == QLatin1Char('.') && digit(0) && digit(1) && digit(3)
        && digit(4) && digit(6) && digit(7) && digit(8) && digit(9)) {
        // "dd.MM.yyyy", as the lists write their dates.
        d = value(0) * 10 + value(1);
        m = value(3) * 10 + value(4);
        y = ((value(6) * 10 + value(7)) * 10 + value(8)) * 10 + value(9);
        if (n > 10 && !cells::isBlank(s[10]))
            return std::nullopt;
    } else {
        int i = 0;
        while (i < n && cells::isBlank(s[i]))
            ++i;
        if (!cells::readDigits(s, n, i, 2, d) || i >= n || s[i] != QLatin1Char('.'))
            return std::nullopt;
        ++i;
        if (!cells::readDigits(s, n, i, 2, m) || i >= n || s[i] != QLatin1Char('.'))
            return std::nullopt;
        ++i;
        const int yearStart = i;
        if (!cells::readDigits(s, n, i, 4, y) || i - yearStart != 4)
            return std::nullopt;
        // The date may be followed by a time of day, after a blank.
        if (i < n && !cells::isBlank(s[i]))
            return std::nullopt;
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return std::nullopt;
    if (d > kDays[m - 1]) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (!(m == 2 && d == 29 && leap))
            return std::nullopt;
    }
    return dayKey(y, m, d);
}

inline std::optional<double> readAmount(const QString& cell)
{
    const QChar* s = cell.constData();
    const int n = int(cell.size());
    // Blanks around the number, or more digits than a double holds exactly: the general parser.
    if (n == 0 || n > 24 || s[0].isSpace() || s[n - 1].isSpace())
        return parseGermanNumber(cell);
    int i = 0;
    const bool negative = s[0] == QLatin1Char('-');
    if (negative || s[0] == QLatin1Char('+'))
        ++i;
    quint64 mantissa = 0;
    int intDigits = 0, fracDigits = 0;
    int groupLen = -1;  // digits since the last ".", -1 while there was none
    for (; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (u >= '0' && u <= '9') {
            mantissa = mantissa * 10 + (u - '0');
            ++intDigits;
            if (groupLen >= 0)
                ++groupLen;
        } else if (u == '.') {
            // Thousands are grouped by three: "1.234.567".
            if (intDigits == 0 || (groupLen >= 0 && groupLen != 3) || (groupLen < 0 && intDigits > 3))
                return std::nullopt;
            groupLen = 0;
        } else {
            break;
        }
    }
    if (groupLen >= 0 && groupLen != 3)
        return std::nullopt;
    if (i < n && s[i] == QLatin1Char(',')) {
        for (++i; i < n; ++i) {
            const char16_t u = s[i].unicode();
            if (u < '0' || u > '9')
                return std::nullopt;
            mantissa = mantissa * 10 + (u - '0');
            ++fracDigits;
        }
    }
    if (i != n || (intDigits == 0 && fracDigits == 0))
        return std::nullopt;
    if (intDigits + fracDigits > 15)
        return parseGermanNumber(cell);
    // Both exact, so the quotient is the correctly rounded decimal value.
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = double(mantissa) / kPow10[fracDigits];
    return negative ? -v : v;
}

inline std::optional<qint64> plainIdNumber(const QString& cell)
{
    const int n = int(cell.size());
    if (n == 0 || n > 18 || (n > 1 && cell[0] == QLatin1Char('0')))
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        v = v * 10 + (u - '0');
    }
    return v;
}

} // namespace figures
