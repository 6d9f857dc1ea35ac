#include "output/BitmapOutput.h"

#include <QColor>

bool ResizeBitmap(QImage& bitmap, int width, int height)
{
    if (width < 1 || height < 1) {
        bitmap = QImage();
        return true;
    }
    if (bitmap.isNull()) {
        QImage blank(width, height, QImage::Format_RGB32);
        blank.fill(Qt::white);
        bitmap = std::move(blank);
        return true;
    }
    if (bitmap.width() == width && bitmap.height() == height)
        return true;
    // Smooth scaling averages the covered source pixels when shrinking, so thin lines of a
    // scanned letterhead survive the halving instead of dropping out.
    bitmap = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}
