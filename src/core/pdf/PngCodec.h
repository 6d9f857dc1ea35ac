#pragma once
#include <QByteArray>
#include <QString>

// PNG pictures of the page raster, read and written with libpng. Pixels are 8-bit RGB rows without
// padding; transparent areas are laid over white when read.
namespace pngcodec {

struct RgbPicture {
    int width = 0;
    int height = 0;
    QByteArray rgb;  // width * 3 bytes per row, height rows
    bool isNull() const { return width <= 0 || height <= 0; }
};

// Size limits for decoding: a picture larger than this is refused before its pixels are allocated.
inline constexpr int MaxSide = 20000;
inline constexpr qint64 MaxPixels = 60'000'000;
inline constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

// Decodes PNG bytes; throws ZError naming `nameForMessages` for data that is no PNG, damaged or too large.
RgbPicture decodePng(const QByteArray& data, const QString& nameForMessages);
// Reads and decodes a PNG file; throws ZError naming the file.
RgbPicture readPngFile(const QString& fileName);
// Encodes 8-bit RGB as PNG; throws ZError on failure.
QByteArray encodePng(const RgbPicture& picture);
// Writes a PNG file atomically; throws ZError naming the file.
void writePngFile(const QString& fileName, const RgbPicture& picture);

}  // namespace pngcodec
