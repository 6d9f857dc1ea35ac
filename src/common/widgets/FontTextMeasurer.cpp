/*
 * Measures text widths by summing cached advances for each character. Characters below U+0300 are
 * cached in a vector, where -1 means not yet measured and -2 marks a control character; all other
 * characters are cached in a hash.
 */
#include "common/widgets/FontTextMeasurer.h"

#include <QWidget>

#include <cmath>

FontTextMeasurer::FontTextMeasurer(const QFont& font)
    : m_metrics(font), m_metricsF(font), m_height(m_metrics.height()), m_latin(0x300, -1.0)
{
}

FontTextMeasurer::FontTextMeasurer(const QWidget& widget) : FontTextMeasurer(widget.font()) {}

double FontTextMeasurer::advance(char16_t u) const
{
    auto it = m_other.constFind(u);
    if (it != m_other.constEnd())
        return *it;
    const double a = m_metricsF.horizontalAdvance(QChar(u));
    m_other.insert(u, a);
    return a;
}

int FontTextMeasurer::textWidth(const QString& text) const
{
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x300) {
            double& a = m_latin[u];
            if (a < 0)
                a = (u < 0x20 || (u >= 0x7F && u < 0xA0)) ? -2.0 : m_metricsF.horizontalAdvance(c);
            // A control character, surrogate or combining mark hands the whole text to
            // QFontMetrics instead of using the sum.
            if (a < -1.5)
                return m_metrics.horizontalAdvance(text);  // control characters: as the font shapes them
            sum += a;
        } else if (c.isSurrogate() || c.isMark()) {
            return m_metrics.horizontalAdvance(text);
        } else {
            sum += advance(u);
        }
    }
    // The 1e-6 tolerance keeps a sum such as 10.0000001 from rounding up to 11.
    return int(std::ceil(sum - 1e-6));
}
