/*
 * Keeps, in one mutex-guarded registry per process, the record locks this program holds and the
 * locks it could not give back. Lock brackets call noteHeld and noteGivenBack around a lock's
 * life. noteRetaken, noteRecordWritten and noteRecordSeen update a held entry's lock bytes and the
 * record content last known, and heldLock hands out a copy of an entry for checks. noteLeft,
 * leftLocks and noteLeftDone manage the left-behind set, and anyLeft reads an atomic count without
 * taking the mutex. Lock paths are passed through key() so that differently spelled paths meet the
 * same entry.
 */
#include "core/store/OwnLocks.h"
#include "core/common/IniFile.h"
#include "core/common/UiPorts.h"
#include "core/store/LockConstants.h"
#include "core/store/LockMessages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <sys/stat.h>

namespace ownlocks {

namespace {

const QString kRecordExtension = QStringLiteral(".INI");

// Paths are compared as the folder code builds them; a doubled separator or a "." part does not make
// another file. (The paths of a save are clean: they are taken as they are, without a copy.)
QString key(const QString& path)
{
    // Only paths with a doubled separator or a "/." part are cleaned; any other path is returned
    // as it is. Example: "F//12.BLK" becomes "F/12.BLK".
    if (!path.contains(QLatin1String("//")) && !path.contains(QLatin1String("/.")))
        return path;
    return QDir::cleanPath(path);
}

// One mutex guards both hashes. After each change of left, leftCount is set to left.size(), so
// anyLeft can ask without the mutex.
struct Registry {
    QMutex mutex;
    QHash<QString, HeldLock> held;  // by lock path
    QHash<QString, LeftLock> left;  // by lock path
    std::atomic<int> leftCount{0};
};

Registry& registry()
{
    // A function-local static is built once, on first use, even when threads reach it at the same
    // time.
    static Registry r;
    return r;
}

// Keeps the trailing '/': "F/sub/x.BLK" gives "F/sub/". A path without '/' gives an empty string,
// since lastIndexOf returns -1.
QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace

RecordContent recordContent(const QString& path)
{
    RecordContent c;
    // readText's result says whether the file is there. A read that throws marks the record as
    // present but unreadable. operator== never matches an unreadable content, so such a record
    // always counts as changed.
    try {
        c.exists = IniRewrite::readText(path, c.bytes);
    } catch (const std::exception&) {
        c.exists = true;
        c.readable = false;
        c.bytes.clear();
    }
    return c;
}

bool recordExists(const QString& path)
{
    struct stat st {};
    // Success of stat alone decides. The path is first turned into the local file-name encoding.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString lockPathOfRecord(const QString& recordPath)
{
    // The extension is matched ignoring case, so "12.ini" also gets a lock path. The result is
    // keyed so that it matches registry entries.
    if (!recordPath.endsWith(kRecordExtension, Qt::CaseInsensitive))
        return QString();
    return key(recordPath.chopped(kRecordExtension.size()) + RecordLockExtension);
}

namespace {
QString recordPathOfLock(const QString& lockPath)
{
    // Expects lockPath to end with the record lock extension; the record always gets the
    // upper-case ".INI".
    return lockPath.chopped(RecordLockExtension.size()) + kRecordExtension;
}
} // namespace

void noteHeld(const QString& lockPath, const QString& computer, const QByteArray& written, bool retakeAsWritten)
{
    HeldLock h;
    h.computer = computer;
    h.written = written;
    h.retakeAsWritten = retakeAsWritten;
    // The record is read before the mutex is taken, so no file access happens while other threads
    // wait on the registry. An entry already noted under the same key is replaced.
    h.seen = recordContent(recordPathOfLock(lockPath));
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.held.insert(key(lockPath), std::move(h));
}

void noteGivenBack(const QString& lockPath)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.held.remove(key(lockPath));
}

std::optional<HeldLock> heldLock(const QString& lockPath)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // The emptiness check spares key()'s cleaning when nothing is held. The entry is returned as a
    // copy, so later registry changes do not reach the caller.
    if (r.held.isEmpty())
        return std::nullopt;
    const auto it = r.held.constFind(key(lockPath));
    if (it == r.held.constEnd())
        return std::nullopt;
    return it.value();
}

void noteRetaken(const QString& lockPath, const QByteArray& written)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    const auto it = r.held.find(key(lockPath));
    // A lock that is no longer noted, for example one given back meanwhile, is left alone.
    if (it == r.held.end())
        return;
    it->written = written;
    it->retaken = true;
}

