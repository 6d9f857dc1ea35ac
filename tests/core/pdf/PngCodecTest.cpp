/*
 * Exercises the PNG reader and writer in pngcodec, where a picture is a width, a height and packed
 * RGB byte triples, written to files or memory and read back. Every read failure comes back as a
 * ZError whose text names the file and gives a German cause. The helpers build inputs in memory: a
 * deterministic gradient, a tiny RGBA PNG made with libpng's simplified API, and a byte patcher
 * used to forge a PNG header.
 */
#include "core/common/Error.h"
#include "core/pdf/PngCodec.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

using namespace pngcodec;
using testsupport::TempFolder;

namespace {

RgbPicture gradient(int w, int h)
{
    RgbPicture p;
    p.width = w;
    p.height = h;
    p.rgb.resize(w * h * 3);
    // Each byte is its index times 7 modulo 251, so neighbouring bytes differ and a swapped
    // channel or shifted row would break the round-trip comparison.
    for (int i = 0; i < w * h * 3; ++i)
        p.rgb[i] = char(i * 7 % 251);
    return p;
}

// A 2 x 1 RGBA PNG: the first pixel fully transparent black, the second opaque red.
QByteArray transparentPng()
{
    png_image img;
    // libpng's simplified API needs the whole struct zeroed, the opaque pointer included, before
    // the fields below are set.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = 2;
    img.height = 1;
    img.format = PNG_FORMAT_RGBA;
    const unsigned char px[8] = {0, 0, 0, 0, 255, 0, 0, 255};
    png_alloc_size_t size = 0;
    // With no output buffer this only reports, through size, how many bytes the encoded PNG will
    // take.
    png_image_write_get_memory_size(img, size, 0, px, 0, nullptr);
    QByteArray out(qsizetype(size), 0);
    png_image_write_to_memory(&img, out.data(), &size, 0, px, 0, nullptr);
    // Shrinks the array to the byte count actually written.
    out.resize(qsizetype(size));
    return out;
}

// Writes v as four bytes, most significant first, the byte order PNG uses for its integers.
void putBigEndian(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

TEST(PngCodec, RoundTripKeepsSizeAndPixels)
{
    TempFolder t;
    const RgbPicture p = gradient(37, 11);
    writePngFile(t.file("a.png"), p);
    const RgbPicture back = readPngFile(t.file("a.png"));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.rgb, p.rgb);
}

TEST(PngCodec, TransparentAreasBecomeWhite)
{
    const RgbPicture p = decodePng(transparentPng(), "t.png");
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.rgb, QByteArray("\xFF\xFF\xFF\xFF\x00\x00", 6));
}

TEST(PngCodec, DamagedOrOversizedPicturesGiveAMessageNamingTheFile)
{
    TempFolder t;
    const QByteArray good = encodePng(gradient(8, 8));

    t.write("truncated.png", good.left(good.size() / 2));
    t.write("text.png", "kein Bild");
    QByteArray huge = good;  // IHDR claims 30000 x 30000 with a valid checksum
    putBigEndian(huge, 16, 30000);
    putBigEndian(huge, 20, 30000);
    // Width sits at byte 16 and height at byte 20, after the 8-byte signature and the chunk's
    // length and type; the CRC at byte 29 covers the 17 bytes of chunk type and 13-byte data
    // starting at byte 12, so the forged header still passes its checksum.
    putBigEndian(huge, 29, quint32(crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17)));
    t.write("huge.png", huge);

    // A folder named like a picture makes the open fail with EISDIR.
    QDir().mkpath(t.file("folder.png"));
    // Each with its cause in German: neither the picture library's English nor the system's.
    const std::pair<const char*, QString> cases[] = {
        {"truncated.png", "die Bilddaten sind beschädigt"},
        {"text.png", "keine PNG-Grafik oder eine beschädigte"},
        {"huge.png", "die Größe 30000 x 30000 Pixel ist zu groß"},  // refused before any pixel is allocated
        {"missing.png", systemErrorText(ENOENT)},
        {"folder.png", systemErrorText(EISDIR)},
    };
    for (const auto& [name, cause] : cases) {
        try {
            readPngFile(t.file(name));
            ADD_FAILURE() << name << " was read";
        } catch (const ZError& e) {
            // The expected text is the fixed German frame with the full path in quotes, followed
            // by the case's cause.
            EXPECT_EQ(e.text(), "Die Grafik \"" + t.file(name) + "\" kann nicht gelesen werden: " + cause);
        }
    }
}

// A failed write throws instead of passing silently.
TEST(PngCodec, WriteFailureIsReported)
{
    TempFolder t;
    QDir().mkpath(t.file("a.png"));  // a folder where the file should go
    EXPECT_THROW(writePngFile(t.file("a.png"), gradient(2, 2)), ZError);
}
