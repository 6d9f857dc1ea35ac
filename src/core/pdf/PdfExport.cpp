#include "core/pdf/PdfExport.h"

#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/pdf/ImageCodecs.h"
#include "core/pdf/OstraPdf.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>

namespace {

// One page slice of the tall bitmap, handed to the encoder row by row straight from the bitmap;
// rows below the bitmap's end are white.
class SliceRows : public ostra::RowSource {
public:
    SliceRows(const Rgb32View& bitmap, int top, int rows) : m_bitmap(bitmap), m_top(top)
    {
        width = bitmap.bits ? bitmap.width : 0;
        height = rows;
        // 0xffRRGGBB words lie in memory as B, G, R, X on little-endian machines.
        layout = std::endian::native == std::endian::little ? ostra::PixelLayout::Bgrx : ostra::PixelLayout::Xrgb;
    }
    const uint8_t* row(int y) override
    {
        const int source = m_top + y;
        if (source < m_bitmap.height)
            return m_bitmap.bits + std::ptrdiff_t(source) * m_bitmap.bytesPerLine;
        if (m_white.empty())
            m_white.assign(size_t(width) * 4, 0xFF);
        return m_white.data();
    }

private:
    const Rgb32View& m_bitmap;
    int m_top;
    std::vector<uint8_t> m_white;
};

} // namespace

namespace {

// Writes the file with the pages `addPages` adds; errors are shown and give false.
template <class AddPages>
bool writePdf(int quality, const QString& fileName, AddPages addPages)
{
    try {
        TOstrapdf pdf(quality, 0, 1, 1);
        const std::string target = QFile::encodeName(fileName).toStdString();
        pdf.SetWorkFolder(QFile::encodeName(QFileInfo(fileName).absolutePath()).toStdString());
        addPages(pdf);
        pdf.SaveToFile(target);
        return true;
    } catch (const std::exception& e) {
        ui::messages().showMessage(errorText(e));
        return false;
    }
}

void addSlice(TOstrapdf& pdf, const Rgb32View& bitmap, int top, int rows)
{
    using namespace pdfpage;
    SliceRows slice(bitmap, top, rows);
    pdf.AddPage(2);
    pdf.DrawImage(slice, "BMP", kMargin, kMargin, kImageWidth, kImageHeight);
}

}  // namespace

bool SaveBitmapAsPdf(int quality, const Rgb32View& bitmap, const QString& fileName, int sliceHeight)
{
    // Each slice goes to the encoder straight from the bitmap: no slice copy and no BMP file in
    // between, and only one page's JPEG is being written at a time.
    return writePdf(quality, fileName, [&](TOstrapdf& pdf) {
        if (sliceHeight < 1 || bitmap.height <= sliceHeight) {
            addSlice(pdf, bitmap, 0, bitmap.height);
        } else {
            for (int top = 0; top < bitmap.height; top += sliceHeight)
                addSlice(pdf, bitmap, top, sliceHeight);
        }
    });
}

bool SavePagesAsPdf(int quality, const std::vector<Rgb32View>& pages, const QString& fileName)
{
    return writePdf(quality, fileName, [&](TOstrapdf& pdf) {
        if (pages.empty())
            addSlice(pdf, Rgb32View{}, 0, 0);  // fails as an empty bitmap does
        for (const Rgb32View& page : pages)
            addSlice(pdf, page, 0, page.height);
    });
}
