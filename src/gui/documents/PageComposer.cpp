/*
 * Turns a DocumentSnapshot into page images. composeDocument applies print captions to a copy,
 * builds a layout model measured by PageTextMeasure and paginates it. When that succeeds, it
 * drives drawDocument with a PagePainter as the LayoutSink. PageTemplates makes each page's
 * background from the pictures, merged head and foot for a one-page layout, plus an optional
 * frame. PagePainter creates pages from those templates as drawing reaches them, and finish adds
 * the rest. Each text is drawn black on a white scratch band and ANDed into its page. Fonts and
 * metrics are cached per thread.
 */
#include "gui/documents/PageComposer.h"

#include "core/common/Formats.h"
#include "core/documents/DocumentKind.h"
#include "core/settings/PrintLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <optional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>

namespace pages {

namespace {

constexpr int DotsPerMeter = 3780;  // 96 dpi
constexpr int EditMargin = 2;       // a borderless edit's text margin
constexpr int MemoMargin = 4;       // a borderless memo's document margin
constexpr int BandSlack = 8;        // scratch rows above and below a control's box
constexpr int MinFittedPointSize = 8;  // the smallest size a text is shrunk to so that it fits its column

// The pixels are left uninitialised; callers fill or overwrite them.
QImage blankPage()
{
    QImage img(PageWidth, PageHeight, QImage::Format_RGB32);
    img.setDotsPerMeterX(DotsPerMeter);
    img.setDotsPerMeterY(DotsPerMeter);
    return img;
}

// A 96-dpi device for font metrics.
const QPaintDevice* metricsDevice()
{
    // Built once on first use; every font metric is taken against this image so measures match the
    // page raster.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(DotsPerMeter);
        img.setDotsPerMeterY(DotsPerMeter);
        return img;
    }();
    return &device;
}

// Fonts and metrics of the few font specs a document uses, made once each.
struct CachedFont {
    FontSpec spec;
    QFont font;
    QFontMetrics metrics;
};

// Linear search by spec equality. Entries are heap-allocated, so returned references survive later
// push_backs. Once more than 64 specs are stored, the whole cache is emptied before adding.
const CachedFont& cachedFont(const FontSpec& spec)
{
    // thread_local: each thread measures with its own fonts and metrics.
    thread_local std::vector<std::unique_ptr<CachedFont>> cache;
    for (const auto& c : cache)
        if (c->spec == spec)
            return *c;
    if (cache.size() > 64)
        cache.clear();
    QFont f = printFont(spec);
    cache.push_back(std::make_unique<CachedFont>(
        CachedFont{spec, f, QFontMetrics(f, const_cast<QPaintDevice*>(metricsDevice()))}));
    return *cache.back();
}

const QFontMetrics& metricsOf(const FontSpec& spec)
{
    return cachedFont(spec).metrics;
}

// Drops every carriage return and one trailing newline: "a\r\nb\r\n" becomes "a\nb".
QString memoText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

// Never below 1: a width of 5 gives 5 - 8 = -3, clamped to 1.
int wrapWidth(int width)
{
    return std::max(1, width - 2 * MemoMargin);
}

}  // namespace

