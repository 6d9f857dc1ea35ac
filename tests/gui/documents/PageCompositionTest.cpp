#include "gui/documents/PageComposer.h"
#include "gui/pdf/BitmapOutput.h"

#include "support/DocumentSamples.h"
#include "support/TestSupport.h"

#include <QFile>
#include <cstring>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pages;

namespace {

const QRgb FirstColour = qRgb(230, 200, 200);
const QRgb FollowingColour = qRgb(200, 230, 200);
const QRgb LastColour = qRgb(200, 200, 230);
const QRgb White = qRgb(255, 255, 255);

QImage solid(QRgb c, int w = PageWidth, int h = PageHeight)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

PagePictures solidPictures()
{
    return {solid(FirstColour), solid(FollowingColour), solid(LastColour)};
}

QRgb px(const QImage& img, int x, int y)
{
    return img.pixel(x, y) | 0xFF000000u;
}

// Items drawn with a name, in order.
std::vector<DrawnItem> named(const ComposedDocument& c, const QString& name)
{
    std::vector<DrawnItem> out;
    for (const DrawnItem& i : c.items)
        if (i.name == name)
            out.push_back(i);
    return out;
}

const DrawnItem* find(const ComposedDocument& c, const QString& name)
{
    for (const DrawnItem& i : c.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

}  // namespace

TEST(PageTemplates, OnePageShowsTheFirstHeadAndTheLastFoot)
{
    DocumentSnapshot d;
    d.rows.firstLower = 1000;
    d.rows.thirdLower = 1200;
    auto pages = drawPageTemplates(solidPictures(), 1, true, d);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& p = pages[0];
    EXPECT_EQ(p.size(), QSize(PageWidth, PageHeight));
    EXPECT_EQ(px(p, 10, 0), FirstColour);
    EXPECT_EQ(px(p, 600, 999), FirstColour);
    EXPECT_EQ(px(p, 600, 1000), White);  // the band between is left white
    EXPECT_EQ(px(p, 600, 1199), White);
    EXPECT_EQ(px(p, 600, 1200), LastColour);
    EXPECT_EQ(px(p, 1239, 1747), LastColour);

    // The last page's foot starts above the first page's lower row: it lies over the head.
    d.rows.firstLower = 1503;
    d.rows.thirdLower = 1259;
    pages = drawPageTemplates(solidPictures(), 1, true, d);
    EXPECT_EQ(px(pages[0], 600, 1258), FirstColour);
    EXPECT_EQ(px(pages[0], 600, 1259), LastColour);
}

TEST(PageTemplates, SeveralPagesGetFirstFollowingAndLastPictures)
{
    DocumentSnapshot d;
    const auto three = drawPageTemplates(solidPictures(), 3, false, d);
    ASSERT_EQ(three.size(), 3u);
    const QRgb want[3] = {FirstColour, FollowingColour, LastColour};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(three[size_t(k)].size(), QSize(PageWidth, PageHeight));
        EXPECT_EQ(three[size_t(k)].format(), QImage::Format_RGB32);
        for (QPoint at : {QPoint(0, 0), QPoint(620, 1100), QPoint(1239, 1747)})
            EXPECT_EQ(px(three[size_t(k)], at.x(), at.y()), want[k]) << k;
    }
    const auto two = drawPageTemplates(solidPictures(), 2, false, d);
    EXPECT_EQ(px(two[0], 600, 1200), FirstColour);
    EXPECT_EQ(px(two[1], 600, 100), LastColour);
}

// A picture of another size is scaled to the raster, not copied unscaled.
TEST(PageTemplates, PicturesOfAnotherSizeAreScaledToTheRaster)
{
    QImage small = solid(FirstColour, 620, 874);
    QPainter(&small).fillRect(QRect(310, 437, 310, 437), QColor(LastColour));
    PagePictures pics{small, small, small};
    const auto pages = drawPageTemplates(pics, 1, true, DocumentSnapshot{});
    ASSERT_EQ(pages[0].size(), QSize(PageWidth, PageHeight));
    EXPECT_EQ(px(pages[0], 100, 100), FirstColour);
    EXPECT_EQ(px(pages[0], 1239, 1747), LastColour);  // the foot comes from the last picture's lower right
    EXPECT_EQ(px(pages[0], 1200, 1600), LastColour);
    const QImage big = toRaster(solid(FollowingColour, 2480, 3496));
    EXPECT_EQ(big.size(), QSize(PageWidth, PageHeight));
    EXPECT_EQ(px(big, 1239, 0), FollowingColour);
}

TEST(PageTemplates, FramesOnEveryPage)
{
    struct Case {
        const char* name;
        bool frames;
        unsigned colour;
        int width;
        int drawn;  // pixels from each edge in the frame colour
    } cases[] = {
        {"width 6", true, 0x0000FF, 6, 6},
        {"width 1", true, 0x0000FF, 1, 1},
        {"clNone draws no frame", true, 0x1FFFFFFF, 6, 0},
        {"frames off", false, 0x0000FF, 6, 0},
    };
    const QRgb red = qRgb(255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentSnapshot d;
        d.printWithFrames = c.frames;
        d.frameColor = c.colour;
        d.frameWidth = c.width;
        const auto pages = drawPageTemplates(solidPictures(), 3, false, d);
        const QRgb bg[3] = {FirstColour, FollowingColour, LastColour};
        for (int k = 0; k < 3; ++k) {
            const QImage& p = pages[size_t(k)];
            for (int i = 0; i < c.drawn; ++i) {
                EXPECT_EQ(px(p, i, 800), red);
                EXPECT_EQ(px(p, PageWidth - 1 - i, 800), red);
                EXPECT_EQ(px(p, 600, i), red);
                EXPECT_EQ(px(p, 600, PageHeight - 1 - i), red);
            }
            EXPECT_EQ(px(p, c.drawn, 800), bg[k]);
            EXPECT_EQ(px(p, PageWidth - 1 - c.drawn, 800), bg[k]);
            EXPECT_EQ(px(p, 600, c.drawn), bg[k]);
            EXPECT_EQ(px(p, 600, PageHeight - 1 - c.drawn), bg[k]);
        }
    }
}

// A sample invoice: every section at its print columns, the header at the stored positions, the
// page lines, the totals and the payment texts on the last page.
TEST(PageComposition, ColumnsHeaderPageLinesTotalsAndPaymentTexts)
{
    DocumentSnapshot d = samples::sampleDocument(true, 34);
    const ComposedDocument c = composeDocument(d, solidPictures());
    ASSERT_TRUE(c.ok);
    const int n = int(c.pages.size());
    ASSERT_EQ(n, c.layout.pageCount);
    ASSERT_GE(n, 2);
    for (const QImage& p : c.pages)
        EXPECT_EQ(p.size(), QSize(PageWidth, PageHeight));

    const int want[3][6] = {{107, 160, 611, 910, 1043}, {107, 160, 611, 779, 910, 1043}, {107, 160, 779, 910, 1043}};
    for (Group g : {Material, Earning, Strange}) {
        const GroupSpec& spec = groupSpec(g);
        for (size_t col = 0; col < spec.columns.size(); ++col) {
            const QString cell = QString::fromLatin1(spec.columns[col].prefix) + "1";
            const DrawnItem* it = find(c, cell);
            ASSERT_TRUE(it) << cell.toStdString();
            EXPECT_EQ(it->x, want[g][col]) << cell.toStdString();
            const DrawnItem* lab = find(c, QString::fromLatin1(spec.columns[col].label));
            ASSERT_TRUE(lab);
            EXPECT_EQ(lab->x, want[g][col]);
        }
        // The material heading's label also carries the page lines.
        for (const DrawnItem& h : named(c, QString::fromLatin1(spec.heading)))
            if (!h.text.contains("Seite")) {
                EXPECT_EQ(h.x, 82);
            }
        EXPECT_EQ(find(c, QString::fromLatin1(spec.sumLabel))->x, 910);
        EXPECT_EQ(find(c, QString::fromLatin1(spec.sumValue))->x, 1043);
    }
    // Print captions: "Posten" became "Pos.", the VAT labels their short forms.
    EXPECT_EQ(find(c, "lblClientMaterialPos1")->text, "Pos.");
    EXPECT_EQ(find(c, "lblClientStrangeSummTotalUST")->text, "USt. %:");
    EXPECT_EQ(find(c, "lblClientStrangeSummTotalUSTEUR")->text, "USt. EUR:");

    // Totals on the last page: labels 24 above their values.
    const DrawnItem* total = find(c, "lblClientTotal");
    const DrawnItem* net = find(c, "edtClientBottonTotal");
    ASSERT_TRUE(total && net);
    EXPECT_EQ(total->page, n);
    EXPECT_EQ(total->x, 82);
    EXPECT_EQ(net->y, total->y + 32);
    const std::pair<const char*, int> amounts[] = {{"edtClientBottonTotal", 312},
                                                   {"edtClientBottonTotalUST", 574},
                                                   {"edtClientBottonTotalUSTEUR", 716},
                                                   {"edtClientBottonTotalKomplett", 1043}};
    for (auto [name, x] : amounts) {
        const DrawnItem* it = find(c, name);
        ASSERT_TRUE(it) << name;
        EXPECT_EQ(it->x, x);
        EXPECT_EQ(it->y, net->y);
        EXPECT_EQ(it->page, n);
    }
    EXPECT_EQ(find(c, "lblClientStrangeSummTotalKomplett")->y, net->y - 24);

    // Page lines at x 32, one per page.
    const auto lines = named(c, "lblClientMaterial1");
    std::vector<QString> lineTexts;
    for (const DrawnItem& l : lines)
        if (l.text.contains("Seite")) {
            lineTexts.push_back(l.text);
            EXPECT_EQ(l.x, 32);
        }
    ASSERT_EQ(int(lineTexts.size()), n);
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(lineTexts[size_t(k - 1)], QString(" Rechnung, Seite %1 von %2").arg(k).arg(n));

    // Header fields at the rounded stored positions, page 1; the empty country paints nothing.
    const auto header = named(c, "lblHelper");
    ASSERT_EQ(header.size(), 8u);
    for (const DrawnItem& h : header)
        EXPECT_EQ(h.page, 1);
    EXPECT_EQ(header[0].text, "Praxis Dr. Weber");
    EXPECT_EQ(header[0].x, 118);  // 20 mm
    EXPECT_EQ(header[0].y, 341);  // 58 mm
    EXPECT_EQ(header[6].text, QString::fromUtf8("7. März 2024"));
    EXPECT_EQ(header[6].x, 974);  // 165 mm

    // Payment texts at their positions on the last page.
    const DrawnItem* respite = find(c, "edtClientTopCommonTopInvoiceText");
    const DrawnItem* discount = find(c, "edtClientTopCommonTopDiscountText");
    ASSERT_TRUE(respite && discount);
    EXPECT_EQ(respite->page, n);
    EXPECT_EQ(respite->x, 59);   // 10 mm
    EXPECT_EQ(respite->y, 1577);  // 268 mm
    EXPECT_EQ(discount->y, 1601);
}

// Text darkens the page only where a control stands: a right-aligned amount inside its box.
TEST(PageComposition, TextIsCombinedIntoTheBackgroundWithinItsControl)
{
    DocumentSnapshot d = samples::sampleDocument(false, 3);
    const ComposedDocument c = composeDocument(d, solidPictures());
    ASSERT_TRUE(c.ok);
    const DrawnItem* it = find(c, "edtClientTopTotalPrice1");
    ASSERT_TRUE(it);
    const QImage& page = c.pages[size_t(it->page - 1)];
    const QRgb bg = px(page, 1200, it->y + 10);  // nothing stands right of the total column
    int minX = PageWidth, maxX = -1;
    for (int y = it->y; y < it->y + 28; ++y)
        for (int x = 1035; x < 1235; ++x)
            if (px(page, x, y) != bg) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0) << "the amount left no mark";
    EXPECT_GT(minX, 1043 + 40);        // right-aligned in a 120-pixel edit
    EXPECT_LE(maxX, 1043 + 120 + 2);
    // Darkened, never lightened: AND with white keeps the background.
    for (int y = it->y; y < it->y + 28; ++y)
        for (int x = minX; x <= maxX; ++x)
            EXPECT_LE(qRed(px(page, x, y)), qRed(bg));
}

