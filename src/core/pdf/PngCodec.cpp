#include "core/pdf/PngCodec.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"

#include <QFile>
#include "core/common/AtomicFile.h"
#include <png.h>

#include <cstring>

namespace pngcodec {

namespace {

QString damaged(const QString& name, const QString& why)
{
    return QStringLiteral("Die Grafik \"%1\" kann nicht gelesen werden: %2").arg(name, why);
}

}  // namespace

RgbPicture decodePng(const QByteArray& data, const QString& nameForMessages)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.constData(), size_t(data.size()))) {
        const QString why = QString::fromLatin1(image.message);
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, why.isEmpty() ? QStringLiteral("keine PNG-Grafik") : why));
    }
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(MaxSide) ||
        image.height > png_uint_32(MaxSide) || qint64(image.width) * qint64(image.height) > MaxPixels) {
        const QString size = QStringLiteral("%1 x %2").arg(image.width).arg(image.height);
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, QStringLiteral("die Größe %1 Pixel ist zu groß").arg(size)));
    }
    image.format = PNG_FORMAT_RGB;  // no alpha: transparent pixels are composed onto the background
    RgbPicture pic;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.rgb.resize(qsizetype(pic.width) * 3 * pic.height);
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, pic.rgb.data(), png_int_32(pic.width * 3), nullptr)) {
        const QString why = QString::fromLatin1(image.message);
        png_image_free(&image);
        throw ZError(damaged(nameForMessages, why));
    }
    png_image_free(&image);
    return pic;
}

RgbPicture readPngFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ZError(damaged(fileName, f.errorString()));
    if (f.size() > MaxFileBytes)
        throw ZError(damaged(fileName, QStringLiteral("die Datei ist zu groß")));
    const QByteArray data = f.readAll();
    return decodePng(data, fileName);
}

QByteArray encodePng(const RgbPicture& picture)
{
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
        const QString why = QString::fromLatin1(image.message);
        png_image_free(&image);
        throw ZError(QStringLiteral("Die Grafik kann nicht als PNG geschrieben werden: ") + why);
    }
    QByteArray out;
    out.resize(qsizetype(size));
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgb.constData(),
                                   png_int_32(picture.width * 3), nullptr)) {
        const QString why = QString::fromLatin1(image.message);
        png_image_free(&image);
        throw ZError(QStringLiteral("Die Grafik kann nicht als PNG geschrieben werden: ") + why);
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
