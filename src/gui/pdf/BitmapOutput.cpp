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

namespace {

// The writer reads 32-bit 0xffRRGGBB words; other formats are converted once into `converted`.
Rgb32View viewOf(const QImage& image, QImage& converted)
{
    const QImage* source = &image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        converted = image.convertToFormat(QImage::Format_RGB32);
        source = &converted;
    }
    Rgb32View view;
    view.bits = source->constBits();
    view.width = source->width();
    view.height = source->height();
    view.bytesPerLine = source->bytesPerLine();
    return view;
}

}  // namespace

bool SaveBitmapAsPdf(int quality, const QImage& bitmap, const QString& fileName, int sliceHeight)
{
    QImage converted;
    return SaveBitmapAsPdf(quality, viewOf(bitmap, converted), fileName, sliceHeight);
}

bool SavePagesAsPdf(int quality, const std::vector<QImage>& pages, const QString& fileName)
{
    std::vector<QImage> converted(pages.size());
    std::vector<Rgb32View> views;
    views.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        views.push_back(viewOf(pages[i], converted[i]));
    return SavePagesAsPdf(quality, views, fileName);
}
