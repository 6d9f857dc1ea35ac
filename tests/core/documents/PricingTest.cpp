/*
 * Tests the pricing of a document: the row formulas of each group, the rounding, reading and
 * writing numbers in the German format, the heading and payment texts, how control names map to
 * group, field and row, and the hourly wage lookup for a wage group. A `DocumentPricing` object is
 * given control texts through `setText`, and then `recomputeAll`, `change`, `changeDetailed` and
 * `changeRowVisible` return `TextUpdates`, which are pairs of control name and text. The helper
 * `shown` turns these into a map. The fixture sets the kind, the wage groups, the rates and the
 * rows, and its tests call `recomputeAll` before they check single changes.
 */
#include "core/documents/Pricing.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace pricing;

namespace {

// The last text handed out for each control (later updates win, as in the window).
QMap<QString, QString> shown(const TextUpdates& updates)
{
    QMap<QString, QString> m;
    // A control named twice keeps only its last text, because the map assignment overwrites the
    // earlier one.
    for (const auto& [name, text] : updates)
        m[name] = text;
    return m;
}

// Every `setText` must return true. A failed ASSERT ends only this helper, and the streamed name
// shows which control was refused.
void feed(DocumentPricing& p, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    for (const auto& [name, text] : texts)
        ASSERT_TRUE(p.setText(QString::fromLatin1(name), QString::fromUtf8(text))) << name;
}

} // namespace

// Worked rows: material is price × (1+overhead) × (1+waste) × (1+mark-up). Wage prices per hour,
// with the quantity in minutes, so 40 × 1,15 = 46,00 and 46,00 × 90/60 = 69,00. The third case is
// 52,5 × 1,15 × 1,1 = 66,4125, which gives 66,41, and 35/60 × 66,41 gives 38,74. For bought-in,
// 120 × 1,1 × 1,15 = 151,80, and × 2,5 = 379,50.
TEST(PricingFormulas, RowsOfEachGroupGiveTheShownTexts)
{
    struct Case {
        Group group;
        double quantity, price, waste, markUp, overhead;
        const char* unit;
        const char* total;
    };
    // In the fifth case, 0,99 × 1,35 × 1,05 × 1,125 ≈ 1,5787, which rounds to 1,58, and 7,5 × 1,58
    // = 11,85. A zero quantity still shows the unit price, while a zero price empties both cells.
    const Case cases[] = {
        // 10 x 1.35 x 1.1 x 1.2 = 17.82, three of them
        {Group::Material, 3, 10, 10, 20, 35, "17,82", "53,46"},
        // hourly wage 40 with 15 % overhead for 90 minutes
        {Group::Wage, 90, 40, 0, 0, 15, "46,00", "69,00"},
        // the waste field does not count outside material rows
        {Group::Wage, 35, 52.5, 50, 10, 15, "66,41", "38,74"},
        {Group::BoughtIn, 2.5, 120, 99, 15, 10, "151,80", "379,50"},
        // the unit price is rounded first, the total is not rounded before it is shown
        {Group::Material, 7.5, 0.99, 5, 12.5, 35, "1,58", "11,85"},
        // zero rows show empty cells
        {Group::Material, 0, 10, 0, 0, 0, "10,00", ""},
        {Group::BoughtIn, 4, 0, 0, 50, 10, "", ""},
    };
    // The price is streamed so that a failing case can be told apart.
    for (const auto& c : cases) {
        const RowValues v = priceRow(c.group, c.quantity, c.price, c.waste, c.markUp, c.overhead);
        EXPECT_EQ(cellText(v.unitPrice), QString::fromLatin1(c.unit)) << c.price;
        EXPECT_EQ(cellText(v.total), QString::fromLatin1(c.total)) << c.price;
    }
}

