// Writes a 20-page document as PDF and, in the same run, encodes the same 20 page slices with
// libjpeg-turbo alone at quality 87; prints both times, their ratio and the peak memory.
// Targets: PDF time at most 1.3 x the pure encode time; peak memory at most the page bitmap + 32 MB.
//
//   pdf_bench [folder] [--keep]   (default folder: $TMPDIR or /tmp; --keep leaves the PDF there)

#include "core/common/UiPorts.h"
#include "core/pdf/ImageCodecs.h"
#include "core/pdf/OstraPdf.h"
#include "core/pdf/PdfExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Pages are stacked in one buffer as 20 slices of 1240 x 1748 pixels at 4 bytes: 173,401,600
// bytes, about 165.4 MiB.
constexpr int kWidth = 1240, kSlice = 1748, kPages = 20, kQuality = 87;

// Matches the key at the start of the line and parses the number after it plus one character; atol
// skips the remaining blanks. Returns -1 when the key is absent.
long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// Draws into the shared buffer px; top is the first buffer row of this page's slice, and rnd seeds
// a pattern that is repeatable per page.
struct Page {
    std::vector<uint32_t>& px;
    int top;
    uint32_t rnd = 1;
    uint32_t next()
    {
        // Linear congruential step; shifting off the low 8 bits, whose period is short, leaves a
        // value below 2^24.
        rnd = rnd * 1664525u + 1013904223u;
        return rnd >> 8;
    }
    void fill(int x, int y, int w, int h, uint32_t rgb)
    {
        // Clipped to the slice's rows and the buffer's width, so a shape never spills into a
        // neighbouring page; alpha is forced to 0xFF.
        for (int yy = std::max(0, y); yy < std::min(kSlice, y + h); ++yy) {
            uint32_t* row = px.data() + size_t(top + yy) * kWidth;
            for (int xx = std::max(0, x); xx < std::min(kWidth, x + w); ++xx)
                row[xx] = 0xFF000000u | rgb;
        }
    }
    void frame(int x, int y, int w, int h, uint32_t rgb)
    {
        // Four 2-pixel bars lying inside the rectangle's edges.
        fill(x, y, w, 2, rgb);
        fill(x, y + h - 2, w, 2, rgb);
        fill(x, y, 2, h, rgb);
        fill(x + w - 2, y, 2, h, rgb);
    }
    // A line of "words": glyph-like strokes of a text height of about 3 mm.
    void textLine(int x, int y, int width, uint32_t rgb)
    {
        int cx = x;
        // Words of 20 to 109 pixels with 14-pixel gaps; a new word starts only while more than 40
        // pixels remain.
        while (cx < x + width - 40) {
            const int word = 20 + int(next() % 90);
            for (int gx = cx; gx < std::min(cx + word, x + width); gx += 8 + int(next() % 4)) {
                // Strokes 14 to 23 pixels high end on row y + 24, each with a 6-pixel foot, and
                // about one in three also gets a top bar.
                const int h = 14 + int(next() % 10);
                fill(gx, y + 24 - h, 2, h, rgb);
                fill(gx, y + 22, 6, 2, rgb);
                if (next() % 3 == 0)
                    fill(gx, y + 24 - h, 6, 2, rgb);
            }
            cx += word + 14;
        }
    }
    // The letterhead: a shaded logo with a photo-like pattern and the company lines.
    void letterhead()
    {
        // A 340 x 200 gradient with 0..15 of noise per pixel, so the encoder also meets photo-like
        // content.
        for (int y = 60; y < 260; ++y) {
            uint32_t* row = px.data() + size_t(top + y) * kWidth;
            for (int x = 80; x < 420; ++x) {
                const uint32_t n = next() & 15;
                const uint32_t r = uint32_t(40 + (x - 80) / 2 + n), g = uint32_t(60 + (y - 60) / 2 + n),
                               b = uint32_t(150 + ((x + y) & 63) + n);
                row[x] = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
            }
        }
        for (int i = 0; i < 4; ++i)
            textLine(700, 80 + i * 40, 460, 0x203060);
        fill(80, 300, 1080, 4, 0x203060);
    }
};

