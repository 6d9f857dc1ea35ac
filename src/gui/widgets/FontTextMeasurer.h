#pragma once
#include "core/lists/GridFilter.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

#include <mutex>
#include <vector>

class QWidget;

// Measures texts with a font for AutoSizeGridColumns. A width is the sum of the cached advances of
// its characters, rounded up: kerning is left out, which can only make a column a little wider
// than its text, and a list of ten thousand rows is sized in a few milliseconds. Texts with
// combining marks or characters outside the basic plane are measured as a whole.
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(const QFont& font);
    explicit FontTextMeasurer(const QWidget& widget);

    int textWidth(const QString& text) const override;
    int textHeight(const QString&) const override { return m_height; }
    // Measures the characters up to U+02FF at once; from then on texts of them are measured without
    // a lock, any others under one.
    bool prepareConcurrentUse() const override;

private:
    int advance(char16_t u) const;
    int latinAdvance(char16_t u) const;
    int wholeText(const QString& text) const;

    QFontMetrics m_metrics;
    QFontMetricsF m_metricsF;
    int m_height;
    // Advances in 1/64 pixel, rounded up, of U+0000..U+02FF: -1 until measured, -2 for control
    // characters (measured with the whole text).
    mutable std::vector<int> m_latin;
    mutable QHash<char16_t, int> m_other;
    mutable std::mutex m_lock;  // m_other and whole-text measuring
    mutable bool m_prepared = false;
};