// `round2` rounds the binary double. 0,125 and 0,375 are exact ties, so they go to the even cent:
// 12 and 38.
TEST(PricingFormulas, Round2TiesGoToTheEvenNeighbourOfTheBinaryValue)
{
    EXPECT_EQ(round2(0.125), 0.12);
    EXPECT_EQ(round2(0.375), 0.38);
    EXPECT_EQ(round2(-0.125), -0.12);
    // 1.005 and 0.285 times 100 lie just below the half as binary values: they round down, where
    // the amount formatter (half up on the decimal value) shows "1,01" and "0,29".
    EXPECT_EQ(round2(1.005), 1.0);
    // Compare this with the decimal half-up rounding of the shown amounts, which the half-cent VAT
    // test relies on.
    EXPECT_EQ(round2(0.285), 0.28);
    // 2.675 times 100 is exactly 267.5: the even neighbour.
    EXPECT_EQ(round2(2.675), 2.68);
    // The unit price of a row is rounded this way.
    EXPECT_EQ(priceRow(Group::Material, 1, 0.125, 0, 0, 0).unitPrice, 0.12);
    EXPECT_EQ(priceRow(Group::BoughtIn, 1, 0.375, 0, 0, 0).unitPrice, 0.38);
}

// The dot is the thousands separator and the comma is the decimal mark. "12.5" is therefore not
// read as 12,5 and counts as 0, the same as letters or an empty text.
TEST(PricingFormulas, NumbersAreReadInTheGermanFormatAndOtherTextCountsZero)
{
    EXPECT_EQ(readNumber("1.234,50"), 1234.5);
    EXPECT_EQ(readNumber("12,5"), 12.5);
    EXPECT_EQ(readNumber("12.5"), 0);
    EXPECT_EQ(readNumber("abc"), 0);
    EXPECT_EQ(readNumber(""), 0);
    // leaving a number edit
    EXPECT_EQ(leftNumberText("12,5"), "12,50");
    EXPECT_EQ(leftNumberText("abc"), "");
    EXPECT_EQ(leftNumberText("0,00"), "");
    EXPECT_EQ(leftNumberText("-3"), "-3,00");
}

