#pragma once
// Image decoders (BMP, GIF of our own; PNG through libpng; JPEG through libjpeg-turbo) and the
// baseline JPEG encoder of the PDF writer. Plain C++: no Qt.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostra {

// Any picture that cannot be decoded: damaged, truncated, too large or of a variant we do not read.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The encoder could not hand its output on (disk full, write error) or refused its input.
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pictures above these sizes are refused before any pixel memory is taken.
constexpr int kMaxSide = 65500;               // the JPEG format's own limit
constexpr uint64_t kMaxPixels = 50'000'000;   // about 150 MB of RGB

enum class PixelLayout { Rgb, Bgr, Bgrx, Xrgb };

// A decoded picture handed to the encoder row by row, top row first. row() may throw DecodeError.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const uint8_t* row(int y) = 0;
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Rgb;
};

enum class ImageKind { Bmp, Png, Jpeg, Gif };

// Decodes a whole file held in memory. `data` must stay alive as long as the returned source
// (uncompressed BMP rows are read straight from it). Throws DecodeError.
std::unique_ptr<RowSource> decodeImage(ImageKind kind, const uint8_t* data, size_t size);

// Receives the encoder's output; false means the bytes could not be stored.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const uint8_t* data, size_t size) = 0;
};

// Encodes the picture as a baseline JPEG (YCbCr, 4:2:0, standard tables) of quality 1 to 100.
// Throws DecodeError when the source fails, EncodeError when the sink fails.
void encodeJpeg(RowSource& source, int quality, ByteSink& sink);

// Size checks shared by the decoders: throws DecodeError for a picture we will not allocate.
void checkPictureSize(int64_t width, int64_t height);

} // namespace ostra
