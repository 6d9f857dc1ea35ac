#pragma once
#include <QByteArray>
#include <QString>

// The record-lock bracket of the list tabs: tests the record lock and the folder, shows the fitting
// message when something stands in the way, else takes the record lock; the destructor gives it back
// however the work ends. Usage: RecordLockBracket b(folder, kind folder, id); if (!b.held()) return;
class RecordLockBracket {
public:
    RecordLockBracket(const QString& dataPath, const QString& kindFolder, const QString& folder, const QString& id);
    ~RecordLockBracket();
    RecordLockBracket(const RecordLockBracket&) = delete;
    RecordLockBracket& operator=(const RecordLockBracket&) = delete;

    bool held() const { return m_held; }
    // Gives the record lock back now, without waiting for the folder lock (under the removal turn): only
    // the lock file this bracket wrote (or the lock taken again in its place before a write, OwnLocks.h)
    // is deleted. False when it could not be deleted: the folder took no writes. The bracket then holds
    // it no longer; the program gives it back as soon as the folder takes writes again
    // (giveBackLeftLocks), and the user has been told so, once.
    bool release();

private:
    QString m_folder;
    QString m_id;
    QString m_computer;
    QByteArray m_written;
    bool m_held = false;
};
