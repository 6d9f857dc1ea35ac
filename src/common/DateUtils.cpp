/*
 * Converts between QDate and German long-date text such as "7. März 2024" and finds the last day
 * of a month. LongTextToDate reads the day, the month name and the year from separate parts of the
 * text, builds a QDate and passes it to formatDate for the short text. TryLongTextToDate wraps it
 * for callers that must not throw.
 */
#include "common/DateUtils.h"
#include "common/Error.h"
#include "common/Formats.h"

namespace {
// Indexed by month - 1. The texts are UTF-8, so "März" is read with fromUtf8.
const char* const kMonths[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
}

QString germanMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(kMonths[month - 1]);
}

QString DateToLongText(const QDate& d)
{
    return QStringLiteral("%1. %2 %3").arg(d.day()).arg(germanMonthName(d.month())).arg(d.year());
}

QString LongTextToDate(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Day: the integer before the first "."; no integer means day 1.
    const int dot = text.indexOf(QLatin1Char('.'));
    bool ok = false;
    int day = (dot >= 0 ? text.left(dot) : text).toInt(&ok);
    if (!ok)
        day = 1;
    // Month: the second blank-separated field, trimmed, compared exactly with the month names.
    const QStringList fields = text.split(QLatin1Char(' '));
    const QString monthText = fields.size() > 1 ? fields[1].trimmed() : QString();
    int month = 1;
    for (int m = 1; m <= 12; ++m) {
        if (monthText == germanMonthName(m)) {
            month = m;
            break;
        }
    }
    // Year: the run of digits at the end of the text.
    int i = text.size();
    // Only ASCII digits count, so other Unicode digits end the run. For "7. März 2024" this leaves
    // i at 8 and yearText at "2024".
    while (i > 0 && text[i - 1].isDigit() && text[i - 1].unicode() < 128)
        --i;
    const QString yearText = text.mid(i);
    if (yearText.isEmpty())
        throw ZError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    // A day the month does not have, such as "31. Februar 2024", gives an invalid QDate and throws
    // here.
    const QDate d(yearText.toInt(), month, day);
    if (!d.isValid())
        throw ZError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    return formatDate(d);
}

bool TryLongTextToDate(const QString& text, QString& shortDate)
{
    try {
        shortDate = LongTextToDate(text);
        return true;
    } catch (const ZError&) {
        return false;
    }
}

int LastDayOfMonth(int year, int month, int startDay)
{
    int day = startDay;
    // For February 2023, starting from 28: day 29 is invalid, so 28 is returned. The loop never
    // goes past 31, whatever the month.
    while (day < 31 && QDate(year, month, day + 1).isValid())
        ++day;
    return day;
}