// A non-zero net appends ", Gesamtkosten: … Netto" to the kind's heading, and a zero net drops it.
// The order confirmation is the exception in this table.
TEST(PricingTexts, HeadingByKindWithAndWithoutNet)
{
    struct Case {
        DocumentKind kind;
        double net;
        const char* text;
    };
    const Case cases[] = {
        {DocumentKind::Offer, 566.07, "Angebot kalkulieren, Gesamtkosten: 566,07 Netto"},
        {DocumentKind::Offer, 0, "Angebot kalkulieren"},
        {DocumentKind::Invoice, 12.5, "Rechnung kalkulieren, Gesamtkosten: 12,50 Netto"},
        {DocumentKind::Invoice, 0, "Rechnung kalkulieren"},
        {DocumentKind::FirstReminder, 1, "1. Mahnung kalkulieren, Gesamtkosten: 1,00 Netto"},
        {DocumentKind::FirstReminder, 0, "1. Mahnung kalkulieren"},
        {DocumentKind::SecondReminder, 2, "2. Mahnung kalkulieren, Gesamtkosten: 2,00 Netto"},
        {DocumentKind::SecondReminder, 0, "2. Mahnung kalkulieren"},
        // an order confirmation has no short form
        {DocumentKind::OrderConfirmation, 0, "Auftragsbestätigung kalkulieren, Gesamtkosten: 0,00 Netto"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(headingText(c.kind, c.net), QString::fromUtf8(c.text));
}

TEST(PricingTexts, RespiteAndDiscountTexts)
{
    const QString r1 = "Zahlbar innerhalb von [Tage] Tagen ([TAGE] Tage) ohne Abzug.";
    const QString r2 = "Zahlbar sofort nach Erhalt.";
    const QString r3 = "Bereits im Voraus bezahlt.";
    // Respite "0" picks the third text and "1" picks the second. Any other value fills both the
    // `[Tage]` and `[TAGE]` placeholders of the first text.
    EXPECT_EQ(respiteText("0", r1, r2, r3), r3);
    EXPECT_EQ(respiteText("1", r1, r2, r3), r2);
    EXPECT_EQ(respiteText("30", r1, r2, r3), "Zahlbar innerhalb von 30 Tagen (30 Tage) ohne Abzug.");

    const QString d1 = "Bei Zahlung innerhalb von [Tage] Tagen [Skonto] % Skonto.";
    const QString d2 = "Kein Skonto.";
    // Both the discount and the days go into their placeholders. A discount of "0" picks the
    // second text whatever the days are.
    EXPECT_EQ(discountText("2", "10", d1, d2), "Bei Zahlung innerhalb von 10 Tagen 2 % Skonto.");
    EXPECT_EQ(discountText("0", "10", d1, d2), d2);
    EXPECT_EQ(discountText("0", "0", d1, d2), d2);
    // the days are put in first: a discount text holding "[Tage]" stays as it is
    EXPECT_EQ(discountText("[Tage]", "7", "[Skonto]/[Tage]", d2), "[Tage]/7");
}

TEST(PricingNames, ControlNamesAndTheirFields)
{
    // `controlName` builds the name from group, field and row. A field a group does not have, such
    // as waste on a wage row, gives an empty name.
    EXPECT_EQ(controlName(Group::Material, Field::Price, 3), "edtClientTopPurchasePrice3");
    EXPECT_EQ(controlName(Group::Wage, Field::Waste, 3), "");
    EXPECT_EQ(controlName(Group::BoughtIn, Field::Total, 12), "edtClientTopStrangeTotalPrice12");

    struct Case {
        const char* name;
        Group group;
        Field field;
        int row;
    };
    // The names do not follow one pattern. "TopEarningPrice" is the wage quantity and
    // "TopStrangePrice" is the bought-in quantity, so the tests pin each name to its field. Row
    // numbers can have several digits, as in 300.
    const Case cases[] = {
        {"edtClientMaterialCount1", Group::Material, Field::Quantity, 1},
        {"edtClientTopEarningPrice4", Group::Wage, Field::Quantity, 4},
        {"edtClientTopEarningPriceForOne4", Group::Wage, Field::UnitPrice, 4},
        {"edtClientTopMargeEarning7", Group::Wage, Field::MarkUp, 7},
        {"edtClientTopMarge7", Group::Material, Field::MarkUp, 7},
        {"cbxClientEarningGroup300", Group::Wage, Field::WageGroup, 300},
        {"edtClientTopStrangePrice2", Group::BoughtIn, Field::Quantity, 2},
        {"memClientTopStrange9", Group::BoughtIn, Field::Description, 9},
    };
    for (const auto& c : cases) {
        const auto ref = fieldOfControl(QString::fromLatin1(c.name));
        ASSERT_TRUE(ref.has_value()) << c.name;
        EXPECT_EQ(ref->group, c.group) << c.name;
        EXPECT_EQ(ref->field, c.field) << c.name;
        EXPECT_EQ(ref->row, c.row) << c.name;
    }
    // A missing row number, row 0, a panel, a group's overhead rate field and an extra prefix all
    // map to no field.
    for (const char* name : {"edtClientTopPurchasePrice", "edtClientTopPurchasePrice0", "pnlClientTopMaterialTopDynamic3",
                             "edtClientTopMaterialTopOverheadRate", "xedtClientTopMarge1"})
        EXPECT_FALSE(fieldOfControl(QString::fromLatin1(name)).has_value()) << name;
    // Overhead rate controls are resolved on their own, to their group only.
    EXPECT_EQ(groupOfOverheadRate("edtClientTopEarningTopOverheadRate"), Group::Wage);
}

TEST(PricingTexts, HourlyWageOfAWageGroup)
{
    const QStringList wageNames{"Geselle", "Meister", "Azubi"};
    const QStringList wageRates{"40,00", "55,50", "kein"};
    // Group names match regardless of case. A rate text that is not a number ("kein") gives
    // "0,00", and a name that is not in the list gives no value.
    EXPECT_EQ(hourlyWageText("meister", wageNames, wageRates), QString("55,50"));
    EXPECT_EQ(hourlyWageText("Azubi", wageNames, wageRates), QString("0,00"));
    EXPECT_FALSE(hourlyWageText("Bitte einen Wert wählen", wageNames, wageRates).has_value());
    // An emptied box names no group, not even one still without a name.
    const QStringList eight{"Meister", "", "", "", "", "", "Lehrling", ""};
    const QStringList eightRates{"40,00", "", "", "", "", "", "9,50", "12,50"};
    EXPECT_EQ(hourlyWageText("lehrling", eight, eightRates), QString("9,50"));
    // Empty or blank text does not match the empty entries in the name list.
    EXPECT_FALSE(hourlyWageText("", eight, eightRates).has_value());
    EXPECT_FALSE(hourlyWageText(" ", eight, eightRates).has_value());
}

// A whole document: three material rows (one deleted), two wage rows, a bought-in row and an
// empty one, 19 % VAT; then the detailed switch off.
class PricingDocument : public ::testing::Test {
protected:
    // Expected sums: material is 53,46 + 13,52 + 11,85 = 78,83, with row 3 left out. Row 2 is 2,50
    // × 1,35 = 3,375, which rounds to 3,38, and × 4 = 13,52. The net is 78,83 + 107,74 + 379,50 =
    // 566,07. VAT at 19 % is 107,5533, shown as 107,55, and gross is 673,62.
    void SetUp() override
    {
        p.setKind(DocumentKind::Offer);
        p.setWageGroups({"Geselle", "Meister"}, {"40,00", "52,50"});
        feed(p, {{"edtClientTopMaterialTopOverheadRate", "35,00"},
                 {"edtClientTopEarningTopOverheadRate", "15,00"},
                 {"edtClientTopStrangeTopOverheadRate", "10,00"},
                 {"edtClientBottonTotalUST", "19,00"},
                 {"edtClientTopPurchasePrice1", "10,00"}, {"edtClientTopWaste1", "10"},
                 {"edtClientTopMarge1", "20"}, {"edtClientMaterialCount1", "3"},
                 {"edtClientTopPurchasePrice2", "2,50"}, {"edtClientMaterialCount2", "4"},
                 {"edtClientTopPurchasePrice3", "100,00"}, {"edtClientMaterialCount3", "1"},
                 {"edtClientTopPurchasePrice4", "0,99"}, {"edtClientTopWaste4", "5"},
                 {"edtClientTopMarge4", "12,5"}, {"edtClientMaterialCount4", "7,5"},
                 {"edtClientTopEarningPerHour1", "40,00"}, {"edtClientTopEarningPrice1", "90"},
                 {"edtClientTopEarningPerHour2", "52,50"}, {"edtClientTopMargeEarning2", "10"},
                 {"edtClientTopEarningPrice2", "35"},
                 {"edtClientTopStrangePerUnit1", "120,00"}, {"edtClientTopStrangeMarge1", "15"},
                 {"edtClientTopStrangePrice1", "2,5"},
                 {"edtClientTopStrangePrice2", ""}});
        // Hiding the row after feeding keeps its texts. It still drops out of the sums, and its
        // cells show empty.
        p.setRowVisible(Group::Material, 3, false);
    }
    DocumentPricing p;
};

TEST_F(PricingDocument, WholeDocumentGivesTheExactTexts)
{
    // `recomputeAll` emits every cell, so each expected control must be present.
    const auto s = shown(p.recomputeAll());
    const QMap<QString, QString> expected{
        {"edtClientTopPriceForOne1", "17,82"}, {"edtClientTopTotalPrice1", "53,46"},
        {"edtClientTopPriceForOne2", "3,38"}, {"edtClientTopTotalPrice2", "13,52"},
        {"edtClientTopPriceForOne3", ""}, {"edtClientTopTotalPrice3", ""},
        {"edtClientTopPriceForOne4", "1,58"}, {"edtClientTopTotalPrice4", "11,85"},
        {"edtClientTopTotalMaterialPrices", "78,83"},
        {"edtClientTopEarningPriceForOne1", "46,00"}, {"edtClientTopEarningTotalPrice1", "69,00"},
        {"edtClientTopEarningPriceForOne2", "66,41"}, {"edtClientTopEarningTotalPrice2", "38,74"},
        {"edtClientTopTotalEarningPrices", "107,74"},
        {"edtClientTopStrangePriceForOne1", "151,80"}, {"edtClientTopStrangeTotalPrice1", "379,50"},
        {"edtClientTopStrangePriceForOne2", ""}, {"edtClientTopStrangeTotalPrice2", ""},
        {"edtClientTopTotalStrangePrices", "379,50"},
        {"edtClientBottonTotal", "566,07"}, {"edtClientBottonTotalUSTEUR", "107,55"},
        {"edtClientBottonTotalKomplett", "673,62"},
        {"lblClientOffer", "Angebot kalkulieren, Gesamtkosten: 566,07 Netto"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(s.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(s[it.key()], it.value()) << it.key().toStdString();
    }

    // Detailed switch off: only the material group counts; the other sums stay.
    const auto off = shown(p.changeDetailed(false));
    EXPECT_EQ(off["edtClientBottonTotal"], "78,83");
    EXPECT_EQ(off["edtClientBottonTotalUSTEUR"], "14,98");
    EXPECT_EQ(off["edtClientBottonTotalKomplett"], "93,81");
    EXPECT_FALSE(off.contains("edtClientTopTotalEarningPrices"));
    EXPECT_EQ(p.groupSum(Group::Wage), 107.74);
    EXPECT_EQ(shown(p.changeDetailed(true))["edtClientBottonTotal"], "566,07");
}

TEST_F(PricingDocument, ChangesRecomputeTheRowItsGroupAndTheTotals)
{
    // Each `change` below returns only the controls it touched, so the whole document is computed
    // first.
    p.recomputeAll();
    // One character typed into a quantity.
    auto s = shown(p.change("edtClientMaterialCount2", "40"));
    // The new total is 40 × 3,38 = 135,20. The material sum becomes 53,46 + 135,20 + 11,85 =
    // 200,51, and the net becomes 200,51 + 107,74 + 379,50 = 687,75.
    EXPECT_EQ(s["edtClientTopTotalPrice2"], "135,20");
    EXPECT_EQ(s["edtClientTopTotalMaterialPrices"], "200,51");
    EXPECT_EQ(s["edtClientBottonTotal"], "687,75");
    EXPECT_FALSE(s.contains("edtClientTopTotalPrice1"));  // other rows are left alone

    // An overhead rate recomputes every row of its group.
    s = shown(p.change("edtClientTopEarningTopOverheadRate", ""));
    // An empty rate reads as 0. Row 1 becomes 40 × 1,5 h = 60,00. Row 2 becomes 52,5 × 1,1 =
    // 57,75, and 35/60 × 57,75 = 33,6875, which gives 33,69.
    EXPECT_EQ(s["edtClientTopEarningPriceForOne1"], "40,00");
    EXPECT_EQ(s["edtClientTopEarningTotalPrice1"], "60,00");
    EXPECT_EQ(s["edtClientTopEarningPriceForOne2"], "57,75");
    EXPECT_EQ(s["edtClientTopEarningTotalPrice2"], "33,69");
    EXPECT_EQ(s["edtClientTopTotalEarningPrices"], "93,69");

    // A wage group sets the row's hourly wage and prices the row with it.
    s = shown(p.change("cbxClientEarningGroup1", "MEISTER"));
    // "MEISTER" matches "Meister" regardless of case, which gives 52,50 × 1,5 h = 78,75. The new
    // hourly wage is also kept as the control's text.
    EXPECT_EQ(s["edtClientTopEarningPerHour1"], "52,50");
    EXPECT_EQ(s["edtClientTopEarningTotalPrice1"], "78,75");
    EXPECT_EQ(p.text("edtClientTopEarningPerHour1"), "52,50");
    // A text that names no wage group keeps the hourly wage.
    s = shown(p.change("cbxClientEarningGroup1", "Sonderpreis"));
    EXPECT_FALSE(s.contains("edtClientTopEarningPerHour1"));
    EXPECT_EQ(s["edtClientTopEarningTotalPrice1"], "78,75");

    // VAT that is no number: VAT 0,00 and gross = net.
    s = shown(p.change("edtClientBottonTotalUST", "abc"));
    // A VAT rate that is not a number reads as 0.
    EXPECT_EQ(s["edtClientBottonTotalUSTEUR"], "0,00");
    EXPECT_EQ(s["edtClientBottonTotalKomplett"], s["edtClientBottonTotal"]);

    // Deleting a row takes it out of its group sum and empties its cells; restoring brings it back.
    s = shown(p.changeRowVisible(Group::BoughtIn, 1, false));
    EXPECT_EQ(s["edtClientTopStrangeTotalPrice1"], "");
    // Without its only row, the bought-in sum is zero and shows empty.
    EXPECT_EQ(s["edtClientTopTotalStrangePrices"], "");
    s = shown(p.changeRowVisible(Group::BoughtIn, 1, true));
    EXPECT_EQ(s["edtClientTopTotalStrangePrices"], "379,50");
}

TEST(PricingEmptyDocument, ZeroRowsShowEmptyCellsAndZeroTotals)
{
    DocumentPricing p;
    // An order confirmation keeps the amount in its heading even at zero, as the last heading case
    // shows.
    p.setKind(DocumentKind::OrderConfirmation);
    p.setText("edtClientTopPurchasePrice1", "");
    p.setText("edtClientTopEarningPerHour1", "");
    p.setText("edtClientTopStrangePerUnit1", "");
    p.setText("edtClientBottonTotalUST", "19,00");
    const auto s = shown(p.recomputeAll());
    for (const char* cell : {"edtClientTopPriceForOne1", "edtClientTopTotalPrice1", "edtClientTopTotalMaterialPrices",
                             "edtClientTopEarningPriceForOne1", "edtClientTopTotalEarningPrices",
                             "edtClientTopStrangeTotalPrice1", "edtClientTopTotalStrangePrices"})
        EXPECT_EQ(s[cell], "") << cell;
    // The bottom totals show "0,00" rather than an empty cell.
    EXPECT_EQ(s["edtClientBottonTotal"], "0,00");
    EXPECT_EQ(s["edtClientBottonTotalUSTEUR"], "0,00");
    EXPECT_EQ(s["edtClientBottonTotalKomplett"], "0,00");
    EXPECT_EQ(s["lblClientOffer"], QString::fromUtf8("Auftragsbestätigung kalkulieren, Gesamtkosten: 0,00 Netto"));
}

TEST(PricingEmptyDocument, GrossEqualsNetPlusVatAtTheHalfCent)
{
    // 7,50 at 19 %: VAT 1,425 and gross 8,925 are both shown rounded up.
    DocumentPricing p;
    p.setText("edtClientTopStrangePerUnit1", "7,50");
    p.setText("edtClientTopStrangePrice1", "1");
    p.setText("edtClientBottonTotalUST", "19");
    const auto s = shown(p.recomputeAll());
    // VAT is 7,50 × 0,19 = 1,425 and gross is 7,50 + 1,425 = 8,925. Both are shown half up, and
    // 7,50 + 1,43 = 8,93 agrees with the shown gross.
    EXPECT_EQ(s["edtClientBottonTotalUSTEUR"], "1,43");
    EXPECT_EQ(s["edtClientBottonTotalKomplett"], "8,93");
}

TEST(PricingEmptyDocument, PaymentTargetAndDiscountFieldsUpdateTheirTexts)
{
    DocumentPricing p;
    p.setRespiteTexts("Zahlbar in [Tage] Tagen.", "Zahlbar sofort.", "Bereits bezahlt.");
    p.setDiscountTexts("[Skonto] % Skonto bei Zahlung in [Tage] Tagen.", "Kein Skonto.");
    // Each change of the payment target returns its freshly filled text.
    EXPECT_EQ(shown(p.change("edtClientTopCommonTopInvoiceTarget", "30"))["edtClientTopCommonTopInvoiceText"],
              "Zahlbar in 30 Tagen.");
    EXPECT_EQ(shown(p.change("edtClientTopCommonTopInvoiceTarget", "1"))["edtClientTopCommonTopInvoiceText"],
              "Zahlbar sofort.");
    // The discount alone gives no checked text here. The text is checked once both the discount
    // and the days are set.
    p.change("edtClientTopCommonTopDiscount", "2");
    EXPECT_EQ(shown(p.change("edtClientTopCommonTopDiscountDays", "10"))["edtClientTopCommonTopDiscountText"],
              "2 % Skonto bei Zahlung in 10 Tagen.");
    // A discount of 0 switches to the no-discount text, even though days are still set.
    EXPECT_EQ(shown(p.change("edtClientTopCommonTopDiscount", "0"))["edtClientTopCommonTopDiscountText"],
              "Kein Skonto.");
}
