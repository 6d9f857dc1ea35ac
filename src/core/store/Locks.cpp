// The rules of taking, waiting for and giving back the folder and record locks. The file operations are
// in LockFiles.cpp, the lock file's format in LockHolder.cpp, the removal turn in LockTurn.cpp, the owner's
// give-back under its linked turn in GiveBackTurn.cpp, the texts in LockMessages.cpp; above these rules the
// lift after the user's "Ja" (LockLift.cpp), the dialogs that offer it (LockDialogs.cpp) and the list tabs'
// record-lock bracket (RecordLockBracket.cpp).
#include "core/store/Locks.h"
#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/Platform.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/CompanyFolder.h"
#include "core/store/FolderTrouble.h"
#include "core/store/GiveBackTurn.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/LockMessages.h"
#include "core/store/LockTurn.h"
#include "core/store/OwnLocks.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>

namespace {

using lockfiles::Created;

std::function<void(const QString&)>& lockFoundHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&, bool)>& folderLockHeldHook()
{
    static std::function<void(const QString&, bool)> hook;
    return hook;
}

// Creates the lock file `path` in this computer's name; once it is there, `written` (when given)
// receives the bytes, for the owner check when the lock is given back.
Created takeLockFile(const QString& path, const QString& computer, QByteArray* written, QString& error,
                     int* errorNumber = nullptr)
{
    // The lock names the moment it is taken (whatever the caller waited for or gave back before).
    const QByteArray content = lockFileContent(computer, appClock().now());
    lockfiles::FileId left;
    const Created created = lockfiles::createExclusively(path, content, error, &left, errorNumber);
    if (created == Created::Yes && written)
        *written = content;
    if (created == Created::Failed && left.inode != 0) {
        // Without hard links the lock was written under its own name, and that write failed (a full disk):
        // empty or half written, it names no holder that anyone could be told about or could lift. It is
        // removed as every lock file is, under the removal turn, while the name still holds that very file.
        const LockTurn turn(path.left(path.lastIndexOf(QLatin1Char('/')) + 1), computer);
        if (turn.held() && lockfiles::sameFile(left, path))
            turn.remove(path);
    }
    return created;
}

QString stripSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// What a record folder that is there answered when a lock file could not be made in it (`err`): a folder
// that cannot be listed cannot be reached; one that can be read takes no writes.
FolderTrouble troubleOfFolderThere(const QString& folder, int err)
{
    if (const int listed = lockfiles::listError(folder))
        return {FolderTrouble::Kind::Unreachable, listed};
    return {FolderTrouble::Kind::NoWrites, err != 0 ? err : EIO};
}

// A missing record folder is created only in a company's folder that is there (data folder + "DataBase/" +
// company + "/"). The company's folder is made when the company is taken up (CompanyFolder.h), or after the
// user's "Ja" to the question that a missing one raises once; never by a lock alone: a share that dropped
// (an empty mount point, a folder renamed away) gets no empty folders. What stood in the way, if anything.
FolderTrouble ensureRecordFolder(const QString& folder)
{
    using Kind = FolderTrouble::Kind;
    if (lockfiles::isFolder(folder))
        return {};
    const QString company = QFileInfo(stripSlash(folder)).path();
    if (company.isEmpty() || company == stripSlash(folder))
        return {Kind::Unreachable, ENOENT};
    int err = 0;
    if (!lockfiles::isFolder(company)) {
        const RecordFolderParts parts = recordFolderParts(folder);
        const QString dataFolder = parts.dataFolder.isEmpty() ? QFileInfo(company).path() : parts.dataFolder;
        if (!lockfiles::isFolder(dataFolder)) {
            err = lockfiles::statError(dataFolder);
            return {Kind::Unreachable, err != 0 ? err : ENOTDIR};
        }
        if (parts.company.isEmpty())
            return {Kind::Unreachable, ENOENT};
        bool asked = false;
        if (!offerCompanyFolder(dataFolder, parts.company, &err, &asked)) {
            if (err != 0)
                return {Kind::NoWrites, err};
            // Answered "Nein" just now: the list that met it says nothing more.
            const FolderTrouble missing{Kind::CompanyFolderMissing, 0};
            if (asked)
                tellFolderTroubleNow(folder, missing);
            return missing;
        }
    }
    if (lockfiles::makeFolders(folder, &err))
        return {};
    return troubleOfFolderThere(company, err);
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
    lockfiles::removeOldTemporaries(folder, now, StagingStaleMs);
}

