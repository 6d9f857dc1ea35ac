#pragma once
#include "core/store/LockFiles.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>

// A share under the lock code's seam of system calls (setLockSystemCalls): the record folder `folder` is
// read-only (every change in it refused with EROFS), or refuses only the removal of the one lock file `lock`
// (EACCES), as a share may that lets a lock be made but not given back.
class RefusingShare : public LockSystemCalls {
public:
    QByteArray folder;
    QByteArray lock;  // the lock whose removal is refused (a full path)
    bool readOnly = false;

    int open(const char* path, int flags, mode_t mode) override
    {
        if (readOnly && in(path) && (flags & (O_CREAT | O_WRONLY | O_RDWR)))
            return -EROFS;
        return LockSystemCalls::open(path, flags, mode);
    }
    int link(const char* from, const char* to) override
    {
        return readOnly && in(to) ? -EROFS : LockSystemCalls::link(from, to);
    }
    int unlink(const char* path) override
    {
        if (readOnly && in(path))
            return -EROFS;
        if (!lock.isEmpty() && QByteArray(path) == lock)
            return -EACCES;
        return LockSystemCalls::unlink(path);
    }
    int rename(const char* from, const char* to) override
    {
        return readOnly && in(to) ? -EROFS : LockSystemCalls::rename(from, to);
    }
    int exchange(const char* a, const char* b) override
    {
        return readOnly && in(a) ? -EROFS : LockSystemCalls::exchange(a, b);
    }
    int mkdir(const char* path, mode_t mode) override
    {
        return readOnly && in(path) ? -EROFS : LockSystemCalls::mkdir(path, mode);
    }

private:
    bool in(const char* path) const { return QByteArray(path).startsWith(folder); }
};
