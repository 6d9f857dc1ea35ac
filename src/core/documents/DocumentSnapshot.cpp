/*
 * Turns a document snapshot into print form and into the model that pagination works on. It holds
 * the fixed column table of the three row groups, the two-way mapping of captions and font sizes
 * between screen and print, and memo heights measured in each memo's own font. applyPrintCaptions
 * rewrites a snapshot in place. buildLayoutModel then measures with the fonts the items hold at
 * that moment, so running applyPrintCaptions first is what makes those heights print heights.
 */
#include "core/documents/DocumentSnapshot.h"

#include "core/settings/PrintLayout.h"

namespace pages {

int columnX(int offset)
{
    // Example: offset 8 (Position) gives 104 × 1.025 = 106.6, which rounds to 107; offset -16
    // (Heading) gives 82.
    return pagelayout::roundHalfEven((96 + offset) * 1.025);
}

const GroupSpec& groupSpec(Group g)
{
    using namespace column;
    // Indexed by group: 0 material, 1 earning, 2 strange. Each column pairs the row-1 label with
    // the row control prefix, and every group's last column is Total, which buildLayoutModel
    // relies on. The middle columns differ: material has Count but no Units, strange has Units but
    // no Count, and earning has both.
    static const GroupSpec specs[3] = {
        {"lblClientMaterial1",
         "",
         {{"lblClientMaterialPos1", "edtClientTopMaterialPosition", Position},
          {"lblClientMaterialSmall1", "memClientTopMaterial", Description},
          {"lblClientMaterialCount1", "edtClientMaterialCount", Count},
          {"lblClientPriceForOne1", "edtClientTopPriceForOne", UnitPrice},
          {"lblClientPriceTotal1", "edtClientTopTotalPrice", Total}},
         "lblClientMaterialSummTotal",
         "edtClientTopTotalMaterialPrices"},
        {"lblClientEarning",
         "pnlClientTopEarningTop",
         {{"lblClientEarninglPos", "edtClientTopEarningPosition", Position},
          {"lblClientEarningSmall", "memClientTopEarning", Description},
          {"lblClientEarningGroup", "cbxClientEarningGroup", Count},
          {"lblClientEarningPrice", "edtClientTopEarningPrice", Units},
          {"lblClientEarningPriceForOne", "edtClientTopEarningPriceForOne", UnitPrice},
          {"lblClientEarningPriceTotal", "edtClientTopEarningTotalPrice", Total}},
         "lblClientEarningSummTotal",
         "edtClientTopTotalEarningPrices"},
        {"lblClientStrange",
         "pnlClientTopStrangeTop",
         {{"lblClientStrangePos", "edtClientTopStrangePosition", Position},
          {"lblClientStrangeSmall", "memClientTopStrange", Description},
          {"lblClientStrangePrice", "edtClientTopStrangePrice", Units},
          {"lblClientStrangePriceForOne", "edtClientTopStrangePriceForOne", UnitPrice},
          {"lblClientStrangePriceTotal", "edtClientTopStrangeTotalPrice", Total}},
         "lblClientStrangeSummTotal",
         "edtClientTopTotalStrangePrices"},
    };
    return specs[g];
}

QString printCaption(const QString& caption, bool showMaterial)
{
    // "Posten" is shortened only while material is shown, while both VAT captions are always
    // shortened. screenCaption maps "Pos." back without looking at showMaterial.
    if (showMaterial && caption == QLatin1String("Posten"))
        return QStringLiteral("Pos.");
    if (caption == QLatin1String("Umsatzsteuer %:"))
        return QStringLiteral("USt. %:");
    if (caption == QLatin1String("Umsatzsteuer EUR:"))
        return QStringLiteral("USt. EUR:");
    return caption;
}

QString screenCaption(const QString& caption)
{
    if (caption == QLatin1String("Pos."))
        return QStringLiteral("Posten");
    if (caption == QLatin1String("USt. %:"))
        return QStringLiteral("Umsatzsteuer %:");
    if (caption == QLatin1String("USt. EUR:"))
        return QStringLiteral("Umsatzsteuer EUR:");
    return caption;
}

int printFontSize(ItemKind kind, int pointSize)
{
    // A size of 0 is the default and prints as 14. A label at 12 prints at 16, while other kinds
    // keep 12. Examples: (Edit, 0) → 14, (Label, 12) → 16, (Label, 0) → 14.
    if (pointSize == 0)
        pointSize = 14;
    if (kind == ItemKind::Label && pointSize == 12)
        pointSize = 16;
    return pointSize;
}

int screenFontSize(ItemKind kind, int pointSize)
{
    // Reverses printFontSize: 14 of any kind becomes the default 0, and a label at 16 goes back to
    // 12, so (Label, 12) → 16 → 12 round-trips.
    if (pointSize == 14)
        return 0;
    if (kind == ItemKind::Label && pointSize == 16)
        return 12;
    return pointSize;
}

namespace {

void toPrint(PrintItem& item, bool showMaterial)
{
    // Only labels get their captions changed; edits, memos and combos keep their texts but still
    // get the print font size.
    if (item.kind == ItemKind::Label)
        item.text = printCaption(item.text, showMaterial);
    item.font.pointSize = printFontSize(item.kind, item.font.pointSize);
}

}  // namespace

void applyPrintCaptions(DocumentSnapshot& doc)
{
    const bool sm = doc.showMaterial;
    // The header and page-line fonts follow the label rules, so a default 0 becomes 14 and 12
    // becomes 16.
    doc.headerFont.pointSize = printFontSize(ItemKind::Label, doc.headerFont.pointSize);
    doc.pageLineFont.pointSize = printFontSize(ItemKind::Label, doc.pageLineFont.pointSize);
    toPrint(doc.reminder.memo, sm);
    toPrint(doc.comment.memo, sm);
    for (SnapshotGroup& g : doc.groups) {
        toPrint(g.heading, sm);
        for (PrintItem& l : g.labels)
            toPrint(l, sm);
        for (SnapshotRow& r : g.rows)
            for (PrintItem& c : r.cells)
                toPrint(c, sm);
        toPrint(g.sumLabel, sm);
        toPrint(g.sumValue, sm);
    }
    auto& t = doc.totals;
    for (PrintItem* i : {&t.total, &t.netLabel, &t.net, &t.vatLabel, &t.vat, &t.vatAmountLabel, &t.vatAmount,
                         &t.grossLabel, &t.gross, &doc.respiteText, &doc.discountText})
        toPrint(*i, sm);
}

// A text that ends in a blank keeps the memo's height; here that is the height of the text without
// its trailing blanks in the print font (the screen height would belong to another font).
int printedMemoHeight(const PrintItem& memo, const TextMeasure& measure)
{
    const int t = measure.lineHeight(memo.font);
    auto lines = [&](const QString& text) {
        // An empty text still counts as one line, and a measurer answer below 1 is raised to 1, so
        // no memo is measured at zero lines.
        return text.isEmpty() ? 1 : std::max(1, measure.lineCount(text, memo.font, memo.width));
    };
    if (!memo.text.endsWith(QLatin1Char(' ')))
        return memoHeight(memo.text, t, lines(memo.text), 0);
    QString stripped = memo.text;
    // Every trailing blank is chopped before measuring, so a text of only blanks ends up empty and
    // is measured as one line.
    while (stripped.endsWith(QLatin1Char(' ')))
        stripped.chop(1);
    return memoHeight(stripped, t, lines(stripped), 23);
}

namespace {

LayoutBlock blockOf(const SnapshotBlock& b, const TextMeasure& measure)
{
    LayoutBlock out;
    out.exists = b.exists;
    out.shown = b.shown;
    out.hasText = !b.memo.text.isEmpty();
    // A block that does not exist gets height 0 without its memo being measured; hasText and text
    // are still copied from it.
    out.height = b.exists ? printedMemoHeight(b.memo, measure) : 0;
    out.text = b.memo.text;
    return out;
}

}  // namespace

LayoutModel buildLayoutModel(const DocumentSnapshot& doc, const TextMeasure& measure)
{
    LayoutModel m;
    m.rows = doc.rows;
    m.kind = doc.kind;
    m.reminder = blockOf(doc.reminder, measure);
    m.comment = blockOf(doc.comment, measure);
    for (int g = 0; g < 3; ++g) {
        const SnapshotGroup& sg = doc.groups[g];
        LayoutGroup& lg = m.groups[g];
        lg.panelShown = sg.panelShown;
        lg.rows.reserve(sg.rows.size());
        for (const SnapshotRow& r : sg.rows) {
            LayoutRow row;
            row.shown = r.shown;
            // Rows with fewer than two cells take only shown and keep LayoutRow's defaults for
            // everything else.
            if (r.cells.size() >= 2) {
                row.positionHasText = !r.cells[0].text.isEmpty();
                row.descriptionHasText = !r.cells[1].text.isEmpty();
                // The last column is the row total (`groupSpec`).
                row.totalHasText = r.cells.size() > 2 && !r.cells.back().text.isEmpty();
                // The row height is that of the description memo in cell 1, in its own font and
                // width.
                row.memoHeight = printedMemoHeight(r.cells[1], measure);
                row.description = r.cells[1].text;
            }
            lg.rows.push_back(std::move(row));
        }
    }
    return m;
}

QString trimmedDescription(const QString& text)
{
    qsizetype b = 0, e = text.size();
    // Every character with code 32 or below counts as blank, tab, CR and LF included. For example
    // "\t Rohr\r\n" gives "Rohr", and an all-blank text gives an empty string.
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

}  // namespace pages
