#include "core/pdf/PdfExport.h"

#include "support/ImageSamples.h"
#include "support/PdfTestUtil.h"
#include "core/pdf/OstraPdf.h"
#include "support/TestSupport.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace pdftest;

namespace {

constexpr int kW = 1240, kH = 1748;

// A document of `slices` page heights; page i has a black block at its top left, a coloured block
// at its bottom right (which tells the pages apart) and a grey rule across the middle.
Bitmap document(double slices)
{
    Bitmap b(kW, int(slices * kH));
    for (int p = 0; p * kH < b.height; ++p) {
        const int top = p * kH;
        b.fill(0, top, 120, 120, 0x000000);
        b.fill(kW - 120, top + kH - 120, 120, 120, p % 2 ? 0x0000FF : 0xFF0000);
        b.fill(100, top + 800, 1040, 6, 0x808080);
    }
    return b;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using testsupport::FileSizeLimit;

} // namespace

TEST(SaveBitmapAsPdf, OnePageAndItsSlicePicture)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    const Bitmap doc = document(1);
    ASSERT_TRUE(SaveBitmapAsPdf(87, doc.view(), tmp.file("one.pdf"), kH));
    EXPECT_TRUE(messages.all.isEmpty());
    const QByteArray pdf = readAll(tmp.file("one.pdf"));
    EXPECT_EQ(readXref(pdf).size, 8);
    const auto img = pictureOf(pdf, 5);
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    EXPECT_TRUE(near(img.at(60, 60), 0x000000));
    EXPECT_TRUE(near(img.at(kW - 60, kH - 60), 0xFF0000));
    EXPECT_TRUE(near(img.at(600, 803), 0x808080));
    EXPECT_EQ(leftovers(tmp.path()), QStringList{"one.pdf"});
}

// A bitmap lower than a slice is one page with the bitmap as it is; one and a half pages give two
// pages, the second slice padded white.
TEST(SaveBitmapAsPdf, SlicesAndWhitePadding)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    {
        Bitmap low(kW, 1000);
        low.fill(0, 990, kW, 10, 0x000000);
        ASSERT_TRUE(SaveBitmapAsPdf(87, low.view(), tmp.file("low.pdf"), kH));
        const QByteArray pdf = readAll(tmp.file("low.pdf"));
        EXPECT_TRUE(pdf.contains("/Width 1240\n/Height 1000\n"));
        EXPECT_TRUE(pdf.contains("q 202 0 0 289 4 -293 cm /I1 Do Q\n"));
    }
    const Bitmap doc = document(1.5);
    ASSERT_TRUE(SaveBitmapAsPdf(87, doc.view(), tmp.file("half.pdf"), kH));
    const QByteArray pdf = readAll(tmp.file("half.pdf"));
    ASSERT_EQ(readXref(pdf).size, 11);
    const auto first = pictureOf(pdf, 7), second = pictureOf(pdf, 8);
    ASSERT_EQ(second.width, kW);
    ASSERT_EQ(second.height, kH);
    EXPECT_TRUE(near(first.at(kW - 60, kH - 60), 0xFF0000));
    EXPECT_TRUE(near(second.at(60, 60), 0x000000));
    EXPECT_TRUE(near(second.at(600, 803), 0x808080));
    for (int y = kH / 2 + 8; y < kH; y += 13)
        for (int x = 0; x < kW; x += 31)
            ASSERT_TRUE(near(second.at(x, y), 0xFFFFFF, 6)) << x << "," << y;
    EXPECT_TRUE(messages.all.isEmpty());
}

// What other programs see: a valid file, A4 pages in their number, 1240 x 1748 pictures, and each
// page showing its slice upright 4 mm from the edges.
TEST(SaveBitmapAsPdf, ReadByOtherTools)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    const QString file = tmp.file("three.pdf");
    ASSERT_TRUE(SaveBitmapAsPdf(87, document(3).view(), file, kH));

    if (const QString qpdf = tool("qpdf"); !qpdf.isEmpty()) {
        const ToolResult r = run(qpdf, {"--check", file});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("No syntax or stream encoding errors")) << r.out.toStdString();
    }
    const QString pdfinfo = tool("pdfinfo"), pdfimages = tool("pdfimages"), pdftoppm = tool("pdftoppm");
    if (pdfinfo.isEmpty() || pdfimages.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const ToolResult info = run(pdfinfo, {file});
    ASSERT_EQ(info.exitCode, 0) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Pages:           3\n")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Page size:       595.28 x 841.89 pts (A4)")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("PDF version:     1.7"));

    const ToolResult list = run(pdfimages, {"-list", file});
    ASSERT_EQ(list.exitCode, 0);
    const QStringList rows = QString::fromLatin1(list.out).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 3) << list.out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QStringList cols = rows[i].simplified().split(' ');
        EXPECT_EQ(cols.value(0), QString::number(i + 1));            // page
        EXPECT_EQ(cols.value(3), "1240");                             // width
        EXPECT_EQ(cols.value(4), "1748");                             // height
        EXPECT_EQ(cols.value(5), "rgb");
        EXPECT_EQ(cols.value(8), "jpeg");
    }

    // 127 dpi: 5 pixels per millimetre, so the picture spans 20..1030 across and 20..1465 down.
    const ToolResult render = run(pdftoppm, {"-r", "127", file, tmp.file("page")});
    ASSERT_EQ(render.exitCode, 0) << render.out.toStdString();
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        Ppm page;
        ASSERT_TRUE(page.load(tmp.file(QString("page-%1.ppm").arg(p))));
        ASSERT_NEAR(page.width, 1050, 2);
        ASSERT_NEAR(page.height, 1485, 2);
        EXPECT_TRUE(near(page.at(10, 10), 0xFFFFFF, 8));       // margin
        EXPECT_TRUE(near(page.at(17, 30), 0xFFFFFF, 8));       // left of the picture
        EXPECT_TRUE(near(page.at(30, 17), 0xFFFFFF, 8));       // above the picture
        EXPECT_TRUE(near(page.at(23, 23), 0x000000));          // the black block at the top left
        EXPECT_TRUE(near(page.at(40, 40), 0x000000));
        EXPECT_TRUE(near(page.at(30, 1455), 0xFFFFFF, 8));     // upright: nothing at the bottom left
        const uint32_t mark = p % 2 ? 0xFF0000 : 0x0000FF;     // slice i on page i
        EXPECT_TRUE(near(page.at(1020, 1455), mark));
        EXPECT_TRUE(near(page.at(1034, 1469), 0xFFFFFF, 8));   // below and right of the picture
    }
    EXPECT_TRUE(messages.all.isEmpty());
}

