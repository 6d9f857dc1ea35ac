/*
 * Turns BMP, GIF, PNG and JPEG bytes into RowSource objects that hand out one row of pixels at a
 * time, and encodes any RowSource to JPEG through a ByteSink. decodeImage picks the decoder by the
 * given kind. BMP reads rows straight from the caller's buffer, which must outlive the source,
 * while GIF, PNG and JPEG decode completely into an RgbBuffer. Each decoder passes its dimensions
 * through checkPictureSize before allocating the pixel buffer and reports problems as DecodeError.
 * The libpng and libjpeg paths use setjmp/longjmp error hooks, so all library state lives in small
 * structs whose destructors free it after a jump.
 */
#include "core/pdf/ImageCodecs.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace ostra {

void checkPictureSize(int64_t width, int64_t height)
{
    // Both sides must be at least 1 and at most kMaxSide. Their product, computed in 64 bits so it
    // cannot overflow, must be at most kMaxPixels.
    if (width < 1 || height < 1)
        throw DecodeError("picture without pixels");
    if (width > kMaxSide || height > kMaxSide || uint64_t(width) * uint64_t(height) > kMaxPixels)
        throw DecodeError("picture too large");
}

namespace {

// Little-endian readers for BMP and GIF header fields.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// A picture decoded completely into RGB rows.
class RgbBuffer : public RowSource {
public:
    RgbBuffer(int w, int h)
    {
        // The buffer starts all white (0xFF), so GIF pixels that are transparent or outside the
        // image rectangle stay white.
        checkPictureSize(w, h);
        width = w;
        height = h;
        layout = PixelLayout::Rgb;
        pixels.assign(size_t(w) * size_t(h) * 3, 0xFF);
    }
    // Row y starts y*width*3 bytes in. There is no bounds check, so y must be below height.
    const uint8_t* row(int y) override { return pixels.data() + size_t(y) * size_t(width) * 3; }
    uint8_t* rowPtr(int y) { return pixels.data() + size_t(y) * size_t(width) * 3; }
    std::vector<uint8_t> pixels;
};

// ---------------------------------------------------------------------------------------------
// BMP: Windows and OS/2 device-independent bitmaps, uncompressed, 1 to 32 bits per pixel.

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Describes one colour channel of a packed BMP pixel by its bit mask. Example: mask 0x7C00
    // gives shift 10 and bits 5.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    uint8_t get(uint32_t px) const
    {
        // Channels of 8 bits or more keep their top 8 bits, and narrower ones are scaled with
        // rounding to 0..255. Example: 5 bits holding 16 gives max 31 and (16*255+15)/31 = 132. An
        // empty mask yields 0.
        if (!mask)
            return 0;
        uint32_t v = (px & mask) >> shift;
        if (bits >= 8)
            return uint8_t(v >> (bits - 8));
        uint32_t max = (1u << bits) - 1;
        return uint8_t((v * 255 + max / 2) / max);
    }
};

