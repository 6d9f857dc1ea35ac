/*
 * File locks for record folders shared by several computers. A folder lock file guards short steps
 * inside a folder; a record lock file per id marks a record in use. Each lock is a small INI with
 * the holder's computer name and the day number of when it was taken. It is created exclusively,
 * and its holder removes it only while it still holds the bytes it wrote. FolderLock and
 * RecordLockBracket pair taking and giving back; in this file, record locks are taken and removed
 * only under the folder lock. The messages offer to lift a lock older than its stale limit.
 */
#include "store/Locks.h"
#include "common/AppState.h"
#include "common/Error.h"
#include "common/Formats.h"
#include "common/IniFile.h"
#include "common/Platform.h"
#include "common/SafePath.h"
#include "common/Seams.h"
#include "common/UiPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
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
    // Example: 31.12.1899 12:00 gives 1*86400000 + 43200000 = 129600000.
    static const QDate dayZero(1899, 12, 30);
    return dayZero.daysTo(dt.date()) * qint64(86400000) + dt.time().msecsSinceStartOfDay();
}

QByteArray lockFileContent(const QString& computer, const QDateTime& now)
{
    // Produces "[Worker]", "Worker=<name>" and "Blocked=<day number>", each ended by CRLF, in
    // UTF-8. These exact bytes go back to the taker for the owner check at release.
    QString s = QLatin1Char('[') + kSection + QStringLiteral("]\r\n");
    s += kWorker + QLatin1Char('=') + IniFile::escapeLineBreaks(computer) + QStringLiteral("\r\n");
    s += kBlocked + QLatin1Char('=') + formatStoredFloat(dateTimeToDayNumber(now)) + QStringLiteral("\r\n");
    return s.toUtf8();
}

// Reads a lock file's holder. False when there is no such file (or it cannot be read).
bool readLockFile(const QString& path, const QString& defWorker, const QDateTime& defSince, QDateTime& since,
                  QString& worker)
{
    // A missing file leaves `since` and `worker` untouched. A file without the keys gives
    // defWorker and defSince.
    if (!QFileInfo::exists(path))
        return false;
    IniFile ini(path);  // throws when the file exists but cannot be read
    worker = ini.readString(kSection, kWorker, defWorker);
    since = ini.valueExists(kSection, kBlocked)
                ? dayNumberToDateTime(ini.readFloat(kSection, kBlocked, dateTimeToDayNumber(defSince)))
                : defSince;
    return true;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

enum class Created { Yes, Exists, Failed };

// Creates a lock file exclusively and complete: the content goes into a temporary file of the same
// folder, which is then hard-linked under the lock's name (the link fails when the name exists). On a
// file system without hard links the file is created with an exclusive open instead.
Created createLockFile(const QString& path, const QByteArray& content, QString& error)
{
    const QFileInfo fi(path);
    // The temporary file lies in the lock's folder, since a hard link cannot cross file systems.
    // The process id and a random 64-bit hex number keep the names of concurrent takers apart.
    const QString tmp = fi.path() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.')
                        + QString::number(::getpid()) + QLatin1Char('.')
                        + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp");
    {
        QFile t(tmp);
        if (!t.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error = t.errorString();
            // When even the temporary file cannot be made, a lock name already present still
            // counts as Exists, so the caller reads its holder.
            return QFileInfo::exists(path) ? Created::Exists : Created::Failed;
        }
        // A partial write leaves no temporary file behind.
        if (t.write(content) != content.size() || !t.flush()) {
            error = t.errorString();
            t.close();
            QFile::remove(tmp);
            return Created::Failed;
        }
        t.close();
    }
    const QByteArray src = QFile::encodeName(tmp), dst = QFile::encodeName(path);
    // The link either creates the lock name with its complete content or fails with EEXIST, so a
    // reader never sees a half-written lock.
    const int rc = ::link(src.constData(), dst.constData());
    const int err = errno;
    // On success the lock keeps its content under its own name; only the temporary name is
    // removed.
    QFile::remove(tmp);
    if (rc == 0)
        return Created::Yes;
    if (err == EEXIST)
        return Created::Exists;
    // Only errors that mean "no hard links here" fall back to the exclusive open; any other error
    // is Failed.
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK && err != ENOSYS) {
        error = QString::fromLocal8Bit(strerror(err));
        return Created::Failed;
    }
    QFile f(path);
    // NewOnly fails when the name exists, so an existing lock is still never overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = f.errorString();
        return QFileInfo::exists(path) ? Created::Exists : Created::Failed;
    }
    if (f.write(content) != content.size() || !f.flush()) {
        error = f.errorString();
        f.close();
        return Created::Failed;
    }
    return Created::Yes;
}

QString stripSlash(QString p)
{
    // A lone "/" is kept: "/a/b//" becomes "/a/b", and "/" stays "/".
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
    // Example: "/d/DataBase/Co/Kind/" becomes "/d/DataBase/Co/Kind", then "/d/DataBase/Co",
    // "/d/DataBase" and finally "/d".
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
    // mkpath also creates the company and kind folders between the data folder and the record
    // folder.
    return QDir().mkpath(folder);
}

