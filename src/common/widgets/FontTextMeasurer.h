#pragma once
#include "common/GridFilter.h"

#include <QFont>
#include <QFontMetrics>

class QWidget;

// Measures texts with a font, as a grid view draws them (for AutoSizeGridColumns).
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(const QFont& font) : m_metrics(font) {}
    explicit FontTextMeasurer(const QWidget& widget);

    int textWidth(const QString& text) const override { return m_metrics.horizontalAdvance(text); }
    int textHeight(const QString&) const override { return m_metrics.height(); }

private:
    QFontMetrics m_metrics;
};
