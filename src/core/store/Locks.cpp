#include "core/store/Locks.h"
#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Platform.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Worker");
const QString kWorker = QStringLiteral("Worker");
const QString kBlocked = QStringLiteral("Blocked");
const QChar DQ = QLatin1Char('"');

// Wall-clock milliseconds since 30.12.1899, the scale of the stored day numbers. Comparing on this
// scale keeps the staleness limits exact and independent of daylight-saving changes.
qint64 wallMs(const QDateTime& dt)
{
    static const QDate dayZero(1899, 12, 30);
    return dayZero.daysTo(dt.date()) * qint64(86400000) + dt.time().msecsSinceStartOfDay();
}

QByteArray lockFileContent(const QString& computer, const QDateTime& now)
{
    QString s = QLatin1Char('[') + kSection + QStringLiteral("]\r\n");
    s += kWorker + QLatin1Char('=') + IniFile::escapeLineBreaks(computer) + QStringLiteral("\r\n");
    s += kBlocked + QLatin1Char('=') + formatStoredFloat(dateTimeToDayNumber(now)) + QStringLiteral("\r\n");
    return s.toUtf8();
}

// Reads a lock file's holder. False when there is no such file (also when it is gone by the time it is
// opened); throws when it exists but cannot be read.
bool readLockFile(const QString& path, const QString& defWorker, const QDateTime& defSince, QDateTime& since,
                  QString& worker)
{
    static const IniKeyPicker picker({{kSection, kWorker}, {kSection, kBlocked}});
    QString values[2];
    bool found[2] = {false, false};
    if (!picker.pickFile(path, values, found))
        return false;
    worker = found[0] ? values[0] : defWorker;
    since = found[1] ? dayNumberToDateTime(parseStoredFloat(values[1], dateTimeToDayNumber(defSince))) : defSince;
    return true;
}

// The bytes of a (small) lock file; empty when it cannot be read. Plain system calls: every save
// reads its lock back before giving it back.
QByteArray readBytes(const QString& path)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return QByteArray();
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, n);
        // A read of a file that returns less than asked has reached its end.
        if ((n > 0 && size_t(n) < sizeof buffer) || n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    ::close(fd);
    return data;
}

enum class Created { Yes, Exists, Failed };

std::function<void(const QString&)>& lockFoundHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// An exclusive create found `path` there; its holder is read next.
void lockFound(const QString& path)
{
    if (lockFoundHook())
        lockFoundHook()(path);
}

// Writes `content` into `file`, which must not exist yet. When the file cannot be created the result
// tells whether the lock `lockPath` is there; an incomplete file is removed when `removeIncomplete`.
// (Plain system calls: every save takes and gives back a lock.)
Created writeNewFile(const QString& file, const QByteArray& content, const QString& lockPath, bool removeIncomplete,
                     QString& error)
{
    const QByteArray name = QFile::encodeName(file);
    int fd;
    do
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = qt_error_string(errno);
        return QFileInfo::exists(lockPath) ? Created::Exists : Created::Failed;
    }
    qsizetype done = 0;
    int err = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            err = n < 0 ? errno : EIO;
            break;
        }
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR)
        err = errno;
    if (err != 0) {
        error = qt_error_string(err);
        if (removeIncomplete)
            ::unlink(name.constData());
        return Created::Failed;
    }
    return Created::Yes;
}

// Creates a lock file exclusively and complete: the content goes into a temporary file of the same
// folder, which is then hard-linked under the lock's name (the link fails when the name exists). On a
// file system without hard links the file is created with an exclusive open instead.
Created createLockFile(const QString& path, const QByteArray& content, QString& error)
{
    const QString tmp = stagingFileName(path);
    const Created staged = writeNewFile(tmp, content, path, true, error);
    if (staged != Created::Yes)
        return staged;
    const QByteArray src = QFile::encodeName(tmp), dst = QFile::encodeName(path);
    const int rc = ::link(src.constData(), dst.constData());
    const int err = errno;
    ::unlink(src.constData());
    if (rc == 0)
        return Created::Yes;
    if (err == EEXIST)
        return Created::Exists;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK && err != ENOSYS) {
        error = QString::fromLocal8Bit(strerror(err));
        return Created::Failed;
    }
    return writeNewFile(path, content, path, false, error);
}

// Creates the lock file `path` in this computer's name; once it is there, `written` (when given)
// receives the bytes, for the owner check when the lock is given back.
Created takeLockFile(const QString& path, const QString& computer, QByteArray* written, QString& error,
                     const QDateTime& now)
{
    const QByteArray content = lockFileContent(computer, now.isValid() ? now : appClock().now());
    const Created created = createLockFile(path, content, error);
    if (created == Created::Yes && written)
        *written = content;
    return created;
}

