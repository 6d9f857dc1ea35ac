// Fuzz target of the picture decoders (one program per kind: FUZZ_PICTURE_KIND). A decoded picture
// is read row by row to its end (so that the sanitizers see every byte it hands out) and, when small,
// encoded as JPEG as the PDF writer does.
#include "core/pdf/ImageCodecs.h"

#include <cstdint>
#include <cstdlib>

namespace {
class CountingSink : public ostra::ByteSink {
public:
    bool write(const uint8_t* data, size_t size) override
    {
        for (size_t i = 0; i < size; ++i)
            sum += data[i];
        return true;
    }
    uint64_t sum = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<ostra::RowSource> picture;
    try {
        picture = ostra::decodeImage(ostra::ImageKind::FUZZ_PICTURE_KIND, data, size);
    } catch (const ostra::DecodeError&) {
        return 0;
    }
    if (picture->width < 1 || picture->height < 1 || picture->width > ostra::kMaxSide
        || picture->height > ostra::kMaxSide)
        std::abort();
    const size_t bytesPerPixel = picture->layout == ostra::PixelLayout::Rgb || picture->layout == ostra::PixelLayout::Bgr
                                     ? 3
                                     : 4;
    uint64_t sum = 0;
    try {
        for (int y = 0; y < picture->height; ++y) {
            const uint8_t* row = picture->row(y);
            for (size_t x = 0; x < size_t(picture->width) * bytesPerPixel; ++x)
                sum += row[x];
        }
        if (uint64_t(picture->width) * uint64_t(picture->height) <= 64 * 1024) {
            CountingSink sink;
            ostra::encodeJpeg(*picture, 75, sink);
            sum += sink.sum;
        }
    } catch (const ostra::DecodeError&) {
    }
    volatile uint64_t keep = sum;
    (void)keep;
    return 0;
}
