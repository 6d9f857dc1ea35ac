#include "core/store/RecordLockCheck.h"
#include "core/common/Error.h"
#include "core/common/Seams.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/LockMessages.h"
#include "core/store/Locks.h"

namespace {

const QChar DQ = QLatin1Char('"');

QString quoted(const QString& path) { return DQ + path + DQ; }

} // namespace

RecordLockCheck checkRecordLock(const QString& recordPath)
{
    RecordLockCheck c;
    const QString lockPath = ownlocks::lockPathOfRecord(recordPath);
    if (lockPath.isEmpty())
        return c;
    std::optional<ownlocks::HeldLock> own = ownlocks::heldLock(lockPath);
    if (!own)
        return c;  // a write without a lock of this program (the editor run on its own, a new record)
    c.lockPath = lockPath;
    // Another computer holds the record now (or another program of this name): who, and since when; `worker`
    // and `since` stand when its lock is gone again by the read.
    const auto takenBy = [&](QString worker, QDateTime since) {
        const LockHolder holder = readLockHolder(lockPath, own->computer, appClock().now());
        if (holder.state == LockHolder::State::Unreadable)
            throw ZError(lockFileNotReadText(lockPath));
        c.kind = RecordLockCheck::Taken;
        c.worker = holder.read() ? holder.worker : worker;
        c.since = holder.read() ? holder.since : since;
        return c;
    };
    // The usual case costs one read of a small file: the lock still holds the bytes this program wrote.
    const lockfiles::FileRead lock = lockfiles::readFile(lockPath, false);
    switch (lock.state) {
    case lockfiles::FileRead::State::Read:
        if (lock.bytes != own->written)
            return takenBy(own->computer, appClock().now());  // lifted, and taken by another since
        break;
    case lockfiles::FileRead::State::Missing: {
        // Lifted, and nobody took the record since: this program takes it again, in its own name (a lock
        // held for the program that started this one with the bytes that program gives back).
        QByteArray written = own->written;
        const bool taken = own->retakeAsWritten
                               ? CreateFileExclusively(lockPath, written)
                               : TakeRecordLockAgain(lockPath, own->computer, written, c.since, c.worker);
        if (!taken)
            return takenBy(c.worker, c.since);
        ownlocks::noteRetaken(lockPath, written);
        own->retaken = true;
        break;
    }
    case lockfiles::FileRead::State::Unreadable:
        throw ZError(lockFileNotReadText(lockPath));
    }
    if (!own->retaken) {
        c.kind = RecordLockCheck::Own;
        return c;
    }
    // The lock was not this program's for a while: has anyone written the record meanwhile? Judged by the
    // bytes alone (OwnLocks.h).
    c.now = ownlocks::recordContent(recordPath);
    if (!c.now.readable)
        throw ZError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(quoted(recordPath)));
    c.seen = own->seen;
    c.kind = c.now == own->seen ? RecordLockCheck::Own : RecordLockCheck::Changed;
    return c;
}

void requireOwnRecordLock(const QString& recordPath, bool deleting)
{
    const RecordLockCheck c = checkRecordLock(recordPath);
    const QString notDone = deleting ? QStringLiteral(" Die Datei wird deshalb nicht gelöscht.")
                                     : QStringLiteral(" Die Änderung wird deshalb nicht gespeichert.");
    switch (c.kind) {
    case RecordLockCheck::Free:
    case RecordLockCheck::Own:
        return;
    case RecordLockCheck::Taken:
        throw ZError(recordTakenText(c) + notDone);
    case RecordLockCheck::Changed:
        break;
    }
    throw ZError(recordChangedText(recordPath) + notDone);
}

QString recordTakenText(const RecordLockCheck& check)
{
    return lockHolderText(lockedRecordFile(check.lockPath), check.worker, check.since)
           + QStringLiteral(": die Blockierung dieses Rechners wurde inzwischen aufgehoben.");
}

QString recordChangedText(const QString& recordPath)
{
    return QStringLiteral("Die Blockierung der Datei %1 wurde inzwischen aufgehoben, und die Datei %2 wurde seitdem "
                          "geändert, wohl auf einem anderen Rechner.")
        .arg(quoted(ownlocks::lockPathOfRecord(recordPath)), quoted(recordPath));
}

QString recordGoneText(const QString& recordPath)
{
    return QStringLiteral("Die Datei %1 ist nicht mehr vorhanden: Sie wurde gelöscht, oder ihr Ordner ist nicht zu "
                          "erreichen.")
        .arg(quoted(recordPath));
}