QString stripSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// The data folder above a record folder: the program's data folder when the record folder lies in
// it, else three levels up (data folder + "DataBase/" + company + "/" + kind + "/").
QString dataRootOf(const QString& folder)
{
    const QString dp = withTrailingSlash(appState().dataPath);
    if (!dp.isEmpty() && folder.startsWith(dp))
        return dp;
    QString p = stripSlash(folder);
    for (int i = 0; i < 3; ++i)
        p = QFileInfo(p).path();
    return p;
}

// A missing record folder is created only when the data folder itself is there.
bool ensureRecordFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString root = dataRootOf(folder);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    return QDir().mkpath(folder);
}

// How often a lock file that was there at the create but gone when its holder was to be read is
// created again before the attempt counts as failed.
constexpr int LockVanishedRetries = 100;
constexpr qint64 StagingStaleMs = 60 * 60 * 1000;

// Removes this program's temporaries (stagingFileName's pattern) that are older than an hour from a
// record folder: what a crash in the middle of a write left behind. Once an hour per folder at most,
// so that taking the lock stays cheap.
void sweepStaleTemporaries(const QString& folder)
{
    static QMutex mutex;
    static QHash<QString, qint64> lastSweep;
    const qint64 now = appClock().msecsSinceEpoch();
    {
        QMutexLocker locker(&mutex);
        const auto it = lastSweep.constFind(folder);
        if (it != lastSweep.constEnd() && now - it.value() < StagingStaleMs && now >= it.value())
            return;
        lastSweep.insert(folder, now);
    }
    const QByteArray dirName = QFile::encodeName(folder);
    DIR* dir = ::opendir(dirName.constData());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.' || !isStagingFileName(QFile::decodeName(e->d_name)))
            continue;
        const QByteArray full = dirName + e->d_name;
        struct stat st {};
        if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && qint64(st.st_mtime) * 1000 < now - StagingStaleMs)
            ::unlink(full.constData());
    }
    ::closedir(dir);
}

// Creates the lock file `path`. When it is there already, Since and Worker name its holder; when it
// vanishes before the holder could be read (given back in that moment), the create is tried again.
Created takeOrReadLockFile(const QString& path, const QString& computer, QByteArray* written, QString& error,
                           const QString& defWorker, const QDateTime& defSince, QDateTime& since, QString& worker,
                           const QDateTime& now = QDateTime())
{
    for (int attempt = 0;; ++attempt) {
        const Created created = takeLockFile(path, computer, written, error, now);
        if (created != Created::Exists)
            return created;
        lockFound(path);
        if (readLockFile(path, defWorker, defSince, since, worker) || attempt >= LockVanishedRetries)
            return Created::Exists;
    }
}

// Takes the folder lock and hands back the bytes written (for the owner check when giving it back).
// `now` (when valid) is the time the lock names as taken.
bool takeFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                    QByteArray* written, const QDateTime& now = QDateTime())
{
    const QDateTime none = noLockTime();
    since = none;
    worker.clear();
    try {
        const QString path = folder + FolderLockFile;
        QString error;
        Created created = takeOrReadLockFile(path, computer, written, error, QString(), none, since, worker, now);
        // A record folder that is not there yet is made (below an existing data folder) when the
        // create has failed, not before every taking.
        if (created == Created::Failed && !QFileInfo(folder).isDir()) {
            if (!ensureRecordFolder(folder))
                return false;
            created = takeOrReadLockFile(path, computer, written, error, QString(), none, since, worker, now);
        }
        if (created != Created::Yes)
            return false;
        sweepStaleTemporaries(folder);
        return true;
    } catch (const std::exception&) {
        // Unreachable or unreadable: false with what was set so far.
    }
    return false;
}

bool removeFile(const QString& path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

// Deletes a lock file only while it still holds the bytes this program wrote.
bool removeOwnLockFile(const QString& path, const QByteArray& written)
{
    if (written.isEmpty() || readBytes(path) != written)
        return false;
    return removeFile(path);
}

QString sinceText(const QDateTime& since) { return formatDateTime(since); }

bool lockRecordFileImpl(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                        QString& worker, bool* recordHeld, QByteArray* written)
{
    checkedPathPart(id);
    if (recordHeld)
        *recordHeld = false;
    // A folder lock obtained reads as "no lock" in Since and Worker.
    return underFolderLock(folder, computer, since, worker, [&] {
        const QString path = folder + id + RecordLockExtension;
        QString error;
        switch (takeOrReadLockFile(path, computer, written, error, computer, appClock().now(), since, worker)) {
        case Created::Yes:
            return true;
        case Created::Exists:
            // Another holder took it between the caller's test and now: never overwrite it.
            if (recordHeld)
                *recordHeld = true;
            return false;
        case Created::Failed:
            break;
        }
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error));
    });
}

} // namespace

