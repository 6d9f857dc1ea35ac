/*
 * Writes small BMP, PNG, JPEG and GIF files from pixels held in memory, and decode reads any of
 * them back through ostra::decodeImage as plain RGB triples, so tests can compare pixels with
 * Rgb::at. Going the other way, Bitmap32 turns an Rgb picture into 0xffRRGGBB words, wordsView
 * exposes such words as an Rgb32View, and WriteBmpSlice writes a band of rows from that view as a
 * 32-bit BMP. The BMP headers are written byte by byte with the little-endian helpers put16 and
 * put32.
 */
#pragma once
// Small picture files of every input kind, made in memory for the decoder and writer tests.
#include "core/pdf/ImageCodecs.h"
#include "core/pdf/PdfExport.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace samples {

using Bytes = std::vector<uint8_t>;

// A picture as RGB triples.
struct Rgb {
    int width = 0, height = 0;
    Bytes px;
    // Packs a pixel as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 give 0x123456. Callers must stay
    // within the picture, because the index is not checked.
    uint32_t at(int x, int y) const
    {
        const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

inline void put16(Bytes& b, size_t at, uint32_t v)
{
    // Little-endian, as BMP fields are stored: the low byte comes first.
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v)
{
    // 0x12345678 is written as the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

inline Rgb decode(ostra::ImageKind kind, const Bytes& file)
{
    // The decoder's rows can be in any of four pixel layouts; the loop below turns each of them
    // into RGB order so that results from different formats compare equally.
    auto src = ostra::decodeImage(kind, file.data(), file.size());
    Rgb r;
    r.width = src->width;
    r.height = src->height;
    r.px.resize(size_t(r.width) * size_t(r.height) * 3);
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* row = src->row(y);
        uint8_t* out = &r.px[size_t(y) * size_t(r.width) * 3];
        for (int x = 0; x < r.width; ++x, out += 3) {
            switch (src->layout) {
            case ostra::PixelLayout::Rgb:
                std::memcpy(out, row + x * 3, 3);
                break;
            case ostra::PixelLayout::Bgr:
                out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
                break;
            // Four bytes per pixel; the fourth byte of each pixel is skipped.
            case ostra::PixelLayout::Bgrx:
                out[0] = row[x * 4 + 2], out[1] = row[x * 4 + 1], out[2] = row[x * 4];
                break;
            case ostra::PixelLayout::Xrgb:
                // Four bytes per pixel with the unused byte first, so the three bytes after it are
                // already R, G, B.
                std::memcpy(out, row + x * 4 + 1, 3);
                break;
            }
        }
    }
    return r;
}

// Rows [top, top + rows) of a bitmap of 0xffRRGGBB words as a 32-bit top-down BMP file; rows
// beyond the bitmap white.
inline void WriteBmpSlice(const Rgb32View& bitmap, int top, int rows, std::vector<uint8_t>& out)
{
    const size_t rowBytes = size_t(bitmap.width) * 4, off = 54;
    // The whole file is first filled with 0xFF, so any row of the slice that lies below the bitmap
    // stays white. The 54 header bytes are then set to zero before their fields are written.
    out.assign(off + rowBytes * size_t(rows), 0xFF);
    std::memset(out.data(), 0, off);
    out[0] = 'B', out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, uint32_t(off));
    put32(out, 14, 40);
    put32(out, 18, uint32_t(bitmap.width));
    // A negative height marks the rows as stored top-down, so slice row r is the r-th row of the
    // file.
    put32(out, 22, uint32_t(-rows));
    put16(out, 26, 1);
    put16(out, 28, 32);
    // The copy stops at the bitmap's last row: with a height of 10, top 8 and 4 rows, only rows 8
    // and 9 are copied, and the last two slice rows stay white.
    for (int r = 0; r < rows && top + r < bitmap.height; ++r)  // little-endian words are B, G, R, X
        std::memcpy(&out[off + size_t(r) * rowBytes], bitmap.bits + std::ptrdiff_t(top + r) * bitmap.bytesPerLine, rowBytes);
}

// A view of 0xffRRGGBB words, `width` to a row, without gaps between rows.
inline Rgb32View wordsView(const std::vector<uint32_t>& px, int width, int height)
{
    Rgb32View v;
    v.bits = reinterpret_cast<const uint8_t*>(px.data());
    v.width = width;
    v.height = height;
    // No padding between rows, which WriteBmpSlice relies on when it copies width × 4 bytes per
    // row.
    v.bytesPerLine = std::ptrdiff_t(width) * 4;
    return v;
}

// An RGB picture as the 0xffRRGGBB words that WriteBmpSlice takes.
struct Bitmap32 {
    std::vector<uint32_t> px;
    int width, height;
    explicit Bitmap32(const Rgb& r) : width(r.width), height(r.height)
    {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                px.push_back(0xFF000000u | r.at(x, y));
    }
    Rgb32View view() const { return wordsView(px, width, height); }
};

// An 8-bit palette BMP, bottom-up, with `indices` row-major from the top.
inline Bytes bmp8(int w, int h, const std::vector<uint32_t>& palette, const Bytes& indices)
{
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 8 bytes per row.
    const size_t stride = (size_t(w) + 3) & ~size_t(3);
    // The full 256-entry palette is always reserved, and entries beyond `palette` stay zero.
    const size_t off = 14 + 40 + 256 * 4;
    Bytes b(off + stride * size_t(h), 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(off));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, 8);
    for (size_t i = 0; i < palette.size(); ++i)
        put32(b, 54 + i * 4, palette[i]);
    for (int y = 0; y < h; ++y)
        std::memcpy(&b[off + stride * size_t(h - 1 - y)], &indices[size_t(y) * size_t(w)], size_t(w));
    return b;
}

