/*
 * Checks the image decoders and the JPEG encoder used by the PDF export. picture() draws known
 * coloured areas in memory, and validSamples encodes that picture in each BMP, PNG, JPEG and GIF
 * variant, each with its own colour tolerance. expectPicture then samples one pixel in each area
 * of the decoded result. Further tests cut and scramble those samples, plant absurd sizes in
 * headers, and feed the encoder a sink that refuses to write past a limit.
 */
#include "core/pdf/ImageCodecs.h"

#include "support/ImageSamples.h"
#include "core/pdf/PdfExport.h"

#include <gtest/gtest.h>
#include <functional>
#include <zlib.h>

using namespace samples;
using ostra::ImageKind;

namespace {

// A 40 x 30 picture with a red band at the top, a blue band at the left and a green block.
Rgb picture()
{
    // Pixels are row-major with three bytes each, and the whole buffer starts white.
    Rgb r;
    r.width = 40;
    r.height = 30;
    r.px.assign(40 * 30 * 3, 255);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Byte offset (y·40 + x)·3; for x 2, y 20 that is 802·3 = 2406.
            uint8_t* p = &r.px[(size_t(y) * 40 + size_t(x)) * 3];
            if (y < 5)
                p[0] = 255, p[1] = 0, p[2] = 0;
            else if (x < 6)
                p[0] = 0, p[1] = 0, p[2] = 255;
            else if (x >= 20 && y >= 15)
                p[0] = 0, p[1] = 160, p[2] = 0;
        }
    return r;
}

// Compares the three 8-bit channels of 0xRRGGBB (shifts 0, 8 and 16) one by one; the top byte is
// ignored.
bool near(uint32_t got, uint32_t want, int tol)
{
    for (int s = 0; s <= 16; s += 8)
        if (std::abs(int((got >> s) & 255) - int((want >> s) & 255)) > tol)
            return false;
    return true;
}

void expectPicture(const Rgb& got, int tol)
{
    ASSERT_EQ(got.width, 40);
    ASSERT_EQ(got.height, 30);
    // One point inside each area: (10,2) in the red band, (2,20) in the blue band, (30,25) in the
    // green block, (12,10) on white.
    EXPECT_TRUE(near(got.at(10, 2), 0xFF0000, tol)) << std::hex << got.at(10, 2);
    EXPECT_TRUE(near(got.at(2, 20), 0x0000FF, tol)) << std::hex << got.at(2, 20);
    EXPECT_TRUE(near(got.at(30, 25), 0x00A000, tol)) << std::hex << got.at(30, 25);
    EXPECT_TRUE(near(got.at(12, 10), 0xFFFFFF, tol)) << std::hex << got.at(12, 10);
}

// Palette indices of picture(): 0 white, 1 red, 2 blue, 3 green.
Bytes indices()
{
    const Rgb p = picture();
    Bytes idx;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.at(x, y);
            // Only the four colours of picture() occur, so anything that is not white, red or blue
            // is green, index 3.
            idx.push_back(c == 0xFFFFFF ? 0 : c == 0xFF0000 ? 1 : c == 0x0000FF ? 2 : 3);
        }
    return idx;
}
const std::vector<uint32_t> kPalette = {0xFFFFFF, 0xFF0000, 0x0000FF, 0x00A000};

Bytes rgbOf(const Rgb& p) { return p.px; }

struct Sample {
    const char* name;
    ImageKind kind;
    Bytes file;
    // A negative tolerance marks a grey sample, which gets its own check.
    int tolerance;
};

