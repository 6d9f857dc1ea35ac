/*
 * Tests the pure mapping functions that steer the document editor, plus the name registry they
 * rely on. The functions covered are choosing a document kind from flags, the per-kind captions
 * and storage keys, title building, the closing-panel caption and frame colours. Each test feeds
 * fixed inputs and checks the exact strings or numbers that come back, so any change to a text or
 * key in these helpers must be mirrored here.
 */
#include "core/documents/DocumentKind.h"
#include "core/documents/EditorControls.h"

#include <gtest/gtest.h>

using namespace documents;

// The flags are checked in a fixed order: order confirmation, then first reminder, then second
// reminder, then invoice. With no flag set the result is Calculation.
TEST(DocumentKindTest, FlagsDecideInTheFixedOrder)
{
    // isInvoiceKind, first reminder, second reminder, order confirmation
    EXPECT_EQ(docKindFor(true, true, true, true), DocKind::OrderConfirmation);
    // First reminder outranks second reminder when both flags are set.
    EXPECT_EQ(docKindFor(true, true, true, false), DocKind::FirstReminder);
    EXPECT_EQ(docKindFor(true, false, true, false), DocKind::SecondReminder);
    EXPECT_EQ(docKindFor(true, false, false, false), DocKind::Invoice);
    EXPECT_EQ(docKindFor(false, false, false, false), DocKind::Calculation);
    // Only these two kinds are pinned here; the other kinds' number kinds are not checked.
    EXPECT_EQ(documentNumberKind(DocKind::SecondReminder), 1);
    EXPECT_EQ(documentNumberKind(DocKind::OrderConfirmation), 0);
}

TEST(DocumentKindTest, EveryKindHasItsTexts)
{
    // One row per kind holds every text the helpers must return for it, so all kinds are checked
    // against all helpers in one loop.
    struct Row {
        DocKind kind;
        const char *tab, *label, *prefix, *failed, *dateKey, *memoKey;
    };
    const Row rows[] = {
        {DocKind::OrderConfirmation, "Auftragsbestätigung", "Angebotsnummer", "Auftragsbestätigung für ",
         "Die Auftragsdaten konnten nicht gesichert werden!", "PrintDateOrderConfirmation",
         "memClientTopReminderTopCommentsOC"},
        {DocKind::FirstReminder, "1. Mahnung", "Rechnungsnummer", "1. Mahnung für ",
         "Die 1. Mahung konnte nicht gesichert werden!", "PrintDateRemI", "memClientTopReminderTopCommentsFR"},
        {DocKind::SecondReminder, "2. Mahnung", "Rechnungsnummer", "2. Mahnung für ",
         "Die 2. Mahnung konnte nicht gesichert werden!", "PrintDateRemII", "memClientTopReminderTopCommentsSR"},
        {DocKind::Invoice, "Rechnung", "Rechnungsnummer", "Rechnung für ",
         "Die Rechnungsdaten konnten nicht gesichert werden!", "PrintDate", ""},
        {DocKind::Calculation, "Kalkulation", "Angebotsnummer:", "Kalkulation für ",
         "Die Kalkulationsdaten konnten nicht gesichert werden!", "PrintDate", ""},
    };
    for (const Row& r : rows) {
        // Tags any failure with the kind's tab caption, so the failing row can be identified.
        SCOPED_TRACE(r.tab);
        EXPECT_EQ(offerTabCaption(r.kind), QString::fromUtf8(r.tab));
        EXPECT_EQ(numberLabelText(r.kind), QString::fromUtf8(r.label));
        EXPECT_EQ(titlePrefix(r.kind), QString::fromUtf8(r.prefix));
        EXPECT_EQ(saveFailedMessage(r.kind), QString::fromUtf8(r.failed));
        EXPECT_EQ(printDateKey(r.kind), QString::fromUtf8(r.dateKey));
        EXPECT_EQ(reminderMemoKey(r.kind), QString::fromUtf8(r.memoKey));
    }
    // Every kind but the first reminder and the order confirmation reads the second reminder's text.
    EXPECT_EQ(kindTextKey(DocKind::Invoice), "memClientTopIICalcHelpSecondReminderText");
    EXPECT_EQ(kindTextKey(DocKind::FirstReminder), "memClientTopIICalcHelpFirstReminderText");
    EXPECT_TRUE(defaultKindText(DocKind::FirstReminder).contains("\r\nBitte entrichten Sie"));
}

