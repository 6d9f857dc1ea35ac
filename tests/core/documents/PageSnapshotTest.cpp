/*
 * Tests the screen-to-print side of a document: fixed column x positions and each group's column
 * order, and the swap of captions and font sizes between screen and print that can be undone. It
 * checks that applying those swaps to a DocumentSnapshot reaches labels, row cells, the totals
 * label and the header font. It also checks that building a LayoutModel takes memo heights from a
 * TextMeasure and shown or has-text flags from the texts. FixedMeasure gives fixed metrics, so
 * each expected height is a plain product.
 */
#include "core/documents/DocumentSnapshot.h"
#include <QStringList>

#include <gtest/gtest.h>

using namespace pages;

TEST(PrintColumns, ScaledOffsetsRoundHalfToEven)
{
    using namespace column;
    // Each pair holds a column offset and the x coordinate columnX must return for it.
    const std::pair<int, int> cases[] = {{Heading, 82}, {Position, 107}, {Description, 160}, {Count, 611},
                                         {Units, 779},  {UnitPrice, 910}, {Total, 1043},     {Net, 312},
                                         {VatPercent, 574}};
    for (auto [offset, x] : cases)
        EXPECT_EQ(columnX(offset), x) << offset;
    EXPECT_EQ(VatAmountX, 716);
    // Each group's columns: position and description first, the total last.
    for (Group g : {Material, Earning, Strange}) {
        const GroupSpec& spec = groupSpec(g);
        EXPECT_EQ(spec.columns.front().offset, Position);
        EXPECT_EQ(spec.columns[1].offset, Description);
        EXPECT_EQ(spec.columns.back().offset, Total);
    }
    // Only Earning's count is pinned; the loop above fixes only the first two columns and the
    // last.
    EXPECT_EQ(groupSpec(Earning).columns.size(), 6u);
    EXPECT_STREQ(groupSpec(Strange).columns[2].prefix, "edtClientTopStrangePrice");
}

TEST(PrintCaptions, SwitchAndRestore)
{
    EXPECT_EQ(printCaption("Posten", true), "Pos.");
    EXPECT_EQ(printCaption("Posten", false), "Posten");
    EXPECT_EQ(printCaption("Umsatzsteuer %:", false), "USt. %:");
    EXPECT_EQ(printCaption("Umsatzsteuer EUR:", true), "USt. EUR:");
    EXPECT_EQ(printCaption("Summe:", true), "Summe:");
    // screenCaption undoes printCaption whichever flag was passed, so every caption returns to its
    // screen text.
    for (const char* c : {"Posten", "Umsatzsteuer %:", "Umsatzsteuer EUR:", "Summe:"})
        for (bool sm : {true, false})
            EXPECT_EQ(screenCaption(printCaption(c, sm)), c);
    EXPECT_EQ(screenCaption("Pos."), "Posten");

    // Labels: 0 -> 14, then 12 -> 16; other controls only 0 -> 14. And back.
    struct Case {
        ItemKind kind;
        int screen, print;
    } cases[] = {{ItemKind::Label, 0, 14}, {ItemKind::Label, 12, 16}, {ItemKind::Label, 10, 10},
                 {ItemKind::Edit, 0, 14},  {ItemKind::Memo, 12, 12},  {ItemKind::Combo, 0, 14}};
    // Each case must map both ways: print 16 turns back into 12 only for a Label, and a Memo at 12
    // stays 12.
    for (const Case& c : cases) {
        EXPECT_EQ(printFontSize(c.kind, c.screen), c.print);
        EXPECT_EQ(screenFontSize(c.kind, c.print), c.screen);
    }
}

TEST(PrintCaptions, AppliedToEveryItemOfASnapshot)
{
    DocumentSnapshot d;
    d.groups[Material].labels = {{"lblClientMaterialPos1", ItemKind::Label, "Posten"}};
    d.groups[Material].rows = {{true, {{"p", ItemKind::Edit, "1"}, {"m", ItemKind::Memo, "Holz"}}}};
    d.totals.vatLabel = {"lblClientStrangeSummTotalUST", ItemKind::Label, "Umsatzsteuer %:", {"", 12}};
    d.showMaterial = true;
    // The swap is applied to a copy, so d keeps its screen texts for the second check below.
    DocumentSnapshot p = d;
    applyPrintCaptions(p);
    EXPECT_EQ(p.groups[Material].labels[0].text, "Pos.");
    EXPECT_EQ(p.groups[Material].labels[0].font.pointSize, 14);
    // The memo cell was built with a default font and comes out at 14, as for a size of 0.
    EXPECT_EQ(p.groups[Material].rows[0].cells[1].font.pointSize, 14);
    EXPECT_EQ(p.totals.vatLabel.text, "USt. %:");
    // vatLabel is a Label at 12, so it takes the 12 to 16 step.
    EXPECT_EQ(p.totals.vatLabel.font.pointSize, 16);
    EXPECT_EQ(p.headerFont.pointSize, 14);
    d.showMaterial = false;
    // With showMaterial false, "Posten" keeps its long form, matching printCaption("Posten",
    // false).
    applyPrintCaptions(d);
    EXPECT_EQ(d.groups[Material].labels[0].text, "Posten");
}

