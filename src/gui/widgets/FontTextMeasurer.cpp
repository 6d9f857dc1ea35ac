/*
 * Measures text widths by summing per-character advances kept in 1/64-pixel fixed point.
 * Characters below U+0300 sit in a vector filled on demand, or all at once by
 * prepareConcurrentUse, and are read without the lock; other characters sit in a hash guarded by
 * the mutex. A text with control characters, surrogates or combining marks falls back to the
 * font's whole-text measure under the same mutex. The sum is rounded up to whole pixels at the
 * end.
 */
#include "gui/widgets/FontTextMeasurer.h"

#include <QWidget>

#include <cmath>

namespace {
int fixed64(double advance)
{
    // Subtracting 1e-6 stops float noise from rounding an exact value up: 7.5 px gives 480, and
    // 7.5000000001 px still gives 480.
    return int(std::ceil(advance * 64.0 - 1e-6));
}
} // namespace

FontTextMeasurer::FontTextMeasurer(const QFont& font)
    : m_metrics(font), m_metricsF(font), m_height(m_metrics.height()), m_latin(0x300, -1)
{
}

FontTextMeasurer::FontTextMeasurer(const QWidget& widget) : FontTextMeasurer(widget.font()) {}

int FontTextMeasurer::latinAdvance(char16_t u) const
{
    int& a = m_latin[u];
    if (a == -1)
        a = (u < 0x20 || (u >= 0x7F && u < 0xA0)) ? -2 : fixed64(m_metricsF.horizontalAdvance(QChar(u)));
    return a;
}

bool FontTextMeasurer::prepareConcurrentUse() const
{
    if (!m_prepared) {
        for (char16_t u = 0; u < 0x300; ++u)
            if (m_latin[u] == -1)
                latinAdvance(u);
        m_prepared = true;
    }
    return true;
}

int FontTextMeasurer::advance(char16_t u) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_other.constFind(u);
    if (it != m_other.constEnd())
        return *it;
    const int a = fixed64(m_metricsF.horizontalAdvance(QChar(u)));
    m_other.insert(u, a);
    return a;
}

int FontTextMeasurer::wholeText(const QString& text) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_metrics.horizontalAdvance(text);
}

int FontTextMeasurer::textWidth(const QString& text) const
{
    long long sum = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = p + text.size();
    for (; p != end; ++p) {
        const char16_t u = *p;
        if (u < 0x300) {
            // The slot is read first, so latinAdvance is called only for a character not yet
            // measured.
            const int a = m_latin[u] >= 0 ? m_latin[u] : latinAdvance(u);
            if (a < 0)
                return wholeText(text);  // control characters: as the font shapes them
            sum += a;
        } else if (QChar::isSurrogate(u) || QChar(u).isMark()) {
            return wholeText(text);
        } else {
            sum += advance(u);
        }
    }
    // Rounds the 1/64 sum up to pixels: 641 units give (641+63)/64 = 11.
    return int((sum + 63) / 64);
}