std::vector<Sample> validSamples()
{
    const Rgb p = picture();
    Bytes grey, rgba, colormap;
    for (size_t i = 0; i < p.px.size(); i += 3) {
        // Grey weights are 3:6:1 over 10, so pure red becomes (255·3)/10 = 76.
        grey.push_back(uint8_t((p.px[i] * 3 + p.px[i + 1] * 6 + p.px[i + 2]) / 10));
        rgba.insert(rgba.end(), {p.px[i], p.px[i + 1], p.px[i + 2], 255});
    }
    for (uint32_t c : kPalette)
        colormap.insert(colormap.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    Bitmap32 b(p);
    Bytes bmp32;
    WriteBmpSlice(b.view(), 0, p.height, bmp32);
    return {
        {"bmp 8 bit", ImageKind::Bmp, bmp8(40, 30, kPalette, indices()), 0},
        {"bmp 24 bit", ImageKind::Bmp, bmpDirect(p, 24), 0},
        {"bmp 16 bit", ImageKind::Bmp, bmpDirect(p, 16), 8},
        {"bmp 32 bit top-down", ImageKind::Bmp, bmp32, 0},
        {"png rgba", ImageKind::Png, png(40, 30, PNG_FORMAT_RGBA, rgba), 0},
        {"png palette", ImageKind::Png, png(40, 30, PNG_FORMAT_RGB_COLORMAP, indices(), colormap), 0},
        {"jpeg rgb progressive", ImageKind::Jpeg, jpeg(40, 30, 3, rgbOf(p), true), 40},
        {"gif", ImageKind::Gif, gif(40, 30, kPalette, indices()), 0},
        {"gif interlaced", ImageKind::Gif, gif(40, 30, kPalette, indices(), true), 0},
        {"grey png", ImageKind::Png, png(40, 30, PNG_FORMAT_GRAY, grey), -1},
        {"grey jpeg", ImageKind::Jpeg, jpeg(40, 30, 1, grey), -1},
    };
}

void expectRejected(ImageKind kind, const Bytes& file)
{
    EXPECT_THROW(decode(kind, file), ostra::DecodeError);
}

// Reads the big-endian chunk length at chunkAt; the CRC covers the 4 type bytes plus the data and
// is stored right after the data, so for a 13-byte IHDR it sits at chunkAt + 21.
void fixPngCrc(Bytes& png, size_t chunkAt)
{
    const uint32_t len = (uint32_t(png[chunkAt]) << 24) | (png[chunkAt + 1] << 16) | (png[chunkAt + 2] << 8) | png[chunkAt + 3];
    const uint32_t crc = uint32_t(crc32(0, &png[chunkAt + 4], len + 4));
    for (int i = 0; i < 4; ++i)
        png[chunkAt + 8 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

} // namespace

TEST(ImageCodecs, EveryKindDecodesToRgb)
{
    for (const Sample& s : validSamples()) {
        SCOPED_TRACE(s.name);
        const Rgb got = decode(s.kind, s.file);
        // For grey samples the red band must have equal channels near 76, and white must stay
        // white.
        if (s.tolerance >= 0) {
            expectPicture(got, s.tolerance);
        } else {  // grey pictures come out as equal channels
            ASSERT_EQ(got.width, 40);
            const uint32_t c = got.at(10, 2);
            EXPECT_NEAR(int(c >> 16), int(c & 255), 2);
            EXPECT_NEAR(int(c >> 16), (255 * 3) / 10, 6);
            EXPECT_TRUE(near(got.at(12, 10), 0xFFFFFF, 3));
        }
    }
}

TEST(ImageCodecs, TransparencyBecomesWhite)
{
    Bytes rgba(4 * 4 * 4, 0);  // fully transparent black
    rgba[0] = 255, rgba[3] = 255;  // one opaque red pixel
    // Fully transparent pixels are blended onto white rather than kept black.
    const Rgb p = decode(ImageKind::Png, png(4, 4, PNG_FORMAT_RGBA, rgba));
    EXPECT_EQ(p.at(0, 0), 0xFF0000u);
    EXPECT_EQ(p.at(3, 3), 0xFFFFFFu);

    // The last argument makes palette index 1, red, the transparent colour.
    const Rgb g = decode(ImageKind::Gif, gif(40, 30, kPalette, indices(), false, 1));
    EXPECT_EQ(g.at(10, 2), 0xFFFFFFu);  // the red band was the transparent colour
    EXPECT_EQ(g.at(2, 20), 0x0000FFu);
}

TEST(ImageCodecs, LongGifRunsUseTheWholeDictionary)
{
    // Enough varied pixels to fill the 4096-entry table several times over.
    const int w = 300, h = 200;
    // A fixed linear congruential sequence fills 60000 indices from 5 colours, so the run repeats
    // exactly.
    Bytes idx(size_t(w) * h);
    uint32_t seed = 7;
    for (auto& v : idx) {
        seed = seed * 1103515245u + 12345u;
        v = uint8_t((seed >> 16) % 5);
    }
    const std::vector<uint32_t> pal = {0x000000, 0x102030, 0x405060, 0x708090, 0xA0B0C0};
    for (bool interlaced : {false, true}) {
        const Rgb r = decode(ImageKind::Gif, gif(w, h, pal, idx, interlaced));
        ASSERT_EQ(r.width, w);
        // Every 7th row and every 3rd column are sampled, in both scan orders.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 3)
                ASSERT_EQ(r.at(x, y), pal[idx[size_t(y) * w + x]]) << x << "," << y;
    }
}

// Every cut and many damaged bytes: the decoders answer with DecodeError or a picture, never a crash.
TEST(ImageCodecs, DamagedInputNeverCrashes)
{
    for (const Sample& s : validSamples()) {
        SCOPED_TRACE(s.name);
        // About 300 cuts per sample; a 3000-byte file is cut every 10 bytes.
        const size_t step = std::max<size_t>(1, s.file.size() / 300);
        // n stays below size − 1, so even the longest cut lacks the last two bytes and must be
        // rejected.
        for (size_t n = 0; n < s.file.size() - 1; n += step) {
            Bytes cut(s.file.begin(), s.file.begin() + long(n));
            // A BMP holds no end marker: a cut inside the pixels is still found short.
            expectRejected(s.kind, cut);
        }
        uint32_t seed = 12345;
        // 300 rounds of 4 random byte overwrites; the result is ignored, and the test fails only
        // on a crash or on an exception other than DecodeError.
        for (int round = 0; round < 300; ++round) {
            Bytes bad = s.file;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                bad[(seed >> 8) % bad.size()] = uint8_t(seed >> 24);
            }
            try {
                decode(s.kind, bad);
            } catch (const ostra::DecodeError&) {
            }
        }
    }
}

// Pictures that claim absurd sizes are refused before any pixel memory is taken.
TEST(ImageCodecs, AbsurdSizesAreRefused)
{
    Bytes bmp = bmpDirect(picture(), 24);
    // In the BMP header, width sits at offset 18 and height at 22; this plants 60000 × 60000.
    put32(bmp, 18, 60000);
    put32(bmp, 22, 60000);
    expectRejected(ImageKind::Bmp, bmp);
    put32(bmp, 18, 5000);
    // A negative height means top-down rows; the header is plausible, but the data is far too
    // short.
    put32(bmp, 22, uint32_t(-5000));
    expectRejected(ImageKind::Bmp, bmp);  // the pixels are not there
    // Extremes of a signed 32-bit width and height.
    put32(bmp, 18, 0x7FFFFFFF);
    put32(bmp, 22, 0x80000000u);
    expectRejected(ImageKind::Bmp, bmp);
    put32(bmp, 18, 40);
    put32(bmp, 22, 30);
    // Sensible size again, but the pixel-data offset at 10 points almost 4 GiB into the file.
    put32(bmp, 10, 0xFFFFFFF0u);
    expectRejected(ImageKind::Bmp, bmp);

    Bytes g = gif(40, 30, kPalette, indices());
    // The GIF logical screen width and height are the little-endian words at bytes 6 to 9.
    g[6] = g[7] = g[8] = g[9] = 0xFF;  // a 65535 x 65535 screen
    expectRejected(ImageKind::Gif, g);

    Bytes p = png(4, 4, PNG_FORMAT_GRAY, Bytes(16, 0));
    // PNG width and height are big-endian at 16 and 20, inside the IHDR chunk that starts at 8.
    for (int i = 0; i < 4; ++i)
        p[16 + size_t(i)] = p[20 + size_t(i)] = i == 1 ? 0xFF : 0;  // 65280 x 65280, IHDR at 8
    // Without a matching CRC the decoder could refuse the chunk before it ever looks at the size.
    fixPngCrc(p, 8);
    expectRejected(ImageKind::Png, p);

    Bytes j = jpeg(16, 16, 1, Bytes(256, 128));
    for (size_t i = 2; i + 8 < j.size(); ++i)
        if (j[i] == 0xFF && j[i + 1] == 0xC0) {  // SOF0: height and width 65000
            j[i + 5] = j[i + 7] = 0xFD;
            j[i + 6] = j[i + 8] = 0xE8;
            break;
        }
    expectRejected(ImageKind::Jpeg, j);
}

// Bit-field masks follow a header of 40 bytes; a header of 41 to 51 bytes still needs all three masks
// inside the file (a 59-byte file once had them read from behind its end).
TEST(ImageCodecs, BitFieldMasksBehindAShortHeaderMustBeInTheFile)
{
    // The header starts at 14, so masks after a 40-byte header would take bytes 54 to 65, past the
    // 59-byte end; larger headers up to 51 still leave them outside.
    for (uint32_t dib = 40; dib <= 51; ++dib) {
        Bytes b(59, 0);
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 2, 59);
        put32(b, 10, 55);  // the one pixel fills the last four bytes
        put32(b, 14, dib);
        put32(b, 18, 1);
        put32(b, 22, 1);
        b[26] = 1;
        b[28] = 32;
        put32(b, 30, 3);  // bit fields
        expectRejected(ImageKind::Bmp, b);
    }
}

