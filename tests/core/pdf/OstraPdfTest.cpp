/*
 * Tests the PDF writer TOstrapdf end to end. Most tests add pages holding a sliceBmp picture, save
 * the document to a temporary folder, read the bytes back and locate each object through the
 * cross-reference table that readXref parses. They cover number formatting under a foreign locale,
 * the exact bytes of a one-page file, the document time taken from the program's clock, and the
 * object numbering for several page counts. They also cover the error texts and how a writer
 * recovers after a failure, sizes derived from a picture's aspect ratio and the zoom modes, and
 * the order of the Header and Footer calls.
 */
#include "core/pdf/OstraPdf.h"

#include "support/ImageSamples.h"
#include "support/PdfTestUtil.h"
#include "support/TestSupport.h"
#include "core/pdf/ImageCodecs.h"
#include "core/pdf/PdfExport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <locale>

using namespace pdftest;
using samples::Bytes;

namespace {

std::tm fixedTime()
{
    // tm_mon counts from 0 and tm_year from 1900; these fields come out in the D:YYYYMMDDHHMMSS
    // dates of the golden file.
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 15;
    t.tm_sec = 2;
    return t;
}

// One page slice of the program's raster with a little content.
Bytes sliceBmp(uint32_t mark = 0x000000)
{
    // A black block at (100,100), 400 × 60, plus a thin dark line; the golden test reads (300,130)
    // inside the block and (300,200) on white.
    Bitmap b(1240, 1748);
    b.fill(100, 100, 400, 60, mark);
    b.fill(100, 300, 1040, 4, 0x203040);
    Bytes out;
    samples::WriteBmpSlice(b.view(), 0, 1748, out);
    return out;
}

QByteArray writeDocument(const QString& path, int pages)
{
    // The first argument is the JPEG quality, which must lie between 1 and 100.
    TOstrapdf pdf(87, 0, 1, 1);
    pdf.SetDocumentTime(fixedTime());
    const Bytes bmp = sliceBmp();
    for (int p = 0; p < pages; ++p) {
        pdf.AddPage(2);
        // Placement in millimetres: x 4, y 4, width 202, height 289, so the content stream holds
        // "4 -293" because y is measured down from the top.
        pdf.DrawImage(bmp, "BMP", 4, 4, 202, 289);
    }
    pdf.SaveToFile(QFile::encodeName(path).toStdString());
    return readAll(path);
}

// The JPEG data of image object `object`, cut out of the file.
QByteArray imageData(const QByteArray& pdf, const Xref& x, int object)
{
    const qint64 at = x.offsets.at(object);
    // Takes the number after the first "/Length " following the object's offset, then that many
    // bytes after "stream\n"; this depends on the dictionary preceding the stream.
    const qint64 len = pdf.indexOf("/Length ", at) + 8;
    const qint64 n = pdf.mid(len, pdf.indexOf(">>", len) - len).toLongLong();
    const qint64 start = pdf.indexOf("stream\n", len) + 7;
    return pdf.mid(start, n);
}

// Returns what() of a thrown std::exception, or "no error" when nothing is thrown.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(OstraPdf, FloatTextIsShortAndNeverLocalised)
{
    // A process-wide locale with a decimal comma must not reach the file.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // Installs a decimal comma and a dot as thousands separator process-wide, and restores the old
    // locale at the end of the test.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Shortest text, no exponent, no grouping: −0 gives "0", 0.1 + 0.2 rounds to "0.3", and 1/3
    // stops after 15 digits.
    const std::pair<double, const char*> cases[] = {
        {4, "4"},           {0.2, "0.2"},       {595.28, "595.28"},  {841.89, "841.89"}, {-293, "-293"},
        {202.0, "202"},     {1240, "1240"},     {0.1 + 0.2, "0.3"},  {-0.0, "0"},        {1234567.5, "1234567.5"},
        {1e-7, "0.0000001"}, {2.5e16, "25000000000000000"}, {1.0 / 3, "0.333333333333333"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TOstrapdf::FloatText(value), text) << value;
    // FixedText keeps a fixed count of decimals: 72/25.4 = 2.8346456… gives 2.834646 at six
    // places.
    EXPECT_EQ(TOstrapdf::FixedText(72 / 25.4, 6), "2.834646");
    std::locale::global(old);
}

TEST(OstraPdf, ConstructionForTheProgramsDocuments)
{
    TOstrapdf pdf(87, 0, 1, 1);
    // A fresh writer is in state 0 with no page; its next object is 2, and k converts millimetres
    // to points.
    EXPECT_EQ(pdf.state(), 0);
    EXPECT_EQ(pdf.page(), 0);
    EXPECT_EQ(pdf.objectNumber(), 2);
    EXPECT_DOUBLE_EQ(pdf.k(), 72 / 25.4);
    EXPECT_EQ(errorOf([] { TOstrapdf(0, 0, 1, 1); }), "OSTRAPDF error: JPEG quality must lie between 1 and 100");
}

// One page: every byte as specified apart from the JPEG data, its length and the offsets.
TEST(OstraPdf, OnePageGolden)
{
    testsupport::TempFolder tmp;
    const QByteArray pdf = writeDocument(tmp.file("one.pdf"), 1);
    const Xref x = readXref(pdf);
    // Size 8 is the free entry 0 plus objects 1 to 7.
    ASSERT_EQ(x.size, 8);
    const QByteArray jpeg = imageData(pdf, x, 5);
    ASSERT_GT(jpeg.size(), 1000);

    QByteArray normal = pdf;
    // The JPEG bytes, their length, the entries and startxref vary between runs and are replaced
    // by placeholders before comparing.
    normal.replace(normal.indexOf(jpeg), jpeg.size(), "{JPEG}");
    normal.replace("/Length " + QByteArray::number(jpeg.size()) + ">>", "/Length {N}>>");
    const qint64 xrefAt = normal.indexOf("xref\n0 8\n");
    ASSERT_GT(xrefAt, 0);
    // After the free entry come 7 entries of 20 bytes each, replaced together.
    normal.replace(normal.indexOf("0000000000 65535 f \n") + 20, 7 * 20, "{ENTRIES}\n");
    normal.replace("startxref\n" + QByteArray::number(x.start) + "\n", "startxref\n{X}\n");

    // The first content line scales millimetres to points and moves the origin to the top of the
    // 841.89-point page.
    const QByteArray golden = "%PDF-1.7\n"
                              "3 0 obj\n<</Type /Page\n/Parent 1 0 R\n/Resources 2 0 R\n/Contents 4 0 R>>\nendobj\n"
                              "4 0 obj\n<</Length 77>>\nstream\n"
                              "2.834646 0 0 2.834646 0 841.89 cm\n2 J\n0.2 w\nq 202 0 0 289 4 -293 cm /I1 Do Q\n"
                              "endstream\nendobj\n"
                              "5 0 obj\n<</Type /XObject\n/Subtype /Image\n/Width 1240\n/Height 1748\n"
                              "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Filter /DCTDecode\n/Length {N}>>\n"
                              "stream\n{JPEG}\nendstream\nendobj\n"
                              "1 0 obj\n<</Type /Pages\n/Kids [3 0 R ]\n/Count 1\n/MediaBox [0 0 595.28 841.89]\n>>\n"
                              "endobj\n"
                              "2 0 obj\n<</ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n>>\n/XObject <<\n"
                              "/I1 5 0 R\n>>\n>>\nendobj\n"
                              "6 0 obj\n<</Producer (Zolmar64 PDF writer 1.0)\n/ModDate (D:20240307091502)\n"
                              "/CreationDate (D:20240307091502)>>\nendobj\n"
                              "7 0 obj\n<</Type /Catalog\n/OpenAction [3 0 R /FitH null]\n/Pages 1 0 R>>\nendobj\n"
                              "xref\n0 8\n0000000000 65535 f \n{ENTRIES}\n"
                              "trailer\n<</Size 8\n/Root 7 0 R\n/Info 6 0 R>>\nstartxref\n{X}\n%%EOF\n";
    EXPECT_EQ(normal.toStdString(), golden.toStdString());

    // The picture is a baseline JPEG of the slice.
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9"));
    EXPECT_TRUE(jpeg.contains("\xFF\xC0"));
    EXPECT_FALSE(jpeg.contains("\xFF\xC2"));
    const auto img = samples::decode(ostra::ImageKind::Jpeg, Bytes(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(img.width, 1240);
    ASSERT_EQ(img.height, 1748);
    EXPECT_TRUE(near(img.at(300, 130), 0x000000, 24));
    EXPECT_TRUE(near(img.at(300, 200), 0xFFFFFF, 24));
}

// Without a time of its own a document carries the program's clock (local time), so that a test
// can hold it still: the same document written twice is the same file until the clock moves.
TEST(OstraPdf, DocumentTimeComesFromTheProgramsClock)
{
    testsupport::TempFolder tmp;
    // The scoped clock holds the program's time still until the test moves it.
    testsupport::ScopedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15)));
    const Bytes bmp = sliceBmp();
    auto write = [&](const QString& name) {
        TOstrapdf pdf(87, 0, 1, 1);
        pdf.AddPage(2);
        pdf.DrawImage(bmp, "BMP", 4, 4, 202, 289);
        pdf.SaveToFile(QFile::encodeName(tmp.file(name)).toStdString());
        return readAll(tmp.file(name));
    };
    const QByteArray first = write("a.pdf");
    EXPECT_TRUE(first.contains("/ModDate (D:20240517103015)\n/CreationDate (D:20240517103015)>>"));
    // With the same clock, two writes give byte-identical files.
    EXPECT_EQ(write("b.pdf"), first);
    clock.clock.set(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(write("c.pdf").contains("/ModDate (D:20250102030405)\n/CreationDate (D:20250102030405)>>"));
}

// The table points at every object, and the objects lie where the layout says, for 1, 2 and 12 pages.
TEST(OstraPdf, CrossReferenceAndLayout)
{
    testsupport::TempFolder tmp;
    for (int pages : {1, 2, 12}) {
        SCOPED_TRACE(pages);
        const QByteArray pdf = writeDocument(tmp.file(QString("doc%1.pdf").arg(pages)), pages);
        const Xref x = readXref(pdf);
        // Each page brings a page, a content and an image object, plus pages, resources, info and
        // catalog, so size = 3·pages + 5; one page gives 8.
        ASSERT_EQ(x.size, 3 * pages + 5);
        ASSERT_EQ(int(x.offsets.size()), 3 * pages + 4);
        for (const auto& [object, offset] : x.offsets) {
            const QByteArray head = QByteArray::number(object) + " 0 obj\n";
            EXPECT_EQ(pdf.mid(offset, head.size()), head) << "object " << object;
            EXPECT_TRUE(offset == 0 || pdf.at(offset - 1) == '\n');
        }
        QByteArray kids = "/Kids [";
        for (int p = 1; p <= pages; ++p) {
            // Page p is object 2p+1 and its content 2p+2; images follow all pages at 2·pages+2+p,
            // so with 12 pages image 1 is object 27.
            const qint64 page = x.offsets.at(2 * p + 1), content = x.offsets.at(2 * p + 2);
            EXPECT_TRUE(pdf.mid(page).startsWith(QByteArray::number(2 * p + 1) + " 0 obj\n<</Type /Page\n"));
            // The stream grows from 77 to 78 bytes once the image name /I10 gains a digit.
            const QByteArray len = p <= 9 ? "77" : "78";
            EXPECT_TRUE(pdf.mid(content).contains("<</Length " + len + ">>\nstream\n2.834646 0 0 2.834646 0 841.89 cm\n"
                                                  "2 J\n0.2 w\nq 202 0 0 289 4 -293 cm /I" +
                                                  QByteArray::number(p) + " Do Q\nendstream\n"));
            EXPECT_TRUE(pdf.mid(x.offsets.at(2 * pages + 2 + p)).startsWith(QByteArray::number(2 * pages + 2 + p) +
                                                                             " 0 obj\n<</Type /XObject\n"));
            EXPECT_TRUE(pdf.contains("/I" + QByteArray::number(p) + " " + QByteArray::number(2 * pages + 2 + p) +
                                     " 0 R\n"));
            kids += QByteArray::number(2 * p + 1) + " 0 R ";
        }
        EXPECT_TRUE(pdf.contains(kids + "]\n/Count " + QByteArray::number(pages) + "\n"));
        // Info is object 3·pages+3 and the catalog 3·pages+4.
        EXPECT_TRUE(pdf.mid(x.offsets.at(3 * pages + 3)).contains("<</Producer ("));
        EXPECT_TRUE(pdf.contains("trailer\n<</Size " + QByteArray::number(3 * pages + 5) + "\n/Root " +
                                 QByteArray::number(3 * pages + 4) + " 0 R\n/Info " +
                                 QByteArray::number(3 * pages + 3) + " 0 R>>\n"));
        // No CR outside the JPEG data.
        EXPECT_FALSE(pdf.left(x.offsets.at(2 * pages + 3)).contains('\r'));
        EXPECT_FALSE(pdf.mid(x.offsets.at(1)).contains('\r'));
    }
}

// The error texts of the writer; the process survives and the document stays usable.
TEST(OstraPdf, ErrorTable)
{
    const Bytes bmp = sliceBmp();
    // The first 2000 bytes of the BMP.
    const Bytes damaged(bmp.begin(), bmp.begin() + 2000);
    struct Case {
        const char* name;
        std::function<void(TOstrapdf&)> act;
        const char* message;
    };
    const Case cases[] = {
        {"no extension", [&](TOstrapdf& p) { p.DrawImage(bmp, "", 4, 4, 202, 289); },
         "OSTRAPDF error: File without an extension!"},
        {"unknown type", [&](TOstrapdf& p) { p.DrawImage(bmp, "tif", 4, 4, 202, 289); },
         "OSTRAPDF error: Invalid extension from image: TIF"},
        {"damaged data", [&](TOstrapdf& p) { p.DrawImage(damaged, "bmp", 4, 4, 202, 289); },
         "OSTRAPDF error: Unsupported image formatting or image missing: BMP"},
        {"wrong kind", [&](TOstrapdf& p) { p.DrawImage(bmp, "Png", 4, 4, 202, 289); },
         "OSTRAPDF error: Unsupported image formatting or image missing: PNG"},
        {"no data", [&](TOstrapdf& p) { p.DrawImage(nullptr, 0, "GIF", 4, 4, 202, 289); },
         "OSTRAPDF error: Unsupported image formatting or image missing: GIF"},
    };
    testsupport::TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOstrapdf pdf(87, 0, 1, 1);
        pdf.AddPage(2);
        // After each failure the same writer takes a lower-case "bmp" picture and saves; only /I1
        // and 8 objects show that the failed picture left no object or name behind.
        EXPECT_EQ(errorOf([&] { c.act(pdf); }), c.message);
        // A lower-case type is fine, and the failed picture left nothing behind.
        pdf.DrawImage(bmp, "bmp", 4, 4, 202, 289);
        pdf.SaveToFile(tmp.file("after.pdf").toStdString());
        const QByteArray file = readAll(tmp.file("after.pdf"));
        EXPECT_TRUE(file.contains("/I1 Do Q"));
        EXPECT_FALSE(file.contains("/I2"));
        EXPECT_EQ(readXref(file).size, 8);
    }
    // Without a page, saving and drawing both fail, and no file is written.
    TOstrapdf empty(87, 0, 1, 1);
    EXPECT_EQ(errorOf([&] { empty.SaveToFile(tmp.file("empty.pdf").toStdString()); }),
              "OSTRAPDF error: Document contains no page");
    EXPECT_EQ(errorOf([&] { empty.DrawImage(bmp, "BMP", 4, 4, 202, 289); }), "OSTRAPDF error: Document contains no page");
    EXPECT_FALSE(tmp.exists("empty.pdf"));
}

TEST(OstraPdf, DerivedSizeAndOtherZoomModes)
{
    testsupport::TempFolder tmp;
    TOstrapdf pdf(87, 0, 1, 1);
    // Mode 4 with 150 becomes the OpenAction /XYZ null null 1.5.
    pdf.SetDisplayMode(4, 150);
    pdf.SetDocumentTime(fixedTime());
    pdf.AddPage(2);
    const Bytes bmp = sliceBmp();
    // A zero height follows the aspect ratio: 100 · 1748/1240 = 140.97, so y = −(20 + 140.97) =
    // −160.97.
    pdf.DrawImage(bmp, "BMP", 10, 20, 100, 0);
    // A zero width likewise gives 100 · 1240/1748 = 70.94, and y = −(20 + 100) = −120.
    pdf.DrawImage(bmp, "BMP", 10, 20, 0, 100);
    pdf.SetFont("Helvetica", "B", 10);
    // Page type 1 gives the landscape 841.89 × 595.28 media box, and the selected font is set
    // again at the start of its content.
    pdf.AddPage(1);
    pdf.SaveToFile(tmp.file("z.pdf").toStdString());
    const QByteArray file = readAll(tmp.file("z.pdf"));
    EXPECT_TRUE(file.contains("q 100 0 0 140.97 10 -160.97 cm /I1 Do Q\n"));
    EXPECT_TRUE(file.contains("q 70.94 0 0 100 10 -120 cm /I2 Do Q\n"));
    EXPECT_TRUE(file.contains("BT /F1 10 Tf ET\n"));
    EXPECT_TRUE(file.contains("/BaseFont /Helvetica-Bold\n/Encoding /WinAnsiEncoding\n"));
    EXPECT_TRUE(file.contains("/Font <<\n/F1 7 0 R\n>>"));
    EXPECT_TRUE(file.contains("/MediaBox [0 0 841.89 595.28]\n/Resources 2 0 R\n/Contents 6 0 R>>"));
    EXPECT_TRUE(file.contains("2.834646 0 0 2.834646 0 595.28 cm\n2 J\n0.2 w\nBT /F1 10 Tf ET\n"));
    EXPECT_TRUE(file.contains("/OpenAction [3 0 R /XYZ null null 1.5]\n"));
    const Xref x = readXref(file);
    for (const auto& [object, offset] : x.offsets)
        EXPECT_TRUE(file.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"));
}

// A derived writer's Header and Footer frame every page: Header when the document begins and at the
// start of each page, Footer at the end of each page.
TEST(OstraPdf, HeaderAndFooterFrameThePages)
{
    // Records each Header and Footer call as a letter.
    struct Framed : TOstrapdf {
        Framed() : TOstrapdf(87, 0, 1, 1) {}
        void Header() override { calls += 'H'; }
        void Footer() override { calls += 'F'; }
        std::string calls;
    };
    testsupport::TempFolder tmp;
    Framed pdf;
    pdf.AddPage(2);
    pdf.AddPage(2);
    pdf.SaveToFile(tmp.file("framed.pdf").toStdString());
    // H when the document begins and H for page 1, then F and H when page 2 starts, and the final
    // F on saving.
    EXPECT_EQ(pdf.calls, "HHFHF");
    EXPECT_EQ(pdf.state(), 3);
    EXPECT_EQ(pdf.page(), 2);
}
