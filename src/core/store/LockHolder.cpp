/*
 * Builds and reads the lock file's bytes: lockFileContent writes the section and two keys,
 * readLockHolder reads a file once through lockfiles::readFile and passes Read bytes to
 * lockHolderOf, and wallMs puts times on the scale of the stored day numbers.
 */
#include "core/store/LockHolder.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/store/LockFiles.h"

namespace {
const QString kSection = QStringLiteral("Worker");
const QString kWorker = QStringLiteral("Worker");
const QString kBlocked = QStringLiteral("Blocked");
} // namespace

QByteArray lockFileContent(const QString& computer, const QDateTime& now)
{
    QString s = QLatin1Char('[') + kSection + QStringLiteral("]\r\n");
    s += kWorker + QLatin1Char('=') + IniFile::escapeLineBreaks(computer) + QStringLiteral("\r\n");
    s += kBlocked + QLatin1Char('=') + formatStoredFloat(dateTimeToDayNumber(now)) + QStringLiteral("\r\n");
    return s.toUtf8();
}

LockHolder readLockHolder(const QString& path, const QString& defWorker, const QDateTime& defSince)
{
    LockHolder h;
    const lockfiles::FileRead file = lockfiles::readFile(path);
    switch (file.state) {
    case lockfiles::FileRead::State::Missing:
        return h;
    case lockfiles::FileRead::State::Unreadable:
        h.state = LockHolder::State::Unreadable;
        return h;
    case lockfiles::FileRead::State::Read:
        break;
    }
    return lockHolderOf(file.bytes, defWorker, defSince);
}

LockHolder lockHolderOf(const QByteArray& bytes, const QString& defWorker, const QDateTime& defSince)
{
    LockHolder h;
    // Built once; index 0 is the Worker key and index 1 is Blocked, in the order of values and
    // found.
    static const IniKeyPicker picker({{kSection, kWorker}, {kSection, kBlocked}});
    QString values[2];
    bool found[2] = {false, false};
    picker.pick(bytes, values, found);
    h.state = LockHolder::State::Read;
    h.worker = found[0] ? values[0] : defWorker;
    // A Blocked value that parseStoredFloat cannot read gets defSince's day number as its
    // fallback.
    h.since = found[1] ? dayNumberToDateTime(parseStoredFloat(values[1], dateTimeToDayNumber(defSince))) : defSince;
    return h;
}

qint64 wallMs(const QDateTime& dt)
{
    static const QDate dayZero(1899, 12, 30);
    // The date and time are taken as shown, not in UTC. For example, 31.12.1899 12:00 gives 1 ×
    // 86400000 + 43200000 = 129600000.
    return dayZero.daysTo(dt.date()) * qint64(86400000) + dt.time().msecsSinceStartOfDay();
}
