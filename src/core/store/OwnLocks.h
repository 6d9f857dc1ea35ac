#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The locks this program holds, in one registry for the whole process.
//
// Record locks held: a RecordLockBracket notes the lock it took (the lock file's path and the bytes it
// wrote) and forgets it when it gives it back. While it holds it, the user of another computer may lift
// it (it looks older than two hours to them: an editor left open over lunch, or this computer's clock
// behind) and take the record: then the lock is no longer this program's, whatever the bracket believes.
// Whoever writes the record while it holds the lock therefore looks first, under the folder lock
// (RecordLockCheck.h). The registry also keeps how the record looked when this program last read or
// wrote it, so that a record changed while the lock was not this program's is never written over
// without the user's word.
//
// Locks left behind: a lock this program could not give back (its folder took no writes: read-only,
// gone, full) is kept here with its bytes and given back by this program as soon as the folder takes
// writes again (giveBackLeftLocks in Locks.h): before any later lock is taken in that folder, and when
// the main window closes. The user is told once, when it is left.

namespace ownlocks {

// A record file as this program last read or wrote it: its bytes. Whether anyone wrote it since is judged
// by them alone, never by the file's times or identity: a share may keep times to the second (two on FAT),
// and an atomic rewrite may give the old inode back, so a rewrite of the same size within one tick would
// look unchanged. The bytes are also the base against which a save after a lift merges (IniMerge.h).
struct RecordContent {
    bool exists = false;
    bool readable = true;  // false: there, but it could not be read (its bytes are not known)
    QByteArray bytes;
    bool operator==(const RecordContent& o) const
    {
        return exists == o.exists && readable && o.readable && bytes == o.bytes;
    }
};
RecordContent recordContent(const QString& path);
// Whether the record file is there (one stat).
bool recordExists(const QString& path);

// The record lock of a record file ("<id>.INI" -> "<id>.BLK"); empty for a name without ".INI".
QString lockPathOfRecord(const QString& recordPath);

// --- Record locks held

struct HeldLock {
    QString computer;      // the name it was taken in
    QByteArray written;    // the lock's bytes as this program wrote them (taken again: the new ones)
    RecordContent seen;    // the record as this program last read or wrote it
    bool retaken = false;  // lifted and taken again: the record may have been written meanwhile
    bool retakeAsWritten = false;  // held for the program that started this one, which gives it back by
                                   // these bytes: taken again with the very same bytes
};

// A bracket took the lock `lockPath` in the name of `computer` with `written`; the record beside it is
// as it is now. `retakeAsWritten`: the lock is another program's of this computer (the main program that
// started the measuring program holds it and gives it back by its bytes), so it is taken again only with
// the same bytes.
void noteHeld(const QString& lockPath, const QString& computer, const QByteArray& written,
              bool retakeAsWritten = false);
// The lock is given back, or no longer this program's to give back.
void noteGivenBack(const QString& lockPath);
std::optional<HeldLock> heldLock(const QString& lockPath);
// The lock was gone and is taken again with `written`.
void noteRetaken(const QString& lockPath, const QByteArray& written);
// This program has just written the record `recordPath` under its lock (nothing when it holds no lock
// of it): the record as it is now is the one it knows.
void noteRecordWritten(const QString& recordPath);
// This program has merged its work into the record as it was `content` (written just after, under the
// same folder lock), or the user agreed to write over it.
void noteRecordSeen(const QString& recordPath, const RecordContent& content);

// --- Locks left behind

struct LeftLock {
    QString folder;       // the record folder, ending with "/"
    QString path;         // the lock file: the folder lock or a record lock
    QString computer;     // the name it was taken in
    QByteArray written;   // its bytes: only a lock that still holds them is given back
};

// Keeps a lock that could not be given back, and tells the user once that the record (or the folder)
// stays blocked in this computer's name until then, and why.
void noteLeft(const LeftLock& lock);
// The locks left behind in `folder` (an empty folder: all of them).
std::vector<LeftLock> leftLocks(const QString& folder);
// The lock is given back now (or was lifted meanwhile): nothing left to do.
void noteLeftDone(const QString& path);
// Whether any lock is left behind (cheap: every lock's taking asks).
bool anyLeft();

// The message of noteLeft: what stays blocked in whose name until when, and why.
QString leftLockText(const LeftLock& lock);

} // namespace ownlocks