// A wage group name longer than its column is printed smaller, whole, and ends before the minutes.
TEST(PageComposition, LongWageGroupStaysInItsColumn)
{
    const QRgb white = qRgb(255, 255, 255);
    const PagePictures blank{solid(white), solid(white), solid(white)};
    for (const char* name : {"Auszubildender", "Auszubildender im dritten Lehrjahr"}) {
        SCOPED_TRACE(name);
        DocumentSnapshot d = samples::sampleDocument(true, 3);
        SnapshotRow& row = d.groups[Earning].rows[0];
        row.cells[2].text = QString::fromUtf8(name);
        row.cells[2].font.bold = true;
        row.cells[3].text.clear();  // no minutes: every mark right of the group column is the name's
        const ComposedDocument c = composeDocument(d, blank);
        ASSERT_TRUE(c.ok);
        const DrawnItem* it = find(c, "cbxClientEarningGroup1");
        ASSERT_TRUE(it);
        EXPECT_EQ(it->text, QString::fromUtf8(name));
        const QImage& page = c.pages[size_t(it->page - 1)];
        const int groupX = columnX(column::Count), minutesX = columnX(column::Units);
        int minX = PageWidth, maxX = -1;
        for (int y = it->y; y < it->y + 40; ++y)
            for (int x = groupX - 20; x < columnX(column::UnitPrice); ++x)
                if (px(page, x, y) != white) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << "the name left no mark";
        EXPECT_GE(minX, groupX);
        EXPECT_LT(maxX, minutesX - 2) << "the name runs into the minutes column";
        EXPECT_GT(maxX, minutesX - 60) << "printed no smaller than the room needs";
    }
}