// Creates the lock file `path`. When it is there already, Since and Worker name its holder; when it
// vanishes before the holder could be read (given back in that moment), the create is tried again.
// Throws ZError when the lock file is there but cannot be read.
Created takeOrReadLockFile(const QString& path, const QString& computer, QByteArray* written, QString& error,
                           const QString& defWorker, const QDateTime& defSince, QDateTime& since, QString& worker,
                           int* errorNumber = nullptr)
{
    for (int attempt = 0;; ++attempt) {
        const Created created = takeLockFile(path, computer, written, error, errorNumber);
        if (created != Created::Exists)
            return created;
        if (lockFoundHook())
            lockFoundHook()(path);
        const LockHolder holder = readLockHolder(path, defWorker, defSince);
        if (holder.state == LockHolder::State::Unreadable)
            throw ZError(lockFileNotReadText(path));
        if (holder.read()) {
            since = holder.since;
            worker = holder.worker;
        }
        if (holder.read() || attempt >= LockVanishedRetries)
            return Created::Exists;
    }
}

// A create's outcome as the store's functions answer it: true when made, false when the name is taken;
// a failure is thrown with the system's cause.
bool createdOrThrow(Created created, const QString& path, const QString& error)
{
    switch (created) {
    case Created::Yes:
        return true;
    case Created::Exists:
        return false;
    case Created::Failed:
        break;
    }
    throw ZError(lockFileNotWrittenText(path, error));
}

// Takes the folder lock and hands back the bytes written (for the owner check when giving it back).
bool takeFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                    QByteArray* written)
{
    const QDateTime none = noLockTime();
    since = none;
    worker.clear();
    try {
        const QString path = folder + FolderLockFile;
        QString error;
        int err = 0;
        Created created = takeOrReadLockFile(path, computer, written, error, QString(), none, since, worker, &err);
        // A record folder that is not there yet is made (below an existing data folder) when the
        // create has failed, not before every taking.
        if (created == Created::Failed && !lockfiles::isFolder(folder)) {
            const FolderTrouble trouble = ensureRecordFolder(folder);
            if (trouble.kind != FolderTrouble::Kind::None) {
                noteFolderTrouble(folder, trouble);
                return false;
            }
            created = takeOrReadLockFile(path, computer, written, error, QString(), none, since, worker, &err);
        }
        // Why, when nobody holds it: the messages name the cause that happened.
        if (created == Created::Failed)
            noteFolderTrouble(folder, troubleOfFolderThere(folder, err));
        if (created != Created::Yes)
            return false;
        noteFolderWorks(folder);
        sweepStaleTemporaries(folder);
        return true;
    } catch (const std::exception&) {
        // Unreachable or unreadable: false with what was set so far.
        noteFolderTrouble(folder, {});
    }
    return false;
}

// Takes the record lock `path` in the name of `computer` while the caller holds the folder lock: true when
// taken (`written`, when given, receives the bytes), false when it is there (Since and Worker name its
// holder); a failure is thrown with the system's cause.
bool takeRecordLockFile(const QString& path, const QString& computer, QByteArray* written, QDateTime& since,
                        QString& worker)
{
    QString error;
    return createdOrThrow(takeOrReadLockFile(path, computer, written, error, computer, appClock().now(), since, worker),
                          path, error);
}

// `takenAt` (when given) receives the monotonic time read just before the call that took the lock.
bool acquireFolderLockImpl(const QString& folder, const QString& computer, QDateTime& since, QString& worker,
                           int tests, QByteArray* written, qint64* takenAt = nullptr)
{
    // Locks this program could not give back here before: given back first, now that it works here
    // again (its own left-over folder lock would stand in its way), each with one try and no wait for the
    // removal turn: what stays is tried again with the next lock and, waiting, when the main window closes.
    giveBackLeftLocks(folder, TurnWait::NoWait);
    // A free folder, the usual case, is taken at once. Otherwise it is tested up to `tests` times
    // with a pause after each test that finds it held (shown when it lasts, and given up with
    // "Abbrechen": then nothing is taken), and then taken (or its holder named).
    const auto take = [&] {
        const qint64 before = appMonotonicClock().elapsedMs();
        if (!takeFolderLock(folder, computer, since, worker, written))
            return false;
        if (takenAt)
            *takenAt = before;
        return true;
    };
    if (take())
        return true;
    if (tests <= 0)
        return false;
    ui::Waiting waiting;
    const qint64 longest = qint64(tests) * LockPauseMs;
    for (int i = 0; i < tests && !TryLockFolder(folder, computer, false, since, worker); ++i)
        if (!waiting.pause({folderLockWaitText(folder, worker, since), longest}, LockPauseMs))
            return false;
    return take();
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
    since = noLockTime();
    worker.clear();
    // A mere test: free when there is no lock file (also in a folder that cannot be reached).
    const LockHolder holder = readLockHolder(folder + FolderLockFile, QString(), since);
    if (holder.read()) {
        since = holder.since;
        worker = holder.worker;
    }
    return holder.missing();
}

