#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Page layout arithmetic of the options window: the 1240 x 1748 page raster of an A4 sheet,
// margins in percent of the page height, address positions in raster pixels shown in millimetres.
namespace pagelayout {

constexpr int RasterWidth = 1240;
constexpr int RasterHeight = 1748;
// Pixels per millimetre as the position edits convert typed millimetres.
constexpr double PixelsPerMmX = 5.904761904761905;  // 1240 / 210
constexpr double PixelsPerMmY = 5.885521885521886;  // 1748 / 297
// The least distance in percent between the upper and the lower margin bar.
constexpr int MarginGap = 25;

// The design's "Round": a half goes to the even neighbour.
int roundHalfEven(double value);

// Whole millimetres that a position edit shows for a stored pixel position.
int pixelsToMmLeft(double pixels);
int pixelsToMmTop(double pixels);
// Pixel position for millimetres typed into a position edit (no rounding).
double mmToPixelsLeft(double mm);
double mmToPixelsTop(double mm);
// Default pixel positions: millimetres x 1240 / 210 and x 1748 / 297.
double defaultPixelsLeft(int mm);
double defaultPixelsTop(int mm);

// The pixel row of a margin on a picture of `pictureHeight` rows.
int marginRow(int pictureHeight, int percent);
// "Oberer Rand: 112,86 Millimeter" / "Unterer Rand: 23,76 Millimeter" (distance from the bottom edge).
QString upperMarginLabel(int percent);
QString lowerMarginLabel(int percent);

// A pair of margin bars of one page.
struct MarginPair {
    int upper = 0;
    int lower = 0;
    bool operator==(const MarginPair&) const = default;
};
// The upper bar moved: the lower bar keeps the gap below it; a lower bar pushed to the end of its
// range sends the upper bar back to 75. Positions stay within 0..100.
MarginPair pushAfterUpperMoved(MarginPair p);
// The lower bar moved: the upper bar keeps the gap above it; an upper bar pushed to 0 sends the
// lower bar to 25.
MarginPair pushAfterLowerMoved(MarginPair p);

// Messages for a payment-target or discount text that lacks its placeholders (case ignored),
// in the order they are shown. The text itself is never changed.
QStringList respitePlaceholderMessages(const QString& text);
QStringList discountPlaceholderMessages(const QString& text);

// A VAT or overhead rate on leaving its edit: "" stays "", a zero becomes "", "19" becomes "19,00".
// std::nullopt when the text is no number (its message: notANumberMessage of the common formats).
std::optional<QString> formatRateText(const QString& text);

}  // namespace pagelayout
