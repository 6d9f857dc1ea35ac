#pragma once
#include "core/store/LockFiles.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <set>

// A share under the lock code's seam of system calls (setLockSystemCalls): the folder `folder` (and everything
// below it) is read-only (every change in it refused with EROFS), or refuses only the removal of the one lock
// file `lock` (EACCES), as a share may that lets a lock be made but not given back; or it is a volume in
// trouble in one of the ways a full or locked-down one answers:
// - `refuseChanges`: every change refused with this error number (EACCES: no rights to write there);
// - `refuseNew`: no new file or folder can be made there (ENOSPC: no inode free), removals still work;
// - `refuseBytes`: a new file is made but takes no bytes (ENOSPC: full by size), removals still work.
class RefusingShare : public LockSystemCalls {
public:
    QByteArray folder;
    QByteArray lock;  // the lock whose removal is refused (a full path)
    bool readOnly = false;
    int refuseChanges = 0;
    int refuseNew = 0;
    int refuseBytes = 0;

    int open(const char* path, int flags, mode_t mode) override
    {
        const bool change = in(path) && (flags & (O_CREAT | O_WRONLY | O_RDWR));
        if (change && changesRefused())
            return -changesRefused();
        if (change && refuseNew && (flags & O_CREAT))
            return -refuseNew;
        const int fd = LockSystemCalls::open(path, flags, mode);
        if (fd >= 0 && change && refuseBytes)
            m_bytesRefused.insert(fd);
        return fd;
    }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        return m_bytesRefused.count(fd) ? -refuseBytes : LockSystemCalls::write(fd, buffer, size);
    }
    int close(int fd) override
    {
        m_bytesRefused.erase(fd);
        return LockSystemCalls::close(fd);
    }
    int link(const char* from, const char* to) override
    {
        return in(to) && changesRefused() ? -changesRefused() : LockSystemCalls::link(from, to);
    }
    int unlink(const char* path) override
    {
        if (in(path) && changesRefused())
            return -changesRefused();
        if (!lock.isEmpty() && QByteArray(path) == lock)
            return -EACCES;
        return LockSystemCalls::unlink(path);
    }
    int rename(const char* from, const char* to) override
    {
        return in(to) && changesRefused() ? -changesRefused() : LockSystemCalls::rename(from, to);
    }
    int exchange(const char* a, const char* b) override
    {
        return in(a) && changesRefused() ? -changesRefused() : LockSystemCalls::exchange(a, b);
    }
    int mkdir(const char* path, mode_t mode) override
    {
        if (in(path) && (changesRefused() || refuseNew))
            return -(changesRefused() ? changesRefused() : refuseNew);
        return LockSystemCalls::mkdir(path, mode);
    }

private:
    bool in(const char* path) const { return !folder.isEmpty() && QByteArray(path).startsWith(folder); }
    int changesRefused() const { return readOnly ? EROFS : refuseChanges; }

    std::set<int> m_bytesRefused;  // files opened for writing in the folder while bytes are refused
};
