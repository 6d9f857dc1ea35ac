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
#include <cstdio>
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

std::function<void(LockLiftMoment, const QString&)>& lockLiftHook()
{
    static std::function<void(LockLiftMoment, const QString&)> hook;
    return hook;
}

void liftMoment(LockLiftMoment moment, const QString& path)
{
    if (lockLiftHook())
        lockLiftHook()(moment, path);
}

bool& liftByRenameForced()
{
    static bool forced = false;
    return forced;
}

std::function<void(const QString&, bool)>& folderLockHeldHook()
{
    static std::function<void(const QString&, bool)> hook;
    return hook;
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

// ---- Lifting a stale lock after the user's "Ja" ----
//
// A lift removes only the very lock its question showed: the same holder and the same time as they were
// read then. Two users may be shown the same stale lock; when the first lifts it and a working computer
// takes the lock, the second "Ja" must leave that computer's lock alone.

enum class Lift {
    Lifted,     // the lock the question showed is removed
    Gone,       // it was given back or lifted meanwhile; the name is free (or taken since)
    Changed,    // another lock stands there now: Worker and Since name it
    Displaced,  // the lock taken meanwhile could not be put back (only without the exchange, see below)
    Failed,     // an error, or the folder lock was not had for a record lock's lift
};

struct LiftResult {
    Lift outcome = Lift::Failed;
    QString worker;  // Changed, Displaced: the holder now
    QDateTime since;
    QString displaced;  // Displaced: the holder whose lock could not be put back
};

enum class Holder { Missing, Read, Unreadable };

// readLockFile without throwing.
Holder readHolder(const QString& path, const QString& defWorker, const QDateTime& defSince, QString& worker,
                  QDateTime& since)
{
    try {
        return readLockFile(path, defWorker, defSince, since, worker) ? Holder::Read : Holder::Missing;
    } catch (const std::exception&) {
        return Holder::Unreadable;
    }
}

// Swaps two names in one step (both must exist). 0 or the error number.
int exchangeFiles(const QString& a, const QString& b)
{
    const QByteArray x = QFile::encodeName(a), y = QFile::encodeName(b);
    return ::renameat2(AT_FDCWD, x.constData(), AT_FDCWD, y.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// Errors of file systems that have no exchange (network shares).
bool refusesExchange(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP; }

// Lifts of one folder lock take turns. Two lifts exchanging files at the same moment could each put back
// what the other had staged (leaving a lock of nobody in place) or remove the lock of a computer that
// took the folder in between. The turn is a file of its own beside the lock, taken exclusively and held
// for the moments of one lift; taking and giving back the folder lock never look at it.
const QString LiftTurnFile = QStringLiteral(".BLOCKED.TXT.lift");
// A turn lasts moments: one older than a minute was left by a lift that broke off (a crash) and is removed.
// Two lifts that find such a leftover at the same moment may then run side by side once.
constexpr qint64 LiftTurnStaleMs = 60 * 1000;

class LiftTurn {
public:
    LiftTurn(const QString& folder, const QString& computer)
        : m_path(folder + LiftTurnFile), m_content(lockFileContent(computer, appClock().now()))
    {
        for (int test = 0;; ++test) {
            QString error;
            const Created created = createLockFile(m_path, m_content, error);
            if (created != Created::Exists) {
                m_held = created == Created::Yes;
                return;
            }
            if (test >= FolderLockTests)
                return;
            QString worker;
            QDateTime since;
            if (readHolder(m_path, QString(), noLockTime(), worker, since) == Holder::Read
                && wallMs(appClock().now()) > wallMs(since) + LiftTurnStaleMs)
                removeFile(m_path);
            else
                appSleeper().sleep(LockPauseMs);
        }
    }
    ~LiftTurn()
    {
        if (m_held)
            removeOwnLockFile(m_path, m_content);
    }
    LiftTurn(const LiftTurn&) = delete;
    LiftTurn& operator=(const LiftTurn&) = delete;
    bool held() const { return m_held; }

private:
    QString m_path;
    QByteArray m_content;
    bool m_held = false;
};

bool isShown(const QString& worker, const QDateTime& since, const QString& shownWorker, const QDateTime& shownSince)
{
    return worker == shownWorker && since == shownSince;
}

// The folder lock there now, as the outcome `held` when there is one.
LiftResult folderLockNow(const QString& path, Lift held)
{
    LiftResult r;
    switch (readHolder(path, QString(), noLockTime(), r.worker, r.since)) {
    case Holder::Missing:
        r.outcome = Lift::Gone;
        break;
    case Holder::Read:
        r.outcome = held;
        break;
    case Holder::Unreadable:
        r.outcome = Lift::Failed;
        break;
    }
    return r;
}

// The folder lock's lift on file systems without the exchange (network shares): the lock is moved to a
// name of its own, read there, and removed when it is the one the question showed, else put back at once.
// While it is away the name is empty: a computer that takes the folder lock in that moment holds the
// folder together with the one whose lock was moved away (the user is told: Displaced), and a holder that
// gives its lock back in that moment finds nothing to delete, so that its lock returns without a holder
// (it is then offered for lifting after five minutes). That window of a few file operations remains on
// these file systems.
LiftResult liftFolderLockByRename(const QString& path, const QString& shownWorker, const QDateTime& shownSince)
{
    LiftResult r;
    const QString moved = stagingFileName(path);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(moved).constData()) != 0) {
        r.outcome = errno == ENOENT ? Lift::Gone : Lift::Failed;
        return r;
    }
    liftMoment(LockLiftMoment::Moved, path);
    QString worker;
    QDateTime since;
    const Holder moment = readHolder(moved, QString(), noLockTime(), worker, since);
    if (moment == Holder::Read && isShown(worker, since, shownWorker, shownSince)) {
        removeFile(moved);
        r.outcome = Lift::Lifted;
        return r;
    }
    if (moment != Holder::Read) {
        // Not a lock file that can be read: put back as it is, where the name is still free.
        if (::link(QFile::encodeName(moved).constData(), QFile::encodeName(path).constData()) == 0)
            removeFile(moved);
        return r;
    }
    // Taken since the check: put back as a lock is taken (the same bytes, for its holder's owner check).
    const QByteArray bytes = readBytes(moved);
    for (int attempt = 0; attempt < LockVanishedRetries; ++attempt) {
        QString error;
        switch (createLockFile(path, bytes, error)) {
        case Created::Yes:
            removeFile(moved);
            return folderLockNow(path, Lift::Changed);
        case Created::Exists:
            r = folderLockNow(path, Lift::Displaced);
            if (r.outcome == Lift::Gone)
                continue;  // the one who took it has given it back already: put back again
            removeFile(moved);
            r.displaced = worker;
            return r;
        case Created::Failed:
            return r;
        }
    }
    return LiftResult();
}

// After the exchange: this computer holds the folder lock (`own` in place), and the lock that stood there
// sits under the staged name.
LiftResult afterFolderLockExchange(const QString& path, const QString& staged, const QByteArray& own,
                                   const QString& shownWorker, const QDateTime& shownSince)
{
    liftMoment(LockLiftMoment::Moved, path);
    LiftResult r;
    QString worker;
    QDateTime since;
    if (readHolder(staged, QString(), noLockTime(), worker, since) == Holder::Read
        && isShown(worker, since, shownWorker, shownSince)) {
        removeFile(staged);
        removeOwnLockFile(path, own);
        r.outcome = Lift::Lifted;
        return r;
    }
    // Taken since the check: that lock goes back to its place at once, its name never empty.
    const int err = exchangeFiles(staged, path);
    if (err == ENOENT) {
        // Its holder gave it back in this very moment (it read its own lock, then deleted ours): it is
        // given back.
        removeFile(staged);
        r.outcome = Lift::Gone;
        return r;
    }
    if (err == 0 && readBytes(staged) != own) {
        // As above, and another computer took the folder before the exchange back: that computer's lock
        // belongs in place, the one given back goes.
        if (exchangeFiles(staged, path) != 0)
            ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData());
    } else if (err != 0) {
        // The lock replaces ours in one step.
        if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0)
            return r;
    }
    removeFile(staged);
    return folderLockNow(path, Lift::Changed);
}