bool UnlockFolder(const QString& folder)
{
    const LockTurn turn(folder, GetLocalComputerName());
    return turn.remove(folder + FolderLockFile) == LockTurn::Removal::Removed;
}

bool AcquireFolderLock(const QString& folder, const QString& computer, QDateTime& since, QString& worker, int tests)
{
    return acquireFolderLockImpl(folder, computer, since, worker, tests, nullptr);
}

bool LockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                    QString& worker, bool* recordHeld, QByteArray* written)
{
    checkedPathPart(id);
    if (recordHeld)
        *recordHeld = false;
    // A folder lock obtained reads as "no lock" in Since and Worker.
    return underFolderLock(folder, computer, since, worker, [&] {
        if (takeRecordLockFile(folder + id + RecordLockExtension, computer, written, since, worker))
            return true;
        // Another holder took it between the caller's test and now: never overwrite it.
        if (recordHeld)
            *recordHeld = true;
        return false;
    });
}

bool UnlockRecordFile(const QString& folder, const QString& computer, const QString& id, QDateTime& since,
                      QString& worker)
{
    checkedPathPart(id);
    return underFolderLock(folder, computer, since, worker, [&] {
        const LockTurn turn(folder, computer);
        if (!turn.held())
            return false;
        return turn.remove(folder + id + RecordLockExtension) != LockTurn::Removal::HeldTooLong;
    });
}

bool GetRecordFileLock(const QString& folder, const QString& computer, const QString& id, QDateTime& folderSince,
                       QString& folderWorker, QDateTime& recordSince, QString& recordWorker)
{
    checkedPathPart(id);
    recordSince = noLockTime();
    recordWorker.clear();
    return underFolderLock(folder, computer, folderSince, folderWorker, [&] {
        const QString path = folder + id + RecordLockExtension;
        const LockHolder holder = readLockHolder(path, computer, appClock().now());
        if (holder.state == LockHolder::State::Unreadable)
            throw ZError(lockFileNotReadText(path));
        if (!holder.read())
            return false;
        recordSince = holder.since;
        recordWorker = holder.worker;
        return true;
    });
}

FolderLock::FolderLock(QString folder, QString computer, int tests)
    : m_folder(std::move(folder)), m_computer(std::move(computer))
{
    m_held = acquireFolderLockImpl(m_folder, m_computer, m_since, m_worker, tests, &m_written, &m_takenAt);
    if (m_held)
        guard(m_folder);
    if (m_held && folderLockHeldHook())
        folderLockHeldHook()(m_folder, true);
}

bool FolderLock::allowsWrite(const QString&, QString& reason) const
{
    // The look first, the time last: nothing but the rename (or removal) comes after the time is read.
    const lockfiles::FileRead lock = lockfiles::readFile(m_folder + FolderLockFile, false);
    if (lock.state == lockfiles::FileRead::State::Unreadable)
        reason = folderLockUnreadableText(m_folder);
    else if (lock.state == lockfiles::FileRead::State::Missing || lock.bytes != m_written)
        reason = folderLockLiftedText(m_folder);
    else if (appMonotonicClock().elapsedMs() - m_takenAt > FolderLockSafeHoldMs)
        reason = folderLockHeldTooLongText(m_folder);
    else
        return true;
    m_refused = true;
    return false;
}

FolderLock::~FolderLock() { release(); }

FolderTrouble folderTroubleOf(const QString& folder)
{
    using Kind = FolderTrouble::Kind;
    const FolderTrouble noted = notedFolderTrouble(folder);
    if (noted.kind != Kind::None || lockfiles::isFolder(folder))
        return noted;
    // Nothing noted: a look at the folder and the folders above it, without writing anything.
    const QString company = QFileInfo(stripSlash(folder)).path();
    if (lockfiles::isFolder(company))
        return {Kind::Unreachable, lockfiles::statError(folder)};
    const RecordFolderParts parts = recordFolderParts(folder);
    if (!parts.dataFolder.isEmpty() && lockfiles::isFolder(parts.dataFolder))
        return {Kind::CompanyFolderMissing, 0};
    const QString above = parts.dataFolder.isEmpty() ? company : parts.dataFolder;
    const int err = lockfiles::statError(above);
    return {Kind::Unreachable, err != 0 ? err : ENOTDIR};
}

FolderTrouble FolderLock::trouble() const
{
    if (m_held || !m_worker.isEmpty())
        return {};
    return notedFolderTrouble(m_folder);
}

bool FolderLock::release()
{
    if (!m_held)
        return false;
    m_held = false;
    stopGuarding();
    if (folderLockHeldHook())
        folderLockHeldHook()(m_folder, false);
    const QString path = m_folder + FolderLockFile;
    const GiveBack result = giveBackOwnLock(m_folder, m_computer, path, m_written);
    // Not given back (the folder takes no writes or is gone, the give-back stalled, the turn was not had, the
    // user gave the wait up): this program gives it back as soon as it can (giveBackLeftLocks), and the user is
    // told so once, with the cause, when the program is back in its event loop.
    if (const std::optional<LeftCause> cause = leftCause(result, m_folder))
        ownlocks::noteLeft({m_folder, path, m_computer, m_written, *cause});
    return result == GiveBack::Removed;
}