namespace {

// Every line 20 pixels high; a line wraps every `perLine` characters.
struct FixedMeasure : TextMeasure {
    int perLine = 40;
    int lineHeight(const FontSpec&) const override { return 20; }
    // Carriage returns are dropped and one trailing newline ignored; each remaining line counts at
    // least 1, rounded up per perLine characters, so 90 characters make 3 lines.
    int lineCount(const QString& text, const FontSpec&, int) const override
    {
        QString t = text;
        t.remove('\r');
        if (t.endsWith('\n'))
            t.chop(1);
        int n = 0;
        for (const QString& line : t.split('\n'))
            n += std::max<int>(1, int((line.size() + perLine - 1) / perLine));
        return n;
    }
    int textWidth(const QString& text, const FontSpec&) const override { return int(text.size()) * 10; }
};

PrintItem memo(const QString& text)
{
    return {"memClientTopMaterial1", ItemKind::Memo, text, {}, 400};
}

}  // namespace

TEST(LayoutModelFromSnapshot, HeightsFromTheMeasurerAndFlagsFromTheTexts)
{
    FixedMeasure fm;
    // The expected heights are 20 per line plus 8: 1 line gives 28, 2 give 48, 3 give 68.
    EXPECT_EQ(printedMemoHeight(memo("eine Zeile"), fm), 28);
    EXPECT_EQ(printedMemoHeight(memo("zwei\r\nZeilen"), fm), 48);
    // After the trailing newline is dropped the measure counts one line, yet 48 is expected, so
    // one line is added for the line being started.
    EXPECT_EQ(printedMemoHeight(memo("zwei\r\n"), fm), 48);          // room for the line being started
    EXPECT_EQ(printedMemoHeight(memo(QString(90, 'x')), fm), 68);    // wrapped
    EXPECT_EQ(printedMemoHeight(memo("Ende "), fm), 28);             // trailing blank: height of the text
    EXPECT_EQ(printedMemoHeight(memo(""), fm), 28);

    DocumentSnapshot d;
    d.groups[Material].rows = {
        {true, {{"p1", ItemKind::Edit, "1"}, memo("a\r\nb\r\nc")}},
        {false, {{"p2", ItemKind::Edit, "2"}, memo("gelöscht")}},
        {true, {{"p3", ItemKind::Edit, ""}, memo("")}},
    };
    d.groups[Earning].panelShown = false;
    // The comment exists and has text but is hidden; its height is still measured at 28.
    d.comment = {true, false, memo("Schluss")};
    const LayoutModel m = buildLayoutModel(d, fm);
    ASSERT_EQ(m.groups[Material].rows.size(), 3u);
    // Three lines, "a", "b" and "c", give 3 × 20 + 8 = 68.
    EXPECT_EQ(m.groups[Material].rows[0].memoHeight, 68);
    EXPECT_TRUE(m.groups[Material].rows[0].positionHasText);
    EXPECT_TRUE(m.groups[Material].rows[0].descriptionHasText);
    EXPECT_FALSE(m.groups[Material].rows[1].shown);
    EXPECT_FALSE(m.groups[Material].rows[2].positionHasText);
    EXPECT_FALSE(m.groups[Material].rows[2].descriptionHasText);
    EXPECT_FALSE(m.groups[Earning].panelShown);
    EXPECT_TRUE(m.comment.exists);
    EXPECT_FALSE(m.comment.shown);
    EXPECT_TRUE(m.comment.hasText);
    EXPECT_EQ(m.comment.height, 28);
    // The reminder is never set, so it does not exist and its height stays 0.
    EXPECT_FALSE(m.reminder.exists);
    EXPECT_EQ(m.reminder.height, 0);
}

TEST(RowDescriptions, TrimmedOfBlanksAndControlCharacters)
{
    // Only the ends are trimmed; a line break inside the text stays.
    EXPECT_EQ(trimmedDescription(" \t Holz \r\n"), "Holz");
    EXPECT_EQ(trimmedDescription("a\r\nb"), "a\r\nb");
    EXPECT_EQ(trimmedDescription("\r\n "), "");
}