// There is no lock above the folder lock: its check and removal are made one step on the file system. A
// lock file in this computer's name is exchanged with the lock in one step (so that nobody can take the
// folder in between), and the lock that was there is removed only when it is the one the question showed;
// else it is exchanged back.
LiftResult liftFolderLock(const QString& folder, const QString& computer, const QString& shownWorker,
                          const QDateTime& shownSince)
{
    const QString path = folder + FolderLockFile;
    const LiftTurn turn(folder, computer);
    if (!turn.held())
        return LiftResult();
    LiftResult r = folderLockNow(path, Lift::Changed);
    if (r.outcome != Lift::Changed || !isShown(r.worker, r.since, shownWorker, shownSince))
        return r;
    liftMoment(LockLiftMoment::Checked, path);
    if (!liftByRenameForced()) {
        const QByteArray own = lockFileContent(computer, appClock().now());
        const QString staged = stagingFileName(path);
        QString error;
        if (writeNewFile(staged, own, staged, true, error) != Created::Yes)
            return LiftResult();
        const int err = exchangeFiles(staged, path);
        if (err == 0)
            return afterFolderLockExchange(path, staged, own, shownWorker, shownSince);
        removeFile(staged);
        if (err == ENOENT) {
            r.outcome = Lift::Gone;
            return r;
        }
        if (!refusesExchange(err))
            return LiftResult();
    }
    return liftFolderLockByRename(path, shownWorker, shownSince);
}

