/*
 * Converts PNG pictures to and from packed 8-bit RGB in memory with the libpng simplified API, and
 * reads or writes them as files. decodePng refuses pictures that are too large before it allocates
 * their pixels; readPngFile reads the whole file with system calls and then hands the bytes to
 * decodePng. encodePng runs libpng twice, first to learn the output size and then to write it, and
 * writePngFile saves that output atomically. Each failure throws ZError with a German message.
 */
#include "core/pdf/PngCodec.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"

#include <QFile>
#include "core/common/AtomicFile.h"
#include <png.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pngcodec {

namespace {

// Builds the common message text that names the picture and gives the reason it could not be read.
QString damaged(const QString& name, const QString& why)
{
    return QStringLiteral("Die Grafik \"%1\" kann nicht gelesen werden: %2").arg(name, why);
}

}  // namespace

RgbPicture decodePng(const QByteArray& data, const QString& nameForMessages)
{
    png_image image;
    // The libpng simplified API needs a zeroed png_image with its version set before begin_read;
    // the memset supplies that zeroing.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The library's own messages are English: the user reads what they come to.
    if (!png_image_begin_read_from_memory(&image, data.constData(), size_t(data.size()))) {
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, QStringLiteral("keine PNG-Grafik oder eine beschädigte")));
    }
    // The limits are checked before any pixel memory is allocated, and the product is formed in 64
    // bits so it cannot overflow. For example, 20000 x 3001 passes the MaxSide test but gives
    // 60,020,000 pixels, which is more than MaxPixels.
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(MaxSide) ||
        image.height > png_uint_32(MaxSide) || qint64(image.width) * qint64(image.height) > MaxPixels) {
        // The size text is built before png_image_free, while image.width and image.height are
        // still read from the image.
        const QString size = QStringLiteral("%1 x %2").arg(image.width).arg(image.height);
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, QStringLiteral("die Größe %1 Pixel ist zu groß").arg(size)));
    }
    image.format = PNG_FORMAT_RGB;  // no alpha: transparent pixels are composed onto the background
    RgbPicture pic;
    pic.width = int(image.width);
    pic.height = int(image.height);
    // The first factor is qsizetype, so the product is not formed in int. At most 60,000,000
    // pixels x 3 bytes are allocated here.
    pic.rgb.resize(qsizetype(pic.width) * 3 * pic.height);
    png_color white{255, 255, 255};
    // The row stride is width * 3, which means no row padding and matches RgbPicture. It fits
    // png_int_32 because the width is at most 20000. White is the background that transparent
    // pixels are blended onto.
    if (!png_image_finish_read(&image, &white, pic.rgb.data(), png_int_32(pic.width * 3), nullptr)) {
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, QStringLiteral("die Bilddaten sind beschädigt")));
    }
    png_image_free(&image);
    return pic;
}

RgbPicture readPngFile(const QString& fileName)
{
    // Plain system calls: a failing one keeps its error number for the message.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ZError(damaged(fileName, systemErrorText(errno)));
    // Closes the descriptor on every way out of the function, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ZError(damaged(fileName, systemErrorText(errno)));
    // Opening a directory read-only can succeed, so a directory is caught here and reported with
    // the text for EISDIR.
    if (S_ISDIR(st.st_mode))
        throw ZError(damaged(fileName, systemErrorText(EISDIR)));
    if (st.st_size > MaxFileBytes)
        throw ZError(damaged(fileName, QStringLiteral("die Datei ist zu groß")));
    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ZError(damaged(fileName, systemErrorText(errno)));
        if (n == 0)
            break;
        got += n;
    }
    data.resize(got);
    return decodePng(data, fileName);
}

QByteArray encodePng(const RgbPicture& picture)
{
    // Refuses a picture whose byte array is shorter than width * 3 * height, so libpng never reads
    // past the end of rgb.
    if (picture.isNull() || picture.rgb.size() < qsizetype(picture.width) * 3 * picture.height)
        throw ZError(QStringLiteral("Die Grafik ist leer und kann nicht gespeichert werden."));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgb.constData(), png_int_32(picture.width * 3),
                                         nullptr)) {
        png_image_free(&image);
        throw ZError(QStringLiteral("Die Grafik kann nicht als PNG geschrieben werden."));
    }
    QByteArray out;
    out.resize(qsizetype(size));
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgb.constData(),
                                   png_int_32(picture.width * 3), nullptr)) {
        png_image_free(&image);
        throw ZError(QStringLiteral("Die Grafik kann nicht als PNG geschrieben werden."));
    }
    out.resize(qsizetype(size));
    png_image_free(&image);
    return out;
}

void writePngFile(const QString& fileName, const RgbPicture& picture)
{
    const QByteArray data = encodePng(picture);
    QString reason;
    // A page picture of the data folder that links outside it is not written through.
    if (!writeFileAtomically(fileName, data, &reason, appState().dataPath))
        throw ZError(QStringLiteral("Die Grafik \"%1\" kann nicht gespeichert werden: %2").arg(fileName, reason));
}

}  // namespace pngcodec
