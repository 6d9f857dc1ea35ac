#include "core/store/LockFiles.h"
#include "core/common/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// ---- The seam ----

namespace {
int result(int rc) { return rc < 0 ? -errno : rc; }
ssize_t result(ssize_t rc) { return rc < 0 ? -ssize_t(errno) : rc; }
} // namespace

int LockSystemCalls::open(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return result(fd);
}

ssize_t LockSystemCalls::read(int fd, void* buffer, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return result(n);
}

ssize_t LockSystemCalls::write(int fd, const void* buffer, size_t size)
{
    ssize_t n;
    do
        n = ::write(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return result(n);
}

int LockSystemCalls::close(int fd)
{
    // The descriptor is gone after EINTR as well: never closed twice.
    const int rc = ::close(fd);
    return rc < 0 && errno == EINTR ? 0 : result(rc);
}

int LockSystemCalls::fstat(int fd, struct stat* st) { return result(::fstat(fd, st)); }
int LockSystemCalls::ftruncate(int fd, off_t length) { return result(::ftruncate(fd, length)); }
int LockSystemCalls::stat(const char* path, struct stat* st) { return result(::stat(path, st)); }
int LockSystemCalls::lstat(const char* path, struct stat* st) { return result(::lstat(path, st)); }
int LockSystemCalls::mkdir(const char* path, mode_t mode) { return result(::mkdir(path, mode)); }
int LockSystemCalls::link(const char* from, const char* to) { return result(::link(from, to)); }
int LockSystemCalls::unlink(const char* path) { return result(::unlink(path)); }
int LockSystemCalls::rename(const char* from, const char* to) { return result(::rename(from, to)); }

int LockSystemCalls::exchange(const char* a, const char* b)
{
    return result(::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE));
}

int LockSystemCalls::listFolder(const char* path, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(path);
    if (!dir)
        return -errno;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return 0;
}

namespace {
LockSystemCalls g_systemCalls;
LockSystemCalls* g_calls = &g_systemCalls;
} // namespace

void setLockSystemCalls(LockSystemCalls* calls) { g_calls = calls ? calls : &g_systemCalls; }

// ---- The operations ----

namespace lockfiles {

namespace {

LockSystemCalls& sys() { return *g_calls; }

QString errorText(int err) { return systemErrorText(err); }

// A lock file is a few dozen bytes; a file larger than this is no lock of ours.
constexpr qsizetype MaxLockFileBytes = 64 * 1024;

// Writes all of `content` to `fd`; 0 or the error number.
int writeAll(int fd, const QByteArray& content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = sys().write(fd, content.constData() + done, size_t(content.size() - done));
        if (n > 0)
            done += n;
        else
            return n < 0 ? int(-n) : EIO;
    }
    return 0;
}

// Creates `file` exclusively and writes `content`. Exists is told only when the name `lockPath` is
// there (the name of the lock, also when `file` is a temporary beside it). A file whose write failed is
// removed when `removeIncomplete`; else `left` (when given) receives its identity.
Created writeNewFile(const QByteArray& file, const QByteArray& content, const QByteArray& lockPath,
                     bool removeIncomplete, QString& error, FileId* left = nullptr, int* errorNumber = nullptr)
{
    const int fd = sys().open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errorText(-fd);
        if (errorNumber)
            *errorNumber = -fd;
        struct stat st {};
        return sys().stat(lockPath.constData(), &st) == 0 ? Created::Exists : Created::Failed;
    }
    int err = writeAll(fd, content);
    // Known while the file is open: a close can fail as well (a share writes at the close).
    struct stat st {};
    const bool known = left && sys().fstat(fd, &st) == 0;
    const int closed = sys().close(fd);
    if (err == 0 && closed < 0)
        err = -closed;
    if (err != 0) {
        error = errorText(err);
        if (errorNumber)
            *errorNumber = err;
        if (removeIncomplete)
            sys().unlink(file.constData());
        else if (known)
            *left = {st.st_dev, st.st_ino, 0};
        return Created::Failed;
    }
    return Created::Yes;
}

} // namespace

