/*
 * Checks the German date helpers: long dates with month names in both directions, the strict and
 * the non-throwing parse of them, the last day of a month, partial dates picked out of free text,
 * and the preset time spans of a picker. Each test walks a table of inputs and expected results,
 * so a new case is one more row.
 */
#include "core/common/DateUtils.h"
#include "core/common/Error.h"

#include <gtest/gtest.h>

namespace {
// Turns UTF-8 literals into QString so that umlauts, as in "März", compare correctly.
QString u(const char* s) { return QString::fromUtf8(s); }
}

TEST(DateUtils, LongTextBothWays)
{
    EXPECT_EQ(DateToLongText(QDate(2025, 1, 1)), u("1. Januar 2025"));
    EXPECT_EQ(DateToLongText(QDate(2024, 3, 7)), u("7. März 2024"));
    // The year 812 shows that the year is written without leading zeros.
    EXPECT_EQ(DateToLongText(QDate(812, 12, 24)), u("24. Dezember 812"));

    struct Case {
        const char* text;
        const char* shortDate;
    };
    // Each row pairs a long text with the expected dd.MM.yyyy result; an empty text maps to an
    // empty result rather than an error.
    const Case cases[] = {
        {"7. März 2024", "07.03.2024"},
        {"7. Maerz 2024", "07.01.2024"},   // unknown month name: January
        {"7. märz 2024", "07.01.2024"},    // letter case counts
        {"31. Dezember 1999", "31.12.1999"},
        {"x. Mai 2024", "01.05.2024"},     // no day: the 1st
        {"Mai 2024", "01.01.2024"},        // no "." at all: day 1; the month is the second field
        {"17. Mai  2024", "17.05.2024"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongTextToDate(u(c.text)), u(c.shortDate)) << c.text;
    // Round trip for every month on the 28th, a day that every month has, so that each month name
    // must work in both directions.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(LongTextToDate(DateToLongText(QDate(2024, m, 28))), QDate(2024, m, 28).toString("dd.MM.yyyy"));
}

TEST(DateUtils, LongTextErrorsAndTheNonThrowingForm)
{
    // Each bad text must make the strict form throw ZError and leave the output of the
    // non-throwing form as it was: a missing year, an impossible day, year 0, an oversized year
    // and a negative day.
    for (const char* bad : {"7. März", "30. Februar 2024", "7. März 0", "7. März 99999999999", "-1. Mai 2024"}) {
        EXPECT_THROW(LongTextToDate(u(bad)), ZError) << bad;
        QString out = u("unchanged");
        EXPECT_FALSE(TryLongTextToDate(u(bad), out)) << bad;
        EXPECT_EQ(out, u("unchanged"));
    }
    QString out;
    // 29 February is accepted in the leap year 2024, and an empty input succeeds with an empty
    // output, as in the strict form.
    EXPECT_TRUE(TryLongTextToDate(u("29. Februar 2024"), out));
    EXPECT_EQ(out, u("29.02.2024"));
    EXPECT_TRUE(TryLongTextToDate(QString(), out));
    EXPECT_EQ(out, QString());
}

TEST(DateUtils, LastDayOfMonth)
{
    // The third argument is 28 in every row, and the results follow from year and month alone:
    // leap 2024, the century rule (1900 has 28, 2000 has 29), 30- and 31-day months, and the top
    // year 9999.
    EXPECT_EQ(LastDayOfMonth(2024, 2, 28), 29);
    EXPECT_EQ(LastDayOfMonth(2025, 2, 28), 28);
    EXPECT_EQ(LastDayOfMonth(1900, 2, 28), 28);
    EXPECT_EQ(LastDayOfMonth(2000, 2, 28), 29);
    EXPECT_EQ(LastDayOfMonth(2025, 4, 28), 30);
    EXPECT_EQ(LastDayOfMonth(2025, 12, 28), 31);
    EXPECT_EQ(LastDayOfMonth(9999, 12, 28), 31);
}

TEST(DateUtils, ParsePartialDate)
{
    struct Case {
        const char* text;
        QDate date;
    };
    // Text before a full date is skipped, a lone year gives 1 January, and month plus year gives
    // the 1st; a month name is not read, so "Mai 2024" keeps only the year.
    const Case cases[] = {
        {"2024", QDate(2024, 1, 1)},
        {"05.2024", QDate(2024, 5, 1)},
        {"5.2024", QDate(2024, 5, 1)},
        {"Mai 2024", QDate(2024, 1, 1)},
        {"Rechnung 17.05.2024", QDate(2024, 5, 17)},
        {"17.05.2024", QDate(2024, 5, 17)},
        {"1.5.2024", QDate(2024, 5, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePartialDate(u(c.text)), c.date) << c.text;
    // Rejected inputs: no digits, an impossible date, month 13, letters after a two-digit year and
    // a bare five-digit number.
    for (const char* bad : {"", "Rechnung", "31.02.2024", "13.2024", "17.05.24x", "abc 12345"})
        EXPECT_THROW(ParsePartialDate(u(bad)), ZError) << bad;
}

TEST(DateUtils, TimeSpans)
{
    struct Case {
        int choice;
        QDate today;
        QDate from;
        QDate to;
    };
    // Every preset fills both dates and locks them. "Last three months" runs from the first of the
    // month two before today to the end of today's month, e.g. 10 February 2025 gives 1 December
    // 2024 to 28 February 2025, across the year change.
    const Case cases[] = {
        {tsCurrentMonth, QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {tsCurrentMonth, QDate(2025, 12, 31), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {tsLastMonth, QDate(2025, 1, 15), QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {tsLastMonth, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {tsLastThreeMonths, QDate(2025, 1, 15), QDate(2024, 11, 1), QDate(2025, 1, 31)},
        {tsLastThreeMonths, QDate(2025, 2, 10), QDate(2024, 12, 1), QDate(2025, 2, 28)},
        {tsLastThreeMonths, QDate(2025, 3, 1), QDate(2025, 1, 1), QDate(2025, 3, 31)},
        {tsLastThreeMonths, QDate(2025, 12, 31), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {tsThisYear, QDate(2025, 6, 30), QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {tsLastYear, QDate(2025, 1, 1), QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {tsWholeTime, QDate(2025, 6, 30), QDate(1, 1, 1), QDate(9999, 12, 31)},
    };
    for (const Case& c : cases) {
        const TimeSpan s = TimeSpanFor(c.choice, c.today);
        EXPECT_TRUE(s.setDates) << c.choice;
        EXPECT_FALSE(s.editable) << c.choice;
        EXPECT_EQ(s.from, c.from) << c.choice << " " << c.today.toString().toStdString();
        EXPECT_EQ(s.to, c.to) << c.choice << " " << c.today.toString().toStdString();
    }
    const TimeSpan free = TimeSpanFor(tsFree, QDate(2025, 6, 30));
    EXPECT_FALSE(free.setDates);
    EXPECT_TRUE(free.editable);
    // Choices outside the list neither set dates nor allow editing, unlike the free choice.
    for (int outside : {-1, 7, 100}) {
        const TimeSpan s = TimeSpanFor(outside, QDate(2025, 6, 30));
        EXPECT_FALSE(s.setDates);
        EXPECT_FALSE(s.editable);
    }
    // Seven entries, indexed by the same ts constants that TimeSpanFor takes.
    EXPECT_EQ(TimeSpanItemTexts().size(), 7);
    EXPECT_EQ(TimeSpanItemTexts().at(tsFree), u("Zeitraum frei wählen"));
    EXPECT_EQ(TimeSpanItemTexts().at(tsWholeTime), u("Gesamter Zeitraum"));
}
