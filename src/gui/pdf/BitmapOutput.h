#pragma once
#include <QImage>
#include <QString>
#include <vector>

// Bitmap routines of the page output that work on QImage (zolmar_gui).

// Stretches `bitmap` in place to width x height: the whole source picture is scaled onto the whole
// new one (proportions are not kept). Always returns true. A null source gives a white picture of
// the new size; a width or height below 1 gives a null image.
bool ResizeBitmap(QImage& bitmap, int width, int height);

// Writes a rendered document (one tall bitmap of stacked pages) as a PDF file with one A4 page per
// slice of `sliceHeight` rows, each slice as one JPEG image of the given quality 4 mm from the page
// edges (202 x 289 mm). A bitmap not higher than one slice gives one page with the bitmap as it is;
// otherwise a partial last slice is padded white. The file is written atomically: on any failure
// the error text is shown through ui::messages().showMessage, an existing file stays as it was, and
// the result is false. The program passes quality 87 and slice height 1748. Render the page bitmap
// as Format_RGB32 (or ARGB32): other formats are converted into a full copy first.
bool SaveBitmapAsPdf(int quality, const QImage& bitmap, const QString& fileName, int sliceHeight);

// The same for a document kept as one image per page (RGB32): one PDF page per image, in order.
bool SavePagesAsPdf(int quality, const std::vector<QImage>& pages, const QString& fileName);