class BmpSource : public RowSource {
public:
    // Reads the 14-byte file header and then either the 12-byte OS/2 core header (16-bit sizes,
    // 3-byte palette entries) or a Windows header of 40 to 1024 bytes (signed 32-bit sizes, 4-byte
    // entries). A negative height means the rows are stored top to bottom.
    BmpSource(const uint8_t* data, size_t size)
    {
        // 26 bytes cover the file header and the core header; a longer header is checked against
        // size below.
        if (size < 26 || data[0] != 'B' || data[1] != 'M')
            throw DecodeError("no BMP header");
        const uint32_t pixelOffset = u32(data + 10);
        const uint32_t dibSize = u32(data + 14);
        int64_t w = 0, h = 0;
        uint32_t compression = 0, colorsUsed = 0;
        size_t paletteAt = 0, entrySize = 4;
        uint32_t masks[3] = {0, 0, 0};
        if (dibSize == 12) {
            w = u16(data + 18);
            h = u16(data + 20);
            bpp = u16(data + 24);
            paletteAt = 14 + 12;
            entrySize = 3;
        } else if (dibSize >= 40 && dibSize <= 1024 && 14 + uint64_t(dibSize) <= size) {
            w = int32_t(u32(data + 18));
            h = int32_t(u32(data + 22));
            bpp = u16(data + 28);
            compression = u32(data + 30);
            colorsUsed = u32(data + 46);
            paletteAt = 14 + dibSize;
            if (compression == 3) {  // bit fields
                // The three masks stand behind the 40 bytes of the basic header: inside a header of 52
                // bytes or more, else (also behind a header of 41 to 51 bytes) in the bytes after it.
                const size_t at = 14 + 40;
                if (size < at + 12)
                    throw DecodeError("truncated BMP masks");
                // Moves the palette start past the masks when the header is shorter than 52 bytes.
                paletteAt = std::max(paletteAt, at + 12);
                masks[0] = u32(data + at);
                masks[1] = u32(data + at + 4);
                masks[2] = u32(data + at + 8);
            }
        } else {
            throw DecodeError("unknown BMP header");
        }
        if (h < 0) {
            topDown = true;
            h = -h;
        }
        checkPictureSize(w, h);
        // Bit-field data is accepted only at 16 or 32 bits, and any other compression value is
        // refused.
        if (compression == 3 ? (bpp != 16 && bpp != 32) : compression != 0)
            throw DecodeError("compressed BMP");
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            throw DecodeError("BMP bit depth");
        width = int(w);
        height = int(h);
        // Rows are padded to whole 4-byte words. Example: width 10 at 24 bits is 240 bits, so
        // (240+31)/32 = 8 words, a stride of 32 bytes.
        stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
        // 64-bit arithmetic keeps offset plus all rows from wrapping before the comparison with
        // size.
        if (uint64_t(pixelOffset) + stride * uint64_t(height) > size)
            throw DecodeError("truncated BMP");
        pixels = data + pixelOffset;

        if (bpp <= 8) {
            // A colorsUsed of 0 means the full 2^bpp table. The table is always allocated with 256
            // black entries, so any index a pixel holds stays in range even when fewer colours are
            // stored.
            size_t count = colorsUsed ? colorsUsed : (size_t(1) << bpp);
            if (count > 256)
                throw DecodeError("BMP palette too large");
            if (paletteAt + count * entrySize > size)
                throw DecodeError("truncated BMP palette");
            palette.assign(256 * 3, 0);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* e = data + paletteAt + i * entrySize;
                // File entries are stored blue, green, red; here they are kept as RGB.
                palette[i * 3] = e[2];
                palette[i * 3 + 1] = e[1];
                palette[i * 3 + 2] = e[0];
            }
        } else if (bpp == 16 && compression == 0) {
            // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8 with the top
            // byte ignored.
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bpp == 32 && compression == 0) {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
        red = Channel(masks[0]);
        green = Channel(masks[1]);
        blue = Channel(masks[2]);

        // 24-bit rows and 32-bit rows with the standard masks already match a JPEG input layout,
        // so row() returns the file's bytes unchanged. Every other depth is converted into the RGB
        // line buffer.
        if (bpp == 24) {
            layout = PixelLayout::Bgr;
            direct = true;
        } else if (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
            layout = PixelLayout::Bgrx;
            direct = true;
        } else {
            layout = PixelLayout::Rgb;
            line.resize(size_t(width) * 3);
        }
    }

