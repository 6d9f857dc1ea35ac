/*
 * Converts between the 1240 x 1748 page raster and millimetres, turns margin percents into pixel
 * rows and labels, keeps the two margin bars of a page apart, and checks the texts the options
 * window edits. Left values scale by 210 mm over 1240 pixels and top values by 297 mm over 1748,
 * and all rounding goes through roundHalfEven. The functions keep no state.
 */
#include "core/settings/PrintLayout.h"

#include "core/common/Formats.h"

#include <algorithm>
#include <cmath>

namespace pagelayout {

int roundHalfEven(double value)
{
    // The current rounding mode is to-nearest-even; nearbyint follows it.
    return int(std::nearbyint(value));
}

// Example: 666 pixels give 666 / 1240 x 210 = 112.79, shown as 113 mm; the top variant divides by
// 1748 and multiplies by 297.
int pixelsToMmLeft(double pixels) { return roundHalfEven(pixels / 1240.0 * 210.0); }
int pixelsToMmTop(double pixels) { return roundHalfEven(pixels / 1748.0 * 297.0); }
double mmToPixelsLeft(double mm) { return mm * PixelsPerMmX; }
double mmToPixelsTop(double mm) { return mm * PixelsPerMmY; }
double defaultPixelsLeft(int mm) { return double(mm) * 1240.0 / 210.0; }
double defaultPixelsTop(int mm) { return double(mm) * 1748.0 / 297.0; }

// Example: a 500-row picture at 25 percent gives row 125; on a 10-row picture 2.5 rounds to the
// even 2.
int marginRow(int pictureHeight, int percent) { return roundHalfEven(double(pictureHeight) / 100.0 * double(percent)); }

QString upperMarginLabel(int percent)
{
    // One percent of the page height is 2.97 mm, so 38 percent gives 112.86.
    return QStringLiteral("Oberer Rand: ") + formatAmount(double(percent) * 2.97) + QStringLiteral(" Millimeter");
}

QString lowerMarginLabel(int percent)
{
    // Measured from the bottom edge: 92 percent gives 297 - 273.24 = 23.76.
    return QStringLiteral("Unterer Rand: ") + formatAmount(297.0 - double(percent) * 2.97) + QStringLiteral(" Millimeter");
}

static int clampPercent(int v) { return std::clamp(v, 0, 100); }

MarginPair pushAfterUpperMoved(MarginPair p)
{
    p.upper = clampPercent(p.upper);
    p.lower = clampPercent(p.lower);
    // Example: upper 30 and lower 40 give lower 55; upper 80 and lower 90 push lower to 100, so
    // upper falls back to 75.
    if (p.lower < p.upper + MarginGap) {
        p.lower = clampPercent(p.upper + MarginGap);
        if (p.lower >= 100)
            p.upper = 100 - MarginGap;
    }
    return p;
}

// The page turned upside down: the lower bar becomes the upper one, measured from the other end.
static MarginPair turned(MarginPair p) { return {100 - clampPercent(p.lower), 100 - clampPercent(p.upper)}; }

// The same rule as for the upper bar, applied from the bottom of the page.
MarginPair pushAfterLowerMoved(MarginPair p) { return turned(pushAfterUpperMoved(turned(p))); }

QStringList respitePlaceholderMessages(const QString& text)
{
    QStringList r;
    // Case is ignored, so "[TAGE]" also counts; an empty list means there is nothing to show.
    if (!text.contains(QStringLiteral("[Tage]"), Qt::CaseInsensitive))
        r << QStringLiteral(
            "Der Textteil \"[Tage]\" dient als Platzhalter für die Anzahl der Tage, die als Zahlungsziel vorgesehen "
            "sind. Aus \"Zahlen Sie binnen [Tage] Tagen\" wird z. B. \"Zahlung Sie binnen 14 Tagen\". Bitte erwägen "
            "Sie, den Text entsprechend zu gestalten.");
    return r;
}

QStringList discountPlaceholderMessages(const QString& text)
{
    QStringList r;
    if (!text.contains(QStringLiteral("[Tage]"), Qt::CaseInsensitive))
        r << QStringLiteral(
            "Der Textteil \"[Tage]\" dient als Platzhalter für die Anzahl der Tage, die für das Skonto vorgesehen "
            "sind. Aus \"Bei Zahlung binnen [Tage] Tagen\" wird z. B. \"Bei Zahlung binnen 14 Tagen\". Bitte "
            "erwägen Sie, den Text entsprechend zu gestalten.");
    if (!text.contains(QStringLiteral("[Skonto]"), Qt::CaseInsensitive))
        r << QStringLiteral(
            "Der Textteil \"[Skonto]\" dient als Platzhalter für den Skonto, der gewährt wird. Aus \"wird [Skonto] "
            "Prozent Skonto gewährt.\" wird z. B. \"wird 3 Prozent Skonto gewährt.\". Bitte erwägen Sie, den Text "
            "entsprechend zu gestalten.");
    return r;
}

std::optional<QString> formatRateText(const QString& text)
{
    // The empty test comes before trimming, so text of blanks only goes to the parser; a parsed
    // zero is cleared too, so the edit then shows nothing.
    if (text.isEmpty())
        return QString();
    const std::optional<double> x = parseGermanNumber(text.trimmed());
    if (!x)
        return std::nullopt;
    if (*x == 0.0)
        return QString();
    return formatAmount(*x);
}

}  // namespace pagelayout
