/*
 * Checks SaveBitmapAsPdf on page bitmaps of several pixel formats, its refusal of a null image,
 * and the hand-built GIF and BMP samples the decoder tests use. The PDF checks read the written
 * file back through helpers. They pin the cross-reference size, take the pictures of objects 7 and
 * 8, and sample single pixels against expected colours. ScriptedMessages collects what the code
 * under test reports, so both silence and the exact refusal text can be asserted.
 */
#include "gui/pdf/BitmapOutput.h"

#include "support/ImageSamples.h"
#include "support/PdfTestUtil.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace pdftest;

// Whatever format the rendered page bitmap has, the PDF shows its colours; one and a half pages
// give two pages with the rest of the second white.
TEST(SaveBitmapAsPdfImage, FormatsAndPadding)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB888, QImage::Format_RGB16};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        // 1748 + 874 rows is one and a half of the 1748-row pages passed below, so the split
        // yields one full first page and a half-filled second one.
        QImage page(1240, 1748 + 874, format);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.fillRect(0, 0, 200, 100, QColor(200, 0, 0));
            // Row 1748 is the first row of the second page, so this blue block lands at the top
            // right of the second picture, where (1100, 50) samples it.
            p.fillRect(1040, 1748, 200, 100, QColor(0, 0, 200));
        }
        const QString file = tmp.file("doc.pdf");
        ASSERT_TRUE(SaveBitmapAsPdf(87, page, file, 1748));
        const QByteArray pdf = readAll(file);
        ASSERT_EQ(readXref(pdf).size, 11);
        const auto first = pictureOf(pdf, 7), second = pictureOf(pdf, 8);
        EXPECT_TRUE(near(first.at(50, 50), 0xC80000));
        EXPECT_TRUE(near(second.at(1100, 50), 0x0000C8));
        // Row 1500 of the second picture lies past its 874 rows of source, so it must be the white
        // padding.
        EXPECT_TRUE(near(second.at(600, 1500), 0xFFFFFF, 6));
    }
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST(SaveBitmapAsPdfImage, NullImageGivesTheMessage)
{
    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    EXPECT_FALSE(SaveBitmapAsPdf(87, QImage(), tmp.file("x.pdf"), 1748));
    EXPECT_EQ(messages.infos, QStringList{"OSTRAPDF error: Unsupported image formatting or image missing: BMP"});
    EXPECT_FALSE(tmp.exists("x.pdf"));
}

// The test pictures themselves are read alike by Qt, so the decoder tests do not rest on our own
// writer and reader agreeing with each other only.
TEST(ImageSamples, QtReadsThemAlike)
{
    const std::vector<uint32_t> pal = {0xFFFFFF, 0xFF0000, 0x0000FF, 0x00A000, 0x123456};
    samples::Bytes idx(300 * 200);
    uint32_t seed = 3;
    for (auto& v : idx) {
        // A fixed linear congruential sequence, so every run draws the same palette indices 0 to
        // 4.
        seed = seed * 1103515245u + 12345u;
        v = uint8_t((seed >> 16) % 5);
    }
    for (bool interlaced : {false, true}) {
        const samples::Bytes gif = samples::gif(300, 200, pal, idx, interlaced);
        const QImage q = QImage::fromData(gif.data(), int(gif.size()), "GIF");
        ASSERT_EQ(q.size(), QSize(300, 200));
        const samples::Rgb ours = samples::decode(ostra::ImageKind::Gif, gif);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // The mask drops the alpha byte Qt returns, leaving the 0xRRGGBB value the palette
                // holds.
                ASSERT_EQ(q.pixel(x, y) & 0xFFFFFFu, pal[idx[size_t(y) * 300 + size_t(x)]]) << x << "," << y;
                ASSERT_EQ(ours.at(x, y), pal[idx[size_t(y) * 300 + size_t(x)]]) << x << "," << y;
            }
    }
    samples::Bytes small(40 * 30);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = uint8_t(i % 5);
    const samples::Bytes bmp = samples::bmp8(40, 30, pal, small);
    const QImage q = QImage::fromData(bmp.data(), int(bmp.size()), "BMP");
    ASSERT_EQ(q.size(), QSize(40, 30));
    const samples::Rgb ours = samples::decode(ostra::ImageKind::Bmp, bmp);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(q.pixel(x, y) & 0xFFFFFFu, ours.at(x, y));
}