    const uint8_t* row(int y) override
    {
        // Bottom-up files store the last row first, so row y reads file row height-1-y.
        const uint8_t* src = pixels + stride * uint64_t(topDown ? y : height - 1 - y);
        if (direct)
            return src;
        // The returned pointer refers to line and is overwritten by the next call.
        uint8_t* out = line.data();
        for (int x = 0; x < width; ++x, out += 3) {
            if (bpp <= 8) {
                unsigned index;
                // At 4 bits the left pixel sits in the high nibble; at 1 bit the leftmost pixel is
                // the top bit.
                if (bpp == 8)
                    index = src[x];
                else if (bpp == 4)
                    index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                else
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                std::memcpy(out, &palette[index * 3], 3);
            } else {
                uint32_t px = bpp == 16 ? u16(src + x * 2) : u32(src + x * 4);
                out[0] = red.get(px);
                out[1] = green.get(px);
                out[2] = blue.get(px);
            }
        }
        return line.data();
    }

private:
    const uint8_t* pixels = nullptr;
    uint64_t stride = 0;
    int bpp = 0;
    bool topDown = false;
    bool direct = false;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> line;
    Channel red, green, blue;
};

// ---------------------------------------------------------------------------------------------
// GIF: the first picture of the file on its logical screen; transparent and uncovered pixels white.

class GifReader {
public:
    // Walks the GIF blocks with pos as the read cursor, and need() guards every read.
    GifReader(const uint8_t* d, size_t s) : data(d), size(s) {}

    std::unique_ptr<RowSource> decode()
    {
        // Reads the signature and the logical screen descriptor, then the global colour table when
        // flag bit 0x80 is set. Extension blocks are skipped sub-block by sub-block. A graphic
        // control extension (label 0xF9) sets the transparent index from its first sub-block when
        // bit 1 is set, and a later one overrides it. The first image descriptor ends the walk; a
        // trailer or any other byte before it is an error.
        need(13);
        if (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)
            throw DecodeError("no GIF header");
        const int screenW = u16(data + 6), screenH = u16(data + 8);
        const uint8_t flags = data[10];
        pos = 13;
        std::vector<uint8_t> globalTable;
        if (flags & 0x80)
            globalTable = readTable(flags);
        int transparent = -1;
        for (;;) {
            need(1);
            const uint8_t block = data[pos++];
            if (block == 0x21) {
                need(1);
                const uint8_t label = data[pos++];
                bool first = true;
                for (;;) {
                    need(1);
                    const size_t n = data[pos++];
                    if (n == 0)
                        break;
                    need(n);
                    if (first && label == 0xF9 && n >= 4)
                        transparent = (data[pos] & 1) ? data[pos + 3] : -1;
                    first = false;
                    pos += n;
                }
            } else if (block == 0x2C) {
                return readImage(screenW, screenH, globalTable, transparent);
            } else {
                throw DecodeError("GIF without picture");
            }
        }
    }

private:
    void need(size_t n) const
    {
        // Written so that pos + n cannot overflow: pos past size fails first, and then the
        // remaining length is compared.
        if (pos > size || size - pos < n)
            throw DecodeError("truncated GIF");
    }

    std::vector<uint8_t> readTable(uint8_t flags)
    {
        // The table holds 2^(N+1) entries of 3 bytes, N being the low three flag bits. Example:
        // N=7 gives 3<<8 = 768 bytes for 256 colours.
        const size_t bytes = 3u << ((flags & 7) + 1);
        need(bytes);
        std::vector<uint8_t> table(data + pos, data + pos + bytes);
        pos += bytes;
        return table;
    }

