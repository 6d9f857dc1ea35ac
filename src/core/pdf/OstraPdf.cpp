/*
 * Builds a PDF in memory and writes it to disk in one pass. Page drawing goes into per-page text
 * (m_pages) while m_state is 2; object text goes into m_buffer, a list of text segments and
 * segments that point into a scratch file. Images are decoded, re-encoded as JPEG and written to
 * that scratch file (Spill), so only their offsets and lengths are held in memory. The call order
 * is: constructor, AddPage (which opens the document on its first call), drawing calls, Close
 * (which writes every object and the xref), then SaveToFile. m_state is 0 before Open, 1 between
 * pages, 2 inside a page and 3 once closed.
 */
#include "core/pdf/OstraPdf.h"

#include "core/common/Error.h"
#include "core/common/Seams.h"
#include "core/pdf/ImageCodecs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Written, escaped, as the /Producer entry of the Info dictionary.
const char* kProducer = "Zolmar64 PDF writer 1.0";

// ASCII letters only; every other byte passes unchanged, so "png" becomes "PNG" without any locale
// rules.
std::string toUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return r;
}

// Backslash and both parentheses get a backslash so the PDF literal string stays balanced, e.g.
// a(b) becomes a\(b\); no other byte is escaped.
std::string escapeText(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '\\' || c == ')' || c == '(')
            r += '\\';
        r += c;
    }
    return r;
}

// The system's cause as a sentence of its own.
std::string reasonText(int err)
{
    // Upper-cases only the first character and appends a full stop; an empty text yields just ".".
    QString text = systemErrorText(err);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return (text + QLatin1Char('.')).toStdString();
}

[[noreturn]] void throwFileError(const std::string& fileName, int err)
{
    // The file name is quoted in the German message, and the cause sentence follows it.
    throw PdfFileError("Die Datei \"" + fileName + "\" konnte nicht geschrieben werden: " + reasonText(err));
}

