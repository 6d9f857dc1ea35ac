#include "core/common/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

struct Guarding {
    QString folder;
    const FolderWriteGuard* guard;
};

// The guards of this thread, in the order they began guarding.
std::vector<Guarding>& guardings()
{
    thread_local std::vector<Guarding> list;
    return list;
}

} // namespace

void FolderWriteGuard::guard(const QString& folder)
{
    stopGuarding();
    guardings().push_back({folder, this});
    m_guarding = true;
}

void FolderWriteGuard::stopGuarding()
{
    if (!m_guarding)
        return;
    m_guarding = false;
    std::vector<Guarding>& list = guardings();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Guarding& g) { return g.guard == this; }),
               list.end());
}

bool writeAllowed(const QString& fileName, QString& reason)
{
    // Mostly none, at most the one folder lock this thread holds. (A copy: a guard may take a folder lock.)
    if (guardings().empty())
        return true;
    const std::vector<Guarding> list = guardings();
    for (const Guarding& g : list)
        if (fileName.startsWith(g.folder) && !g.guard->allowsWrite(fileName, reason))
            return false;
    return true;
}

bool removeFileGuarded(const QString& fileName, QString* error, int* errorNumber)
{
    QString refused;
    int err = 0;
    if (!writeAllowed(fileName, refused))
        err = -1;
    else if (::unlink(QFile::encodeName(fileName).constData()) != 0)
        err = errno;
    if (err == 0)
        return true;
    if (error)
        *error = err < 0 ? refused : systemErrorText(err);
    if (errorNumber)
        *errorNumber = err < 0 ? 0 : err;
    return false;
}

namespace {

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

bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error, const QString& linkBoundary,
                         int* errorNumber)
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
                if (errorNumber)
                    *errorNumber = 0;
                return false;
            }
        }
        if (!destination.isEmpty())
            target = destination;
        else if (!fi.symLinkTarget().isEmpty())
            target = fi.symLinkTarget();
    }
    AtomicFileWriter out(target, fileName);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
    if (!written) {
        if (error)
            *error = out.errorString();
        if (errorNumber)
            *errorNumber = out.errorNumber();
    }
    return written;
}

AtomicFileWriter::AtomicFileWriter(const QString& fileName, const QString& guardedAs)
    : m_fileName(fileName), m_guardedAs(guardedAs.isEmpty() ? fileName : guardedAs)
{
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::fail(int err)
{
    m_errno = err;
    setErrorString(systemErrorText(err));
    return false;
}

void AtomicFileWriter::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.isEmpty())
        ::unlink(m_tempName.constData());
    m_tempName.clear();
    if (isOpen())
        QIODevice::close();
}

bool AtomicFileWriter::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly))
        return fail(EINVAL);
    const QByteArray targetName = QFile::encodeName(m_fileName);
    const QByteArray tmpName = QFile::encodeName(stagingFileName(m_fileName));
    struct stat st {};
    const mode_t fileMode = ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    int fd;
    do
        fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(errno);
    m_fd = fd;
    m_tempName = tmpName;
    m_errno = 0;
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AtomicFileWriter::writeData(const char* data, qint64 size)
{
    if (m_fd < 0) {
        fail(EBADF);
        return -1;
    }
    // Every byte must be written here: a write that fails (no space left) must not let the rename put
    // a half-written file in place of the old one.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            fail(n < 0 ? errno : EIO);
            return -1;
        }
    }
    return size;
}

bool AtomicFileWriter::commit()
{
    if (m_fd < 0 || m_errno != 0) {
        if (m_errno == 0)
            fail(EBADF);
        discard();
        return false;
    }
    int err = 0;
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    if (::close(m_fd) != 0 && !err && errno != EINTR)
        err = errno;
    m_fd = -1;
    // Right before the rename: the guards of the file (a folder lock held so long that it may have been lifted
    // meanwhile puts nothing in place).
    QString refused;
    if (!err && !writeAllowed(m_guardedAs, refused)) {
        m_errno = 0;
        setErrorString(refused);
        discard();
        return false;
    }
    if (!err && ::rename(m_tempName.constData(), QFile::encodeName(m_fileName).constData()) != 0)
        err = errno;
    if (err) {
        fail(err);
        discard();
        return false;
    }
    m_tempName.clear();
    QIODevice::close();
    return true;
}
