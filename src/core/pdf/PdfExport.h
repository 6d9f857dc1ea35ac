#pragma once
// The rendered document as a PDF: one A4 page per slice of the tall page bitmap (zolmar_core).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture in memory as 32-bit words 0xffRRGGBB, one per pixel, rows `bytesPerLine` apart: the
// layout of QImage::Format_RGB32 (and of ARGB32, whose alpha is ignored).
struct Rgb32View {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
};

// Writes the bitmap as a PDF with one A4 portrait page per `sliceHeight` rows; each page carries
// its slice as a JPEG of the given quality, 4 mm from the edges (202 x 289 mm). A bitmap not
// higher than one slice gives one page with the bitmap as it is; otherwise a partial last slice
// is padded white. Any failure is shown through ui::messages().showMessage and gives false; the
// file is then not touched. True only when the file was written.
bool SaveBitmapAsPdf(int quality, const Rgb32View& bitmap, const QString& fileName, int sliceHeight);
// The same for a document kept as one picture per page: one PDF page per picture, in order.
bool SavePagesAsPdf(int quality, const std::vector<Rgb32View>& pages, const QString& fileName);

// Page geometry of the program's PDF files, in millimetres.
namespace pdfpage {
constexpr double kMargin = 4.0;
constexpr double kImageWidth = 210.0 - 2 * kMargin;
constexpr double kImageHeight = 297.0 - 2 * kMargin;
} // namespace pdfpage