QString GetLocalComputerName() { return platform::computerName(); }

QDateTime noLockTime()
{
    static const QDateTime none = dayNumberToDateTime(0.0);
    return none;
}

QString recordFolder(const QString& dataPath, const QString& company, const QString& kindFolder)
{
    return withTrailingSlash(dataPath) + QStringLiteral("DataBase/") + checkedPathPart(company) + QLatin1Char('/')
           + checkedPathPart(kindFolder) + QLatin1Char('/');
}

QString recordFolder(const QString& dataPath, const QString& company, RecordKind kind)
{
    return recordFolder(dataPath, company, kindFolderName(kind));
}

QString currentRecordFolder(RecordKind kind)
{
    return recordFolder(appState().dataPath, appState().currentCompany, kind);
}

bool TryLockFolder(const QString& folder, const QString& computer, bool doLock, QDateTime& since, QString& worker)
{
    if (doLock)
        return takeFolderLock(folder, computer, since, worker, nullptr);
    const QDateTime none = noLockTime();
    since = none;
    worker.clear();
    try {
        // A mere test: free when there is no lock file (also in a folder that cannot be reached).
        return !readLockFile(folder + FolderLockFile, QString(), none, since, worker);
    } catch (const std::exception&) {
        return false;
    }
}

bool UnlockFolder(const QString& folder) { return removeFile(folder + FolderLockFile); }

namespace {
bool acquireFolderLockImpl(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                           int tests, QByteArray* written, const QDateTime& now = QDateTime())
{
    // A free folder, the usual case, is taken at once. Otherwise it is tested up to `tests` times
    // with a pause after each test that finds it held, and then taken (or its holder named).
    if (takeFolderLock(folder, computer, since, worker, written, now))
        return true;
    if (tests <= 0)
        return false;
    for (int i = 0; i < tests && !TryLockFolder(folder, computer, false, since, worker); ++i)
        appSleeper().sleep(LockPauseMs);
    return takeFolderLock(folder, computer, since, worker, written);
}
} // namespace

bool AcquireFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker, int tests)
{
    return acquireFolderLockImpl(folder, computer, since, worker, tests, nullptr);
}

bool LockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                    QString& worker, bool* recordHeld)
{
    return lockRecordFileImpl(folder, computer, id, since, worker, recordHeld, nullptr);
}

bool UnlockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                      QString& worker)
{
    checkedPathPart(id);
    return underFolderLock(folder, computer, since, worker, [&] {
        removeFile(folder + id + RecordLockExtension);
        return true;
    });
}

bool GetRecordFileLock(const QString& folder, const QString& computer, const QString& id, QDateTime& folderSince,
                       QString& folderWorker, QDateTime& recordSince, QString& recordWorker)
{
    checkedPathPart(id);
    recordSince = noLockTime();
    recordWorker.clear();
    return underFolderLock(folder, computer, folderSince, folderWorker, [&] {
        return readLockFile(folder + id + RecordLockExtension, computer, appClock().now(), recordSince,
                            recordWorker);
    });
}

namespace {

void showUnreachableMessage(const QString& folder)
{
    ui::messages().showMessage(QStringLiteral("Der angegebene Ordner ") + DQ + folder + DQ
                               + QStringLiteral(" ist nicht zu erreichen oder ")
                               + QStringLiteral("es fehlen Berechtigungen zum Schreiben und Lesen!"));
}

// The messages about a lock held by `worker`: a young lock asks for patience, one older than its
// limit may be lifted with `lift` after the user's "Ja". `blocked` names what is locked ("die Datei
// ..."), `liftFailed` the same in the genitive ("der Datei ..."), `limit` the limit in words.
template <class Lift>
void showHeldLockMessage(const QString& worker, const QDateTime& since, const QString& blocked,
                         const QString& liftFailed, qint64 staleMs, const QString& limit, Lift&& lift)
{
    const QString head = QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert ") + blocked
                         + QStringLiteral(" seit ") + sinceText(since);
    if (wallMs(appClock().now()) <= wallMs(since) + staleMs) {
        ui::messages().showMessage(head + QStringLiteral(". Bitte versuchen Sie es zu einem späteren Zeitpunkt ")
                                   + QStringLiteral("erneut. Falls die Blockierung länger als ") + limit
                                   + QStringLiteral(" bestehen sollte, haben Sie die Möglichkeit, diese ")
                                   + QStringLiteral("aufzuheben."));
        return;
    }
    if (!ui::messages().ask(head + QStringLiteral(". Das sind mehr als ") + limit
                            + QStringLiteral(", eine ungewöhnlich lange ")
                            + QStringLiteral("Zeit. Soll die Blockierung aufgehoben werden?")))
        return;
    if (lift())
        ui::messages().showMessage(QStringLiteral("Blockierung aufgehoben."));
    else
        ui::messages().showMessage(QStringLiteral("Die Blockierung ") + liftFailed
                                   + QStringLiteral(" konnte nicht aufgehoben werden, ")
                                   + QStringLiteral("bitte informieren Sie den Systemadministrator!"));
}

} // namespace