void noteRecordWritten(const QString& recordPath)
{
    Registry& r = registry();
    QString lock;
    {
        // The cheap checks run under the mutex, but the record is read outside it. The entry is
        // then looked up again, because noteGivenBack may have removed it in between.
        QMutexLocker locker(&r.mutex);
        if (r.held.isEmpty())
            return;
        lock = lockPathOfRecord(recordPath);
        if (lock.isEmpty() || !r.held.contains(lock))
            return;  // no lock of this program guards it
    }
    RecordContent now = recordContent(recordPath);
    QMutexLocker locker(&r.mutex);
    const auto it = r.held.find(lock);
    if (it == r.held.end())
        return;
    it->seen = std::move(now);
    it->retaken = false;  // written under its own lock: nobody else's work is in it any more
}

void noteRecordSeen(const QString& recordPath, const RecordContent& content)
{
    const QString lock = lockPathOfRecord(recordPath);
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // lockPathOfRecord already returns a keyed path. An empty one, from a name without ".INI",
    // finds no entry.
    const auto it = r.held.find(lock);
    if (it != r.held.end())
        it->seen = content;
}

void noteLeft(const LeftLock& lock)
{
    Registry& r = registry();
    bool told;
    {
        QMutexLocker locker(&r.mutex);
        const QString k = key(lock.path);
        // A lock left again under the same path replaces the kept one and its bytes, but the user
        // is told only the first time. The message is shown after the mutex is released.
        told = r.left.contains(k);
        r.left.insert(k, lock);
        r.leftCount = int(r.left.size());
    }
    if (!told)
        ui::messages().showMessage(leftLockText(lock));
}

std::vector<LeftLock> leftLocks(const QString& folder)
{
    std::vector<LeftLock> out;
    // anyLeft spares the mutex when nothing is left. The folder is keyed like each lock's folder,
    // so both sides compare in the same spelling.
    if (!anyLeft())
        return out;
    const QString f = folder.isEmpty() ? QString() : key(folder);
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    for (const LeftLock& l : std::as_const(r.left))
        if (f.isEmpty() || key(l.folder) == f)
            out.push_back(l);
    return out;
}

void noteLeftDone(const QString& path)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.left.remove(key(path));
    // Keeps leftCount equal to the hash size; removing an unknown path changes neither.
    r.leftCount = int(r.left.size());
}

bool anyLeft() { return registry().leftCount.load(std::memory_order_relaxed) > 0; }

QString leftLockText(const LeftLock& lock)
{
    const QChar dq = QLatin1Char('"');
    // A folder lock is recognised by FolderLockFile right after a '/'; any other path is described
    // as a record lock. The folder named is taken from the lock's own path, and the computer name
    // is quoted.
    const bool folderLock = lock.path.endsWith(QLatin1Char('/') + FolderLockFile);
    const QString what = (folderLock ? lockedFolder(lock.folder) : lockedRecordFile(lock.path)).liftFailed;
    const QString stays = folderLock ? QStringLiteral("Der Ordner") : QStringLiteral("Die Datei");
    return QStringLiteral("Die Blockierung %1 konnte nicht aufgehoben werden: In den Ordner %2 kann zurzeit nicht "
                          "geschrieben werden (er ist nicht zu erreichen, schreibgeschützt oder voll). %3 bleibt deshalb "
                          "im Namen dieses Rechners %4 blockiert, bis das Programm die Blockierung aufheben kann: "
                          "sobald in den Ordner wieder geschrieben werden kann, bei der nächsten Arbeit in diesem "
                          "Ordner, spätestens beim Beenden des Programms.")
        .arg(what, dq + folderOf(lock.path) + dq, stays, dq + lock.computer + dq);
}

} // namespace ownlocks
