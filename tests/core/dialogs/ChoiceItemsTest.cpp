/*
 * Tests the item lists of the two creation choices. customerCreationItems lists what can be
 * created for a customer, and sourceCreationItems lists what a new record can be based on. Each
 * returns ChoiceItems with parallel texts and codes, and resultFor maps the dialog's outcome and
 * chosen index back to a code. The rights decide which items appear, while the summary lines
 * passed in only change the texts.
 */
#include "core/dialogs/ChoiceItems.h"

#include <gtest/gtest.h>

namespace {
// Sample summary lines for a customer, an offer and an invoice, which are inserted into the item
// texts.
const QString Cust = QStringLiteral("Gartenbau, Berlin");
const QString Offer = QStringLiteral("A20240517001, Netto: 100,00");
const QString Inv = QStringLiteral("R20240517002, Netto: 50,00");
} // namespace

// Every combination of the three create rights: the allowed items in order, each with its fixed code.
TEST(CustomerCreationItems, ItemsAndCodesForEveryCombinationOfRights)
{
    const QString texts[3] = {"Ein Angebot für " + Cust + " erstellen?", "Eine Rechnung für " + Cust + " erstellen?",
                              "Ein Aufmaß für " + Cust + " erstellen?"};
    // Bits 0, 1 and 2 of mask stand for the offer, invoice and measurement rights, and every
    // combination is tried.
    for (int mask = 0; mask < 8; ++mask) {
        const bool c = mask & 1, i = mask & 2, m = mask & 4;
        const ChoiceItems items = customerCreationItems(Cust, c, i, m);
        QStringList wantTexts;
        QList<int> wantCodes;
        // The expected code is the bit position, so an item keeps its code whatever items before
        // it are missing.
        for (int k = 0; k < 3; ++k)
            if (mask & (1 << k)) {
                wantTexts << texts[k];
                wantCodes << k;
            }
        EXPECT_EQ(items.texts, wantTexts) << "rights " << mask;
        EXPECT_EQ(items.codes, wantCodes) << "rights " << mask;
    }
    // Invoices and measurements only: the first item is the invoice (1), the second the measurement (2).
    const ChoiceItems two = customerCreationItems(Cust, false, true, true);
    // resultFor returns the item's code, not its list index.
    EXPECT_EQ(two.resultFor(true, 0), 1);
    EXPECT_EQ(two.resultFor(true, 1), 2);
    // An empty customer line is inserted as it is, leaving two blanks in the text.
    EXPECT_EQ(customerCreationItems(QString(), true, false, false).texts.first(), "Ein Angebot für  erstellen?");
}

TEST(ChoiceItemsResult, CancelNoItemOrIndexOutsideGivesMinusOne)
{
    const ChoiceItems items = customerCreationItems(Cust, true, false, true);
    // With offer and measurement rights, index 1 is the measurement item, code 2.
    EXPECT_EQ(items.resultFor(true, 1), 2);
    // A cancelled dialog gives -1, whatever index it reports.
    EXPECT_EQ(items.resultFor(false, 0), -1);
    EXPECT_EQ(items.resultFor(true, -1), -1);
    EXPECT_EQ(items.resultFor(true, 2), -1);
    // An empty item list gives -1 for any index.
    EXPECT_EQ(ChoiceItems().resultFor(true, 0), -1);
}