namespace {
// A sink that keeps everything; with failAfter set, any write that would take the total past the
// limit is refused whole.
struct VectorSink : ostra::ByteSink {
    Bytes data;
    int failAfter = -1;
    bool write(const uint8_t* p, size_t n) override
    {
        if (failAfter >= 0 && data.size() + n > size_t(failAfter))
            return false;
        data.insert(data.end(), p, p + n);
        return true;
    }
};
} // namespace

TEST(ImageCodecs, EncoderWritesBaselineAndReportsSinkFailure)
{
    const Bytes bmp = bmpDirect(picture(), 24);
    auto src = ostra::decodeImage(ImageKind::Bmp, bmp.data(), bmp.size());
    VectorSink sink;
    ostra::encodeJpeg(*src, 87, sink);
    ASSERT_GT(sink.data.size(), 100u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(sink.data[0], 0xFF);
    EXPECT_EQ(sink.data[1], 0xD8);
    expectPicture(decode(ImageKind::Jpeg, sink.data), 40);

    // Limit 0 refuses the very first write, while 300 fails partway through the output; both must
    // throw EncodeError.
    const int sizes[] = {0, 300};
    for (int limit : sizes) {
        const Bytes big = bmpDirect(picture(), 24);
        auto again = ostra::decodeImage(ImageKind::Bmp, big.data(), big.size());
        VectorSink full;
        full.failAfter = limit;
        EXPECT_THROW(ostra::encodeJpeg(*again, 87, full), ostra::EncodeError);
    }
}