// Hands all of [data, data + size) to `put` (a write call that may take less than it is given),
// again after an interruption; false with errno set on failure (ENOSPC when nothing was taken).
template <class Put>
bool putAll(const uint8_t* data, size_t size, Put&& put)
{
    while (size > 0) {
        // n counts the bytes taken; a short write moves on with the rest, e.g. 10 taken of 25
        // leaves 15 for the next turn.
        const ssize_t n = put(data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A put that takes nothing and reports no error would loop forever, so it is reported as a
        // full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    // Writes at the descriptor's own position, so successive calls append in order.
    return putAll(data, size, [fd](const uint8_t* d, size_t n) { return ::write(fd, d, n); });
}

std::string systemTempFolder()
{
    const char* t = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return (t && *t) ? std::string(t) : std::string("/tmp");
}

} // namespace

// Scratch file for the encoded pictures: unnamed where the system allows, removed at once otherwise.
class TOstrapdf::Spill : public ostra::ByteSink {
public:
    // The file never had a name or lost it right after creation, so closing the descriptor is what
    // frees its space.
    ~Spill()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const std::string& folder)
    {
        if (folder.empty())
            return false;
#ifdef O_TMPFILE
        // O_TMPFILE opens the folder itself and creates a nameless file; where the file system
        // refuses, the named mkostemp path below is used.
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return true;
#endif
        // Avoids a double slash when the folder already ends in '/'. mkostemp replaces the six
        // X's, and the name is unlinked at once so only the descriptor reaches the data.
        std::string pattern = folder + (folder.back() == '/' ? "" : "/") + ".zolmar-pdf-XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        ::unlink(pattern.c_str());
        return true;
    }
    // Writes at m_size with pwrite, not at the file position, so after rewind() the next image
    // overwrites a failed one's bytes. m_size grows by each partial write, even when a later write
    // fails.
    bool write(const uint8_t* data, size_t size) override
    {
        const bool ok = putAll(data, size, [this](const uint8_t* d, size_t n) {
            const ssize_t written = ::pwrite(m_fd, d, n, off_t(m_size));
            if (written > 0)
                m_size += uint64_t(written);
            return written;
        });
        // Keeps the cause for placeImage, which reads it only after the encoder has thrown.
        if (!ok)
            m_errno = errno;
        return ok;
    }
    // Copies [offset, offset + length) to `fd`; false with errno set on failure.
    bool copyTo(int fd, uint64_t offset, uint64_t length, std::vector<uint8_t>& chunk) const
    {
        // In the kernel where it can; a plain read and write where it cannot (other file systems).
        while (length > 0) {
            // The output side passes nullptr, so bytes land at fd's own position, after the
            // segments written before; the input offset is advanced by hand from n.
            loff_t in = loff_t(offset);
            const ssize_t n = ::copy_file_range(m_fd, &in, fd, nullptr, size_t(length), 0);
            if (n > 0) {
                offset += uint64_t(n);
                length -= uint64_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // These errors mean the kernel copy is not available here, so the loop below continues
            // from the offset already reached. A return of 0 also ends up there, and the read loop
            // then reports EIO.
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
            break;
        }
        // The caller's buffer is allocated once at 1 MiB and reused for every later segment.
        if (length > 0 && chunk.empty())
            chunk.resize(1 << 20);
        while (length > 0) {
            // E.g. 2.5 MiB left is read as 1 MiB, 1 MiB, then 0.5 MiB.
            const size_t want = size_t(std::min<uint64_t>(length, chunk.size()));
            const ssize_t n = ::pread(m_fd, chunk.data(), want, off_t(offset));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // Reaching the end of the scratch file before the segment's length is read counts as
            // an I/O error.
            if (n == 0) {
                errno = EIO;
                return false;
            }
            if (!writeAll(fd, chunk.data(), size_t(n)))
                return false;
            offset += uint64_t(n);
            length -= uint64_t(n);
        }
        return true;
    }
    uint64_t size() const { return m_size; }
    // Moves only the logical end; the bytes past it stay in the file but are never referenced and
    // are overwritten by the next write.
    void rewind(uint64_t size) { m_size = size; }
    int lastError() const { return m_errno; }
    void clearError() { m_errno = 0; }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    int m_errno = 0;
};

// Up to 15 significant digits. When the general format falls into exponent notation, the value is
// redone in fixed notation with its trailing zeros stripped, e.g. 1e-7 gives 0.000000100000000 and
// then 0.0000001. NaN and infinity give 0.
std::string TOstrapdf::FloatText(double value)
{
    if (!std::isfinite(value))
        return "0";
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    if (s.find('e') != std::string::npos) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 15);
        s.assign(buf, r.ptr);
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
        }
    }
    // Negative zero, or a tiny negative such as -1e-20 whose fixed form strips to -0, is written
    // as 0.
    if (s == "-0")
        s = "0";
    return s;
}

// Exactly `decimals` digits after the point and nothing stripped, e.g. FixedText(2.834645669, 6)
// is 2.834646. Non-finite values print as 0.
std::string TOstrapdf::FixedText(double value, int decimals)
{
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(value) ? value : 0.0, std::chars_format::fixed,
                           decimals);
    return std::string(buf, r.ptr);
}