namespace {

// Whether the names `a` and `b` name the same file (the same device and inode).
bool sameNamedFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {}, sb {};
    return sys().stat(a.constData(), &sa) == 0 && sys().stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// link(2); a link answered with EEXIST whose name names the file linked was made all the same (a share sent
// the call again after its first reply was lost): 0 then. 0 or the negated error number, as the seam.
int linkKnowingOwnFile(const QByteArray& from, const QByteArray& to)
{
    const int rc = sys().link(from.constData(), to.constData());
    return rc == -EEXIST && sameNamedFile(from, to) ? 0 : rc;
}

} // namespace

bool linkUnsupported(int err)
{
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

bool exchangeUnsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP; }

Created createExclusively(const QString& path, const QByteArray& content, QString& error, FileId* left,
                          int* errorNumber)
{
    const QByteArray dst = QFile::encodeName(path);
    const QByteArray tmp = QFile::encodeName(stagingFileName(path));
    const Created staged = writeNewFile(tmp, content, dst, true, error, nullptr, errorNumber);
    if (staged == Created::Failed) {
        // The temporary could not be written (a disk full by size takes the new file but not its bytes):
        // a lock under the name is told as such all the same, so that its holder is named (and a stale one
        // offered to be lifted), not a folder that takes no writes.
        struct stat st {};
        if (sys().stat(dst.constData(), &st) == 0)
            return Created::Exists;
    }
    if (staged != Created::Yes)
        return staged;
    // The temporary is this process's own file: a name that names it is this create's (looked at before the
    // temporary's name is removed).
    const int rc = linkKnowingOwnFile(tmp, dst);
    sys().unlink(tmp.constData());
    if (rc == 0)
        return Created::Yes;
    const int err = -rc;
    if (err == EEXIST)
        return Created::Exists;
    if (!linkUnsupported(err)) {
        error = errorText(err);
        if (errorNumber)
            *errorNumber = err;
        return Created::Failed;
    }
    // The lock's own name is not removed here when its write fails: only under the removal turn (the caller,
    // with `left`) may a lock file be removed.
    return writeNewFile(dst, content, dst, false, error, left, errorNumber);
}

Created putBack(const QString& from, const QString& path, const QByteArray& bytes, QString& error)
{
    const int rc = linkKnowingOwnFile(QFile::encodeName(from), QFile::encodeName(path));
    if (rc == 0)
        return Created::Yes;
    if (-rc == EEXIST)
        return Created::Exists;
    if (!linkUnsupported(-rc)) {
        error = errorText(-rc);
        return Created::Failed;
    }
    return createExclusively(path, bytes, error);
}

Created createDirectly(const QString& path, const QByteArray& content, bool& complete, QString& error, int* openFd)
{
    complete = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = sys().open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errorText(-fd);
        return -fd == EEXIST ? Created::Exists : Created::Failed;
    }
    complete = writeAll(fd, content) == 0;
    if (!complete)
        sys().ftruncate(fd, 0);  // nothing half written: the file is empty or whole
    if (openFd)
        *openFd = fd;
    else if (sys().close(fd) < 0)
        complete = false;
    return Created::Yes;
}

namespace {

// Reads the file open as `fd` (see readFile).
FileRead readOpenFile(int fd, bool withId)
{
    FileRead r;
    struct stat st {};
    int err = withId ? -sys().fstat(fd, &st) : 0;
    if (err == 0 && withId && S_ISDIR(st.st_mode))
        err = EISDIR;
    if (err == 0) {
        if (withId)
            r.id = {st.st_dev, st.st_ino, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
        // The size is a hint (the file may change meanwhile): read to the end.
        char buffer[4096];
        for (;;) {
            const ssize_t n = sys().read(fd, buffer, sizeof buffer);
            if (n < 0) {
                err = int(-n);
                break;
            }
            if (n == 0)
                break;
            r.bytes.append(buffer, n);
            if (r.bytes.size() > MaxLockFileBytes) {
                err = EFBIG;
                break;
            }
            // Less than asked (and, where known, all the size promised): the end.
            if (size_t(n) < sizeof buffer && (!withId || r.bytes.size() >= qsizetype(st.st_size)))
                break;
        }
    }
    if (err != 0) {
        r.state = FileRead::State::Unreadable;
        r.error = err;
        r.bytes.clear();
        r.id = {};
        return r;
    }
    r.state = FileRead::State::Read;
    return r;
}

// Opens `path` for reading: the descriptor, or the negated error number.
int openForReading(const QString& path)
{
    return sys().open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC, 0);
}

FileRead notOpened(int err)
{
    FileRead r;
    if (err != ENOENT && err != ENOTDIR) {
        r.state = FileRead::State::Unreadable;
        r.error = err;
    }
    return r;
}

} // namespace