TEST(DocumentKindTest, TitleJoinsNamesAndAddressAndDropsFileNameCharacters)
{
    // The dot after "Hauptstr" is dropped, and empty parts add no extra spaces.
    EXPECT_EQ(documentTitle(DocKind::Invoice, "Bau GmbH", "", "Hauptstr. 5", ""), "Rechnung für Bau GmbH Hauptstr 5");
    EXPECT_EQ(documentTitle(DocKind::Calculation, "", "Meier", "", "Hinterhaus"), "Kalkulation für Meier Hinterhaus");
    // The dot in the "1. Mahnung" prefix is dropped too, and a blank address part is skipped.
    EXPECT_EQ(documentTitle(DocKind::FirstReminder, "A", "B", " ", ""), "1 Mahnung für A B");
    // A blank-only name leaves just the prefix with its trailing space.
    EXPECT_EQ(documentTitle(DocKind::SecondReminder, "  ", "", "", ""), "2 Mahnung für ");
    // A slash counts as a file-name character and is removed.
    EXPECT_EQ(documentTitle(DocKind::Invoice, "A/B", "", "", ""), "Rechnung für AB");
}

TEST(DocumentKindTest, ClosingPanelCaptionFollowsTheShownParts)
{
    // When the first flag is false, the other two flags add nothing to the caption.
    EXPECT_EQ(commonPanelCaption(false, true, true), "Abschließender Kommentar");
    EXPECT_EQ(commonPanelCaption(true, false, false), "Abschließender Kommentar");
    // The second flag adds the payment target and the third adds the discount. With both set they
    // are joined by a comma and "und".
    EXPECT_EQ(commonPanelCaption(true, true, true), "Abschließender Kommentar, Zahlungsziel und Skonto");
    EXPECT_EQ(commonPanelCaption(true, false, true), "Abschließender Kommentar und Skonto");
    EXPECT_EQ(commonPanelCaption(true, true, false), "Abschließender Kommentar und Zahlungsziel");
}

TEST(DocumentKindTest, FrameColoursByExactNameAndNoneDrawsNoFrame)
{
    // Values hold blue in the high byte and red in the low byte, so red reads 0x0000FF.
    EXPECT_EQ(frameColorValue("clRed"), 0x0000FFu);
    EXPECT_EQ(frameColorValue("clNavy"), 0x800000u);
    // System colour names map to values with the high bit set.
    EXPECT_EQ(frameColorValue("clBtnFace"), 0x8000000Fu);
    EXPECT_EQ(frameColorValue("clInfoBk"), 0x80000018u);
    EXPECT_EQ(frameColorValue("clred"), 0u);  // names are case-sensitive; unknown is black
    EXPECT_EQ(frameColorValue("clNone"), ColorNone);
    EXPECT_FALSE(frameColorDraws(frameColorValue("clNone")));
    EXPECT_TRUE(frameColorDraws(frameColorValue("clBlack")));
    int r = 0, g = 0, b = 0;
    frameColorRgb(frameColorValue("clRed"), r, g, b);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 0, 0));
    // The system window colour also resolves to concrete RGB values, here white.
    frameColorRgb(frameColorValue("clWindow"), r, g, b);
    EXPECT_EQ(std::tuple(r, g, b), std::tuple(255, 255, 255));
}

TEST(DocumentKindTest, TrailingNumberAndRegistry)
{
    // Only digits at the very end count. A name without them gives 0, and so does "x0".
    EXPECT_EQ(TrailingNumber("edtClientMaterialCount12"), 12);
    EXPECT_EQ(TrailingNumber("pnlClientTopMaterialTopTop"), 0);
    EXPECT_EQ(TrailingNumber("x0"), 0);
    ControlRegistry reg;
    QObject a, b;
    reg.add("edtA", ControlKind::Edit, &a);
    reg.add("pnlB", ControlKind::Panel, &b);
    EXPECT_EQ(reg.object("pnlB"), &b);
    EXPECT_EQ(reg.object("none"), nullptr);
    // Adding a name a second time throws, even for another object.
    EXPECT_THROW(reg.add("edtA", ControlKind::Edit, &b), std::exception);
    EXPECT_THROW(reg.add("", ControlKind::Edit, &b), std::exception);
    // Entries keep the order in which they were added.
    EXPECT_EQ(reg.entries().front().name, "edtA");
}
