#pragma once
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QVector>
#include <QWidget>
#include <optional>

// Shows a page picture of the 1240 x 1748 raster stretched into the widget. Guide lines and
// position markers are drawn over the picture when the widget paints, never into the picture, so
// the picture handed out stays exactly as loaded. Guide coordinates are raster pixels of the picture.
class PageImageView : public QWidget {
    Q_OBJECT
public:
    explicit PageImageView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    // A horizontal line across the picture at a pixel row (pen width 6); nullopt removes it.
    void setGuideLine(std::optional<int> row);
    std::optional<int> guideLine() const { return m_guideRow; }
    // Markers: a bar 160 pixels long, 20 wide, 10 pixels below each (left, top) position.
    void setMarkers(const QVector<QPointF>& positions);
    const QVector<QPointF>& markers() const { return m_markers; }

    QSize sizeHint() const override { return {307, 437}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rescale();

    QImage m_picture;
    QPixmap m_scaled;
    std::optional<int> m_guideRow;
    QVector<QPointF> m_markers;
};
