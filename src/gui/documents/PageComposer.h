#pragma once
#include "core/documents/DocumentSnapshot.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

// Page composition: a document snapshot painted onto page images of the 1240 x 1748 raster, one
// image per page (RGB32, 96 dpi): the page backgrounds and frames, the header fields at their
// stored positions, the page lines and every section at the print columns. Pagination decides
// where things go (core/documents/Pagination.h); nothing is allocated for pages before the page
// count is settled.
namespace pages {

inline constexpr int PageWidth = 1240;
inline constexpr int PageHeight = 1748;

// The pictures of the first, the following and the last page.
struct PagePictures {
    QImage first, following, last;
};

// A picture on the page raster: 1240 x 1748 RGB32; a picture of another size is scaled to it.
QImage toRaster(const QImage& picture);

// The font of a spec as painted on a page (points at 96 dpi).
QFont printFont(const FontSpec& spec);

// Measures texts in their print fonts on a 96-dpi page; memo lines wrap at the memo's width less
// its margins.
class PageTextMeasure : public TextMeasure {
public:
    int lineHeight(const FontSpec& font) const override;
    int lineCount(const QString& text, const FontSpec& font, int width) const override;
    int textWidth(const QString& text, const FontSpec& font) const override;
};

// A text painted on a page, for tests and the look of things.
struct DrawnItem {
    QString name;
    QString text;
    int page = 0;  // 1-based
    int x = 0, y = 0;  // top left on its page
};

struct ComposedDocument {
    bool ok = false;            // false: a field was too large or no page count came out
    std::vector<QImage> pages;  // one image per page
    LayoutOutcome layout;
    std::vector<DrawnItem> items;
};

// Backgrounds and frames of `pageCount` pages: a single-page document shows the first picture's
// head (rows 0 .. firstLower) and the last picture's foot (rows thirdLower .. end), white between;
// otherwise the first, following and last pictures.
std::vector<QImage> drawPageTemplates(const PagePictures& pictures, int pageCount, bool onePageLayout,
                                      const DocumentSnapshot& doc);

// Lays the document out (its print captions and fonts applied to a copy) and paints its pages.
ComposedDocument composeDocument(const DocumentSnapshot& doc, const PagePictures& pictures);

}  // namespace pages
