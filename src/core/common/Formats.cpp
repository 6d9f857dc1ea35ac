/*
 * Formats and reads numbers and dates in one fixed German form, independent of the locale.
 * formatFixed rounds on the 15-digit decimal text from decimalDigits rather than on the binary
 * value, and formatAmount and roundHalfUp build on it. parseGermanNumber checks the digit grouping
 * and hands a plain "1234.5" text to std::from_chars, which ignores the locale. Dates go through
 * QDate and QTime, and day numbers count days from 30.12.1899 with the time as the fraction.
 */
#include "core/common/Formats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Decimal digits of |value| taken to 15 significant digits: digits (no dot) and the exponent of the
// first digit (value = 0.d1d2d3... * 10^(exp10)).
void decimalDigits(double value, std::string& digits, int& exp10)
{
    char buf[64];
    // "%.14e" prints one digit before the point and 14 after it, 15 significant digits in all. For
    // 0.625 it gives "6.25000000000000e-01": digits "625000000000000", exponent -1, exp10 0. fabs
    // drops the sign, which formatFixed keeps on its own.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    }
    const int e = (*p == 'e') ? std::atoi(p + 1) : 0;
    exp10 = e + 1;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (decimals < 0)
        decimals = 0;
    std::string digits;
    int exp10 = 0;
    const bool negative = value < 0;
    decimalDigits(value, digits, exp10);
    if (value == 0)
        exp10 = 1;

    // Integer part has max(exp10, 0) digits; we keep exp10 + decimals digits in all.
    const int keep = exp10 + decimals;
    std::string kept;
    // A negative keep means the first digit lies more than `decimals` places behind the point, so
    // the value shows as zero: 0.0004 with 2 decimals gives "0,00".
    if (keep < 0) {
        kept = "0";
    } else {
        kept = digits.substr(0, size_t(std::min<int>(keep, int(digits.size()))));
        while (int(kept.size()) < keep)
            kept.push_back('0');
        const bool roundUp = keep < int(digits.size()) && digits[size_t(keep)] >= '5';
        if (roundUp) {
            int i = int(kept.size()) - 1;
            // A carry runs through the nines. For 9.996 with 2 decimals, "999" becomes "1000" and
            // exp10 rises, giving "10,00". With keep 0 the carry starts on an empty string: 0.006
            // gives kept "1", shown as "0,01".
            while (i >= 0 && kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
                --i;
            }
            if (i >= 0)
                kept[size_t(i)]++;
            else {
                kept.insert(kept.begin(), '1');
                ++exp10;
            }
        }
        if (kept.empty())
            kept = "0";
    }
    // kept now holds (integer digits)(decimals) with integer digits possibly missing (exp10 <= 0).
    std::string intPart, fracPart;
    const int nInt = int(kept.size()) - decimals;
    // When kept is shorter than the decimals, zeros fill in front of it: kept "1" for 2 decimals
    // becomes the fraction "01".
    if (nInt > 0) {
        intPart = kept.substr(0, size_t(nInt));
        fracPart = kept.substr(size_t(nInt));
    } else {
        intPart = "0";
        fracPart = std::string(size_t(-nInt), '0') + kept;
        if (int(fracPart.size()) > decimals)
            fracPart = fracPart.substr(fracPart.size() - size_t(decimals));
    }
    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.erase(intPart.begin());
    while (int(fracPart.size()) < decimals)
        fracPart.push_back('0');
    bool allZero = true;
    for (char c : intPart + fracPart)
        if (c != '0')
            allZero = false;
    // The minus sign is left out when every digit shown is 0, so -0.001 with 2 decimals reads
    // "0,00", not "-0,00".
    std::string out = (negative && !allZero) ? "-" : "";
    out += intPart;
    if (decimals > 0) {
        out += ',';
        out += fracPart;
    }
    return QString::fromLatin1(out.c_str());
}

QString formatAmount(double value) { return formatFixed(value, 2); }

double roundHalfUp(double value, int decimals)
{
    QString t = formatFixed(value, decimals);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

std::optional<double> parseGermanNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    const int n = t.size();
    std::string plain;
    // std::from_chars accepts no leading '+', so only '-' is copied.
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        if (t[0] == QLatin1Char('-'))
            plain.push_back('-');
        ++i;
    }
    // Integer part: digits, optionally grouped by "." in threes.
    int groupLen = -1;  // digits since the last ".", -1 while there was none
    int intDigits = 0;
    bool grouped = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        // Only ASCII digits are accepted. QChar::isDigit also accepts digits of other scripts,
        // which cannot be copied as one char or read by from_chars.
        if (c.isDigit() && c.unicode() < 128) {
            plain.push_back(char(c.unicode()));
            ++intDigits;
            if (grouped)
                ++groupLen;
        } else if (c == QLatin1Char('.')) {
            // A '.' needs digits before it: at most three before the first '.', and exactly three
            // since any earlier '.'. "1.234" passes; "1234.567" fails here.
            if (intDigits == 0 || (grouped && groupLen != 3) || (!grouped && intDigits > 3))
                return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else {
            break;
        }
    }
    // Checks the last group, which no later '.' has checked. "12.5" fails here because its last
    // group has one digit.
    if (grouped && groupLen != 3)
        return std::nullopt;
    int fracDigits = 0;
    if (i < n && t[i] == QLatin1Char(',')) {
        plain.push_back('.');
        ++i;
        for (; i < n; ++i) {
            const QChar c = t[i];
            if (!(c.isDigit() && c.unicode() < 128))
                return std::nullopt;
            plain.push_back(char(c.unicode()));
            ++fracDigits;
        }
    }
    // Anything left over fails here, such as a letter or the second ',' of "1,2,3", and so does a
    // sign with no digits. "1.234,50" has become the plain text "1234.50" by now.
    if (i != n || (intDigits == 0 && fracDigits == 0))
        return std::nullopt;
    double v = 0;
    const char* b = plain.c_str();
    auto [ptr, ec] = std::from_chars(b, b + plain.size(), v);
    // A value beyond the range of double yields result_out_of_range and counts as no number.
    if (ec != std::errc() || ptr != b + plain.size())
        return std::nullopt;
    return v;
}