// A 24-bit BMP (bottom-up) or a 16-bit 5-5-5 BMP of an RGB picture.
inline Bytes bmpDirect(const Rgb& img, int bits)
{
    // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits give (120 + 31) / 32 × 4 = 16
    // bytes.
    const size_t stride = ((size_t(img.width) * size_t(bits) + 31) / 32) * 4;
    const size_t off = 54;
    Bytes b(off + stride * size_t(img.height), 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(off));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(img.width));
    put32(b, 22, uint32_t(img.height));
    put16(b, 26, 1);
    put16(b, 28, uint32_t(bits));
    for (int y = 0; y < img.height; ++y) {
        uint8_t* row = &b[off + stride * size_t(img.height - 1 - y)];
        for (int x = 0; x < img.width; ++x) {
            const uint32_t c = img.at(x, y);
            if (bits == 24) {
                // 24-bit pixels are stored as B, G, R.
                row[x * 3] = uint8_t(c), row[x * 3 + 1] = uint8_t(c >> 8), row[x * 3 + 2] = uint8_t(c >> 16);
            } else {
                // Keeps the top five bits of each channel: 0xFF8040 becomes 31 << 10 | 16 << 5 | 8
                // = 0x7E08.
                const uint32_t v = (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31);
                row[x * 2] = uint8_t(v), row[x * 2 + 1] = uint8_t(v >> 8);
            }
        }
    }
    return b;
}

// PNG through libpng's simplified writer; format e.g. PNG_FORMAT_GRAY, PNG_FORMAT_RGBA,
// PNG_FORMAT_RGB_COLORMAP (with `colormap`).
inline Bytes png(int w, int h, uint32_t format, const Bytes& pixels, const Bytes& colormap = {})
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(w);
    image.height = uint32_t(h);
    image.format = format;
    if (!colormap.empty())
        image.colormap_entries = uint32_t(colormap.size() / 3);
    png_alloc_size_t size = 0;
    // The first call passes no buffer and only reports the size needed; the second call writes
    // into a buffer of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data());
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, colormap.empty() ? nullptr : colormap.data());
    // The second call sets `size` to the number of bytes it wrote, so the vector is trimmed to
    // match.
    out.resize(size);
    return out;
}

// JPEG of a grey or an RGB picture through libjpeg.
inline Bytes jpeg(int w, int h, int components, const Bytes& pixels, bool progressive = false)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and reports its size; it is copied into `out` and then
    // freed with free.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; ++y) {
        // Each scanline is `w × components` bytes; the const_cast is needed only because libjpeg's
        // row type is not const.
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t(y) * size_t(w) * size_t(components)]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

// GIF89a with a global table, real LZW compression, optional interlacing and transparency.
inline Bytes gif(int w, int h, const std::vector<uint32_t>& palette, const Bytes& indices, bool interlaced = false,
                 int transparent = -1)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0xF7, 0, 0};  // 256-colour table
    // The logical screen width and height are little-endian 16-bit values.
    b[6] = uint8_t(w), b[7] = uint8_t(w >> 8), b[8] = uint8_t(h), b[9] = uint8_t(h >> 8);
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        b.push_back(uint8_t(c >> 16)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c));
    }
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                       uint8_t(interlaced ? 0x40 : 0)});
    // Pixel order as stored.
    Bytes order;
    if (!interlaced) {
        order = indices;
    } else {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass])
                order.insert(order.end(), indices.begin() + y * w, indices.begin() + (y + 1) * w);
    }
    const int minCode = 8, clear = 256, endCode = 257;
    Bytes data;
    uint32_t acc = 0;
    // Codes start at 9 bits because the minimum code size is 8. Codes 256 and 257 are clear and
    // end, so new dictionary entries begin at 258.
    int accBits = 0, codeSize = minCode + 1, next = endCode + 1;
    auto putCode = [&](int code) {
        // Codes are packed from the least significant bit up, and whole bytes are flushed as soon
        // as they are complete.
        acc |= uint32_t(code) << accBits;
        accBits += codeSize;
        while (accBits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            accBits -= 8;
        }
    };
    std::map<std::pair<int, int>, int> dict;
    putCode(clear);
    // `prefix` holds the code of the longest run matched so far; −1 stands for an empty picture,
    // which then gets only a clear code and an end code.
    int prefix = order.empty() ? -1 : order[0];
    for (size_t i = 1; i < order.size(); ++i) {
        const int c = order[i];
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        putCode(prefix);
        if (next < 4096) {
            dict[{prefix, c}] = next++;
            // The code width grows once `next` passes the current limit, so the 512th entry moves
            // the width from 9 to 10 bits. It never grows beyond 12 bits.
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            // When all 4096 codes are used, no entry is added; a clear code resets the dictionary
            // and the code width before coding goes on with the current pixel.
            putCode(clear);
            dict.clear();
            next = endCode + 1;
            codeSize = minCode + 1;
        }
        prefix = c;
    }
    if (prefix >= 0)
        putCode(prefix);
    putCode(endCode);
    // Any bits left over are written as a final partial byte.
    if (accBits > 0)
        data.push_back(uint8_t(acc));
    b.push_back(uint8_t(minCode));
    // The image data is cut into sub-blocks of at most 255 bytes, each led by its length.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

} // namespace samples
