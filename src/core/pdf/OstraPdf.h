#pragma once
// TOstrapdf: a small PDF 1.7 writer. Plain C++ (no Qt): pages are lists of content lines, pictures
// are re-encoded as baseline JPEG. Page contents are kept in memory; each picture's JPEG data goes
// straight to a scratch file as it is encoded, so a long document never holds all its pictures in
// memory. SaveToFile writes the document atomically (temporary file beside the target, then rename).
#include "core/pdf/ImageCodecs.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Every error of the writer: the message is "OSTRAPDF error: " followed by the reason.
class OstraPdfError : public std::runtime_error {
public:
    explicit OstraPdfError(const std::string& reason) : std::runtime_error("OSTRAPDF error: " + reason) {}
};

// The target file could not be written; the message is German and names the file and the cause.
class PdfFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TOstrapdf {
public:
    // quality 1..100; orientation 0 portrait, 1 landscape; unit 0 pt, 1 mm, 2 cm, 3 inch, 4 pixel;
    // format 0 A3, 1 A4, 2 A5, 3 Letter, 4 Legal (the continuous format is not supported).
    TOstrapdf(int quality, int orientation, int unit, int format);
    virtual ~TOstrapdf();
    TOstrapdf(const TOstrapdf&) = delete;
    TOstrapdf& operator=(const TOstrapdf&) = delete;

    // Called at the start and at the end of every page; empty here.
    virtual void Header() {}
    virtual void Footer() {}

    // Ends the current page and begins a new one; orientation 0 "P", 1 "L", 2 the default.
    void AddPage(int orientation = 2);
    // Places a picture given as the bytes of a BMP, PNG, JPG/JPEG or GIF file (type in any case);
    // position and size in user units, a width or height of 0 follows from the other.
    void DrawImage(const uint8_t* data, size_t size, std::string_view type, double x, double y, double w,
                   double h);
    void DrawImage(const std::vector<uint8_t>& data, std::string_view type, double x, double y, double w, double h)
    {
        DrawImage(data.data(), data.size(), type, x, y, w, h);
    }
    // Places a picture that is already in memory, handed over row by row (the same as DrawImage of
    // its BMP file, without writing and reading the file). `type` only names it in error texts.
    void DrawImage(ostra::RowSource& picture, std::string_view type, double x, double y, double w, double h);
    // Standard Type1 font for later text output: family "Courier", "Helvetica", "Times", "Symbol",
    // "ZapfDingbats"; style "", "B", "I" or "BI"; size in points.
    void SetFont(std::string_view family, std::string_view style, double size);
    void SetMargins(double left, double top, double right = -1);
    void SetAutoPageBreak(bool on, double margin);
    // 0 "fullpage", 1 "fullwidth", 2 "real", 3 "default", 4 the given percentage.
    void SetDisplayMode(int zoom, double percentage = 100);

    void Open();
    void Close();
    // Closes the document if needed and writes it; throws PdfFileError when the file could not be
    // written (the existing file of that name then stays as it was).
    void SaveToFile(const std::string& fileName);

    // Folder for the scratch file of encoded pictures (default: the system's temporary folder).
    // Putting it beside the target keeps the final copy on one file system.
    void SetWorkFolder(const std::string& folder) { m_workFolder = folder; }
    // Date and time written as /CreationDate and /ModDate (default: now by the program's clock,
    // appClock(), in local time).
    void SetDocumentTime(const std::tm& local) { m_time = local; m_timeSet = true; }

    // "." as decimal separator, no exponent, shortest form of up to 15 significant digits.
    static std::string FloatText(double value);
    // Exactly `decimals` decimals.
    static std::string FixedText(double value, int decimals);

    int page() const { return m_page; }
    int state() const { return m_state; }
    int objectNumber() const { return m_n; }
    double k() const { return m_k; }

private:
    struct ImageInfo {
        int number = 0;
        uint64_t spillOffset = 0;
        uint64_t length = 0;
        double width = 0, height = 0;
        std::string colorSpace = "DeviceRGB";
        int bitsPerComponent = 8;
        std::string filter = "DCTDecode";
    };
    // The output: text pieces and references to JPEG data in the scratch file, in file order.
    struct Segment {
        std::string text;
        bool spill = false;
        uint64_t offset = 0, length = 0;
    };
    class Spill;

    void Out(std::string_view line);
    void putRaw(std::string_view bytes);
    uint64_t bufferSize() const { return m_size; }
    void NewObject();
    void BeginPage(int orientation);
    void EndPage();
    void EndDocument();
    // Encodes `picture`, or else the file in `data` decoded as `kind`, and places it.
    void placeImage(ostra::RowSource* picture, const uint8_t* data, size_t size, ostra::ImageKind kind,
                    const std::string& type, double x, double y, double w, double h);
    static double roundThroughText(double value, int decimals);

    int m_quality;
    int m_page = 0;
    int m_n = 2;
    std::vector<uint64_t> m_offsets;
    std::vector<Segment> m_buffer;
    uint64_t m_size = 0;
    std::vector<std::string> m_pages;  // index 0 unused
    std::vector<bool> m_orientationChanges;
    int m_state = 0;
    bool m_compress = false;
    int m_defOrientation = 0, m_curOrientation = 0;
    double m_fwPt = 0, m_fhPt = 0, m_fw = 0, m_fh = 0;
    double m_wPt = 0, m_hPt = 0, m_w = 0, m_h = 0;
    double m_lMargin = 0, m_tMargin = 0, m_rMargin = 0, m_bMargin = 0, m_cMargin = 0;
    double m_x = 0, m_y = 0, m_lasth = 0;
    double m_k = 1;
    double m_lineWidth = 0;
    struct Font {
        std::string name;
        int number;
    };
    std::vector<Font> m_fonts;
    std::vector<ImageInfo> m_images;
    std::string m_fontFamily = "Times", m_fontStyle;
    double m_fontSizePt = 12, m_fontSize = 0;
    int m_currentFont = 0;
    bool m_underline = false;
    std::string m_drawColor = "0 G", m_fillColor = "0 g", m_textColor = "0 g";
    bool m_colorFlag = false;
    double m_ws = 0;
    bool m_autoPageBreak = true;
    double m_pageBreakTrigger = 0;
    bool m_inFooter = false;
    std::string m_zoomMode = "fullwidth";
    double m_zoomPercent = 100;
    std::string m_title, m_subject, m_author, m_keywords, m_creator;
    std::string m_workFolder;
    std::tm m_time{};
    bool m_timeSet = false;
    std::unique_ptr<Spill> m_spill;
};