TEST(PageComposition, VatPairsOnlyForANonZeroVat)
{
    for (const char* vat : {"19,00", "0,00", "abc", ""}) {
        SCOPED_TRACE(vat);
        DocumentSnapshot d = samples::sampleDocument(false, 2);
        d.totals.vat.text = QString::fromLatin1(vat);
        const ComposedDocument c = composeDocument(d, solidPictures());
        const bool shown = QString::fromLatin1(vat) == "19,00";
        EXPECT_EQ(find(c, "edtClientBottonTotalUSTEUR") != nullptr, shown);
        EXPECT_EQ(find(c, "lblClientStrangeSummTotalUST") != nullptr, shown);
        EXPECT_TRUE(find(c, "edtClientBottonTotalKomplett"));
    }
}

TEST(PageComposition, OnePageOfferAndEmptyControls)
{
    DocumentSnapshot d = samples::sampleDocument(false, 2);
    d.kind.orderConfirmation = true;
    d.showMaterial = false;
    d.groups[Earning].panelShown = false;
    d.groups[Strange].panelShown = false;
    d.groups[Material].rows[1].cells[2].text.clear();  // an empty count
    const ComposedDocument c = composeDocument(d, solidPictures());
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.pages.size(), 1u);
    EXPECT_TRUE(c.layout.onePageLayout);
    EXPECT_EQ(named(c, "lblClientMaterial1").front().text, QString::fromUtf8(" Auftragsbestätigung, Seite 1 von 1"));
    EXPECT_EQ(find(c, "lblClientMaterialPos1")->text, "Posten");  // not detailed: no "Pos."
    EXPECT_EQ(named(c, "edtClientMaterialCount1").size(), 1u);
    EXPECT_TRUE(named(c, "edtClientMaterialCount2").empty());
    EXPECT_FALSE(find(c, "edtClientTopCommonTopInvoiceText"));  // no payment texts but for invoices
    // One page: the first picture's head, the last picture's foot.
    EXPECT_EQ(px(c.pages[0], 5, 5), FirstColour);
    EXPECT_EQ(px(c.pages[0], 5, 1740), LastColour);
}

