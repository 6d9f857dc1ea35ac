/*
 * Tests the page-layout arithmetic in pagelayout. Margin bars are given as a percentage of the
 * page height, with their pixel rows and millimetre labels. Pixels and millimetres convert both
 * ways with half-to-even rounding. Discount and respite texts that lack their placeholders produce
 * warnings, and rate texts are normalised when a field is left.
 */
#include "core/settings/PrintLayout.h"

#include <gtest/gtest.h>

using namespace pagelayout;

TEST(PrintLayout, PushRulesKeepTheBarsApart)
{
    // Every expected result keeps the upper bar at least 25 below the lower one within 0..100.
    // Moving the upper bar pushes the lower one down (70 gives 95); when the lower bar would pass
    // 100, it stops there and the upper bar falls back to 75. Moving the lower bar pushes the
    // upper one up, but never below 0, with the lower bar then at least 25.
    struct Case {
        bool upperMoved;
        MarginPair before, after;
    } cases[] = {
        {true, {70, 86}, {70, 95}},   // lower pushed down
        {true, {80, 86}, {75, 100}},  // lower at the end: upper back to 75
        {true, {75, 86}, {75, 100}},
        {true, {38, 86}, {38, 86}},   // far enough apart: nothing moves
        {true, {0, 10}, {0, 25}},
        {false, {38, 10}, {0, 25}},   // upper pushed to 0: lower to 25
        {false, {38, 50}, {25, 50}},  // upper pushed up
        {false, {38, 63}, {38, 63}},
        {false, {20, 25}, {0, 25}},
        {false, {60, 100}, {60, 100}},
    };
    for (const Case& c : cases) {
        const MarginPair r = c.upperMoved ? pushAfterUpperMoved(c.before) : pushAfterLowerMoved(c.before);
        EXPECT_EQ(r, c.after) << (c.upperMoved ? "upper " : "lower ") << c.before.upper << "/" << c.before.lower
                              << " -> " << r.upper << "/" << r.lower;
    }
}

TEST(PrintLayout, MarginRowsAndLabels)
{
    const int calc[6] = {38, 86, 17, 92, 17, 72}, calcRows[6] = {664, 1503, 297, 1608, 297, 1259};
    const int bill[6] = {38, 92, 17, 92, 17, 66}, billRows[6] = {664, 1608, 297, 1608, 297, 1154};
    for (int i = 0; i < 6; ++i) {
        // The row is the height times the percentage, rounded: 1748 × 0.72 is 1258.56, which gives
        // 1259.
        EXPECT_EQ(marginRow(1748, calc[i]), calcRows[i]);
        EXPECT_EQ(marginRow(1748, bill[i]), billRows[i]);
    }
    EXPECT_EQ(marginRow(1748, 70), 1224);
    EXPECT_EQ(marginRow(874, 38), 332);  // a stored picture of another height gives rows on its own scale
    // Labels measure against 297 mm. 70 % is 207,90 mm from the top, and the lower label counts
    // from the bottom, so 297 × (100 − 92) % gives 23,76 mm.
    EXPECT_EQ(upperMarginLabel(70), "Oberer Rand: 207,90 Millimeter");
    EXPECT_EQ(upperMarginLabel(0), "Oberer Rand: 0,00 Millimeter");
    EXPECT_EQ(lowerMarginLabel(92), "Unterer Rand: 23,76 Millimeter");
    EXPECT_EQ(lowerMarginLabel(100), "Unterer Rand: 0,00 Millimeter");
}

TEST(PrintLayout, MillimetreDisplayRoundsHalfToEven)
{
    // Top conversions use 1748/297 ≈ 5.8855 pixels per millimetre and left conversions 1240/210 ≈
    // 5.9048, so 1577.32 px is 268 mm.
    EXPECT_EQ(pixelsToMmTop(1577.31986531987), 268);
    EXPECT_EQ(pixelsToMmLeft(100.0), 17);  // 16.94
    EXPECT_EQ(pixelsToMmLeft(118.095238095238), 20);
    // Exact halves: 62 px is 10.5 mm, 14.761904761904761 px is 2.5 mm, 20.666666666666668 px is 3.5 mm.
    EXPECT_EQ(pixelsToMmLeft(62.0), 10);
    EXPECT_EQ(pixelsToMmLeft(14.761904761904761), 2);
    EXPECT_EQ(pixelsToMmLeft(20.666666666666668), 4);
    EXPECT_EQ(pixelsToMmTop(2.942760942760943), 0);  // 0.5 mm
    // Negative halves also go to the even neighbour.
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(mmToPixelsLeft(25), 147.61904761904762);
    EXPECT_DOUBLE_EQ(mmToPixelsTop(268), 268 * 5.885521885521886);
    EXPECT_NEAR(defaultPixelsTop(58), 341.360269360269, 1e-9);
}

TEST(PrintLayout, PlaceholderMessages)
{
    // Placeholders are matched regardless of case, and each missing placeholder adds its own
    // message.
    EXPECT_TRUE(discountPlaceholderMessages("Binnen [TAGE] Tagen [skonto] %").isEmpty());
    const QStringList both = discountPlaceholderMessages("Ohne Platzhalter");
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both[0].startsWith("Der Textteil \"[Tage]\" dient als Platzhalter für die Anzahl der Tage, die für das Skonto"));
    EXPECT_TRUE(both[1].startsWith("Der Textteil \"[Skonto]\" dient als Platzhalter für den Skonto"));
    EXPECT_TRUE(both[1].endsWith("wird z. B. \"wird 3 Prozent Skonto gewährt.\". Bitte erwägen Sie, den Text entsprechend zu gestalten."));
    // Only [Skonto] is missing here.
    EXPECT_EQ(discountPlaceholderMessages("[Tage]").size(), 1);
    EXPECT_TRUE(respitePlaceholderMessages("binnen [tage] Tagen").isEmpty());
    const QStringList r = respitePlaceholderMessages("sofort");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0], "Der Textteil \"[Tage]\" dient als Platzhalter für die Anzahl der Tage, die als Zahlungsziel "
                    "vorgesehen sind. Aus \"Zahlen Sie binnen [Tage] Tagen\" wird z. B. \"Zahlung Sie binnen 14 "
                    "Tagen\". Bitte erwägen Sie, den Text entsprechend zu gestalten.");
}

TEST(PrintLayout, RateTextsOnLeaving)
{
    // Empty and zero texts become empty. Other values get two decimals after a comma with the
    // thousands dot dropped, and 0,625 rounds up to 0,63.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"0", ""}, {"0,00", ""}, {"19", "19,00"}, {"7,5", "7,50"}, {"1.234,5", "1234,50"}, {"0,625", "0,63"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(formatRateText(in), std::optional<QString>(out)) << in;
    // Text that is not a number, and a dot used as a decimal point, give no result at all.
    EXPECT_EQ(formatRateText("abc"), std::nullopt);
    EXPECT_EQ(formatRateText("12.5"), std::nullopt);
}