// Rounds exactly as the text form does, e.g. 841.89 pt in millimetres is 297.0000833, which reads
// back as 297.
double TOstrapdf::roundThroughText(double value, int decimals)
{
    const std::string s = FixedText(value, decimals);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

TOstrapdf::TOstrapdf(int quality, int orientation, int unit, int format) : m_quality(quality)
{
    if (quality < 1 || quality > 100)
        throw OstraPdfError("JPEG quality must lie between 1 and 100");
    // Factors convert one user unit to points. The page formats are portrait width and height in
    // points; index 1 is A4.
    static const double units[] = {1.0, 72.0 / 25.4, 72.0 / 2.54, 72.0, 0.75};
    static const double formats[][2] = {
        {841.89, 1190.55}, {595.28, 841.89}, {420.94, 595.28}, {612, 792}, {612, 1008}};
    if (unit < 0 || unit > 4)
        throw OstraPdfError("Incorrect unit");
    if (format < 0 || format > 4)
        throw OstraPdfError("Unknown page format");
    m_k = units[unit];
    m_fwPt = formats[format][0];
    m_fhPt = formats[format][1];
    // The default page size is kept in user units, rounded to two decimals, alongside the point
    // values.
    m_fw = roundThroughText(m_fwPt / m_k, 2);
    m_fh = roundThroughText(m_fhPt / m_k, 2);
    m_fontSize = roundThroughText(m_fontSizePt / m_k, 2);
    // Only 1 selects landscape. Swapping here makes m_fw and m_fh the default orientation's width
    // and height.
    if (orientation == 1) {
        m_defOrientation = 1;
        std::swap(m_fwPt, m_fhPt);
        std::swap(m_fw, m_fh);
    }
    m_curOrientation = m_defOrientation;
    m_wPt = m_fwPt;
    m_hPt = m_fhPt;
    m_w = m_fw;
    m_h = m_fh;
    // With millimetres, 28.35 pt gives a 10.00 margin, a 1.00 cell margin and a 0.200 line width.
    const double margin = roundThroughText(28.35 / m_k, 2);
    m_lMargin = m_tMargin = m_rMargin = margin;
    m_cMargin = margin / 10;
    m_lineWidth = roundThroughText(0.567 / m_k, 3);
    // Must come after m_h is set, because the trigger is derived from it; the bottom margin is
    // twice the others.
    SetAutoPageBreak(true, 2 * margin);
}

TOstrapdf::~TOstrapdf() = default;

void TOstrapdf::SetMargins(double left, double top, double right)
{
    m_lMargin = left;
    m_tMargin = top;
    // A negative right margin copies the left one.
    m_rMargin = right < 0 ? left : right;
}

void TOstrapdf::SetAutoPageBreak(bool on, double margin)
{
    m_autoPageBreak = on;
    m_bMargin = margin;
    // Uses the current page height; BeginPage recomputes the trigger when the orientation changes.
    m_pageBreakTrigger = m_h - margin;
}

void TOstrapdf::SetDisplayMode(int zoom, double percentage)
{
    static const char* modes[] = {"fullpage", "fullwidth", "real", "default"};
    // Indexes 0 to 3 pick a named mode. Any other value means a percentage, which the catalog
    // turns into a factor, e.g. 150 gives 1.5.
    if (zoom >= 0 && zoom <= 3) {
        m_zoomMode = modes[zoom];
    } else {
        m_zoomMode = "percent";
        m_zoomPercent = percentage;
    }
}

void TOstrapdf::SetFont(std::string_view family, std::string_view style, double size)
{
    std::string fam(family), sty = toUpper(style);
    // Style is compared after upper-casing; an unchanged font writes nothing.
    if (fam == m_fontFamily && sty == m_fontStyle && size == m_fontSizePt)
        return;
    static const char* families[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};
    if (std::find(std::begin(families), std::end(families), fam) == std::end(families))
        throw OstraPdfError("Undefined font: " + fam);
    std::string name = fam;
    if (fam == "Symbol" || fam == "ZapfDingbats") {
        sty.clear();
    } else if (fam == "Times") {
        name += sty == "B" ? "-Bold" : sty == "I" ? "-Italic" : sty == "BI" || sty == "IB" ? "-BoldItalic" : "-Roman";
    } else if (!sty.empty()) {
        name += sty == "B" ? "-Bold" : sty == "I" ? "-Oblique" : "-BoldOblique";
    }
    // Each distinct base name gets the next number from 1 and keeps it; that number becomes the /F
    // resource name.
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Font& f) { return f.name == name; });
    if (it == m_fonts.end()) {
        m_fonts.push_back({name, int(m_fonts.size()) + 1});
        it = m_fonts.end() - 1;
    }
    m_fontFamily = fam;
    m_fontStyle = sty;
    m_fontSizePt = size;
    m_fontSize = roundThroughText(size / m_k, 2);
    m_currentFont = it->number;
    // Outside a page no operator is written; AddPage replays the font once each page has begun.
    if (m_page > 0)
        Out("BT /F" + std::to_string(m_currentFont) + " " + FloatText(m_fontSizePt) + " Tf ET");
}

void TOstrapdf::putRaw(std::string_view bytes)
{
    // A spill segment at the tail forces a new text segment, which keeps bytes in document order.
    // m_size counts both kinds of segment.
    if (m_buffer.empty() || m_buffer.back().spill)
        m_buffer.emplace_back();
    m_buffer.back().text.append(bytes);
    m_size += bytes.size();
}