// The source choice: which items for each combination of rights (codes in their fixed order).
TEST(SourceCreationItems, CodesForEveryCombinationOfRights)
{
    struct Case {
        bool offer, invoice, customer;
        QList<int> codes;
    };
    // Codes 3 and 4 combine the offer or the invoice with a customer, and they appear only when
    // the customer right is given as well.
    const Case cases[] = {
        {false, false, false, {}},       {true, false, false, {1}},       {false, true, false, {2}},
        {true, true, false, {1, 2}},     {false, false, true, {0}},       {true, false, true, {0, 1, 3}},
        {false, true, true, {0, 2, 4}}, {true, true, true, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        for (int lines = 0; lines < 8; ++lines) {
            const ChoiceItems items = sourceCreationItems(lines & 1 ? Cust : QString(), lines & 2 ? Offer : QString(),
                                                          lines & 4 ? Inv : QString(), c.offer, c.invoice, c.customer);
            EXPECT_EQ(items.codes, c.codes) << c.offer << c.invoice << c.customer << " lines " << lines;
            EXPECT_EQ(items.texts.size(), c.codes.size());
        }
}

// The texts of each item by which lines are empty.
TEST(SourceCreationItems, TextsByLines)
{
    struct Case {
        QString cust, offer, inv;
        QStringList texts;  // items 0..4, all rights
    };
    // Each case leaves different lines empty, and a filled line is appended in parentheses.
    const Case cases[] = {
        {Cust, Offer, Inv,
         {"Mit den Daten eines bestehenden Kunden? (" + Cust + ")",
          "Auf Grundlage eines bestehenden Angebots? (" + Offer + ")",
          "Auf Grundlage einer bestehenden Rechnung? (" + Inv + ")",
          "Auf Grundlage eines bestehenden Angebots (" + Offer + ") und eines bestehenden Kunden? (" + Cust + ")",
          "Auf Grundlage einer bestehenden Rechnung (" + Inv + ") und eines bestehenden Kunden? (" + Cust + ")"}},
        {Cust, QString(), QString(),
         {"Mit den Daten eines bestehenden Kunden? (" + Cust + ")", "Auf Grundlage eines bestehenden Angebots?",
          "Auf Grundlage einer bestehenden Rechnung?",
          "Auf Grundlage eines bestehenden Angebots und eines bestehenden Kunden? (" + Cust + ")",
          "Auf Grundlage einer bestehenden Rechnung und eines bestehenden Kunden? (" + Cust + ")"}},
        {QString(), Offer, Inv,
         {"Mit den Daten eines bestehenden Kunden?", "Auf Grundlage eines bestehenden Angebots? (" + Offer + ")",
          "Auf Grundlage einer bestehenden Rechnung? (" + Inv + ")",
          "Auf Grundlage eines bestehenden Angebots (" + Offer + ") und eines bestehenden Kunden? ",
          "Auf Grundlage einer bestehenden Rechnung (" + Inv + ") und eines bestehenden Kunden? "}},
        {QString(), QString(), QString(),
         {"Mit den Daten eines bestehenden Kunden?", "Auf Grundlage eines bestehenden Angebots?",
          "Auf Grundlage einer bestehenden Rechnung?",
          "Auf Grundlage eines bestehenden Angebots mit bestehendem Kunden?",
          "Auf Grundlage einer bestehenden Rechnung mit bestehendem Kunden?"}},
    };
    // When no line is given at all, items 3 and 4 use the shorter "mit bestehendem Kunden"
    // wording.
    for (const Case& c : cases) {
        const ChoiceItems items = sourceCreationItems(c.cust, c.offer, c.inv, true, true, true);
        ASSERT_EQ(items.texts.size(), 5);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(items.texts[k], c.texts[k]) << "item " << k;
    }
    // With the offer right only, the offer text does not depend on the customer line.
    EXPECT_EQ(sourceCreationItems(Cust, QString(), QString(), true, false, false).texts,
              QStringList{"Auf Grundlage eines bestehenden Angebots?"});
}

TEST(NonEmptyTexts, SkipsEmptyTextsKeepingOrder)
{
    // Only empty texts are dropped; a single blank still counts as text.
    EXPECT_EQ(nonEmptyTexts("A", "", "B", ""), (QStringList{"A", "B"}));
    EXPECT_EQ(nonEmptyTexts("", "", "", ""), QStringList());
    EXPECT_EQ(nonEmptyTexts(" ", "x", "y", "z"), (QStringList{" ", "x", "y", "z"}));
}