// Takes the folder lock and hands back the bytes written (for the owner check when giving it back).
bool takeFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                    QByteArray* written)
{
    // Reset first, so a failure without a readable holder leaves `worker` empty. The messages
    // below treat an empty worker as an unreachable folder.
    since = noLockTime();
    worker.clear();
    try {
        const QString path = folder + FolderLockFile;
        if (!ensureRecordFolder(folder))
            return false;
        const QByteArray content = lockFileContent(computer, appClock().now());
        QString error;
        switch (createLockFile(path, content, error)) {
        case Created::Yes:
            if (written)
                *written = content;
            return true;
        case Created::Exists:
            // If the lock vanished between the create and this read, `worker` stays empty.
            readLockFile(path, QString(), noLockTime(), since, worker);
            return false;
        case Created::Failed:
            return false;
        }
    } catch (const std::exception&) {
        // Unreachable or unreadable: false with what was set so far.
    }
    return false;
}

bool removeFile(const QString& path)
{
    QFile f(path);
    return f.remove();
}

// Deletes a lock file only while it still holds the bytes this program wrote.
bool removeOwnLockFile(const QString& path, const QByteArray& written)
{
    // A lock that was lifted and taken by another computer holds a different name or time, so it
    // stays.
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
    // The folder lock is held from here until return or throw; the record lock is created only
    // under it.
    FolderLock lock(folder, computer);
    if (!lock.held()) {
        since = lock.since();
        worker = lock.worker();
        return false;
    }
    since = noLockTime();
    worker.clear();
    const QString path = folder + id + RecordLockExtension;
    const QByteArray content = lockFileContent(computer, appClock().now());
    QString error;
    switch (createLockFile(path, content, error)) {
    case Created::Yes:
        if (written)
            *written = content;
        return true;
    case Created::Exists:
        // Another holder took it between the caller's test and now: never overwrite it.
        readLockFile(path, computer, appClock().now(), since, worker);
        if (recordHeld)
            *recordHeld = true;
        return false;
    case Created::Failed:
        break;
    }
    // Reached only on Created::Failed; the error text comes from createLockFile.
    throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error));
}

} // namespace

QString GetLocalComputerName() { return platform::computerName(); }

// Day number 0 (30.12.1899) marks "no lock time".
QDateTime noLockTime() { return dayNumberToDateTime(0.0); }

QString recordFolder(const QString& dataPath, const QString& company, const QString& kindFolder)
{
    // Example: "/d", "Co" and "K" give "/d/DataBase/Co/K/", if withTrailingSlash appends "/" to
    // "/d".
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
    since = noLockTime();
    worker.clear();
    try {
        // A mere test: free when there is no lock file (also in a folder that cannot be reached).
        return !readLockFile(folder + FolderLockFile, QString(), noLockTime(), since, worker);
    } catch (const std::exception&) {
        return false;
    }
}

// Removes the lock whoever holds it; it is called once the user agrees to lift a stale lock.
bool UnlockFolder(const QString& folder) { return removeFile(folder + FolderLockFile); }