// Every taking of a record lock holds the folder lock: under it, the check and the removal are one step.
LiftResult liftRecordLock(const QString& folder, const QString& computer, const QString& id,
                          const QString& shownWorker, const QDateTime& shownSince)
{
    LiftResult r;
    const QString path = folder + checkedPathPart(id) + RecordLockExtension;
    QDateTime folderSince;
    QString folderWorker;
    underFolderLock(folder, computer, folderSince, folderWorker, [&] {
        // Read as GetRecordFileLock reads it for the question.
        switch (readHolder(path, computer, appClock().now(), r.worker, r.since)) {
        case Holder::Missing:
            r.outcome = Lift::Gone;
            return true;
        case Holder::Unreadable:
            return false;
        case Holder::Read:
            break;
        }
        if (!isShown(r.worker, r.since, shownWorker, shownSince)) {
            r.outcome = Lift::Changed;
            return true;
        }
        liftMoment(LockLiftMoment::Checked, path);
        // Its holder gives it back without the folder lock and may do so just now.
        if (removeFile(path))
            r.outcome = Lift::Lifted;
        else if (errno == ENOENT)
            r.outcome = Lift::Gone;
        return true;
    });
    return r;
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
// ..."), `liftFailed` the same in the genitive ("der Datei ..."), `limit` the limit in words. When the
// lock changed between the question and the "Ja", the messages follow for the lock there now.
template <class LiftFn>
void showHeldLockMessage(QString worker, QDateTime since, const QString& blocked, const QString& liftFailed,
                         qint64 staleMs, const QString& limit, LiftFn&& lift)
{
    for (;;) {
        const QString head = QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert ")
                             + blocked + QStringLiteral(" seit ") + sinceText(since);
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
        const LiftResult r = lift(worker, since);
        switch (r.outcome) {
        case Lift::Changed:
            worker = r.worker;
            since = r.since;
            continue;
        case Lift::Lifted:
            ui::messages().showMessage(QStringLiteral("Blockierung aufgehoben."));
            return;
        case Lift::Gone:
            ui::messages().showMessage(QStringLiteral("Die Blockierung wurde inzwischen aufgehoben."));
            return;
        case Lift::Displaced:
            ui::messages().showMessage(QStringLiteral("Der Rechner ") + DQ + r.displaced + DQ
                                       + QStringLiteral(" hatte ") + blocked
                                       + QStringLiteral(" inzwischen blockiert. Diese Blockierung wurde beim ")
                                       + QStringLiteral("Aufheben entfernt und ließ sich nicht wiederherstellen, ")
                                       + QStringLiteral("weil der Rechner ") + DQ + r.worker + DQ
                                       + QStringLiteral(" im selben Augenblick eine neue Blockierung gesetzt hat. ")
                                       + QStringLiteral("Bitte informieren Sie den Systemadministrator!"));
            return;
        case Lift::Failed:
            break;
        }
        ui::messages().showMessage(QStringLiteral("Die Blockierung ") + liftFailed
                                   + QStringLiteral(" konnte nicht aufgehoben werden, ")
                                   + QStringLiteral("bitte informieren Sie den Systemadministrator!"));
        return;
    }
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
                        RecordLockStaleMs, QStringLiteral("zwei Stunden"),
                        [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftRecordLock(p, GetLocalComputerName(), id, shownWorker, shownSince);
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
                        FolderLockStaleMs, QStringLiteral("fünf Minuten"),
                        [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftFolderLock(folder, GetLocalComputerName(), shownWorker, shownSince);
                        });
}

FolderLock::FolderLock(QString folder, QString computer, int tests, const QDateTime& now)
    : m_folder(std::move(folder))
{
    m_held = acquireFolderLockImpl(m_folder, computer, m_since, m_worker, tests, &m_written, now);
    if (m_held && folderLockHeldHook())
        folderLockHeldHook()(m_folder, true);
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::release()
{
    if (!m_held)
        return false;
    m_held = false;
    if (folderLockHeldHook())
        folderLockHeldHook()(m_folder, false);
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

void setLockLiftHook(std::function<void(LockLiftMoment moment, const QString& path)> hook)
{
    lockLiftHook() = std::move(hook);
}

void forceLockLiftByRename(bool force) { liftByRenameForced() = force; }

void setFolderLockHeldHook(std::function<void(const QString& folder, bool held)> hook)
{
    folderLockHeldHook() = std::move(hook);
}