double germanNumberOr(const QString& text, double fallback)
{
    const auto v = parseGermanNumber(text);
    return v ? *v : fallback;
}

bool isTypedNoNumber(const QString& text)
{
    // A text of blanks alone counts as empty, not as a typo.
    return !text.trimmed().isEmpty() && !parseGermanNumber(text);
}

QString notANumberMessage(const QString& text)
{
    return QStringLiteral("„%1“ ist keine gültige Zahl.").arg(text.trimmed());
}

QString formatStoredFloat(double value)
{
    // At most 15 significant digits, as the stored defaults show ("118,095238095238"): the 16th and
    // 17th digits of the shortest exact form are only binary noise.
    char buf[64];
    // General format with precision 15 may use an exponent for large or small values, as in
    // "1e+20". to_chars fails only when the buffer is too small, and then the text is "0".
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return QStringLiteral("0");
    QString s = QString::fromLatin1(buf, int(ptr - buf));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

double parseStoredFloat(const QString& text, double def)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Characters outside Latin-1 become '?', which stops from_chars early, so such a text yields
    // def. A leading '+' does the same.
    const QByteArray b = t.toLatin1();
    double v = 0;
    auto [ptr, ec] = std::from_chars(b.constData(), b.constData() + b.size(), v);
    if (ec != std::errc() || ptr != b.constData() + b.size())
        return def;
    return v;
}

QString formatDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    // The day and month get two digits and the year four, so 7 March 2024 gives "07.03.2024".
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime& dt)
{
    const QTime t = dt.time();
    return formatDate(dt.date())
        + QStringLiteral(" %1:%2:%3")
              .arg(t.hour(), 2, 10, QLatin1Char('0'))
              .arg(t.minute(), 2, 10, QLatin1Char('0'))
              .arg(t.second(), 2, 10, QLatin1Char('0'));
}

namespace {
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128))
            return false;
    return true;
}
} // namespace

QDate parseDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // Needs exactly three parts of ASCII digits, so blanks, signs or a time inside the text make
    // it no date.
    if (parts.size() != 3)
        return QDate();
    for (const QString& p : parts)
        if (!allDigits(p))
            return QDate();
    // "07.03.24" fails the four-digit year. QDate rejects a day the month lacks, so "31.02.2024"
    // comes back invalid.
    if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return QDate();
    return QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // The first blank separates date from time. A date alone means midnight.
    const int sp = t.indexOf(QLatin1Char(' '));
    const QDate d = parseDate(sp < 0 ? t : t.left(sp));
    if (!d.isValid())
        return QDateTime();
    if (sp < 0)
        return QDateTime(d, QTime(0, 0));
    const QStringList hms = t.mid(sp + 1).trimmed().split(QLatin1Char(':'));
    // Seconds are optional, and each part has one or two ASCII digits. QTime rejects values out of
    // range, such as "24:00".
    if (hms.size() < 2 || hms.size() > 3)
        return QDateTime();
    for (const QString& p : hms)
        if (!allDigits(p) || p.size() > 2)
            return QDateTime();
    const QTime tm(hms[0].toInt(), hms[1].toInt(), hms.size() == 3 ? hms[2].toInt() : 0);
    if (!tm.isValid())
        return QDateTime();
    return QDateTime(d, tm);
}

namespace {
const QDate kDayZero(1899, 12, 30);
}

double dateTimeToDayNumber(const QDateTime& dt)
{
    // Example: 01.01.1900 12:00 lies 2 days after day zero, plus 0.5 for the time, so the number
    // is 2.5.
    const double days = double(kDayZero.daysTo(dt.date()));
    const double frac = double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before day zero the fraction is subtracted, so the integer part still names the day.
    // 29.12.1899 06:00 gives -1.25, which dayNumberToDateTime splits with trunc back into -1 and
    // 0.25.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime dayNumberToDateTime(double days)
{
    const double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    // For a fraction just under 1, rounding can reach 86400000, which QTime does not accept. The
    // value is then held at the last millisecond of the day.
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000)
        ms = 86399999;
    return QDateTime(kDayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}
