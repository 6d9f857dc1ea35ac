#include "gui/pdf/BitmapOutput.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Four quadrants in four colours, so that a stretch that drops rows or columns or shifts the
// picture shows at the corners and at the middle.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    return img;
}

void expectNear(QRgb got, QColor want)
{
    EXPECT_NEAR(qRed(got), want.red(), 8);
    EXPECT_NEAR(qGreen(got), want.green(), 8);
    EXPECT_NEAR(qBlue(got), want.blue(), 8);
}

} // namespace

TEST(ResizeBitmap, HalvesTheWholePicture)
{
    QImage img = quadrants(2480, 3496);
    ASSERT_TRUE(ResizeBitmap(img, 1240, 1748));
    ASSERT_EQ(img.size(), QSize(1240, 1748));
    expectNear(img.pixel(0, 0), QColor(255, 0, 0));
    expectNear(img.pixel(1239, 0), QColor(0, 255, 0));
    expectNear(img.pixel(0, 1747), QColor(0, 0, 255));
    expectNear(img.pixel(1239, 1747), QColor(255, 255, 0));
    // The quadrant borders land at the half of the new size.
    expectNear(img.pixel(618, 872), QColor(255, 0, 0));
    expectNear(img.pixel(621, 875), QColor(255, 255, 0));
}

TEST(ResizeBitmap, StretchesWithoutKeepingProportions)
{
    QImage img = quadrants(100, 50);
    ASSERT_TRUE(ResizeBitmap(img, 1240, 1748));
    ASSERT_EQ(img.size(), QSize(1240, 1748));
    expectNear(img.pixel(560, 800), QColor(255, 0, 0));
    expectNear(img.pixel(680, 950), QColor(255, 255, 0));
}

TEST(ResizeBitmap, NullSourceAndEmptyTarget)
{
    QImage none;
    ASSERT_TRUE(ResizeBitmap(none, 20, 10));
    ASSERT_EQ(none.size(), QSize(20, 10));
    expectNear(none.pixel(19, 9), QColor(255, 255, 255));

    QImage img = quadrants(10, 10);
    ASSERT_TRUE(ResizeBitmap(img, 0, 10));
    EXPECT_TRUE(img.isNull());
}
