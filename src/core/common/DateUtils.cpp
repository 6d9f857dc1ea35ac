/*
 * Converts between German long dates and the short "dd.MM.yyyy" text of Formats, reads dates that
 * lack their day or month, and turns a time-span choice into dates for the pickers. LongTextToDate
 * does the work and throws; TryLongTextToDate wraps it. TimeSpanFor takes month ends from
 * LastDayOfMonth. ParsePartialDate completes a text before parseDate reads it.
 */
#include "core/common/DateUtils.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/TextUtils.h"

namespace {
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

// For "7. März 2024" the day is 7, "März" gives month 3 and the year is 2024, so the result is
// "07.03.2024".
QString LongTextToDate(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Day: the integer before the first "."; no integer (or no ".") means day 1.
    bool ok = false;
    int day = TextBefore(text, QLatin1Char('.')).toInt(&ok);
    if (!ok)
        day = 1;
    // Month: the second blank-separated field, trimmed, compared exactly with the month names.
    const QString monthText = SecondField(text, QLatin1Char(' ')).trimmed();
    int month = 1;
    for (int m = 1; m <= 12; ++m) {
        if (monthText == germanMonthName(m)) {
            month = m;
            break;
        }
    }
    // Year: the run of digits at the end of the text.
    int i = text.size();
    // Only ASCII digits count, so toInt can read the run. A text such as "7. März" with no year
    // leaves the run empty, which throws below.
    while (i > 0 && text[i - 1].isDigit() && text[i - 1].unicode() < 128)
        --i;
    const QString yearText = text.mid(i);
    if (yearText.isEmpty())
        throw ZError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    bool yearOk = false;
    int year = yearText.toInt(&yearOk);
    // A run too long for int fails toInt. Both that case and a year above 9999 become 0, which the
    // check below rejects with the same message.
    if (!yearOk || year > 9999)
        year = 0;
    const QDate d(year, month, day);
    // QDate checks the day against the month, so "31. April 2024" throws. An unknown month name
    // keeps January, so "31. Foo 2024" reads as 31.01.2024.
    if (year < 1 || !d.isValid())
        throw ZError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    return formatDate(d);
}

bool TryLongTextToDate(const QString& text, QString& shortDate)
{
    try {
        // Only ZError is caught here; an exception of any other type passes through.
        shortDate = LongTextToDate(text);
        return true;
    } catch (const ZError&) {
        return false;
    }
}

int LastDayOfMonth(int year, int month, int startDay)
{
    int day = startDay;
    // Counts up from startDay while the next day exists, at most to 31. For February 2024 from 28
    // it tries 29 (valid), then 30 (invalid), and returns 29. startDay itself is never checked.
    while (day < 31 && QDate(year, month, day + 1).isValid())
        ++day;
    return day;
}

QDate ParsePartialDate(const QString& text)
{
    qsizetype start = 0;
    // Skips to the first ASCII digit. A text with no digit leaves t empty, which parseDate
    // rejects, so the call throws.
    while (start < text.size() && !(text[start].unicode() >= '0' && text[start].unicode() <= '9'))
        ++start;
    QString t = text.mid(start);
    // The lengths count the characters left after the skip. "5.2024" becomes "01.5.2024", which
    // parseDate accepts. A full "17.05.2024" (ten characters) passes unchanged, and "24" reaches
    // parseDate as it is and throws.
    if (t.size() == 4)
        t.prepend(QStringLiteral("01.01."));
    else if (t.size() == 6 || t.size() == 7)
        t.prepend(QStringLiteral("01."));
    const QDate d = parseDate(t);
    if (!d.isValid())
        throw ZError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
    return d;
}

QStringList TimeSpanItemTexts()
{
    // The position of each text equals its TimeSpanChoice value.
    return {QStringLiteral("Aktueller Monat"),        QStringLiteral("Letzter Monat"),
            QStringLiteral("Die letzten drei Monate"), QStringLiteral("Dieses Jahr"),
            QStringLiteral("Letztes Jahr"),            QStringLiteral("Gesamter Zeitraum"),
            QStringLiteral("Zeitraum frei wählen")};
}

TimeSpan TimeSpanFor(int choice, const QDate& today)
{
    TimeSpan r;
    const int year = today.year();
    const int month = today.month();
    switch (choice) {
    case tsCurrentMonth:
        r.from = QDate(year, month, 1);
        // Month ends come from LastDayOfMonth starting at 28, the shortest month length.
        r.to = QDate(year, month, LastDayOfMonth(year, month, 28));
        break;
    case tsLastMonth: {
        const int y = month == 1 ? year - 1 : year;
        const int m = month == 1 ? 12 : month - 1;
        r.from = QDate(y, m, 1);
        r.to = QDate(y, m, LastDayOfMonth(y, m, 28));
        break;
    }
    // From 15.02.2024: to is 29.02.2024, and February minus two wraps to 2023 and month 12, so
    // from is 01.12.2023. The span covers the current month and the two before it.
    case tsLastThreeMonths: {
        r.to = QDate(year, month, LastDayOfMonth(year, month, 28));
        // Two months back; January and February wrap into the previous year.
        const int y = month <= 2 ? year - 1 : year;
        const int m = month <= 2 ? month + 10 : month - 2;
        r.from = QDate(y, m, 1);
        break;
    }
    case tsThisYear:
        r.from = QDate(year, 1, 1);
        r.to = QDate(year, 12, 31);
        break;
    case tsLastYear:
        r.from = QDate(year - 1, 1, 1);
        r.to = QDate(year - 1, 12, 31);
        break;
    case tsWholeTime:
        r.from = QDate(1, 1, 1);
        r.to = QDate(9999, 12, 31);
        break;
    // Returns before setDates is set, so the pickers keep their dates but become editable. The
    // default case leaves both flags false.
    case tsFree:
        r.editable = true;
        return r;
    default:
        return r;
    }
    r.setDates = true;
    return r;
}