    std::unique_ptr<RowSource> readImage(int screenW, int screenH, const std::vector<uint8_t>& globalTable,
                                         int transparent)
    {
        need(9);
        const int left = u16(data + pos), top = u16(data + pos + 2);
        const int w = u16(data + pos + 4), h = u16(data + pos + 6);
        const uint8_t flags = data[pos + 8];
        pos += 9;
        checkPictureSize(w, h);
        std::vector<uint8_t> table = (flags & 0x80) ? readTable(flags) : globalTable;
        if (table.empty())
            throw DecodeError("GIF without colour table");
        // The canvas covers both the logical screen and the image rectangle, so an image reaching
        // past the screen still fits. Example: screen width 100 and an image at left 90 with width
        // 20 give a canvas 110 wide.
        const int canvasW = std::max(screenW, left + w), canvasH = std::max(screenH, top + h);
        auto canvas = std::make_unique<RgbBuffer>(canvasW, canvasH);  // checks the size, white

        need(1);
        const int minCodeSize = data[pos++];
        // Limits the starting code width, minCodeSize+1, to 12 bits, the widest the 4096-entry
        // table allows.
        if (minCodeSize < 1 || minCodeSize > 11)
            throw DecodeError("GIF code size");
        // All data sub-blocks are joined into one bit stream before decoding.
        std::vector<uint8_t> lzw;
        for (;;) {
            need(1);
            const size_t n = data[pos++];
            if (n == 0)
                break;
            need(n);
            lzw.insert(lzw.end(), data + pos, data + pos + n);
            pos += n;
        }
        // Exactly w*h indices are decoded; data beyond that is not read.
        std::vector<uint8_t> indices(size_t(w) * size_t(h));
        decompress(lzw, minCodeSize, indices);

        const bool interlaced = flags & 0x40;
        const size_t colours = table.size() / 3;
        // Interlaced rows arrive in four passes, starting at rows 0, 4, 2 and 1 with steps 8, 8, 4
        // and 2. r counts decoded rows, and y is the row within the image. Example: h=10 fills
        // rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        int y = 0, pass = 0;
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int r = 0; r < h; ++r) {
            uint8_t* out = canvas->rowPtr(top + y) + size_t(left) * 3;
            const uint8_t* in = indices.data() + size_t(r) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const unsigned index = in[x];
                // Transparent indices and indices beyond the table leave the white background.
                if (int(index) != transparent && index < colours)
                    std::memcpy(out + size_t(x) * 3, &table[index * 3], 3);
            }
            if (!interlaced) {
                ++y;
            } else {
                y += step[pass];
                while (y >= h && pass < 3) {
                    ++pass;
                    y = start[pass];
                }
            }
        }
        return canvas;
    }

    // Variable-width LZW as used by GIF: codes are read least significant bit first, clear resets
    // the width and the dictionary, and end stops. Each string is rebuilt by following prefix
    // links down to a root code while pushing suffixes on a stack, and is then emitted in reverse.
    // A code equal to next, not yet in the table, is the previous string plus its own first byte.
    static void decompress(const std::vector<uint8_t>& in, int minCodeSize, std::vector<uint8_t>& out)
    {
        const int clear = 1 << minCodeSize, endCode = clear + 1;
        std::vector<uint16_t> prefix(4096, 0);
        std::vector<uint8_t> suffix(4096, 0), stack(4097);
        for (int i = 0; i < clear; ++i)
            suffix[i] = uint8_t(i);
        int codeSize = minCodeSize + 1, next = endCode + 1, prev = -1;
        uint8_t first = 0;
        size_t bitPos = 0, written = 0;
        const size_t totalBits = in.size() * 8;
        // Decoding stops once out is full, so trailing codes and a missing end code are tolerated.
        while (written < out.size()) {
            if (bitPos + codeSize > totalBits)
                throw DecodeError("truncated GIF data");
            int code = 0;
            for (int b = 0; b < codeSize; ++b, ++bitPos)
                code |= ((in[bitPos >> 3] >> (bitPos & 7)) & 1) << b;
            if (code == clear) {
                codeSize = minCodeSize + 1;
                next = endCode + 1;
                prev = -1;
                continue;
            }
            if (code == endCode)
                break;
            // The first code after a clear must be a literal; it starts the string without adding
            // a table entry.
            if (prev < 0) {
                if (code >= clear)
                    throw DecodeError("damaged GIF data");
                out[written++] = first = uint8_t(code);
                prev = code;
                continue;
            }
            const int inCode = code;
            size_t sp = 0;
            if (code == next) {
                stack[sp++] = first;
                code = prev;
            } else if (code > next) {
                throw DecodeError("damaged GIF data");
            }
            while (code >= clear) {
                // The chain length is capped at 4096, so a cyclic table from damaged data cannot
                // overrun the stack.
                if (sp >= 4096)
                    throw DecodeError("damaged GIF data");
                stack[sp++] = suffix[code];
                code = prefix[code];
            }
            first = uint8_t(code);
            stack[sp++] = first;
            while (sp > 0 && written < out.size())
                out[written++] = stack[--sp];
            // The table stops growing at 4096 entries, and the width grows by one when next
            // reaches the current limit, up to 12 bits. Example: with minCodeSize 8, width 9
            // becomes 10 once next reaches 512.
            if (next < 4096) {
                prefix[next] = uint16_t(prev);
                suffix[next] = first;
                ++next;
                if (next == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }
            prev = inCode;
        }
        if (written < out.size())
            throw DecodeError("GIF data ends early");
    }

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// ---------------------------------------------------------------------------------------------
// PNG through libpng: every colour type becomes RGB, alpha laid over white.

struct PngContext {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t n)
{
    // libpng read callback over the in-memory buffer. A short read goes through png_error, which
    // ends in the long jump of pngError.
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (ctx->pos > ctx->size || ctx->size - ctx->pos < n)
        png_error(png, "truncated");
    std::memcpy(out, ctx->data + ctx->pos, n);
    ctx->pos += n;
}

// Jumps back to the setjmp in runPng instead of returning; warnings are dropped.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Everything that libpng allocates lives here, so that a long jump out of libpng leaks nothing.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<RgbBuffer> image;
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    bool tooLarge = false;
    // info is passed only when it was created.
    ~PngDecode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool runPng(PngDecode& d, PngContext& ctx)
{
    // Returns false on any libpng error, through the long jump, or when the size check fails, and
    // sets tooLarge only in that second case. The transforms expand palettes and low-depth grey,
    // cut 16-bit samples to 8 bits, turn grey into RGB and add an opaque alpha where none exists.
    // Every row therefore ends as 4-byte RGBA, which the rowbytes check confirms.
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &ctx, pngRead);
    png_set_user_limits(d.png, kMaxSide, kMaxSide);
    png_read_info(d.png, d.info);
    const png_uint_32 w = png_get_image_width(d.png, d.info), h = png_get_image_height(d.png, d.info);
    if (w < 1 || h < 1 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide) || uint64_t(w) * h > kMaxPixels) {
        d.tooLarge = true;
        return false;
    }
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image deinterlace Adam7 images into full rows.
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != size_t(w) * 4)
        return false;
    d.rgba.resize(size_t(w) * size_t(h) * 4);
    d.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        d.rows[y] = d.rgba.data() + size_t(y) * size_t(w) * 4;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);
    return true;
}