void ShowRecordLockMessage(const QString& dataPath, const QString& kindFolder, const QString& id,
                           const QString& worker, const QDateTime& since)
{
    const QString p = recordFolder(dataPath, appState().currentCompany, kindFolder);
    if (worker.isEmpty()) {
        showUnreachableMessage(p);
        return;
    }
    const QString file = DQ + p + checkedPathPart(id) + RecordLockExtension + DQ;
    showHeldLockMessage(worker, since, QStringLiteral("die Datei ") + file, QStringLiteral("der Datei ") + file,
                        RecordLockStaleMs, QStringLiteral("zwei Stunden"), [&] {
                            QDateTime s;
                            QString w;
                            return UnlockRecordFile(p, GetLocalComputerName(), id, s, w);
                        });
}

void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since)
{
    if (worker.isEmpty()) {
        showUnreachableMessage(folder);
        return;
    }
    const QString quoted = DQ + folder + DQ;
    showHeldLockMessage(worker, since, QStringLiteral("den Ordner ") + quoted, QStringLiteral("des Ordners ") + quoted,
                        FolderLockStaleMs, QStringLiteral("fünf Minuten"), [&] { return UnlockFolder(folder); });
}

FolderLock::FolderLock(QString folder, QString computer, int tests, const QDateTime& now)
    : m_folder(std::move(folder))
{
    m_held = acquireFolderLockImpl(m_folder, computer, m_since, m_worker, tests, &m_written, now);
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::release()
{
    if (!m_held)
        return false;
    m_held = false;
    return removeOwnLockFile(m_folder + FolderLockFile, m_written);
}

RecordLockBracket::RecordLockBracket(const QString& dataPath, const QString& kindFolder, const QString& folder,
                                     const QString& id)
    : m_folder(folder), m_id(id), m_computer(GetLocalComputerName())
{
    QDateTime folderSince, recordSince;
    QString folderWorker, recordWorker;
    if (GetRecordFileLock(m_folder, m_computer, m_id, folderSince, folderWorker, recordSince, recordWorker)) {
        ShowRecordLockMessage(dataPath, kindFolder, m_id, recordWorker, recordSince);
        return;
    }
    if (!folderWorker.isEmpty()) {
        ShowFolderLockMessage(m_folder, folderWorker, folderSince);
        return;
    }
    QDateTime since;
    QString worker;
    bool recordHeld = false;
    m_held = lockRecordFileImpl(m_folder, m_computer, m_id, since, worker, &recordHeld, &m_written);
    if (m_held)
        return;
    if (recordHeld)
        ShowRecordLockMessage(dataPath, kindFolder, m_id, worker, since);
    else
        ShowFolderLockMessage(m_folder, worker, since);
}

RecordLockBracket::~RecordLockBracket()
{
    try {
        release();
    } catch (...) {
        // A destructor cannot report; the lock stays and the user may lift it later.
    }
}

bool RecordLockBracket::release()
{
    if (!m_held)
        return false;
    // Our own lock is given back without the folder lock: while the file is there nobody else can take
    // the record, and the owner check leaves alone a lock that a user lifted and another took since.
    // Waiting for the folder lock instead could fail and leave the record blocked for everyone.
    const QString path = m_folder + m_id + RecordLockExtension;
    for (int attempt = 0; attempt < FolderLockTests; ++attempt) {
        if (removeOwnLockFile(path, m_written) || readBytes(path) != m_written) {
            m_held = false;
            return true;
        }
        appSleeper().sleep(LockPauseMs);
    }
    return false;
}

bool CreateFileExclusively(const QString& path, const QByteArray& content)
{
    QString error;
    switch (createLockFile(path, content, error)) {
    case Created::Yes:
        return true;
    case Created::Exists:
        return false;
    case Created::Failed:
        break;
    }
    throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error));
}

void setLockFoundHook(std::function<void(const QString& path)> hook) { lockFoundHook() = std::move(hook); }