void TOstrapdf::Out(std::string_view line)
{
    // Inside a page, lines go to that page's content; otherwise they go to the document body. Each
    // line ends in a newline.
    if (m_state == 2) {
        std::string& content = m_pages[size_t(m_page)];
        content.append(line);
        content.push_back('\n');
    } else {
        putRaw(line);
        putRaw("\n");
    }
}

void TOstrapdf::NewObject()
{
    // Open reserves slots 0 to 2, so the first object here is 3; objects 1 and 2 are written last
    // and their offsets filled in then.
    ++m_n;
    if (m_offsets.size() <= size_t(m_n))
        m_offsets.resize(size_t(m_n) + 1, 0);
    // The offset is taken before the "obj" line is written, so it points at that line.
    m_offsets[size_t(m_n)] = bufferSize();
    Out(std::to_string(m_n) + " 0 obj");
}

void TOstrapdf::Open()
{
    Header();
    m_offsets.assign(3, 0);
    // Index 0 of the page lists is a placeholder, so pages are counted from 1.
    m_pages.assign(1, std::string());
    m_orientationChanges.assign(1, false);
    m_state = 1;
    Out("%PDF-1.7");
}

void TOstrapdf::AddPage(int orientation)
{
    // After Close, new pages are ignored.
    if (m_state == 3)
        return;
    if (m_state == 0)
        Open();
    // Font, line width and colours are saved before Footer and BeginPage can change them;
    // BeginPage resets the family to Times.
    const std::string family = m_fontFamily, style = m_fontStyle;
    const double size = m_fontSizePt, lw = m_lineWidth;
    const std::string dc = m_drawColor, fc = m_fillColor, tc = m_textColor;
    const bool cf = m_colorFlag;
    if (m_page > 0) {
        m_inFooter = true;
        Footer();
        m_inFooter = false;
        EndPage();
    }
    BeginPage(orientation);
    // Projecting square line caps for every page.
    Out("2 J");
    m_lineWidth = lw;
    Out(FloatText(lw) + " w");
    if (!family.empty())
        SetFont(family, style, size);
    m_drawColor = dc;
    // Only colours that differ from the PDF defaults of black stroke and fill are written.
    if (dc != "0 G")
        Out(dc);
    m_fillColor = fc;
    if (fc != "0 g")
        Out(fc);
    m_textColor = tc;
    m_colorFlag = cf;
    Header();
    // Restores, and writes again, only what Header changed.
    if (m_lineWidth != lw) {
        m_lineWidth = lw;
        Out(FloatText(lw) + " w");
    }
    if (!family.empty())
        SetFont(family, style, size);
    if (m_drawColor != dc) {
        m_drawColor = dc;
        Out(dc);
    }
    if (m_fillColor != fc) {
        m_fillColor = fc;
        Out(fc);
    }
    m_textColor = tc;
    m_colorFlag = cf;
}

void TOstrapdf::BeginPage(int orientation)
{
    ++m_page;
    m_pages.emplace_back();
    m_state = 2;
    m_x = m_lMargin;
    m_y = m_tMargin;
    m_lasth = 0;
    m_fontFamily = "Times";
    // Any value other than 0 or 1 means the default orientation. The flag recorded per page tells
    // EndDocument to give that page its own MediaBox.
    const int o = (orientation == 0 || orientation == 1) ? orientation : m_defOrientation;
    m_orientationChanges.push_back(o != m_defOrientation);
    if (o != m_curOrientation) {
        if (o == m_defOrientation) {
            m_wPt = m_fwPt;
            m_hPt = m_fhPt;
            m_w = m_fw;
            m_h = m_fh;
        } else {
            m_wPt = m_fhPt;
            m_hPt = m_fwPt;
            m_w = m_fh;
            m_h = m_fw;
        }
        m_pageBreakTrigger = m_h - m_bMargin;
        m_curOrientation = o;
    }
    // Scales user units to points and moves the origin to the top-left, so y is used negated. In
    // millimetres, an image at y=10 with h=20 sits at -30 user units, which is m_hPt minus about
    // 85 pt.
    Out(FixedText(m_k, 6) + " 0 0 " + FixedText(m_k, 6) + " 0 " + FloatText(m_hPt) + " cm");
}

// Only leaves the page state; the content stays in m_pages until EndDocument.
void TOstrapdf::EndPage() { m_state = 1; }

