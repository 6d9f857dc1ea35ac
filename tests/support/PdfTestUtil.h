/*
 * Bitmap builds test pictures and hands them to the exporter as a view of its words. The file and
 * process helpers run external tools on written PDFs, and Ppm reads back their page renders so
 * that near can compare colours. readXref and pictureOf walk a written PDF's cross-reference table
 * to pull an embedded image stream back out and decode it.
 */
#pragma once
// Helpers of the PDF tests: page bitmaps, a look into written files and the poppler/qpdf tools.
#include "support/ImageSamples.h"
#include "core/pdf/PdfExport.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

namespace pdftest {

// A tall bitmap of 0xffRRGGBB words, white.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    Bitmap(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h), 0xFFFFFFFFu) {}
    void fill(int x, int y, int w, int h, uint32_t rgb)
    {
        // Clips the rectangle to the bitmap, so x=-5, w=10 paints only columns 0..4. Alpha is
        // forced to 0xFF.
        for (int yy = std::max(y, 0); yy < std::min(y + h, height); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, width); ++xx)
                px[size_t(yy) * size_t(width) + size_t(xx)] = 0xFF000000u | rgb;
    }
    Rgb32View view() const { return samples::wordsView(px, width, height); }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, just as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Absolute path of an installed tool, empty when missing.
inline QString tool(const char* name)
{
    const QString path = QStringLiteral("/usr/bin/") + QLatin1String(name);
    return QFile::exists(path) ? path : QString();
}

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
};

inline ToolResult run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    // After the 60-second timeout, exitCode stays -1 and out stays empty. A crash also gives -1
    // but keeps the output.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

// A binary PPM (P6) as written by pdftoppm.
struct Ppm {
    int width = 0, height = 0;
    QByteArray rgb;
    bool load(const QString& path)
    {
        const QByteArray d = readAll(path);
        // Only the first 64 bytes are searched, and the maximum value must be 255. The pixels
        // begin right after the single whitespace that ends the header.
        QRegularExpression head(QStringLiteral("^P6\\s+(\\d+)\\s+(\\d+)\\s+255\\s"));
        auto m = head.match(QString::fromLatin1(d.left(64)));
        if (!m.hasMatch())
            return false;
        width = m.captured(1).toInt();
        height = m.captured(2).toInt();
        rgb = d.mid(m.capturedLength());
        // Fails when the data is too short, e.g. a 2 x 3 image needs at least 18 bytes.
        return rgb.size() >= qsizetype(width) * height * 3;
    }
    uint32_t at(int x, int y) const
    {
        // No bounds check: x and y must lie inside the image.
        const auto* p = reinterpret_cast<const uint8_t*>(rgb.constData()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

inline bool near(uint32_t got, uint32_t want, int tolerance = 40)
{
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is ignored.
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Object number -> offset as the cross-reference table gives it; also the startxref value.
struct Xref {
    std::map<int, qint64> offsets;
    qint64 start = -1;
    int size = 0;
};

inline Xref readXref(const QByteArray& pdf)
{
    Xref x;
    const qint64 sx = pdf.lastIndexOf("startxref\n");
    if (sx < 0)
        return x;
    // The value is the text between "startxref\n" (10 bytes) and the next newline.
    x.start = pdf.mid(sx + 10, pdf.indexOf('\n', sx + 10) - sx - 10).toLongLong();
    // Only a classic table whose first subsection starts at object 0 is read; otherwise offsets
    // stay empty and size stays 0.
    if (x.start < 0 || x.start >= pdf.size() || !pdf.mid(x.start).startsWith("xref\n0 "))
        return x;
    qint64 pos = pdf.indexOf('\n', x.start + 5) + 1;
    // The count follows "xref\n0 " (7 bytes) up to the newline, e.g. "xref\n0 12\n" gives 12.
    x.size = pdf.mid(x.start + 7, pos - x.start - 8).toInt();
    // Every entry is 20 bytes and starts with a 10-digit offset. Only the first subsection is
    // read.
    pos += 20;  // entry 0
    for (int i = 1; i < x.size; ++i, pos += 20)
        x.offsets[i] = pdf.mid(pos, 10).toLongLong();
    return x;
}

// The JPEG of image object `object`, found through the cross-reference table and decoded.
inline samples::Rgb pictureOf(const QByteArray& pdf, int object)
{
    const Xref x = readXref(pdf);
    // Throws std::out_of_range when the table has no entry for `object`.
    const qint64 at = x.offsets.at(object);
    const qint64 len = pdf.indexOf("/Length ", at) + 8;
    // /Length must be a direct number; the data starts after "stream\n".
    const qint64 n = pdf.mid(len, pdf.indexOf(">>", len) - len).toLongLong();
    const QByteArray jpeg = pdf.mid(pdf.indexOf("stream\n", len) + 7, n);
    return samples::decode(ostra::ImageKind::Jpeg, samples::Bytes(jpeg.begin(), jpeg.end()));
}

} // namespace pdftest