void renderDocument(std::vector<uint32_t>& px)
{
    for (int p = 0; p < kPages; ++p) {
        // Aggregate order: buffer, top row p * 1748, seed p + 1.
        Page page{px, p * kSlice, uint32_t(p + 1)};
        page.letterhead();
        for (int i = 0; i < 5; ++i)  // address block
            page.textLine(120, 380 + i * 36, 500, 0x000000);
        page.frame(80, 620, 1080, 900, 0x000000);  // position table
        // Filled after the frame, so the grey header band covers the frame's top edge.
        page.fill(80, 620, 1080, 44, 0xD8D8D8);
        // Rows 34 pixels apart from 680: the last at 1462, its rule at 1492, inside the frame's
        // bottom at 1520.
        for (int r = 0; r < 24; ++r) {
            const int y = 680 + r * 34;
            page.textLine(100, y, 600, 0x101010);
            page.textLine(900, y, 220, 0x101010);
            page.fill(82, y + 30, 1076, 1, 0xC0C0C0);
        }
        for (int i = 0; i < 3; ++i)  // totals and footer
            page.textLine(700, 1560 + i * 36, 440, 0x000000);
        page.textLine(120, 1690, 1000, 0x606060);
    }
}

double cpuNowMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The encoder's output goes into one buffer that is reused for every page (grown when needed), so
// the reference pays for encoding only, not for fresh memory.
struct ReusedDest {
    // mgr must stay the first member: libjpeg holds a pointer to it, and the callbacks cast that
    // pointer back to ReusedDest.
    jpeg_destination_mgr mgr;
    std::vector<uint8_t>* buffer;
    size_t used = 0;
};

void reusedInit(j_compress_ptr c)
{
    // The encoder gets the whole buffer from offset 0, so each page overwrites the bytes of the
    // one before.
    auto* d = reinterpret_cast<ReusedDest*>(c->dest);
    d->mgr.next_output_byte = d->buffer->data();
    d->mgr.free_in_buffer = d->buffer->size();
}

boolean reusedEmpty(j_compress_ptr c)
{
    auto* d = reinterpret_cast<ReusedDest*>(c->dest);
    // Called when the space runs out: the buffer doubles, bytes written so far are kept, and the
    // new half is handed over, e.g. 4 MiB grows to 8 MiB with writing resuming at 4 MiB.
    const size_t old = d->buffer->size();
    d->buffer->resize(old * 2);
    d->mgr.next_output_byte = d->buffer->data() + old;
    d->mgr.free_in_buffer = old;
    return TRUE;
}

void reusedTerm(j_compress_ptr c)
{
    auto* d = reinterpret_cast<ReusedDest*>(c->dest);
    // Bytes written equal the buffer size minus what is still free after the last write.
    d->used = d->buffer->size() - d->mgr.free_in_buffer;
}

double pureEncode(const std::vector<uint32_t>& px, size_t& bytes, double& cpuMs)
{
    // Static, so a size grown in one run carries over into the next.
    static std::vector<uint8_t> buffer(4 << 20, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuNowMs();
    bytes = 0;
    for (int p = 0; p < kPages; ++p) {
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        // The standard error manager's exit ends the program on an encoder error.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        ReusedDest dest;
        dest.buffer = &buffer;
        dest.mgr.init_destination = reusedInit;
        dest.mgr.empty_output_buffer = reusedEmpty;
        dest.mgr.term_destination = reusedTerm;
        c.dest = &dest.mgr;
        c.image_width = kWidth;
        c.image_height = kSlice;
        c.input_components = 4;
        // On a little-endian machine the 0xFFRRGGBB words lie in memory as B, G, R, X, which this
        // libjpeg-turbo layout reads directly.
        c.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&c);
        // TRUE keeps the quantization tables within baseline limits.
        jpeg_set_quality(&c, kQuality, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            // Rows are handed straight from px without a copy; the const_cast is needed because
            // JSAMPROW is not const.
            JSAMPROW row = reinterpret_cast<JSAMPROW>(
                const_cast<uint32_t*>(px.data() + (size_t(p) * kSlice + c.next_scanline) * kWidth));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        bytes += dest.used;
    }
    cpuMs = cpuNowMs() - cpu0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

using Clock = std::chrono::steady_clock;

// Wall-clock and CPU time of this thread: the machine may be shared, and CPU time shows the work
// itself when other programs compete for the cores.
struct Timer {
    Clock::time_point wall = Clock::now();
    // Members start in declaration order at construction, so a Timer measures from the moment it
    // is declared.
    double cpu0 = cpuMs();
    static double cpuMs()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    double wallMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - wall).count(); }
    double cpuUsedMs() const { return cpuMs() - cpu0; }
};

// Lends one page slice of px to the PDF writer row by row, pointing into the buffer instead of
// copying it.
struct Rows : ostra::RowSource {
    const uint32_t* first;
    Rows(const std::vector<uint32_t>& px, int page) : first(px.data() + size_t(page) * kSlice * kWidth)
    {
        width = kWidth;
        height = kSlice;
        layout = ostra::PixelLayout::Bgrx;
    }
    const uint8_t* row(int y) override { return reinterpret_cast<const uint8_t*>(first + size_t(y) * kWidth); }
};

