#pragma once
#include <QByteArray>
#include <QString>

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The file operations of the lock code, apart from the rules that use them (Locks.cpp, LockTurn.cpp,
// GiveBackTurn.cpp, LockLift.cpp): exclusive creates, reads, removals, the exchange of two names and the move
// of a name.
// Every system call they make goes through one seam, LockSystemCalls, which a test replaces to answer
// any call with any error number (what a network share may answer).

// The system calls of the lock code. Each returns what the call returns, or the negated error number
// (never -1 with errno). The default calls the system (EINTR is retried where a call may return it).
class LockSystemCalls {
public:
    virtual ~LockSystemCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* buffer, size_t size);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat* st);
    virtual int ftruncate(int fd, off_t length);
    virtual int stat(const char* path, struct stat* st);
    virtual int lstat(const char* path, struct stat* st);
    virtual int mkdir(const char* path, mode_t mode);
    virtual int link(const char* from, const char* to);
    virtual int unlink(const char* path);
    // rename(2): `to`, when it exists, is replaced.
    virtual int rename(const char* from, const char* to);
    // renameat2(2) with RENAME_EXCHANGE: both names must exist and swap their files in one step.
    virtual int exchange(const char* a, const char* b);
    // The names in a folder (opendir/readdir), without "." and "..".
    virtual int listFolder(const char* path, std::vector<std::string>& names);
};

// nullptr restores the system's calls.
void setLockSystemCalls(LockSystemCalls* calls);

namespace lockfiles {

// The answers on which a share's missing operation is recognised:
// - link(2) refused by a file system without hard links: the lock file is then created with an
//   exclusive open and one write (it can be seen half written for that moment);
bool linkUnsupported(int err);
// - renameat2(2) RENAME_EXCHANGE refused by a file system (or a kernel) without it: the removal turn
//   is then replaced by moving it away (see LockTurn.cpp).
bool exchangeUnsupported(int err);

enum class Created { Yes, Exists, Failed };

// What stands under a name: the file's identity as the file system tells it. The change time moves with
// every new name or name removed of the file (a link, an unlink of one of its names, a rename).
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 changedNs = 0;
};

// Creates `path` with `content` exclusively and complete: the content is written into a temporary file
// of the same folder (stagingFileName), which is then hard-linked under the name (the link fails when the
// name exists); without hard links (linkUnsupported) by an exclusive open and one write. Exists: the
// name is taken (by another file: a link that a share answers with EEXIST although it made it, its first
// reply lost and the call sent again, is recognised by the name naming the temporary's own file). Failed: `error` names the reason; nothing is left behind, except without hard links when
// the write under the name itself failed (a full disk): that file stays, empty or half written, and `left`
// (when given) receives its identity, for the caller to remove it while the name still holds it; and
// `errorNumber` (when given) the failing call's error number. A temporary that cannot be written while the
// name is taken gives Exists: the lock there is told, not the full disk that kept this one from being made.
Created createExclusively(const QString& path, const QByteArray& content, QString& error, FileId* left = nullptr,
                          int* errorNumber = nullptr);

// Creates `path` exclusively with one open and one write, without a temporary. When the write fails
// (the disk is full) the file stays, emptied, and `complete` is false: the name is taken all the same.
// With `openFd` the file stays open and its descriptor is handed back (for sameFile; the caller closes it).
Created createDirectly(const QString& path, const QByteArray& content, bool& complete, QString& error,
                       int* openFd = nullptr);

struct FileRead {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    QByteArray bytes;
    FileId id;  // set with Read
    int error = 0;  // Unreadable: the error number (EISDIR for a folder)
};

// Reads a (small) file whole through one open: its bytes and, `withId`, its identity. Missing when there
// is no such file (also ENOTDIR); Unreadable when it exists but cannot be read (a folder, an error, larger
// than a lock file can be).
FileRead readFile(const QString& path, bool withId = true);

// Opens `path` for reading and reads it as readFile does; the file stays open as `fd` (-1 when it could
// not be opened).
FileRead readFileKeptOpen(const QString& path, int& fd);

// link(2): 0 or the error number.
int linkFile(const QString& from, const QString& to);
// link(2) to a name only this process uses (a temporary): 0 also when the share answers EEXIST while the
// name names `from`'s file (the link was made, its reply lost).
int linkFileToOwnName(const QString& from, const QString& to);

// Whether `path` names the very file open as `fd` (the same device and inode).
bool sameFile(int fd, const QString& path);
// Whether `path` names the file `id` (the same device and inode).
bool sameFile(const FileId& id, const QString& path);
// Whether the names `a` and `b` name one file (both there, the same device and inode).
bool sameFile(const QString& a, const QString& b);
// Closes a descriptor of createDirectly.
void closeFile(int fd);

// Puts the file under the name `from` back under `path`, unless `path` is taken meanwhile by another file
// (Exists): in one step by a hard link to the same file, without hard links (linkUnsupported) as createExclusively makes a
// copy with its `bytes`. `from` stays (the caller removes it).
Created putBack(const QString& from, const QString& path, const QByteArray& bytes, QString& error);

// 0 or the error number.
int removeFile(const QString& path);
int exchangeFiles(const QString& a, const QString& b);
int moveFile(const QString& from, const QString& to);

// stat(2) of a name: whether it is a folder.
bool isFolder(const QString& path);
// Creates `path` and the folders above it that are missing; true when it is a folder afterwards, else
// `errorNumber` (when given) receives the failing call's error number.
bool makeFolders(const QString& path, int* errorNumber = nullptr);
// stat(2) of a name: 0 when it is there, else the error number.
int statError(const QString& path);
// Whether a folder's names can be listed: 0, else the error number.
int listError(const QString& path);

// Removes the program's temporaries (isStagingFileName) in `folder` whose time is older than
// `olderThanMs` before `nowMs` (milliseconds since 1970).
void removeOldTemporaries(const QString& folder, qint64 nowMs, qint64 olderThanMs);

} // namespace lockfiles