void TOstrapdf::DrawImage(const uint8_t* data, size_t size, std::string_view type, double x, double y, double w,
                          double h)
{
    const std::string t = toUpper(type);
    // The type is a file extension; an unknown type is reported before the page check.
    if (t.empty())
        throw OstraPdfError("File without an extension!");
    ostra::ImageKind kind;
    if (t == "PNG")
        kind = ostra::ImageKind::Png;
    else if (t == "JPG" || t == "JPEG")
        kind = ostra::ImageKind::Jpeg;
    else if (t == "BMP")
        kind = ostra::ImageKind::Bmp;
    else if (t == "GIF")
        kind = ostra::ImageKind::Gif;
    else
        throw OstraPdfError("Invalid extension from image: " + t);
    if (m_state != 2)
        throw OstraPdfError("Document contains no page");
    placeImage(nullptr, data, size, kind, t, x, y, w, h);
}

void TOstrapdf::DrawImage(ostra::RowSource& picture, std::string_view type, double x, double y, double w, double h)
{
    if (m_state != 2)
        throw OstraPdfError("Document contains no page");
    // The picture is already decoded, so the kind argument is not consulted; the type serves only
    // the error message.
    placeImage(&picture, nullptr, 0, ostra::ImageKind::Bmp, toUpper(type), x, y, w, h);
}

void TOstrapdf::placeImage(ostra::RowSource* picture, const uint8_t* data, size_t size, ostra::ImageKind kind,
                           const std::string& t, double x, double y, double w, double h)
{
    // The scratch file is made on the first image, in the work folder if possible and otherwise in
    // the system temp folder.
    if (!m_spill) {
        auto spill = std::make_unique<Spill>();
        if (!spill->open(m_workFolder) && !spill->open(systemTempFolder()))
            throw PdfFileError("Die temporäre Bilddatei konnte nicht angelegt werden: " + reasonText(errno));
        m_spill = std::move(spill);
    }
    ImageInfo info;
    info.number = int(m_images.size()) + 1;
    // Each image starts at the current end of the scratch file.
    info.spillOffset = m_spill->size();
    m_spill->clearError();
    try {
        // Declared inside the try so the decoder lives through encodeJpeg, which pulls its rows.
        std::unique_ptr<ostra::RowSource> decoded;
        if (!picture) {
            decoded = ostra::decodeImage(kind, data, size);
            picture = decoded.get();
        } else {
            // Caller-made pictures pass the same size limits as decoded ones.
            ostra::checkPictureSize(picture->width, picture->height);
        }
        info.width = picture->width;
        info.height = picture->height;
        ostra::encodeJpeg(*picture, m_quality, *m_spill);
    } catch (const ostra::DecodeError&) {
        // Drops the partial JPEG bytes; no image entry is added, so the image numbers stay dense.
        m_spill->rewind(info.spillOffset);
        throw OstraPdfError("Unsupported image formatting or image missing: " + t);
    } catch (const ostra::EncodeError&) {
        const int err = m_spill->lastError();
        m_spill->rewind(info.spillOffset);
        // Errors were cleared before encoding, so a stored cause means the scratch file failed,
        // while zero means the encoder refused the picture.
        if (err != 0)
            throw PdfFileError("Die temporäre Bilddatei konnte nicht geschrieben werden: " + reasonText(err));
        throw OstraPdfError("Unsupported image formatting or image missing: " + t);  // the encoder refused it
    }
    info.length = m_spill->size() - info.spillOffset;
    m_images.push_back(info);

    // With no size given, one pixel is one point, e.g. 600 px in millimetres gives 211.67. With
    // one side given, the aspect ratio holds: h=50 for 800x600 gives w=66.67.
    if (w == 0 && h == 0) {
        w = roundThroughText(info.width / m_k, 2);
        h = roundThroughText(info.height / m_k, 2);
    } else if (w == 0) {
        w = roundThroughText(h * info.width / info.height, 2);
    } else if (h == 0) {
        h = roundThroughText(w * info.height / info.width, 2);
    }
    // The image is drawn into the unit square scaled to w by h; its bottom edge lies at -(y+h) in
    // the flipped coordinates.
    Out("q " + FloatText(w) + " 0 0 " + FloatText(h) + " " + FloatText(x) + " -" + FloatText(y + h) + " cm /I" +
        std::to_string(info.number) + " Do Q");
}

