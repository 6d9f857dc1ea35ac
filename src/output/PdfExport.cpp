/*
 * Turns a 32-bit bitmap into a PDF. WriteBmpSlice encodes a band of rows as an uncompressed
 * top-down BMP in memory. SaveBitmapAsPdf draws the whole bitmap, or each band of sliceHeight
 * rows, on a page of its own.
 */
#include "output/PdfExport.h"

#include "common/UiPorts.h"
#include "output/OstraPdf.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>

namespace {

// Little-endian, as BMP headers require: 0x1234 is stored as 34 12.
void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

void WriteBmpSlice(const Rgb32View& bitmap, int top, int rows, std::vector<uint8_t>& out)
{
    const int width = std::max(bitmap.width, 0);
    rows = std::max(rows, 0);
    const size_t rowBytes = size_t(width) * 4;
    const size_t headerSize = 14 + 40;
    // Example: width 100 and 10 rows give 54 + 100*4*10 = 4054 bytes. A zero width or row count
    // leaves just the header.
    out.resize(headerSize + rowBytes * size_t(rows));
    uint8_t* h = out.data();
    std::memset(h, 0, headerSize);
    h[0] = 'B';
    h[1] = 'M';
    // Header fields: file size at 2, pixel offset at 10, info-header size 40 at 14, width at 18,
    // height at 22.
    put32(h + 2, uint32_t(out.size()));
    put32(h + 10, uint32_t(headerSize));
    put32(h + 14, 40);
    put32(h + 18, uint32_t(width));
    // Example: 10 rows are stored as 0xFFFFFFF6, which is -10.
    put32(h + 22, uint32_t(-rows));  // negative height: rows run from the top
    put16(h + 26, 1);
    put16(h + 28, 32);
    put32(h + 34, uint32_t(rowBytes * size_t(rows)));
    put32(h + 38, 3780);  // 96 dpi
    put32(h + 42, 3780);
    uint8_t* dst = out.data() + headerSize;
    for (int r = 0; r < rows; ++r, dst += rowBytes) {
        const int y = top + r;
        // Rows above or below the bitmap, and every row of a bitmap without pixels, are filled
        // with white (all bytes 0xFF).
        if (y < 0 || y >= bitmap.height || !bitmap.bits) {
            std::memset(dst, 0xFF, rowBytes);
            continue;
        }
        const uint8_t* src = bitmap.bits + std::ptrdiff_t(y) * bitmap.bytesPerLine;
        // The rows are copied as 32-bit values. On a big-endian host each pixel is rewritten so
        // the file still holds little-endian bytes.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, src, rowBytes);
        } else {
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, src + size_t(x) * 4, 4);
                put32(dst + size_t(x) * 4, v);
            }
        }
    }
}

bool SaveBitmapAsPdf(int quality, const Rgb32View& bitmap, const QString& fileName, int sliceHeight)
{
    using namespace pdfpage;
    try {
        TOstrapdf pdf(quality, 0, 1, 1);
        const std::string target = QFile::encodeName(fileName).toStdString();
        pdf.SetWorkFolder(QFile::encodeName(QFileInfo(fileName).absolutePath()).toStdString());
        std::vector<uint8_t> stream;
        // One page when slicing is off (sliceHeight < 1) or the bitmap fits in one slice.
        if (sliceHeight < 1 || bitmap.height <= sliceHeight) {
            WriteBmpSlice(bitmap, 0, bitmap.height, stream);
            pdf.AddPage(2);
            pdf.DrawImage(stream, "BMP", kMargin, kMargin, kImageWidth, kImageHeight);
        } else {
            // Example: height 250 and sliceHeight 100 give tops 0, 100 and 200, so three pages;
            // the last page's rows 50 to 99 are white.
            for (int top = 0; top < bitmap.height; top += sliceHeight) {
                WriteBmpSlice(bitmap, top, sliceHeight, stream);
                pdf.AddPage(2);
                pdf.DrawImage(stream, "BMP", kMargin, kMargin, kImageWidth, kImageHeight);
            }
        }
        // The last slice buffer is freed before the PDF is written.
        stream = {};
        pdf.SaveToFile(target);
        return true;
    } catch (const std::exception& e) {
        // Any exception, from the PDF object or while building slices, is shown to the user and
        // turns into false.
        ui::messages().showMessage(QString::fromUtf8(e.what()));
        return false;
    }
}
