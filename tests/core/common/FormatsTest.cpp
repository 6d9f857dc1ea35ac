/*
 * Pins down German number and date formatting: amounts rounded half up to two places, strict
 * parsing of typed numbers with "." for thousands and "," for decimals, a stored float form that
 * writes at most fifteen significant digits and reads either separator, dd.MM.yyyy dates, and day
 * numbers counted from 30 December 1899.
 */
#include "core/common/Formats.h"

#include <gtest/gtest.h>

TEST(Formats, AmountsRoundHalfUpAsAPersonWould)
{
    struct Case {
        double v;
        const char* text;
    };
    // Rounding follows the decimal that the number stands for, not its binary value: 2.675, stored
    // just below, still gives 2,68, and 0.1 + 0.2 gives 0,30. Negative halves round away from zero
    // (-1.005 to -1,01), and a tiny negative gives 0,00 with no sign.
    const Case cases[] = {
        {0.625, "0,63"},     {7.50 * 1.19, "8,93"}, {0.0, "0,00"},      {-0.004, "0,00"},  {-1.005, "-1,01"},
        {1234567.891, "1234567,89"}, {0.005, "0,01"}, {2.675, "2,68"}, {1.0 / 3.0, "0,33"}, {99.995, "100,00"},
        {1e-20, "0,00"},     {-2.5, "-2,50"},       {100.0, "100,00"},  {0.1 + 0.2, "0,30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatAmount(c.v), QString::fromUtf8(c.text)) << c.v;
    // formatFixed rounds the same way with a chosen number of places: 2.5 with none gives 3.
    EXPECT_EQ(formatFixed(2.5, 0), "3");
    EXPECT_EQ(formatFixed(12.3456, 3), "12,346");
    EXPECT_DOUBLE_EQ(roundHalfUp(8.925, 2), 8.93);
}

TEST(Formats, GermanNumbersParseStrictly)
{
    struct Case {
        const char* text;
        bool ok;
        double v;
    };
    // "." is accepted only as a thousands separator in groups of three, so "12.5", "1.23",
    // "12.34,5" and "1234.567" fail. Exponents and a lone sign also fail, while surrounding spaces
    // are allowed.
    const Case cases[] = {
        {"1.234,50", true, 1234.5}, {"12,5", true, 12.5}, {"-3", true, -3}, {" 7 ", true, 7},
        {"1.234.567", true, 1234567}, {",5", true, 0.5}, {"12.5", false, 0}, {"", false, 0},
        {"1,2,3", false, 0}, {"abc", false, 0}, {"12.34,5", false, 0}, {"1234.567", false, 0},
        {"-", false, 0}, {"3e5", false, 0}, {"1.23", false, 0},
    };
    for (const Case& c : cases) {
        const auto r = parseGermanNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (r && c.ok)
            EXPECT_DOUBLE_EQ(*r, c.v) << c.text;
    }
    // germanNumberOr returns the fallback when the text does not parse.
    EXPECT_DOUBLE_EQ(germanNumberOr("x", -1), -1);
}

TEST(Formats, ATypedTextThatIsNoNumberIsNamedInOneMessage)
{
    // Empty fields count 0 without a word; a typo is named.
    for (const char* blank : {"", "  "})
        EXPECT_FALSE(isTypedNoNumber(QString::fromUtf8(blank))) << blank;
    for (const char* number : {"12,5", " 7 ", "1.234,50"})
        EXPECT_FALSE(isTypedNoNumber(QString::fromUtf8(number))) << number;
    // "12.5" counts as a typo because the dot is no decimal separator here, and a trailing "%" is
    // not stripped.
    for (const char* typo : {"12,5x", "abc", "12.5", "19 %"})
        EXPECT_TRUE(isTypedNoNumber(QString::fromUtf8(typo))) << typo;
    // The message quotes the text trimmed, in German quotation marks.
    EXPECT_EQ(notANumberMessage(" 12,5x "), QString::fromUtf8("„12,5x“ ist keine gültige Zahl."));
}

TEST(Formats, StoredFloatsRoundTripAndReadEitherSeparator)
{
    // Round trip for many digits, a plain fraction, a negative and a small exponent; writing uses
    // a comma, reading also takes a dot, and unreadable text gives the fallback.
    for (double v : {45678.123456789, 0.1, -3.0, 1e-7})
        EXPECT_DOUBLE_EQ(parseStoredFloat(formatStoredFloat(v), 0), v);
    EXPECT_EQ(formatStoredFloat(0.5), "0,5");
    EXPECT_DOUBLE_EQ(parseStoredFloat("1.5", 0), 1.5);
    EXPECT_DOUBLE_EQ(parseStoredFloat("x", 9), 9);
}

TEST(Formats, StoredFloatsCarryAtMostFifteenSignificantDigits)
{
    // The address positions of the settings file: millimetres on the 1240 x 1748 page raster.
    const struct {
        double v;
        const char* text;
    } cases[] = {{20 * 1240 / 210.0, "118,095238095238"},  {10 * 1240 / 210.0, "59,0476190476191"},
                 {268 * 1748 / 297.0, "1577,31986531987"}, {85 * 1748 / 297.0, "500,26936026936"},
                 {0.1 + 0.2, "0,3"},                        {45678.125, "45678,125"}};
    // With fifteen significant digits, 20 * 1240 / 210 = 118.09523809523809... is written as
    // 118,095238095238, and 0.1 + 0.2 comes out as 0,3 without its binary tail.
    for (const auto& c : cases)
        EXPECT_EQ(formatStoredFloat(c.v), c.text) << c.text;
}

TEST(Formats, DatesAndDateTimes)
{
    EXPECT_EQ(formatDate(QDate(2024, 3, 7)), "07.03.2024");
    EXPECT_EQ(formatDate(QDate(1, 1, 1)), "01.01.0001");
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))), "31.12.2024 23:05:09");
    // A single-digit day and month parse, but two-digit years and ISO order do not; an impossible
    // date gives an invalid QDate instead of rolling over.
    EXPECT_EQ(parseDate("7.3.2024"), QDate(2024, 3, 7));
    EXPECT_FALSE(parseDate("31.02.2024").isValid());
    EXPECT_FALSE(parseDate("07.03.24").isValid());
    EXPECT_FALSE(parseDate("2024-03-07").isValid());
    // Seconds, or the whole time, may be left out and count as zero; an hour of 25 makes the whole
    // value invalid.
    EXPECT_EQ(parseDateTime("07.03.2024 10:11:12"), QDateTime(QDate(2024, 3, 7), QTime(10, 11, 12)));
    EXPECT_EQ(parseDateTime("07.03.2024 10:11"), QDateTime(QDate(2024, 3, 7), QTime(10, 11)));
    EXPECT_EQ(parseDateTime("07.03.2024"), QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
    EXPECT_FALSE(parseDateTime("07.03.2024 25:00").isValid());
}

TEST(Formats, DayNumbersCountFromDecember1899)
{
    // Day 0 is 30 December 1899, so 1 January 1900 at noon is two whole days plus half a day, 2.5;
    // the round trip keeps the seconds.
    EXPECT_DOUBLE_EQ(dateTimeToDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(dateTimeToDayNumber(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    const QDateTime t(QDate(2024, 5, 17), QTime(8, 30, 15));
    EXPECT_EQ(dayNumberToDateTime(dateTimeToDayNumber(t)), t);
}