void TOstrapdf::Close()
{
    // Calling it again after closing does nothing.
    if (m_state == 3)
        return;
    if (m_page == 0)
        throw OstraPdfError("Document contains no page");
    m_inFooter = true;
    Footer();
    m_inFooter = false;
    EndPage();
    EndDocument();
}

void TOstrapdf::EndDocument()
{
    const int nb = m_page;
    // Each page takes two objects, the page at 2p+1 and its content at 2p+2, which matches the
    // /Kids numbers 2i+3 written below.
    for (int p = 1; p <= nb; ++p) {
        NewObject();
        Out("<</Type /Page");
        Out("/Parent 1 0 R");
        // Only pages in the non-default orientation get their own swapped MediaBox; the others
        // inherit it from the Pages node.
        if (m_orientationChanges[size_t(p)])
            Out("/MediaBox [0 0 " + FloatText(m_fhPt) + " " + FloatText(m_fwPt) + "]");
        Out("/Resources 2 0 R");
        Out("/Contents " + std::to_string(m_n + 1) + " 0 R>>");
        Out("endobj");
        const std::string& content = m_pages[size_t(p)];
        NewObject();
        // /Length counts the page text, including its final newline.
        Out(std::string("<<") + (m_compress ? "/Filter /FlateDecode " : "") + "/Length " +
            std::to_string(content.size()) + ">>");
        Out("stream");
        putRaw(content);
        Out("endstream");
        Out("endobj");
    }
    std::vector<int> fontObjects, imageObjects;
    for (const Font& f : m_fonts) {
        NewObject();
        fontObjects.push_back(m_n);
        Out("<</Type /Font");
        Out("/Subtype /Type1");
        Out("/BaseFont /" + f.name);
        // Symbol and ZapfDingbats keep their built-in encoding.
        if (f.name != "Symbol" && f.name != "ZapfDingbats")
            Out("/Encoding /WinAnsiEncoding");
        Out(">>");
        Out("endobj");
    }
    for (const ImageInfo& img : m_images) {
        NewObject();
        imageObjects.push_back(m_n);
        Out("<</Type /XObject");
        Out("/Subtype /Image");
        Out("/Width " + FloatText(img.width));
        Out("/Height " + FloatText(img.height));
        Out("/ColorSpace /" + img.colorSpace);
        Out("/BitsPerComponent " + std::to_string(img.bitsPerComponent));
        Out("/Filter /" + img.filter);
        Out("/Length " + std::to_string(img.length) + ">>");
        Out("stream");
        // The image bytes are not copied here; the segment points into the scratch file, and
        // m_size grows so that later offsets include them.
        m_buffer.push_back(Segment{{}, true, img.spillOffset, img.length});
        m_size += img.length;
        // Because the tail is now a spill segment, this opens a new text segment.
        putRaw("\n");
        Out("endstream");
        Out("endobj");
    }
    // Objects 1 and 2 are written after all the others, into the offset slots Open reserved.
    m_offsets[1] = bufferSize();
    Out("1 0 obj");
    Out("<</Type /Pages");
    std::string kids = "/Kids [";
    for (int i = 0; i < nb; ++i)
        kids += std::to_string(2 * i + 3) + " 0 R ";
    Out(kids + "]");
    Out("/Count " + std::to_string(nb));
    Out("/MediaBox [0 0 " + FloatText(m_fwPt) + " " + FloatText(m_fhPt) + "]");
    Out(">>");
    Out("endobj");

    m_offsets[2] = bufferSize();
    Out("2 0 obj");
    Out("<</ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
    Out("/Font <<");
    for (size_t i = 0; i < m_fonts.size(); ++i)
        Out("/F" + std::to_string(m_fonts[i].number) + " " + std::to_string(fontObjects[i]) + " 0 R");
    Out(">>");
    if (!m_images.empty()) {
        Out("/XObject <<");
        for (size_t i = 0; i < m_images.size(); ++i)
            Out("/I" + std::to_string(m_images[i].number) + " " + std::to_string(imageObjects[i]) + " 0 R");
        Out(">>");
    }
    Out(">>");
    Out("endobj");

    std::tm t = m_time;
    if (!m_timeSet) {
        // The program's clock, so that a test can hold the time still.
        const QDateTime now = appClock().now().toLocalTime();
        t = std::tm{};
        t.tm_year = now.date().year() - 1900;
        t.tm_mon = now.date().month() - 1;
        t.tm_mday = now.date().day();
        t.tm_hour = now.time().hour();
        t.tm_min = now.time().minute();
        t.tm_sec = now.time().second();
    }
    char date[32];
    // Gives the PDF date form YYYYMMDDHHmmSS with no time zone.
    std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    NewObject();
    Out(std::string("<</Producer (") + escapeText(kProducer) + ")");
    const std::pair<const char*, const std::string*> infos[] = {{"/Title (", &m_title},
                                                                {"/Subject (", &m_subject},
                                                                {"/Author (", &m_author},
                                                                {"/Keywords (", &m_keywords},
                                                                {"/Creator (", &m_creator}};
    // Empty fields are left out.
    for (const auto& [key, text] : infos)
        if (!text->empty())
            Out(key + escapeText(*text) + ")");
    Out(std::string("/ModDate (D:") + date + ")");
    Out(std::string("/CreationDate (D:") + date + ")>>");
    Out("endobj");

    NewObject();
    Out("<</Type /Catalog");
    // The default mode writes no OpenAction; every mode targets object 3, the first page.
    if (m_zoomMode == "fullpage")
        Out("/OpenAction [3 0 R /Fit]");
    else if (m_zoomMode == "fullwidth")
        Out("/OpenAction [3 0 R /FitH null]");
    else if (m_zoomMode == "real")
        Out("/OpenAction [3 0 R /XYZ null null 1]");
    else if (m_zoomMode == "percent")
        Out("/OpenAction [3 0 R /XYZ null null " + FloatText(m_zoomPercent / 100) + "]");
    Out("/Pages 1 0 R>>");
    Out("endobj");

    // The offset of the xref keyword itself, written after startxref.
    const uint64_t xref = bufferSize();
    Out("xref");
    Out("0 " + std::to_string(m_n + 1));
    // Each entry is 19 characters plus the newline from Out, giving the 20 bytes the xref format
    // requires.
    Out("0000000000 65535 f ");
    for (int i = 1; i <= m_n; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n ", static_cast<unsigned long long>(m_offsets[size_t(i)]));
        Out(entry);
    }
    Out("trailer");
    Out("<</Size " + std::to_string(m_n + 1));
    // The catalog is the last object and the Info dictionary the one before it.
    Out("/Root " + std::to_string(m_n) + " 0 R");
    Out("/Info " + std::to_string(m_n - 1) + " 0 R>>");
    Out("startxref");
    Out(std::to_string(xref));
    Out("%%EOF");
    m_state = 3;
    // Frees the page texts; m_buffer and the scratch file stay, so the document can be saved
    // again.
    m_pages.assign(1, std::string());
}

void TOstrapdf::SaveToFile(const std::string& fileName)
{
    // An open document is closed first, which includes running the last page's footer.
    if (m_state < 3)
        Close();
    // The temporary file sits beside the target, so the final rename stays within one file system.
    std::string temp = fileName + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throwFileError(fileName, errno);
    // On failure the temporary file is closed and removed before the exception is thrown.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throwFileError(fileName, err);
    };
    std::vector<uint8_t> chunk;
    for (const Segment& s : m_buffer) {
        if (!s.spill) {
            if (!writeAll(fd, reinterpret_cast<const uint8_t*>(s.text.data()), s.text.size()))
                fail(errno);
        } else {
            // A spill segment with no scratch file is reported as EIO.
            if (!m_spill || !m_spill->copyTo(fd, s.offset, s.length, chunk))
                fail(m_spill ? errno : EIO);
        }
    }
    // A replaced file keeps its permissions; a new one gets the usual rw-r--r--. The data reach the
    // disk before the rename, so that a crash leaves either the old file or the whole new one.
    struct stat st;
    // Only the permission bits of an existing regular file are kept; otherwise the mode is 0644.
    const mode_t mode = (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0)
        fail(errno);
    // close can report a deferred write error, so its result is checked before the rename.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throwFileError(fileName, err);
    }
    // rename replaces the target in one step, so the old file stays until the new one is complete.
    if (::rename(temp.c_str(), fileName.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throwFileError(fileName, err);
    }
}