FileRead readFile(const QString& path, bool withId)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return notOpened(-fd);
    FileRead r = readOpenFile(fd, withId);
    sys().close(fd);
    return r;
}

FileRead readFileKeptOpen(const QString& path, int& fd)
{
    fd = openForReading(path);
    if (fd < 0) {
        const FileRead r = notOpened(-fd);
        fd = -1;
        return r;
    }
    return readOpenFile(fd, false);
}

int linkFile(const QString& from, const QString& to)
{
    return -sys().link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

int linkFileToOwnName(const QString& from, const QString& to)
{
    return -linkKnowingOwnFile(QFile::encodeName(from), QFile::encodeName(to));
}

bool sameFile(int fd, const QString& path)
{
    struct stat open {}, named {};
    return sys().fstat(fd, &open) == 0 && sys().stat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool sameFile(const FileId& id, const QString& path)
{
    struct stat named {};
    return id.inode != 0 && sys().stat(QFile::encodeName(path).constData(), &named) == 0
           && named.st_dev == id.device && named.st_ino == id.inode;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    return sys().stat(QFile::encodeName(a).constData(), &first) == 0
           && sys().stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

void closeFile(int fd) { sys().close(fd); }

int removeFile(const QString& path) { return -sys().unlink(QFile::encodeName(path).constData()); }

int exchangeFiles(const QString& a, const QString& b)
{
    return -sys().exchange(QFile::encodeName(a).constData(), QFile::encodeName(b).constData());
}

int moveFile(const QString& from, const QString& to)
{
    return -sys().rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

bool isFolder(const QString& path)
{
    struct stat st {};
    return sys().stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const QString& path, int* errorNumber)
{
    if (isFolder(path))
        return true;
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeFolders(p.left(slash), errorNumber))
        return false;
    const int rc = sys().mkdir(QFile::encodeName(p).constData(), 0777);
    if ((rc == 0 || -rc == EEXIST) && isFolder(p))
        return true;
    if (errorNumber)
        *errorNumber = rc < 0 && -rc != EEXIST ? -rc : ENOTDIR;
    return false;
}

int statError(const QString& path)
{
    struct stat st {};
    const int rc = sys().stat(QFile::encodeName(path).constData(), &st);
    return rc < 0 ? -rc : 0;
}

int listError(const QString& path)
{
    std::vector<std::string> names;
    const int rc = sys().listFolder(QFile::encodeName(path).constData(), names);
    return rc < 0 ? -rc : 0;
}

void removeOldTemporaries(const QString& folder, qint64 nowMs, qint64 olderThanMs)
{
    const QByteArray dirName = QFile::encodeName(folder);
    std::vector<std::string> names;
    if (sys().listFolder(dirName.constData(), names) != 0)
        return;
    for (const std::string& n : names) {
        if (n.empty() || n[0] != '.' || !isStagingFileName(QFile::decodeName(QByteArray::fromStdString(n))))
            continue;
        const QByteArray full = dirName + QByteArray::fromStdString(n);
        struct stat st {};
        if (sys().lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && qint64(st.st_mtime) * 1000 < nowMs - olderThanMs)
            sys().unlink(full.constData());
    }
}

} // namespace lockfiles