// The same work as SaveBitmapAsPdf, timed by step.
void breakdown(const std::vector<uint32_t>& px, const std::string& file)
{
    TOstrapdf pdf(kQuality, 0, 1, 1);
    Timer draw;
    for (int p = 0; p < kPages; ++p) {
        Rows rows(px, p);
        pdf.AddPage(2);
        pdf.DrawImage(rows, "BMP", 4, 4, 202, 289);
    }
    // The AddPage and DrawImage loop is what the line below prints as the encode; SaveToFile is
    // timed apart.
    const double drawMs = draw.wallMs();
    Timer save;
    pdf.SaveToFile(file);
    std::printf("  of which: encode into the scratch file %.1f ms, SaveToFile (copy, sync, rename) %.1f ms\n",
                drawMs, save.wallMs());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString base = QDir::tempPath();
    bool keep = false;
    // Any argument other than --keep becomes the base folder; the last one wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            base = QString::fromLocal8Bit(argv[i]);
    }
    // QTemporaryDir replaces the XXXXXX with random characters, so parallel runs do not collide.
    QTemporaryDir dir(base + "/pdf_bench-XXXXXX");
    dir.setAutoRemove(!keep);
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
        return 1;
    }
    // The peak before the bitmap exists is the baseline for the memory figures below.
    const long startKb = statusKb("VmHWM:");
    std::vector<uint32_t> px(size_t(kWidth) * kSlice * kPages, 0xFFFFFFFFu);
    renderDocument(px);
    const double bitmapMb = double(px.size() * 4) / (1024 * 1024);
    const long renderedKb = statusKb("VmHWM:");

    Rgb32View view;
    view.bits = reinterpret_cast<const uint8_t*>(px.data());
    view.width = kWidth;
    // The whole stack as one tall image: 20 x 1748 = 34,960 rows of 4,960 bytes.
    view.height = kSlice * kPages;
    view.bytesPerLine = kWidth * 4;
    const QString file = dir.filePath("document.pdf");

    // Alternating runs, best of each, so that both see the same machine state.
    double bestPdf = 1e18, bestPure = 1e18, cpuPdf = 1e18, cpuPure = 1e18;
    size_t pureBytes = 0;
    long pdfPeakKb = 0;
    // In each run the PDF write and the pure encode follow each other; minima of wall and CPU time
    // are kept separately and may come from different runs.
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuNowMs();
        if (!SaveBitmapAsPdf(kQuality, view, file, kSlice)) {
            std::fprintf(stderr, "SaveBitmapAsPdf failed\n");
            return 1;
        }
        cpuPdf = std::min(cpuPdf, cpuNowMs() - c0);
        bestPdf = std::min(bestPdf, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // VmHWM only rises, so the first PDF write gives the writing peak; taken before
        // pureEncode's buffer first grows.
        if (run == 0)
            pdfPeakKb = statusKb("VmHWM:");
        double cpu = 0;
        bestPure = std::min(bestPure, pureEncode(px, pureBytes, cpu));
        cpuPure = std::min(cpuPure, cpu);
    }
    // What writing added beyond the bitmap, e.g. a start of 20 MB and a peak of 200 MB leave 200 -
    // 20 - 165.4 = 14.6 MB.
    const double extraMb = double(pdfPeakKb - startKb) / 1024 - bitmapMb;

    std::printf("pdf_bench: %d pages of %d x %d, JPEG quality %d\n", kPages, kWidth, kSlice, kQuality);
    std::printf("  best of 5 runs           wall ms    CPU ms\n");
    std::printf("  SaveBitmapAsPdf          %8.1f  %8.1f   (file %.2f MB)\n", bestPdf, cpuPdf,
                double(QFileInfo(file).size()) / (1024 * 1024));
    std::printf("  libjpeg-turbo alone      %8.1f  %8.1f   (%.2f MB of JPEG)\n", bestPure, cpuPure,
                double(pureBytes) / (1024 * 1024));
    std::printf("  ratio                    %8.2f  %8.2f   (target <= 1.30)\n", bestPdf / bestPure, cpuPdf / cpuPure);
    std::printf("  page bitmap              %8.1f MB\n", bitmapMb);
    std::printf("  peak before / rendered   %8.1f / %.1f MB (VmHWM)\n", startKb / 1024.0, renderedKb / 1024.0);
    std::printf("  peak while writing       %8.1f MB = start + bitmap + %.1f MB (target <= 32 MB)\n",
                pdfPeakKb / 1024.0, extraMb);
    // Runs after the timed loop on the same path, so its cost is not in the table above.
    breakdown(px, QFile::encodeName(file).toStdString());
    if (keep)
        std::printf("  kept %s\n", qPrintable(file));
    return 0;
}