std::unique_ptr<RowSource> decodePng(const uint8_t* data, size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw DecodeError("no PNG header");
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!d.png)
        throw DecodeError("libpng");
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        throw DecodeError("libpng");
    PngContext ctx{data, size, 0};
    if (!runPng(d, ctx))
        throw DecodeError(d.tooLarge ? "picture too large" : "damaged PNG");
    const int w = int(png_get_image_width(d.png, d.info)), h = int(png_get_image_height(d.png, d.info));
    auto image = std::make_unique<RgbBuffer>(w, h);
    const uint8_t* in = d.rgba.data();
    uint8_t* out = image->pixels.data();
    // Alpha is blended over white per channel with rounding: (c*a + 255*(255-a) + 127)/255.
    // Example: c=0 and a=128 give (32385+127)/255 = 127.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i, in += 4, out += 3) {
        const unsigned a = in[3];
        for (int c = 0; c < 3; ++c)
            out[c] = uint8_t((in[c] * a + 255 * (255 - a) + 127) / 255);
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// JPEG through libjpeg-turbo. Errors jump back to us; a file that ends early is an error.

struct JpegError {
    // mgr must come first: cinfo->err points at it, and jpegErrorExit casts that pointer back to
    // the whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->text);
    longjmp(err->jump, 1);
}

void jpegEmit(j_common_ptr cinfo, int level)
{
    // A truncated file is filled up with grey by the library; we refuse it instead.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(cinfo);
}