namespace {
bool acquireFolderLockImpl(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                           int tests, QByteArray* written)
{
    // Example: with tests = 3 and a lock that stays taken, there are three tests and three pauses,
    // then one take attempt. With tests = 0 the take is tried at once.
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

// Removes the record lock whatever its bytes, under the folder lock. When the folder lock is not
// obtained, `since` and `worker` name its holder.
bool UnlockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                      QString& worker)
{
    checkedPathPart(id);
    FolderLock lock(folder, computer);
    since = lock.since();
    worker = lock.worker();
    if (!lock.held())
        return false;
    removeFile(folder + id + RecordLockExtension);
    return true;
}

// True only when the record lock file exists. False also covers a busy folder, which callers tell
// apart by a non-empty folderWorker.
bool GetRecordFileLock(const QString& folder, const QString& computer, const QString& id, QDateTime& folderSince,
                       QString& folderWorker, QDateTime& recordSince, QString& recordWorker)
{
    checkedPathPart(id);
    recordSince = noLockTime();
    recordWorker.clear();
    FolderLock lock(folder, computer);
    folderSince = lock.since();
    folderWorker = lock.worker();
    if (!lock.held())
        return false;
    return readLockFile(folder + id + RecordLockExtension, computer, appClock().now(), recordSince, recordWorker);
}

void ShowRecordLockMessage(const QString& dataPath, const QString& kindFolder, const QString& id,
                           const QString& worker, const QDateTime& since)
{
    const QString p = recordFolder(dataPath, appState().currentCompany, kindFolder);
    // An empty worker comes from a folder lock or read that failed without a holder, so the folder
    // is reported as unreachable.
    if (worker.isEmpty()) {
        ui::messages().showMessage(QStringLiteral("Der angegebene Ordner ") + DQ + p + DQ
                                   + QStringLiteral(" ist nicht zu erreichen oder ")
                                   + QStringLiteral("es fehlen Berechtigungen zum Schreiben und Lesen!"));
        return;
    }
    const QString file = p + checkedPathPart(id) + RecordLockExtension;
    const QString head = QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert die Datei ")
                         + DQ + file + DQ + QStringLiteral(" seit ") + sinceText(since);
    // Until the stale limit has passed, the user only gets the wait message; after it, they are
    // asked whether to lift the lock.
    if (wallMs(appClock().now()) <= wallMs(since) + RecordLockStaleMs) {
        ui::messages().showMessage(head + QStringLiteral(". Bitte versuchen Sie es zu einem späteren Zeitpunkt ")
                                   + QStringLiteral("erneut. Falls die Blockierung länger als zwei Stunden ")
                                   + QStringLiteral("bestehen sollte, haben Sie die Möglichkeit, diese ")
                                   + QStringLiteral("aufzuheben."));
        return;
    }
    if (!ui::messages().ask(head + QStringLiteral(". Das sind mehr als zwei Stunden, eine ungewöhnlich lange ")
                            + QStringLiteral("Zeit. Soll die Blockierung aufgehoben werden?")))
        return;
    QDateTime s;
    QString w;
    // Lifting goes through UnlockRecordFile, so it waits for the folder lock like any other
    // change.
    if (UnlockRecordFile(p, GetLocalComputerName(), id, s, w))
        ui::messages().showMessage(QStringLiteral("Blockierung aufgehoben."));
    else
        ui::messages().showMessage(QStringLiteral("Die Blockierung der Datei ") + DQ + file + DQ
                                   + QStringLiteral(" konnte nicht aufgehoben werden, ")
                                   + QStringLiteral("bitte informieren Sie den Systemadministrator!"));
}

void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since)
{
    if (worker.isEmpty()) {
        ui::messages().showMessage(QStringLiteral("Der angegebene Ordner ") + DQ + folder + DQ
                                   + QStringLiteral(" ist nicht zu erreichen oder ")
                                   + QStringLiteral("es fehlen Berechtigungen zum Schreiben und Lesen!"));
        return;
    }
    const QString head = QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert den Ordner ")
                         + DQ + folder + DQ + QStringLiteral(" seit ") + sinceText(since);
    // Same scheme as the record lock, with FolderLockStaleMs as the limit.
    if (wallMs(appClock().now()) <= wallMs(since) + FolderLockStaleMs) {
        ui::messages().showMessage(head + QStringLiteral(". Bitte versuchen Sie es zu einem späteren Zeitpunkt ")
                                   + QStringLiteral("erneut. Falls die Blockierung länger als fünf Minuten ")
                                   + QStringLiteral("bestehen sollte, haben Sie die Möglichkeit, diese ")
                                   + QStringLiteral("aufzuheben."));
        return;
    }
    if (!ui::messages().ask(head + QStringLiteral(". Das sind mehr als fünf Minuten, eine ungewöhnlich lange ")
                            + QStringLiteral("Zeit. Soll die Blockierung aufgehoben werden?")))
        return;
    if (UnlockFolder(folder))
        ui::messages().showMessage(QStringLiteral("Blockierung aufgehoben."));
    else
        ui::messages().showMessage(QStringLiteral("Die Blockierung des Ordners ") + DQ + folder + DQ
                                   + QStringLiteral(" konnte nicht aufgehoben werden, ")
                                   + QStringLiteral("bitte informieren Sie den Systemadministrator!"));
}

FolderLock::FolderLock(QString folder, QString computer, int tests) : m_folder(std::move(folder))
{
    // m_written keeps the exact bytes, so release removes the file only while it is still this
    // lock.
    m_held = acquireFolderLockImpl(m_folder, computer, m_since, m_worker, tests, &m_written);
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::release()
{
    if (!m_held)
        return false;
    // Cleared first, so a second call returns false. The result is false also when the file now
    // holds another computer's lock.
    m_held = false;
    return removeOwnLockFile(m_folder + FolderLockFile, m_written);
}

RecordLockBracket::RecordLockBracket(const QString& dataPath, const QString& kindFolder, const QString& folder,
                                     const QString& id)
    : m_folder(folder), m_id(id), m_computer(GetLocalComputerName())
{
    QDateTime folderSince, recordSince;
    QString folderWorker, recordWorker;
    // Order of checks: a record lock already there, then a folder busy elsewhere, and only then
    // the attempt to take the record lock.
    if (GetRecordFileLock(m_folder, m_computer, m_id, folderSince, folderWorker, recordSince, recordWorker)) {
        ShowRecordLockMessage(dataPath, kindFolder, m_id, recordWorker, recordSince);
        return;
    }
    // Example: an unreachable folder leaves folderWorker empty. The attempt below then fails
    // without a holder and ends in the "nicht zu erreichen" message.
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
    // recordHeld means another computer took the record lock between the test above and the
    // attempt.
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
    // Our own lock only: a lock lifted by a user and taken by someone else since stays theirs.
    FolderLock lock(m_folder, m_computer);
    // Without the folder lock, m_held stays set, so a later release (or the destructor) tries
    // again.
    if (!lock.held())
        return false;
    m_held = false;
    // The return value is true even when the file held another computer's bytes and was kept.
    removeOwnLockFile(m_folder + m_id + RecordLockExtension, m_written);
    return true;
}
