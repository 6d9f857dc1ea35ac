#include "core/figures/FigureCells.h"

#include "core/common/DateUtils.h"
#include "core/common/Formats.h"
#include "core/common/StringGrid.h"

namespace figures {

namespace {

bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// Digits from `i` on, at most `maxDigits`; false when there are none or more.
bool readDigits(const QChar* s, int n, int& i, int maxDigits, int& value)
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

} // namespace

int invoiceDateColumn(DateBasis basis)
{
    return basis == DateBasis::PrintDate ? ColInvoicePrintDate : ColInvoiceCreateDate;
}

std::optional<int> readState(const QString& cell)
{
    const QChar* s = cell.constData();
    int n = int(cell.size());
    int i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    while (n > i && isBlank(s[n - 1]))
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

std::optional<qint64> readCellDay(const QString& cell)
{
    const QChar* s = cell.constData();
    const int n = int(cell.size());
    int i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    int d = 0, m = 0, y = 0;
    if (!readDigits(s, n, i, 2, d) || i >= n || s[i] != QLatin1Char('.'))
        return std::nullopt;
    ++i;
    if (!readDigits(s, n, i, 2, m) || i >= n || s[i] != QLatin1Char('.'))
        return std::nullopt;
    ++i;
    const int yearStart = i;
    if (!readDigits(s, n, i, 4, y) || i - yearStart != 4)
        return std::nullopt;
    // The date may be followed by a time of day, after a blank.
    if (i < n && !isBlank(s[i]))
        return std::nullopt;
    if (!QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d).toJulianDay();
}

std::optional<double> readInvoiceAmount(const StringGrid& invoices, int row)
{
    const QString& payed = invoices.cell(ColInvoicePayedValue, row);
    return parseGermanNumber(payed.isEmpty() ? invoices.cell(ColInvoiceNetto, row) : payed);
}

int monthKeyOfDay(qint64 julianDay)
{
    const QDate d = QDate::fromJulianDay(julianDay);
    return monthKey(d.year(), d.month());
}

QDate firstDayOfMonthKey(int key)
{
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