void jpegSilent(j_common_ptr) {}

struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::unique_ptr<RgbBuffer> image;
    std::vector<uint8_t> cmykLine;
    // Stays false until jpeg_create_decompress has run, so the destructor never destroys an
    // uncreated struct.
    bool created = false;
    bool tooLarge = false;
    ~JpegDecode()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

bool runJpeg(JpegDecode& d, const uint8_t* data, size_t size)
{
    // CMYK and YCCK files are decoded as CMYK and converted line by line; everything else is
    // decoded straight into the RGB buffer rows. max_memory_to_use caps what libjpeg may allocate
    // for this image at 512 MiB.
    if (setjmp(d.err.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    const int64_t w = d.cinfo.image_width, h = d.cinfo.image_height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || uint64_t(w) * uint64_t(h) > kMaxPixels) {
        d.tooLarge = true;
        return false;
    }
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d.cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_start_decompress(&d.cinfo);
    d.image = std::make_unique<RgbBuffer>(int(w), int(h));
    if (cmyk)
        d.cmykLine.resize(size_t(w) * 4);
    // When an Adobe marker was seen, the raw values are used as they are; otherwise each is taken
    // as 255 minus the value. Each output channel is the colour value times the black value over
    // 255. Example: 200 and 128 give 200*128/255 = 100.
    const bool inverted = d.cinfo.saw_Adobe_marker;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        uint8_t* out = d.image->rowPtr(int(d.cinfo.output_scanline));
        JSAMPROW target = cmyk ? d.cmykLine.data() : out;
        // A scanline count other than 1 ends the decode as damaged.
        if (jpeg_read_scanlines(&d.cinfo, &target, 1) != 1)
            return false;
        if (cmyk) {
            const uint8_t* p = d.cmykLine.data();
            for (int64_t x = 0; x < w; ++x, p += 4, out += 3) {
                const unsigned c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1],
                               y = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
                out[0] = uint8_t(c * k / 255);
                out[1] = uint8_t(m * k / 255);
                out[2] = uint8_t(y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

std::unique_ptr<RowSource> decodeJpeg(const uint8_t* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw DecodeError("no JPEG header");
    // The decode state lives on the heap, outside runJpeg's frame, so it survives the long jump
    // and is freed by the destructor of JpegDecode.
    auto d = std::make_unique<JpegDecode>();
    d->cinfo.err = jpeg_std_error(&d->err.mgr);
    d->err.mgr.error_exit = jpegErrorExit;
    d->err.mgr.emit_message = jpegEmit;
    d->err.mgr.output_message = jpegSilent;
    if (!runJpeg(*d, data, size))
        throw DecodeError(d->tooLarge ? "picture too large" : std::string("damaged JPEG: ") + d->err.text);
    return std::move(d->image);
}

// ---------------------------------------------------------------------------------------------
// Encoder.

struct SinkDestination {
    // mgr comes first, so cinfo->dest can be cast back to this struct. Output is gathered in
    // buffer and passed to sink in chunks.
    jpeg_destination_mgr mgr;
    ByteSink* sink;
    std::vector<uint8_t> buffer;
    bool failed = false;
};

void destInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    d->mgr.next_output_byte = d->buffer.data();
    d->mgr.free_in_buffer = d->buffer.size();
}

boolean destEmpty(j_compress_ptr cinfo)
{
    // Called when the buffer is full: writes all of it and hands the whole buffer back. A write
    // failure is only recorded, so compression continues, later writes are skipped and encodeJpeg
    // throws afterwards.
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    if (!d->failed && !d->sink->write(d->buffer.data(), d->buffer.size()))
        d->failed = true;
    d->mgr.next_output_byte = d->buffer.data();
    d->mgr.free_in_buffer = d->buffer.size();
    return TRUE;
}

void destTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    // Only the filled part, the buffer size minus the free bytes, is written at the end.
    const size_t n = d->buffer.size() - d->mgr.free_in_buffer;
    if (!d->failed && n > 0 && !d->sink->write(d->buffer.data(), n))
        d->failed = true;
}

struct JpegEncode {
    jpeg_compress_struct cinfo;
    JpegError err;
    SinkDestination dest;
    bool created = false;
    ~JpegEncode()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

// Returns 0 on success, 1 for a library error, 2 when the source threw (rethrown by the caller).
int runEncode(JpegEncode& e, RowSource& source, int quality, std::exception_ptr& sourceError)
{
    // Each PixelLayout maps to the libjpeg-turbo colour space with the same byte order, so BMP
    // rows are fed without conversion. A source that throws is caught and reported as 2, and the
    // compressor is then freed by the destructor of JpegEncode.
    if (setjmp(e.err.jump))
        return 1;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    e.cinfo.dest = &e.dest.mgr;
    e.cinfo.image_width = JDIMENSION(source.width);
    e.cinfo.image_height = JDIMENSION(source.height);
    switch (source.layout) {
    case PixelLayout::Rgb:
        e.cinfo.input_components = 3;
        e.cinfo.in_color_space = JCS_RGB;
        break;
    case PixelLayout::Bgr:
        e.cinfo.input_components = 3;
        e.cinfo.in_color_space = JCS_EXT_BGR;
        break;
    case PixelLayout::Bgrx:
        e.cinfo.input_components = 4;
        e.cinfo.in_color_space = JCS_EXT_BGRX;
        break;
    case PixelLayout::Xrgb:
        e.cinfo.input_components = 4;
        e.cinfo.in_color_space = JCS_EXT_XRGB;
        break;
    }
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW row = nullptr;
        try {
            // The const_cast is needed because jpeg_write_scanlines takes non-const rows.
            row = const_cast<JSAMPROW>(source.row(int(e.cinfo.next_scanline)));
        } catch (...) {
            sourceError = std::current_exception();
            return 2;
        }
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return 0;
}

} // namespace

std::unique_ptr<RowSource> decodeImage(ImageKind kind, const uint8_t* data, size_t size)
{
    // Null or empty input is refused before any decoder runs. The BMP source keeps pointing into
    // data.
    if (!data || size == 0)
        throw DecodeError("no data");
    switch (kind) {
    case ImageKind::Bmp:
        return std::make_unique<BmpSource>(data, size);
    case ImageKind::Png:
        return decodePng(data, size);
    case ImageKind::Jpeg:
        return decodeJpeg(data, size);
    case ImageKind::Gif:
        return GifReader(data, size).decode();
    }
    throw DecodeError("unknown kind");
}

void encodeJpeg(RowSource& source, int quality, ByteSink& sink)
{
    // Quality and size are checked before libjpeg is set up, and output goes to sink through a 256
    // KiB buffer. Errors are reported in this order: a source exception is rethrown as it is, then
    // a library error becomes an EncodeError with its text, and a failed sink write comes last.
    if (quality < 1 || quality > 100)
        throw EncodeError("JPEG quality must lie between 1 and 100");
    checkPictureSize(source.width, source.height);
    auto e = std::make_unique<JpegEncode>();
    e->cinfo.err = jpeg_std_error(&e->err.mgr);
    e->err.mgr.error_exit = jpegErrorExit;
    e->err.mgr.output_message = jpegSilent;
    e->dest.sink = &sink;
    e->dest.buffer.resize(256 * 1024);
    e->dest.mgr.init_destination = destInit;
    e->dest.mgr.empty_output_buffer = destEmpty;
    e->dest.mgr.term_destination = destTerm;
    std::exception_ptr sourceError;
    const int result = runEncode(*e, source, quality, sourceError);
    if (result == 2)
        std::rethrow_exception(sourceError);
    if (result == 1)
        throw EncodeError(std::string("JPEG: ") + e->err.text);
    if (e->dest.failed)
        throw EncodeError("write failed");
}

} // namespace ostra