QImage toRaster(const QImage& picture)
{
    QImage out;
    // A missing picture gives a white page instead of an empty image.
    if (picture.isNull()) {
        out = blankPage();
        out.fill(Qt::white);
        return out;
    }
    // A picture of the exact raster size is only converted; any other size is stretched, ignoring
    // aspect ratio.
    if (picture.width() == PageWidth && picture.height() == PageHeight)
        out = picture.convertToFormat(QImage::Format_RGB32);
    else
        out = picture.convertToFormat(QImage::Format_RGB32)
                  .scaled(PageWidth, PageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDotsPerMeterX(DotsPerMeter);
    out.setDotsPerMeterY(DotsPerMeter);
    return out;
}

QFont printFont(const FontSpec& spec)
{
    // An empty family takes the application font, and a size of 0 or less becomes 14 points.
    QFont f = spec.family.isEmpty() ? QGuiApplication::font() : QFont(spec.family);
    f.setPointSize(spec.pointSize > 0 ? spec.pointSize : 14);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    return f;
}

int PageTextMeasure::lineHeight(const FontSpec& font) const
{
    return metricsOf(font).height();
}

int PageTextMeasure::lineCount(const QString& text, const FontSpec& font, int width) const
{
    const QString t = memoText(text);
    // An empty memo still takes one line.
    if (t.isEmpty())
        return 1;
    const QFontMetrics& fm = metricsOf(font);
    // The 1 << 20 height keeps the box from limiting the wrap. The line count is the rounded
    // height over line spacing: 50 px at 17 px spacing gives (50 + 8) / 17 = 3.
    const QRect r = fm.boundingRect(QRect(0, 0, wrapWidth(width), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, t);
    return std::max(1, (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
}

int PageTextMeasure::textWidth(const QString& text, const FontSpec& font) const
{
    return metricsOf(font).horizontalAdvance(text);
}

namespace {

// The pictures on the raster, and the background of any page k of a document.
class PageTemplates {
public:
    // The following picture is rasterised only when more than two pages exist. The one-page
    // background applies only when the layout asks for it and exactly one page results. A frame
    // colour is kept only when frames are on and the colour draws.
    PageTemplates(const PagePictures& pictures, int pageCount, bool onePageLayout, const DocumentSnapshot& doc)
        : first_(toRaster(pictures.first)), following_(pageCount > 2 ? toRaster(pictures.following) : QImage()),
          last_(toRaster(pictures.last)), pageCount_(pageCount), onePage_(onePageLayout && pageCount == 1), doc_(doc)
    {
        if (doc.printWithFrames && documents::frameColorDraws(doc.frameColor)) {
            int r = 0, g = 0, b = 0;
            documents::frameColorRgb(doc.frameColor, r, g, b);
            frame_ = qRgb(r, g, b);
        }
    }

    QImage page(int k) const
    {
        QImage page;
        if (onePage_) {
            // The head of the first picture and the foot of the last, white between.
            page = first_.copy();
            const int head = std::clamp(doc_.rows.firstLower, 0, PageHeight);
            const int foot = std::clamp(doc_.rows.thirdLower, 0, PageHeight);
            QPainter p(&page);
            // Source mode makes the white fill replace the pixels rather than blend with them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRect(0, head, PageWidth, PageHeight - head), Qt::white);
            // The foot is copied over the white, from row thirdLower to the page bottom of the
            // last picture.
            p.drawImage(QPoint(0, foot), last_, QRect(0, foot, PageWidth, PageHeight - foot));
        } else {
            // Page 1 is always the first picture, so a single page outside the one-page layout
            // uses it. With two pages, the following picture is never needed.
            page = k == 1 ? first_.copy() : k == pageCount_ ? last_.copy() : following_.copy();
        }
        if (frame_ && doc_.frameWidth > 0) {
            // The pen's outer edge on the page's edge: strips of the pen's width along all four sides.
            const QColor c = QColor::fromRgb(*frame_);
            // The width is capped at half the page height. E.g. frameWidth 10 paints 10-pixel
            // strips inside each edge.
            const int w = std::min(doc_.frameWidth, PageHeight / 2);
            QPainter p(&page);
            p.fillRect(QRect(0, 0, PageWidth, w), c);
            p.fillRect(QRect(0, PageHeight - w, PageWidth, w), c);
            p.fillRect(QRect(0, 0, w, PageHeight), c);
            p.fillRect(QRect(PageWidth - w, 0, w, PageHeight), c);
        }
        return page;
    }

private:
    QImage first_, following_, last_;
    int pageCount_;
    bool onePage_;
    // A reference: the templates must not outlive the snapshot they were made from.
    const DocumentSnapshot& doc_;
    std::optional<QRgb> frame_;
};

}  // namespace

std::vector<QImage> drawPageTemplates(const PagePictures& pictures, int pageCount, bool onePageLayout,
                                      const DocumentSnapshot& doc)
{
    const PageTemplates templates(pictures, pageCount, onePageLayout, doc);
    std::vector<QImage> pages;
    // A count of 0 or less yields an empty vector.
    pages.reserve(size_t(std::max(pageCount, 0)));
    for (int k = 1; k <= pageCount; ++k)
        pages.push_back(templates.page(k));
    return pages;
}

namespace {

// Paints the placements of the drawing pass. Each control is drawn as its borderless face into a
// white scratch image at its place and combined into the page with a bitwise AND, so white leaves
// the background as it is and text darkens it.
class PagePainter : public LayoutSink {
public:
    // Pages are made from their templates when the walk reaches them, so that each page is still
    // warm in the cache while its texts are combined into it.
    PagePainter(const DocumentSnapshot& doc, const LayoutModel& model, const PageTemplates& templates, int pageCount,
                std::vector<QImage>& pages, std::vector<DrawnItem>& items)
        : doc_(doc), model_(model), templates_(templates), pageCount_(pageCount), pages_(pages), items_(items)
    {
        pages_.reserve(size_t(pageCount));
    }

    // The pages the walk did not reach (none when the layout holds).
    void finish()
    {
        // Pages are numbered from 1, so the next page to add is size() + 1.
        while (int(pages_.size()) < pageCount_)
            pages_.push_back(templates_.page(int(pages_.size()) + 1));
    }
    ~PagePainter() override
    {
        // Painting on the scratch image is ended here, before the members are destroyed.
        if (painter_.isActive())
            painter_.end();
    }

    void headerFields() override
    {
        // Nine header fields; `positions` holds field i's x at 2i and y at 2i + 1. Empty texts are
        // skipped. Adress3 is added bold, and Adress4 bold and underlined, on top of the header
        // font.
        for (int i = 0; i < 9; ++i) {
            const QString& text = doc_.header[size_t(i)];
            if (text.isEmpty())
                continue;
            FontSpec f = doc_.headerFont;
            f.bold = f.bold || i == Adress3 || i == Adress4;
            f.underline = f.underline || i == Adress4;
            const int x = pagelayout::roundHalfEven(doc_.positions[size_t(2 * i)]);
            const int y = pagelayout::roundHalfEven(doc_.positions[size_t(2 * i + 1)]);
            paintLabel(QStringLiteral("lblHelper"), text, f, x, y);
        }
    }

    void pageLine(int pageNo, int pageCount, int x, int y) override
    {
        paintLabel(QStringLiteral("lblClientMaterial1"), pageLineText(doc_.kind, pageNo, pageCount), doc_.pageLineFont,
                   x, y);
    }

    void textBlock(Block block, int x, int y) override
    {
        if (block == Block::Reminder)
            paint(doc_.reminder.memo, x, y, model_.reminder.height);
        else
            paint(doc_.comment.memo, x, y, model_.comment.height);
    }

    // Headings take the heading column and no memo height or right limit.
    void groupHeading(Group g, int y) override { paint(doc_.groups[g].heading, columnX(column::Heading), y); }

    void columnLabels(Group g, int y) override
    {
        const auto& spec = groupSpec(g);
        const auto& labels = doc_.groups[g].labels;
        // Labels beyond the group's column count, or columns beyond the labels, are ignored.
        for (size_t c = 0; c < labels.size() && c < spec.columns.size(); ++c)
            paint(labels[c], columnX(spec.columns[c].offset), y);
    }

    void row(Group g, int rowIndex, int y) override
    {
        const auto& spec = groupSpec(g);
        const auto& cells = doc_.groups[g].rows[size_t(rowIndex)].cells;
        // Every cell of a row gets the memo height that pagination measured for the row.
        const int memoHeight = model_.groups[g].rows[size_t(rowIndex)].memoHeight;
        for (size_t c = 0; c < cells.size() && c < spec.columns.size(); ++c) {
            // A left-aligned text ends before the next column starts.
            const int nextX = c + 1 < spec.columns.size() ? columnX(spec.columns[c + 1].offset) : 0;
            paint(cells[c], columnX(spec.columns[c].offset), y, memoHeight, nextX);
        }
    }

    void sumLine(Group g, int y) override
    {
        paint(doc_.groups[g].sumLabel, columnX(column::UnitPrice), y);
        paint(doc_.groups[g].sumValue, columnX(column::Total), y);
    }

    void totalLabel(int y) override { paint(doc_.totals.total, columnX(column::Heading), y); }

    // Labels sit 24 px above their amounts. The VAT columns are painted only when the VAT text
    // parses as a nonzero German number; zero or unparsable text shows the net alone.
    void totalAmounts(int y) override
    {
        const auto& t = doc_.totals;
        const int lab = y - 24;
        paint(t.netLabel, columnX(column::Net), lab);
        paint(t.net, columnX(column::Net), y);
        const auto vat = parseGermanNumber(t.vat.text.trimmed());
        if (vat && *vat != 0.0) {
            paint(t.vatLabel, columnX(column::VatPercent), lab);
            paint(t.vat, columnX(column::VatPercent), y);
            paint(t.vatAmountLabel, column::VatAmountX, lab);
            paint(t.vatAmount, column::VatAmountX, y);
        }
    }

    void grossAmount(int y) override
    {
        paint(doc_.totals.grossLabel, columnX(column::Total), y - 24);
        paint(doc_.totals.gross, columnX(column::Total), y);
    }

    void paymentTexts(int pageCount) override
    {
        // The top of the last page in document rows: pageHeight 1700 and 3 pages give 3400.
        const int top = (pageCount - 1) * doc_.rows.pageHeight;
        auto at = [&](const PrintItem& item, HeaderField f) {
            paint(item, pagelayout::roundHalfEven(doc_.positions[size_t(2 * f)]),
                  top + pagelayout::roundHalfEven(doc_.positions[size_t(2 * f + 1)]));
        };
        if (doc_.showRespiteText)
            at(doc_.respiteText, Respite);
        if (doc_.showDiscountText)
            at(doc_.discountText, Discount);
    }

private:
    // A label is painted as a borderless edit 1.2 times as wide as its caption.
    void paintLabel(const QString& name, const QString& text, const FontSpec& font, int x, int y)
    {
        PrintItem item;
        item.name = name;
        item.kind = ItemKind::Label;
        item.text = text;
        item.font = font;
        paint(item, x, y);
    }

    // `memoHeight`: the height pagination measured for a memo. `rightLimit` (> 0): where the next
    // column starts; a left-aligned one-line text that would run into it is printed in a smaller
    // font, at the least MinFittedPointSize, and cut with "…" only when even that is too wide.
    void paint(const PrintItem& item, int x, int y, int memoHeight = 0, int rightLimit = 0)
    {
        // Empty texts are skipped before any page is created for them.
        if (item.text.isEmpty())
            return;
        // A page height of 0 or less falls back to the raster height. E.g. y = 1800 at 1748 gives
        // page index 1 and localY 52. Negative y, or a page beyond the count, is dropped.
        const int pageHeight = doc_.rows.pageHeight > 0 ? doc_.rows.pageHeight : PageHeight;
        const int page = y / pageHeight;
        if (y < 0 || page >= pageCount_)
            return;
        // Pages are created in order up to this one, so `pages_` stays indexed by page.
        while (int(pages_.size()) <= page)
            pages_.push_back(templates_.page(int(pages_.size()) + 1));
        const int localY = y - page * pageHeight;
        const CachedFont* cf = &cachedFont(item.font);
        const QFontMetrics& fm = cf->metrics;

        QRect box;
        int flags = Qt::TextDontClip;
        QString text = item.text;
        switch (item.kind) {
        case ItemKind::Memo: {
            // The memo box is at least 2 * MemoMargin + 1 wide and 23 high before the margins are
            // taken off.
            box = QRect(x, localY, std::max(item.width, 2 * MemoMargin + 1), std::max(memoHeight, 23));
            text = memoText(item.text);
            flags |= Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
            box.adjust(MemoMargin, MemoMargin, -MemoMargin, -MemoMargin);
            break;
        }
        case ItemKind::Label:
        case ItemKind::Edit:
        case ItemKind::Combo: {
            int width = item.width;
            if (item.kind == ItemKind::Label)
                width = pagelayout::roundHalfEven(fm.horizontalAdvance(item.text) * 1.2);
            // At least the font height plus 6, so a taller font is not cut by a small stored
            // height.
            const int h = std::max(item.height, fm.height() + 6);
            const Align a = item.kind == ItemKind::Edit ? item.align : Align::Left;
            // Fitting applies only to left-aligned edits and combos whose limit lies right of x.
            // The font shrinks a point at a time: 12 tries 11, 10, 9, 8. The text is elided only
            // if it is still too wide at 8.
            if (rightLimit > x && a == Align::Left && item.kind != ItemKind::Label) {
                width = std::min(width, rightLimit - x);
                const int room = std::max(1, width - 2 * EditMargin);
                FontSpec smaller = item.font;
                while (cf->metrics.horizontalAdvance(text) > room && smaller.pointSize > MinFittedPointSize) {
                    --smaller.pointSize;
                    cf = &cachedFont(smaller);
                }
                if (cf->metrics.horizontalAdvance(text) > room)
                    text = cf->metrics.elidedText(text, Qt::ElideRight, room);
            }
            box = QRect(x, localY, std::max(width, 2 * EditMargin + 1), h);
            box.adjust(EditMargin, 0, -EditMargin, 0);
            flags |= Qt::AlignVCenter | (a == Align::Right    ? Qt::AlignRight
                                         : a == Align::Center ? Qt::AlignHCenter
                                                              : Qt::AlignLeft);
            break;
        }
        }
        // The scratch band holds the rows around the box; it is white everywhere outside a drawing.
        const int bandTop = box.top() - BandSlack;
        const int bandHeight = box.height() + 2 * BandSlack;
        ensureScratch(bandHeight);
        painter_.setFont(cf->font);
        painter_.setPen(Qt::black);
        QRectF drawn;
        painter_.drawText(QRectF(box.translated(0, -bandTop)), flags, text, &drawn);
        const QRect band(0, 0, PageWidth, bandHeight);
        // Only the text's own rectangle matters: white leaves the page as it is.
        const QRect ink = drawn.toAlignedRect().adjusted(-3, -3, 3, 3) & band;
        const QRect onPage = ink.translated(0, bandTop) & QRect(0, 0, PageWidth, PageHeight);
        if (!onPage.isEmpty())
            andInto(pages_[size_t(page)], onPage, bandTop);
        // A wider area is whitened again, so the band is white for the next text.
        painter_.fillRect(drawn.toAlignedRect().adjusted(-8, -8, 8, 8) & band, Qt::white);
        // The item keeps its full text, not the elided one, with a 1-based page and its y on that
        // page.
        items_.push_back({item.name, item.text, page + 1, x, localY});
    }

    // A white scratch band as wide as a page and at least `rows` high.
    void ensureScratch(int rows)
    {
        // The band is reused when tall enough. Otherwise painting must end before its device is
        // replaced, and the new band is at least 256 rows.
        if (scratch_.height() >= rows)
            return;
        if (painter_.isActive())
            painter_.end();
        scratch_ = QImage(PageWidth, std::max(rows, 256), QImage::Format_RGB32);
        scratch_.setDotsPerMeterX(DotsPerMeter);
        scratch_.setDotsPerMeterY(DotsPerMeter);
        scratch_.fill(Qt::white);
        painter_.begin(&scratch_);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }

    // page &= scratch over `area` (page rows); scratch row 0 is page row `bandTop`.
    void andInto(QImage& page, const QRect& area, int bandTop)
    {
        // White (all bits set) ANDed with a page pixel leaves it as it is, and dark text darkens
        // it. SSE2 handles four pixels per step, and the scalar loop does the rest.
        for (int row = area.top(); row <= area.bottom(); ++row) {
            const quint32* __restrict src =
                reinterpret_cast<const quint32*>(scratch_.constScanLine(row - bandTop)) + area.left();
            quint32* __restrict dst = reinterpret_cast<quint32*>(page.scanLine(row)) + area.left();
            const int n = area.width();
            int i = 0;
#ifdef __SSE2__
            for (; i + 4 <= n; i += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(a, b));
            }
#endif
            for (; i < n; ++i)
                dst[i] &= src[i];
        }
    }

    const DocumentSnapshot& doc_;
    const LayoutModel& model_;
    const PageTemplates& templates_;
    int pageCount_;
    std::vector<QImage>& pages_;
    std::vector<DrawnItem>& items_;
    QImage scratch_;
    QPainter painter_;
};

}  // namespace

ComposedDocument composeDocument(const DocumentSnapshot& screenDoc, const PagePictures& pictures)
{
    ComposedDocument out;
    // A copy, so the print captions never touch the caller's snapshot.
    DocumentSnapshot doc = screenDoc;
    applyPrintCaptions(doc);
    const PageTextMeasure measure;
    const LayoutModel model = buildLayoutModel(doc, measure);
    out.layout = layoutForOutput(model);
    // On a failed layout, no page is made and `ok` stays false.
    if (!out.layout.ok)
        return out;
    const PageTemplates templates(pictures, out.layout.pageCount, out.layout.onePageLayout, doc);
    int drawn = 0;
    {
        PagePainter painter(doc, model, templates, out.layout.pageCount, out.pages, out.items);
        drawn = drawDocument(model, out.layout, painter);
        painter.finish();
    }
    // The document counts as composed only when drawDocument reports every paginated page drawn.
    out.ok = drawn == out.layout.pageCount;
    return out;
}

}  // namespace pages
