/*
 * Shows a page picture scaled to the widget, with a guide line and markers painted on top. The
 * loaded picture is kept as it is, and a copy scaled to the widget's current size is rebuilt only
 * when the picture or the size changes, so each paint only copies that pixmap. The guide line and
 * markers are drawn fresh on every paint. Their raster coordinates are mapped through separate
 * horizontal and vertical factors, because the picture is stretched without keeping its
 * proportions.
 */
#include "gui/options/PageImageView.h"

#include <QPainter>
#include <QPaintEvent>

PageImageView::PageImageView(QWidget* parent) : QWidget(parent)
{
    // Every paint fills the whole rectangle white first, so Qt need not clear the background
    // before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageImageView::setPicture(const QImage& picture)
{
    m_picture = picture;
    rescale();
    update();
}

void PageImageView::setGuideLine(std::optional<int> row)
{
    m_guideRow = row;
    update();
}

void PageImageView::setMarkers(const QVector<QPointF>& positions)
{
    m_markers = positions;
    update();
}

void PageImageView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    rescale();
}

void PageImageView::rescale()
{
    // With no picture, or a widget of zero size, no scaled pixmap is kept, and paint shows only
    // white and the grey frame.
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        m_scaled = QPixmap();
        return;
    }
    m_scaled = QPixmap::fromImage(
        m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PageImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_scaled.isNull())
        p.drawPixmap(0, 0, m_scaled);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull())
        return;
    // Raster pixels to widget pixels.
    const double sx = double(width()) / m_picture.width();
    const double sy = double(height()) / m_picture.height();
    p.setRenderHint(QPainter::Antialiasing);
    if (m_guideRow) {
        QPen pen(QColor(0, 0, 255));
        // The pen width follows the vertical scale with a floor of 1.5. For example, 1748 rows
        // shown 437 pixels high give sy 0.25, and 6 × 0.25 = 1.5.
        pen.setWidthF(std::max(1.5, 6 * sy));
        p.setPen(pen);
        const double y = *m_guideRow * sy;
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    if (!m_markers.isEmpty()) {
        QPen pen(QColor(0, 0, 255, 200));
        pen.setWidthF(std::max(2.0, 20 * sy));
        // Flat caps make the bar end exactly at x and x + 160 instead of running past both ends.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        for (const QPointF& m : m_markers) {
            // The bar's centre lies 10 raster rows below the position's top, so its 20-row width
            // covers rows top to top + 20.
            const double y = (m.y() + 10) * sy;
            p.drawLine(QPointF(m.x() * sx, y), QPointF((m.x() + 160) * sx, y));
        }
    }
}
