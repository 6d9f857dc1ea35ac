#include "core/common/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString stagingFileName(const QString& fileName)
{
    // The folder and the name as QFileInfo splits them, without its file-system entry.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QStringView folder = slash < 0 ? QStringView(u".") : slash == 0 ? QStringView(u"/") : QStringView(fileName).left(slash);
    const QStringView name = QStringView(fileName).mid(slash + 1);
    QString staged;
    staged.reserve(folder.size() + name.size() + 48);
    staged.append(folder).append(u"/.").append(name).append(u'.').append(QString::number(::getpid()));
    staged.append(u'.').append(QString::number(QRandomGenerator::global()->generate64(), 16)).append(u".tmp");
    return staged;
}

bool isStagingFileName(const QString& name)
{
    // "." name "." digits "." hex digits ".tmp", the name not empty
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(QStringLiteral(".tmp")))
        return false;
    const QStringView core = QStringView(name).mid(1, name.size() - 5);
    const qsizetype hexDot = core.lastIndexOf(QLatin1Char('.'));
    if (hexDot < 0)
        return false;
    const qsizetype pidDot = core.left(hexDot).lastIndexOf(QLatin1Char('.'));
    if (pidDot < 1)
        return false;
    const QStringView pid = core.mid(pidDot + 1, hexDot - pidDot - 1), hex = core.mid(hexDot + 1);
    if (pid.isEmpty() || hex.isEmpty() || hex.size() > 16)
        return false;
    for (QChar c : pid)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    for (QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

namespace {
QString errnoText(int err) { return QString::fromLocal8Bit(strerror(err)); }

// The final file a link leads to, following every link on the way; for a link to a file that does not
// exist yet, the canonical folder of the last target and its name.
QString linkDestination(const QFileInfo& link)
{
    const QString canonical = link.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QFileInfo last = link;
    for (int hops = 0; hops < 40 && last.isSymLink(); ++hops)
        last = QFileInfo(last.symLinkTarget());
    const QString folder = QFileInfo(last.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + last.fileName();
}

bool isWithin(const QString& path, const QString& folder)
{
    return !path.isEmpty() && !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}
} // namespace

bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error, const QString& linkBoundary)
{
    // A link is written through: the file it points to gets the new content, the link stays.
    QString target = fileName;
    const QFileInfo fi(fileName);
    if (fi.isSymLink()) {
        const QString destination = linkDestination(fi);
        if (!linkBoundary.isEmpty()) {
            QString boundary = QFileInfo(linkBoundary).canonicalFilePath();
            const QString home = QFileInfo(fi.absolutePath()).canonicalFilePath();
            if (isWithin(home, boundary) && !isWithin(destination, boundary)) {
                if (error)
                    *error = QStringLiteral("die Datei ist ein Verweis auf \"%1\" außerhalb des Datenordners und "
                                            "wird nicht über den Verweis beschrieben")
                                 .arg(destination.isEmpty() ? fi.symLinkTarget() : destination);
                return false;
            }
        }
        if (!destination.isEmpty())
            target = destination;
        else if (!fi.symLinkTarget().isEmpty())
            target = fi.symLinkTarget();
    }
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray tmpName = QFile::encodeName(stagingFileName(target));
    struct stat st {};
    const mode_t mode = ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error)
            *error = errnoText(errno);
        return false;
    }
    int err = 0;
    // Every byte must be written here: a write that fails (no space left) must not let the rename put
    // a half-written file in place of the old one.
    for (qsizetype done = 0; done < data.size() && !err;) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            err = errno;
        else if (n == 0)
            err = EIO;
    }
    if (!err && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    if (!err && ::rename(tmpName.constData(), targetName.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmpName.constData());
        if (error)
            *error = errnoText(err);
        return false;
    }
    return true;
}