TEST(PageComposition, TooLargeFieldGivesNoPages)
{
    testsupport::ScriptedMessages messages;
    DocumentSnapshot d = samples::sampleDocument(false, 2);
    QString huge;
    for (int i = 0; i < 60; ++i)
        huge += QStringLiteral("Zeile %1\r\n").arg(i);
    huge += "Ende";
    d.groups[Material].rows[0].cells[1].text = huge;
    const ComposedDocument c = composeDocument(d, solidPictures());
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.pages.empty());
    ASSERT_FALSE(messages.infos.isEmpty());
    EXPECT_TRUE(messages.infos[0].startsWith(QString::fromUtf8("Feld zu groß, Ausgabe wird abgebrochen!Der Text:\r\n")));
    EXPECT_TRUE(messages.infos[0].endsWith("Ende"));
}

// The pages go to the PDF writer one by one: the same file as from one tall bitmap of the stacked
// pages, which the output never has to build. (Both files carry the time of writing: the clock
// stands still, so that a second ticking between the two writes changes nothing.)
TEST(PageComposition, PagesWriteTheSamePdfAsTheStackedBitmap)
{
    testsupport::ScopedClock clock;
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    const ComposedDocument c = composeDocument(samples::sampleDocument(true, 34), solidPictures());
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.pages.size(), 3u);
    ASSERT_TRUE(SavePagesAsPdf(87, c.pages, tmp.file("pages.pdf")));
    QImage tall(PageWidth, 3 * PageHeight, QImage::Format_RGB32);
    {
        QPainter p(&tall);
        for (int k = 0; k < 3; ++k)
            p.drawImage(0, k * PageHeight, c.pages[size_t(k)]);
    }
    ASSERT_TRUE(SaveBitmapAsPdf(87, tall, tmp.file("tall.pdf"), PageHeight));
    QFile a(tmp.file("pages.pdf")), b(tmp.file("tall.pdf"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The program's clock is held still, so both files carry the same dates.
    const QByteArray pages = a.readAll();
    EXPECT_TRUE(pages.startsWith("%PDF"));
    EXPECT_EQ(pages, b.readAll());
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_FALSE(SavePagesAsPdf(87, {}, tmp.file("none.pdf")));
    EXPECT_EQ(messages.infos.size(), 1);
}
