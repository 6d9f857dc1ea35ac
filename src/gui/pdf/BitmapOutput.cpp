#include "gui/pdf/BitmapOutput.h"

#include "core/pdf/PdfExport.h"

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

bool SaveBitmapAsPdf(int quality, const QImage& bitmap, const QString& fileName, int sliceHeight)
{
    // The writer reads 32-bit 0xffRRGGBB words; other formats are converted once.
    QImage converted;
    const QImage* source = &bitmap;
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32) {
        converted = bitmap.convertToFormat(QImage::Format_RGB32);
        source = &converted;
    }
    Rgb32View view;
    view.bits = source->constBits();
    view.width = source->width();
    view.height = source->height();
    view.bytesPerLine = source->bytesPerLine();
    return SaveBitmapAsPdf(quality, view, fileName, sliceHeight);
}