// Failures: false, the message, an existing file untouched and nothing left behind.
TEST(SaveBitmapAsPdf, FailuresLeaveTheFolderAsItWas)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    const Bitmap doc = document(2);
    struct Case {
        const char* name;
        QString file;
        QString message;
    };
    QDir(tmp.path()).mkdir("taken.pdf");
    const Case cases[] = {
        {"folder where the file should be", tmp.file("taken.pdf"),
         "Die Datei \"" + tmp.file("taken.pdf") + "\" konnte nicht geschrieben werden: Unter diesem Namen besteht ein Ordner."},
        {"missing folder", tmp.file("nowhere/doc.pdf"),
         "Die Datei \"" + tmp.file("nowhere/doc.pdf") + "\" konnte nicht geschrieben werden: Die Datei oder der Ordner ist nicht vorhanden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.infos.clear();
        EXPECT_FALSE(SaveBitmapAsPdf(87, doc.view(), c.file, kH));
        EXPECT_EQ(messages.infos, QStringList{c.message});
        EXPECT_EQ(leftovers(tmp.path()), QStringList{"taken.pdf"});
        EXPECT_TRUE(leftovers(tmp.file("taken.pdf")).isEmpty());
    }

    // The disk fills up while the pictures are stored: the old file stays.
    tmp.write("doc.pdf", "old contents");
    messages.infos.clear();
    {
        FileSizeLimit limit(60000);
        EXPECT_FALSE(SaveBitmapAsPdf(87, doc.view(), tmp.file("doc.pdf"), kH));
    }
    EXPECT_EQ(messages.infos,
              QStringList{"Die temporäre Bilddatei konnte nicht geschrieben werden: Die Datei wird größer, als das System "
                          "erlaubt."});
    EXPECT_EQ(tmp.read("doc.pdf"), QByteArray("old contents"));
    EXPECT_EQ(leftovers(tmp.path()), (QStringList{"doc.pdf", "taken.pdf"}));

    // The disk fills up while the file itself is written: the old file stays.
    TOstrapdf pdf(87, 0, 1, 1);
    std::vector<uint8_t> bmp;
    samples::WriteBmpSlice(doc.view(), 0, kH, bmp);
    pdf.AddPage(2);
    pdf.DrawImage(bmp, "BMP", 4, 4, 202, 289);
    std::string error;
    {
        FileSizeLimit limit(20000);
        try {
            pdf.SaveToFile(tmp.file("doc.pdf").toStdString());
        } catch (const PdfFileError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(QString::fromStdString(error), "Die Datei \"" + tmp.file("doc.pdf") +
                                                 "\" konnte nicht geschrieben werden: Die Datei wird größer, als das System erlaubt.");
    EXPECT_EQ(tmp.read("doc.pdf"), QByteArray("old contents"));
    EXPECT_EQ(leftovers(tmp.path()), (QStringList{"doc.pdf", "taken.pdf"}));
    // Once there is room again the same document is written and replaces the old file.
    pdf.SaveToFile(tmp.file("doc.pdf").toStdString());
    EXPECT_TRUE(tmp.read("doc.pdf").startsWith("%PDF-1.7\n"));
    EXPECT_EQ(leftovers(tmp.path()), (QStringList{"doc.pdf", "taken.pdf"}));
}

TEST(SaveBitmapAsPdf, DamagedQualityIsReported)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    EXPECT_FALSE(SaveBitmapAsPdf(0, document(1).view(), tmp.file("q.pdf"), kH));
    EXPECT_EQ(messages.infos, QStringList{"OSTRAPDF error: JPEG quality must lie between 1 and 100"});
    Bitmap empty(kW, 0);
    messages.infos.clear();
    EXPECT_FALSE(SaveBitmapAsPdf(87, empty.view(), tmp.file("e.pdf"), kH));
    EXPECT_EQ(messages.infos, QStringList{"OSTRAPDF error: Unsupported image formatting or image missing: BMP"});
    EXPECT_TRUE(leftovers(tmp.path()).isEmpty());
}
