#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// The lock file's format: an INI file with one section "Worker": "Worker" = the holder's computer name,
// "Blocked" = the time taken as a day number (days since 30.12.1899 with the time as fraction, ",").

QByteArray lockFileContent(const QString& computer, const QDateTime& now);

// Who holds a lock, and since when, as one read of its file tells.
struct LockHolder {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    QString worker;
    QDateTime since;

    bool missing() const { return state == State::Missing; }
    bool read() const { return state == State::Read; }
    // The same holder and time as a question showed.
    bool is(const QString& shownWorker, const QDateTime& shownSince) const
    {
        return read() && worker == shownWorker && since == shownSince;
    }
};

// The holder a lock file's bytes name. A key that is missing reads as `defWorker` / `defSince`.
LockHolder lockHolderOf(const QByteArray& bytes, const QString& defWorker, const QDateTime& defSince);

// Reads the lock file `path`. A key that is missing reads as `defWorker` / `defSince`.
LockHolder readLockHolder(const QString& path, const QString& defWorker, const QDateTime& defSince);

// Wall-clock milliseconds since 30.12.1899, the scale of the stored day numbers: comparing on this
// scale keeps the staleness limits exact and independent of daylight-saving changes.
qint64 wallMs(const QDateTime& dt);
