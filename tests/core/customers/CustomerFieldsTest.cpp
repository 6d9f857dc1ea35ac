/*
 * Tests the customer field helpers: the one-line summary built from a record's values and the top
 * label around it, the mapping of radio-group cells to item indexes, the escaping of line breaks
 * in the remark, and the search of a grid column for a customer id. fields() builds a full record
 * of empty values with a few of them set, so each case names only the fields it needs.
 */
#include "core/common/StringGrid.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
QStringList fields(std::initializer_list<std::pair<int, QString>> set)
{
    // One empty string per customer field, so any column below CustomerFieldCount can be set.
    QStringList v;
    for (int i = 0; i < CustomerFieldCount; ++i)
        v << QString();
    for (const auto& [col, text] : set)
        v[col] = text;
    return v;
}
} // namespace

TEST(CustomerLine, BuiltFromCompanyNamePartnerAddressesAndCity)
{
    struct Case {
        QStringList values;
        QString line;
    };
    // The full case shows that Country, EMail, Number and Salutation never appear in the line.
    const Case cases[] = {
        {fields({{ColCustomerName, "Gartenbau"}, {ColCustomerAdressOne, "Hauptstr. 1"}, {ColCustomerCity, "Berlin"}}),
         "Gartenbau, Hauptstr. 1, Berlin"},
        {fields({}), ""},
        {fields({{ColCustomerFirma, "Meyer GmbH"}, {ColCustomerName, "Anna Meyer"}, {ColCustomerPartner, "Herr Kurz"},
                 {ColCustomerAdressOne, "Weg 2"}, {ColCustomerAdressTwo, "Hinterhaus"}, {ColCustomerCity, "Kiel"},
                 {ColCustomerCountry, "DE"}, {ColCustomerEMail, "a@b.de"}, {ColCustomerNumber, "040"},
                 {ColCustomerSalutation, "Sehr geehrte Frau Meyer"}}),
         "Meyer GmbH, Anna Meyer, Herr Kurz, Weg 2, Hinterhaus, Kiel"},
        // A field of blanks and control characters is left out; a kept field is appended unchanged.
        {fields({{ColCustomerFirma, "Bau"}, {ColCustomerName, " \t"}, {ColCustomerCity, " Ulm "}}), "Bau,  Ulm"},
        // Only the city: the leading ", " goes.
        {fields({{ColCustomerCity, "Berlin"}}), "Berlin"},
        {fields({{ColCustomerFirma, "  Bau  "}}), "Bau"},
    };
    // The finished line is trimmed: " Ulm " loses only its trailing blank, and a lone "  Bau  "
    // becomes "Bau".
    for (const Case& c : cases)
        EXPECT_EQ(buildCustomerLine(c.values), c.line) << c.line.toStdString();
    EXPECT_EQ(customerTopLabel("Standard", "Gartenbau, Berlin"),
              QStringLiteral("Aktuelle Firma: Standard, aktueller Kunde: Gartenbau, Berlin"));
}

TEST(CustomerItemIndex, CellsThatAreNoItemSelectItemZero)
{
    // The integers -1, 0, 1 and 3 give themselves; 4, -2, an empty cell, letters and "1,5" all
    // give 0.
    const std::pair<QString, int> cases[] = {{"0", 0}, {"1", 1}, {"3", 3},  {"-1", -1}, {"4", 0},
                                             {"-2", 0}, {"", 0}, {"x", 0}, {"1,5", 0}};
    for (const auto& [cell, index] : cases)
        EXPECT_EQ(customerItemIndex(cell), index) << cell.toStdString();
}

TEST(CustomerRemark, EscapesRoundTrip)
{
    // CR becomes <#13> and LF becomes <#10>; a lone <#10> turns back into LF alone.
    EXPECT_EQ(customerRemarkToCell("Zeile 1\r\nZeile 2"), QStringLiteral("Zeile 1<#13><#10>Zeile 2"));
    EXPECT_EQ(customerRemarkToMemo("Zeile 1<#13><#10>Zeile 2"), QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_EQ(customerRemarkToMemo("a<#10>b"), QStringLiteral("a\nb"));
}

TEST(CustomerLinks, ExactTextInAnyRowHiddenIncluded)
{
    StringGrid g(InvoiceColCount, 4);
    g.setCell(ColInvoiceCustomerID, 1, "12");
    g.setCell(ColInvoiceCustomerID, 3, "7");
    g.setRowHeight(3, 0);
    // Row 3 is hidden by height 0 and is still found. "1" is not found in "12", nor "07" in "7",
    // so the match is on the whole text.
    EXPECT_TRUE(gridReferencesCustomer(g, ColInvoiceCustomerID, "7"));
    EXPECT_TRUE(gridReferencesCustomer(g, ColInvoiceCustomerID, "12"));
    EXPECT_FALSE(gridReferencesCustomer(g, ColInvoiceCustomerID, "1"));
    EXPECT_FALSE(gridReferencesCustomer(g, ColInvoiceCustomerID, "07"));
}