std::optional<LeftCause> leftCause(GiveBack result, const QString& folder)
{
    switch (result) {
    case GiveBack::Removed:
        return std::nullopt;
    case GiveBack::NotOwn:
        // Lifted meanwhile (and maybe another's now): nothing of this program's is left, unless the folder is
        // gone (a share away), which took nothing back.
        if (lockfiles::isFolder(folder))
            return std::nullopt;
        break;
    case GiveBack::Failed:
    case GiveBack::Unreachable:
        break;
    case GiveBack::NoTurn:
        return LeftCause::NoTurn;
    case GiveBack::HeldTooLong:
        return LeftCause::HeldTooLong;
    case GiveBack::Cancelled:
        return LeftCause::Cancelled;
    }
    return LeftCause::NoWrites;
}

bool CreateFileExclusively(const QString& path, const QByteArray& content)
{
    QString error;
    return createdOrThrow(lockfiles::createExclusively(path, content, error), path, error);
}

void setLockFoundHook(std::function<void(const QString& path)> hook) { lockFoundHook() = std::move(hook); }

void setFolderLockHeldHook(std::function<void(const QString& folder, bool held)> hook)
{
    folderLockHeldHook() = std::move(hook);
}

void giveBackLeftLocks(const QString& folder, TurnWait wait)
{
    if (!ownlocks::anyLeft())
        return;
    // One wait at most for a folder's turn: once a give-back there did not have it (or the user gave the wait
    // up, which ends them all), the other locks of that folder are left for later.
    QStringList notHad;
    for (const ownlocks::LeftLock& left : ownlocks::leftLocks(folder)) {
        // A folder that is not there (a share still away) takes nothing back: later.
        if (!lockfiles::isFolder(left.folder) || notHad.contains(left.folder))
            continue;
        try {
            const GiveBack result = giveBackOwnLock(left.folder, left.computer, left.path, left.written, wait);
            const std::optional<LeftCause> cause = leftCause(result, left.folder);
            if (!cause) {
                ownlocks::noteLeftDone(left.path);
                continue;
            }
            ownlocks::noteLeftAgain(left.path, *cause);
            if (result == GiveBack::Cancelled)
                return;
            if (result == GiveBack::NoTurn)
                notHad << left.folder;
        } catch (const std::exception&) {
            // Tried again later.
        }
    }
}

void takeUpLeftLocksOfLastRun()
{
    ownlocks::takeUpLeftLocks();
    giveBackLeftLocks(QString(), TurnWait::NoWait);
}

bool TakeRecordLockAgain(const QString& path, const QString& computer, QByteArray& written, QDateTime& since,
                         QString& worker)
{
    return takeRecordLockFile(path, computer, &written, since, worker);
}

QDateTime blockedAtMostUntil(const ownlocks::LeftLock& lock)
{
    const LockHolder h = lockHolderOf(lock.written, lock.computer, QDateTime());
    if (!h.since.isValid())
        return QDateTime();
    return h.since.addMSecs(lock.path.endsWith(QLatin1Char('/') + FolderLockFile) ? FolderLockStaleMs : RecordLockStaleMs);
}

QString leftAtCloseText(const std::vector<ownlocks::LeftLock>& locks)
{
    const QChar dq = QLatin1Char('"');
    QString text = QStringLiteral("Beim Beenden konnten diese Blockierungen nicht aufgehoben werden:");
    for (const ownlocks::LeftLock& l : locks) {
        const bool folderLock = l.path.endsWith(QLatin1Char('/') + FolderLockFile);
        text += QStringLiteral("\n\n") + (folderLock ? QStringLiteral("Der Ordner ") : QStringLiteral("Die Datei "))
                + dq + (folderLock ? l.folder : l.path) + dq + QStringLiteral(" bleibt im Namen des Rechners ") + dq
                + l.computer + dq + QStringLiteral(" blockiert");
        const QDateTime until = blockedAtMostUntil(l);
        if (until.isValid())
            text += QStringLiteral(", längstens bis ") + formatDateTime(until);
        text += QStringLiteral(". ") + leftCauseText(l.cause, l.path.left(l.path.lastIndexOf(QLatin1Char('/')) + 1), RemovalTurnSafeHoldSeconds);
    }
    text += QStringLiteral("\n\nDas Programm hebt sie beim nächsten Start auf. Nach der genannten Zeit kann jeder "
                           "Benutzer sie auch selbst aufheben.");
    return text;
}
