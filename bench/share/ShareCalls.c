/* A network share played on a local folder, for the share benchmark (share_bench.cpp).
 *
 * Preloaded into a process (LD_PRELOAD), this library stands between the process and the C library's
 * file calls: every call on a path below the folder set with shareCallsSetRoot, or on a file or folder
 * opened there, is counted by its kind (ShareCalls.h) and delayed by the set round trip before it is
 * made. It sees the calls of every part of the process alike: the program's own, Qt's, the INI class's
 * and the store's worker threads'. Folder listings are made here with getdents64 instead of the C
 * library's opendir/readdir, so that each batch of entries is one counted call as it is on a share.
 *
 * Not seen: calls the C library makes inside its own functions (a stdio stream's reads; realpath's
 * steps are counted as realpath makes them, one readlink a path part below the folder). A file below
 * the folder opened as a stdio stream is counted as "unseen", so that the benchmark can say so.
 * The benchmark compares these counts with the system calls strace shows for the same run. */
#define _GNU_SOURCE
#include "ShareCalls.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

/* Exported with default visibility even when the rest is built hidden, so that with the library
   preloaded the dynamic linker binds the process's calls to these definitions ahead of the C
   library's. */
#define EXPORT __attribute__((visibility("default")))

/* --- State ------------------------------------------------------------------------------------ */

static char g_root[PATH_MAX];
/* shareCallsSetRoot stores this only after g_root holds the complete new text, so a reader that
   sees a nonzero length always compares against a whole root. */
static atomic_size_t g_rootLength;  /* 0: no share set */
/* Read relaxed on every counted call, so a new delay takes effect from the next call on any
   thread. */
static atomic_long g_delay;         /* nanoseconds a round trip */
/* One counter per kind of ShareCalls.h, added to relaxed because only the totals matter;
   shareCallsRead copies them out. */
static atomic_ullong g_counts[ShareKindsAll];

/* Descriptor numbers from 65536 up are never tracked, so calls on them go uncounted. */
enum { TrackedFds = 1 << 16 };
/* One flag per descriptor number: set when a file or folder below the share is opened or such a
   descriptor is copied, cleared on close and before dup2 or dup3 puts another descriptor on that
   number. */
static atomic_uchar g_tracked[TrackedFds];  /* descriptors of files and folders below the share */

static int tracked(int fd) { return fd >= 0 && fd < TrackedFds && atomic_load(&g_tracked[fd]); }
static void track(int fd, int on)
{
    if (fd >= 0 && fd < TrackedFds)
        atomic_store(&g_tracked[fd], (unsigned char)on);
}

/* Every call of the kind is counted; the delay follows only for kinds that get one. */
static void roundTrip(int kind)
{
    atomic_fetch_add_explicit(&g_counts[kind], 1, memory_order_relaxed);
    const long d = atomic_load_explicit(&g_delay, memory_order_relaxed);
    /* Kinds numbered ShareCallKinds or higher, and a delay of zero or less, are counted without
       waiting. */
    if (d <= 0 || kind >= ShareCallKinds)
        return;
    /* The delay is split into seconds and nanoseconds, e.g. 2500000000 ns gives {2, 500000000} and
       1500000 ns gives {0, 1500000}. */
    struct timespec t = {d / 1000000000L, d % 1000000000L};
    /* clock_nanosleep returns the error number instead of setting errno and writes the time still
       left into t, so a sleep cut short by a signal resumes for the rest only. */
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
    }
}

static int pathBelowRoot(const char* path)
{
    const size_t n = atomic_load(&g_rootLength);
    /* The root must be followed by the end or a slash: with root /srv/share, /srv/share and
       /srv/share/a are below it, /srv/shared is not. */
    return n > 0 && strncmp(path, g_root, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

/* Whether `path` (relative to `dirfd`) names something on the share. */
static int onShare(int dirfd, const char* path)
{
    /* Without a share set nothing is on it, so every call passes through uncounted. */
    if (!path || atomic_load(&g_rootLength) == 0)
        return 0;
    if (path[0] == '/')
        return pathBelowRoot(path);
    /* A relative name under another folder's descriptor is on the share exactly when that
       descriptor is tracked. */
    if (dirfd != AT_FDCWD)
        return tracked(dirfd);
    /* getcwd may change errno; it is restored so the caller sees only the errno of the real call
       that follows. */
    const int saved = errno;
    char cwd[PATH_MAX];
    int below = 0;
    if (getcwd(cwd, sizeof cwd)) {
        const size_t c = strlen(cwd);
        /* A joined name that would not fit the buffer is treated as not on the share. */
        if (c + 1 + strlen(path) < sizeof cwd) {
            cwd[c] = '/';
            strcpy(cwd + c + 1, path);
            below = pathBelowRoot(cwd);
        }
    }
    errno = saved;
    return below;
}

/* Looks up the next definition of `name` after this library (normally the C library's) on first
   use and keeps it in a function-local static, one per wrapper. */
#define REAL(type, name) \
    static __typeof__(type) real_##name; \
    if (!real_##name) \
        real_##name = (__typeof__(type))dlsym(RTLD_NEXT, #name)

/* --- Control ---------------------------------------------------------------------------------- */

EXPORT void shareCallsSetRoot(const char* root)
{
    /* The length is cleared first so that calls on other threads see no share while g_root is
       being rewritten. */
    atomic_store(&g_rootLength, 0);
    size_t n = root ? strlen(root) : 0;
    /* Trailing slashes are dropped but a lone "/" is kept, e.g. "/srv/share//" becomes
       "/srv/share" with length 10. */
    while (n > 1 && root[n - 1] == '/')
        --n;
    /* An empty root or one that does not fit g_root leaves no share set. */
    if (n == 0 || n >= sizeof g_root)
        return;
    memcpy(g_root, root, n);
    g_root[n] = '\0';
    atomic_store(&g_rootLength, n);
}

EXPORT void shareCallsSetDelay(long nanoseconds) { atomic_store(&g_delay, nanoseconds); }

EXPORT void shareCallsReset(void)
{
    for (int k = 0; k < ShareKindsAll; ++k)
        atomic_store(&g_counts[k], 0);
}

EXPORT void shareCallsRead(struct ShareCounts* out)
{
    /* Each counter is loaded on its own, so calls made on other threads during the copy can appear
       in some kinds and not yet in others. */
    for (int k = 0; k < ShareKindsAll; ++k)
        out->calls[k] = atomic_load(&g_counts[k]);
}

EXPORT const char* shareCallKindName(int kind)
{
    /* Indexed by kind number, so the order follows the kinds' numbering in ShareCalls.h. */
    static const char* const names[ShareKindsAll] = {"open",  "stat",  "fstat", "read",   "listing", "write",
                                                    "sync",  "close", "names", "other",  "local",   "unseen"};
    return kind >= 0 && kind < ShareKindsAll ? names[kind] : "?";
}

/* --- Opening and closing ---------------------------------------------------------------------- */

static int openMode(int flags, va_list ap)
{
    /* The variadic mode argument exists only when the file may be created (O_CREAT or O_TMPFILE);
       otherwise none is read and 0 is passed on. */
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(ap, int) : 0;
}

static int counted_openat(int dirfd, const char* path, int flags, int mode)
{
    typedef int (*Fn)(int, const char*, int, ...);
    REAL(Fn, openat);
    /* The decision is made before the call, so a failed open below the share is still counted and
       delayed. */
    const int share = onShare(dirfd, path);
    if (share)
        roundTrip(ShareOpen);
    const int fd = real_openat(dirfd, path, flags, mode);
    /* Only a descriptor that was actually returned is tracked; later calls on it are counted by
       descriptor alone. */
    if (share && fd >= 0)
        track(fd, 1);
    return fd;
}

EXPORT int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = openMode(flags, ap);
    va_end(ap);
    return counted_openat(AT_FDCWD, path, flags, mode);
}
EXPORT int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = openMode(flags, ap);
    va_end(ap);
    return counted_openat(AT_FDCWD, path, flags, mode);
}
EXPORT int openat(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = openMode(flags, ap);
    va_end(ap);
    return counted_openat(dirfd, path, flags, mode);
}
EXPORT int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = openMode(flags, ap);
    va_end(ap);
    return counted_openat(dirfd, path, flags, mode);
}
/* The fortified variants take no mode argument, so 0 is passed on. */
EXPORT int __open_2(const char* path, int flags) { return counted_openat(AT_FDCWD, path, flags, 0); }
EXPORT int __open64_2(const char* path, int flags) { return counted_openat(AT_FDCWD, path, flags, 0); }
EXPORT int __openat_2(int dirfd, const char* path, int flags) { return counted_openat(dirfd, path, flags, 0); }
EXPORT int __openat64_2(int dirfd, const char* path, int flags) { return counted_openat(dirfd, path, flags, 0); }
EXPORT int creat(const char* path, mode_t mode)
{
    return counted_openat(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, (int)mode);
}
EXPORT int creat64(const char* path, mode_t mode)
{
    return counted_openat(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, (int)mode);
}

EXPORT int close(int fd)
{
    REAL(int (*)(int), close);
    /* The flag is cleared before the real close, so a new descriptor that another thread gets on
       the same number is not caught by a late clear. */
    if (tracked(fd)) {
        roundTrip(ShareClose);
        track(fd, 0);
    }
    return real_close(fd);
}

static FILE* countedFopen(const char* name, const char* path, const char* mode)
{
    typedef FILE* (*Fn)(const char*, const char*);
    static Fn real[2];
    /* "fopen" has its terminator at index 5 and "fopen64" has '6' there, so each name gets its own
       cached function in real[0] or real[1]. */
    const int i = name[5] == '6';
    if (!real[i])
        real[i] = (Fn)dlsym(RTLD_NEXT, name);
    /* A stream opened below the share counts as an open and as unseen, and its descriptor is not
       tracked here, so its later reads and writes are not counted. */
    if (onShare(AT_FDCWD, path)) {
        roundTrip(ShareOpen);
        roundTrip(ShareUnseen);
    }
    return real[i](path, mode);
}
EXPORT FILE* fopen(const char* path, const char* mode) { return countedFopen("fopen", path, mode); }
EXPORT FILE* fopen64(const char* path, const char* mode) { return countedFopen("fopen64", path, mode); }

/* Copies of a descriptor stay on the share; copying is local. */
static int copied(int from, int to)
{
    /* A copy is counted as local only when the source is tracked and the copy succeeded; the new
       number then counts as on the share. */
    if (to >= 0 && tracked(from)) {
        roundTrip(ShareLocal);
        track(to, 1);
    }
    return to;
}
EXPORT int dup(int fd)
{
    REAL(int (*)(int), dup);
    return copied(fd, real_dup(fd));
}
EXPORT int dup2(int fd, int to)
{
    REAL(int (*)(int, int), dup2);
    /* dup2 onto itself returns the same descriptor, so its tracking is kept; any other target
       number loses its old tracking first. */
    if (to != fd)
        track(to, 0);
    return copied(fd, real_dup2(fd, to));
}
EXPORT int dup3(int fd, int to, int flags)
{
    REAL(int (*)(int, int, int), dup3);
    track(to, 0);
    return copied(fd, real_dup3(fd, to, flags));
}

EXPORT int fcntl(int fd, int cmd, ...)
{
    REAL(int (*)(int, int, ...), fcntl);
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    /* Of the commands on a tracked descriptor only the locking ones are counted; the others go
       through uncounted. */
    if (tracked(fd)) {
        switch (cmd) {
        case F_SETLK: case F_SETLKW: case F_GETLK: case F_OFD_SETLK: case F_OFD_SETLKW: case F_OFD_GETLK:
            roundTrip(ShareOther);
            break;
        default: break;
        }
    }
    const int r = real_fcntl(fd, cmd, arg);
    /* A descriptor copied with F_DUPFD or F_DUPFD_CLOEXEC is tracked like one from dup. */
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC)
        return copied(fd, r);
    return r;
}
EXPORT int fcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    /* Forwards to this library's fcntl so the 64-bit name is counted the same way. */
    return fcntl(fd, cmd, arg);
}

EXPORT int flock(int fd, int op)
{
    REAL(int (*)(int, int), flock);
    if (tracked(fd))
        roundTrip(ShareOther);
    return real_flock(fd, op);
}

/* --- Reading and writing ---------------------------------------------------------------------- */

#define FD_CALL(kind, ret, name, params, args) \
    EXPORT ret name params \
    { \
        REAL(ret(*) params, name); \
        if (tracked(fd)) \
            roundTrip(kind); \
        return real_##name args; \
    }

/* Each wrapper below counts its call under the given kind only when the descriptor is tracked,
   then makes the real call with the arguments unchanged; lseek and lseek64 are counted as local. */
FD_CALL(ShareRead, ssize_t, read, (int fd, void* buf, size_t n), (fd, buf, n))
FD_CALL(ShareRead, ssize_t, pread, (int fd, void* buf, size_t n, off_t at), (fd, buf, n, at))
FD_CALL(ShareRead, ssize_t, pread64, (int fd, void* buf, size_t n, off64_t at), (fd, buf, n, at))
FD_CALL(ShareRead, ssize_t, readv, (int fd, const struct iovec* v, int n), (fd, v, n))
FD_CALL(ShareRead, ssize_t, __read_chk, (int fd, void* buf, size_t n, size_t size), (fd, buf, n, size))
FD_CALL(ShareWrite, ssize_t, write, (int fd, const void* buf, size_t n), (fd, buf, n))
FD_CALL(ShareWrite, ssize_t, pwrite, (int fd, const void* buf, size_t n, off_t at), (fd, buf, n, at))
FD_CALL(ShareWrite, ssize_t, pwrite64, (int fd, const void* buf, size_t n, off64_t at), (fd, buf, n, at))
FD_CALL(ShareWrite, ssize_t, writev, (int fd, const struct iovec* v, int n), (fd, v, n))
FD_CALL(ShareSync, int, fsync, (int fd), (fd))
FD_CALL(ShareSync, int, fdatasync, (int fd), (fd))
FD_CALL(ShareFstat, int, fstat, (int fd, struct stat* st), (fd, st))
FD_CALL(ShareFstat, int, fstat64, (int fd, struct stat64* st), (fd, st))
FD_CALL(ShareFstat, int, fstatfs, (int fd, struct statfs* st), (fd, st))
FD_CALL(ShareFstat, int, fstatfs64, (int fd, struct statfs64* st), (fd, st))
FD_CALL(ShareFstat, int, fstatvfs, (int fd, struct statvfs* st), (fd, st))
FD_CALL(ShareFstat, int, fstatvfs64, (int fd, struct statvfs64* st), (fd, st))
FD_CALL(ShareOther, int, ftruncate, (int fd, off_t n), (fd, n))
FD_CALL(ShareOther, int, ftruncate64, (int fd, off64_t n), (fd, n))
FD_CALL(ShareOther, int, futimens, (int fd, const struct timespec t[2]), (fd, t))
FD_CALL(ShareOther, int, fchmod, (int fd, mode_t m), (fd, m))
FD_CALL(ShareLocal, off_t, lseek, (int fd, off_t at, int whence), (fd, at, whence))
FD_CALL(ShareLocal, off64_t, lseek64, (int fd, off64_t at, int whence), (fd, at, whence))

/* --- Calls on names --------------------------------------------------------------------------- */

#define PATH_CALL(kind, ret, name, params, dirfd, path, args) \
    EXPORT ret name params \
    { \
        REAL(ret(*) params, name); \
        if (onShare(dirfd, path)) \
            roundTrip(kind); \
        return real_##name args; \
    }

PATH_CALL(ShareStat, int, stat, (const char* p, struct stat* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, stat64, (const char* p, struct stat64* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, lstat, (const char* p, struct stat* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, lstat64, (const char* p, struct stat64* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, access, (const char* p, int m), AT_FDCWD, p, (p, m))
PATH_CALL(ShareStat, int, faccessat, (int d, const char* p, int m, int f), d, p, (d, p, m, f))
PATH_CALL(ShareStat, ssize_t, readlink, (const char* p, char* b, size_t n), AT_FDCWD, p, (p, b, n))
PATH_CALL(ShareStat, ssize_t, readlinkat, (int d, const char* p, char* b, size_t n), d, p, (d, p, b, n))
PATH_CALL(ShareStat, ssize_t, __readlink_chk, (const char* p, char* b, size_t n, size_t s), AT_FDCWD, p,
          (p, b, n, s))
PATH_CALL(ShareStat, int, statfs, (const char* p, struct statfs* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, statfs64, (const char* p, struct statfs64* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, statvfs, (const char* p, struct statvfs* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareStat, int, statvfs64, (const char* p, struct statvfs64* st), AT_FDCWD, p, (p, st))
PATH_CALL(ShareNameChange, int, unlink, (const char* p), AT_FDCWD, p, (p))
PATH_CALL(ShareNameChange, int, unlinkat, (int d, const char* p, int f), d, p, (d, p, f))
PATH_CALL(ShareNameChange, int, rmdir, (const char* p), AT_FDCWD, p, (p))
PATH_CALL(ShareNameChange, int, mkdir, (const char* p, mode_t m), AT_FDCWD, p, (p, m))
PATH_CALL(ShareNameChange, int, mkdirat, (int d, const char* p, mode_t m), d, p, (d, p, m))
PATH_CALL(ShareOther, int, truncate, (const char* p, off_t n), AT_FDCWD, p, (p, n))
PATH_CALL(ShareOther, int, truncate64, (const char* p, off64_t n), AT_FDCWD, p, (p, n))
PATH_CALL(ShareOther, int, chmod, (const char* p, mode_t m), AT_FDCWD, p, (p, m))
PATH_CALL(ShareOther, int, fchmodat, (int d, const char* p, mode_t m, int f), d, p, (d, p, m, f))
PATH_CALL(ShareOther, int, utimes, (const char* p, const struct timeval t[2]), AT_FDCWD, p, (p, t))

/* A call on a descriptor (an empty name with AT_EMPTY_PATH) or on a name. */
static int atKind(int dirfd, const char* path, int flags)
{
    /* An empty name with AT_EMPTY_PATH acts on dirfd itself and counts as fstat when dirfd is
       tracked; -1 means the call is not on the share. */
    if (path && path[0] == '\0' && (flags & AT_EMPTY_PATH))
        return tracked(dirfd) ? ShareFstat : -1;
    /* Any other name is resolved like a path call and counts as stat. */
    return onShare(dirfd, path) ? ShareStat : -1;
}

EXPORT int fstatat(int d, const char* p, struct stat* st, int f)
{
    REAL(int (*)(int, const char*, struct stat*, int), fstatat);
    const int kind = atKind(d, p, f);
    if (kind >= 0)
        roundTrip(kind);
    return real_fstatat(d, p, st, f);
}
EXPORT int fstatat64(int d, const char* p, struct stat64* st, int f)
{
    REAL(int (*)(int, const char*, struct stat64*, int), fstatat64);
    const int kind = atKind(d, p, f);
    if (kind >= 0)
        roundTrip(kind);
    return real_fstatat64(d, p, st, f);
}
EXPORT int statx(int d, const char* p, int f, unsigned int mask, struct statx* st)
{
    REAL(int (*)(int, const char*, int, unsigned int, struct statx*), statx);
    const int kind = atKind(d, p, f);
    if (kind >= 0)
        roundTrip(kind);
    return real_statx(d, p, f, mask, st);
}
/* utimensat takes no name to mean the descriptor itself. */
static int nameOrDescriptorOnShare(int d, const char* p) { return p ? onShare(d, p) : tracked(d); }
EXPORT int utimensat(int d, const char* p, const struct timespec t[2], int f)
{
    REAL(int (*)(int, const char*, const struct timespec*, int), utimensat);
    /* With no name the call changes the descriptor's own file, so the descriptor's tracking
       decides; with a name, the name decides. */
    if (nameOrDescriptorOnShare(d, p))
        roundTrip(ShareOther);
    return real_utimensat(d, p, t, f);
}

/* A call on two names counts once when either is on the share, e.g. a rename from a local folder
   into the share is one name change. */
static int twoNames(int d1, const char* p1, int d2, const char* p2) { return onShare(d1, p1) || onShare(d2, p2); }

EXPORT int rename(const char* a, const char* b)
{
    REAL(int (*)(const char*, const char*), rename);
    if (twoNames(AT_FDCWD, a, AT_FDCWD, b))
        roundTrip(ShareNameChange);
    return real_rename(a, b);
}
EXPORT int renameat(int d1, const char* a, int d2, const char* b)
{
    REAL(int (*)(int, const char*, int, const char*), renameat);
    if (twoNames(d1, a, d2, b))
        roundTrip(ShareNameChange);
    return real_renameat(d1, a, d2, b);
}
EXPORT int renameat2(int d1, const char* a, int d2, const char* b, unsigned int f)
{
    REAL(int (*)(int, const char*, int, const char*, unsigned int), renameat2);
    if (twoNames(d1, a, d2, b))
        roundTrip(ShareNameChange);
    return real_renameat2(d1, a, d2, b, f);
}
EXPORT int link(const char* a, const char* b)
{
    REAL(int (*)(const char*, const char*), link);
    if (twoNames(AT_FDCWD, a, AT_FDCWD, b))
        roundTrip(ShareNameChange);
    return real_link(a, b);
}
EXPORT int linkat(int d1, const char* a, int d2, const char* b, int f)
{
    REAL(int (*)(int, const char*, int, const char*, int), linkat);
    if (twoNames(d1, a, d2, b))
        roundTrip(ShareNameChange);
    return real_linkat(d1, a, d2, b, f);
}
EXPORT int symlink(const char* target, const char* p)
{
    REAL(int (*)(const char*, const char*), symlink);
    /* Only the new link's name is checked; the target is stored as text and not looked up. */
    if (onShare(AT_FDCWD, p))
        roundTrip(ShareNameChange);
    return real_symlink(target, p);
}
EXPORT int symlinkat(const char* target, int d, const char* p)
{
    REAL(int (*)(const char*, int, const char*), symlinkat);
    if (onShare(d, p))
        roundTrip(ShareNameChange);
    return real_symlinkat(target, d, p);
}

/* realpath reads each part of the path as a link (one readlink a part); the parts below the share's
 * folder are its round trips. */
static void countRealpathSteps(const char* path)
{
    /* Without a share set, or without a path, realpath is not counted. */
    if (!path || atomic_load(&g_rootLength) == 0)
        return;
    char full[PATH_MAX];
    if (path[0] == '/') {
        if (strlen(path) >= sizeof full)
            return;
        strcpy(full, path);
    } else {
        const int saved = errno;
        if (!getcwd(full, sizeof full) || strlen(full) + 1 + strlen(path) >= sizeof full) {
            errno = saved;
            return;
        }
        errno = saved;
        strcat(full, "/");
        strcat(full, path);
    }
    /* Names outside the share count nothing, though realpath reads their parts too. */
    if (!pathBelowRoot(full))
        return;
    const size_t n = atomic_load(&g_rootLength);
    roundTrip(ShareStat);  /* the share's folder itself */
    /* Each path part below the root counts one stat, runs of slashes are skipped and "." counts
       nothing, e.g. root /srv/share and /srv/share/a/./b give 3: the folder, a and b. */
    for (const char* p = full + n; *p;) {
        while (*p == '/')
            ++p;
        if (!*p)
            break;
        const char* e = p;
        while (*e && *e != '/')
            ++e;
        if (!(e - p == 1 && p[0] == '.'))
            roundTrip(ShareStat);
        p = e;
    }
}
EXPORT char* realpath(const char* path, char* resolved)
{
    REAL(char* (*)(const char*, char*), realpath);
    countRealpathSteps(path);
    return real_realpath(path, resolved);
}
EXPORT char* __realpath_chk(const char* path, char* resolved, size_t size)
{
    REAL(char* (*)(const char*, char*, size_t), __realpath_chk);
    countRealpathSteps(path);
    return real___realpath_chk(path, resolved, size);
}

/* --- Folder listings -------------------------------------------------------------------------- */

/* A folder on the share, listed here batch by batch; other folders go to the C library. */
enum { DirBuffer = 32768 };
/* Marks a listing made by this library, so readdir and the other folder calls can tell it from the
   C library's DIR. */
static const unsigned long long ShareDirMagic = 0x5a4f4c4d53484152ULL;
struct ShareDir {
    unsigned long long magic;  /* first, where the C library's DIR keeps small numbers */
    int fd;
    size_t size, offset;
    long position;
    struct dirent64 entry;  /* for readdir_r */
    /* One batch from getdents64; aligned so entries inside it can be read as struct dirent64 in
       place. */
    char buffer[DirBuffer] __attribute__((aligned(8)));
};

static struct ShareDir* shareDir(DIR* d)
{
    return d && ((struct ShareDir*)d)->magic == ShareDirMagic ? (struct ShareDir*)d : NULL;
}

static DIR* newShareDir(int fd)
{
    /* calloc leaves size and offset at zero, so the first read fetches a batch. */
    struct ShareDir* s = calloc(1, sizeof *s);
    if (!s) {
        /* On failure the descriptor is closed through this library's close, so it is untracked and
           counted as a close. */
        close(fd);
        errno = ENOMEM;
        return NULL;
    }
    s->magic = ShareDirMagic;
    s->fd = fd;
    return (DIR*)s;
}

EXPORT DIR* opendir(const char* path)
{
    REAL(DIR * (*)(const char*), opendir);
    if (!onShare(AT_FDCWD, path))
        return real_opendir(path);
    /* The folder is opened through the counting open, so it is counted as an open and its
       descriptor is tracked; its listings are then counted batch by batch. */
    const int fd = counted_openat(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC, 0);
    return fd < 0 ? NULL : newShareDir(fd);
}
EXPORT DIR* fdopendir(int fd)
{
    REAL(DIR * (*)(int), fdopendir);
    /* A tracked descriptor is taken over by a ShareDir; closedir later closes it. */
    if (!tracked(fd))
        return real_fdopendir(fd);
    return newShareDir(fd);
}

static struct dirent64* nextEntry(struct ShareDir* s)
{
    /* A new batch is fetched only once the current one is used up, one listing round trip each,
       including the last call that returns no entries: a folder fitting one batch costs two
       listings. */
    if (s->offset >= s->size) {
        roundTrip(ShareListing);
        const ssize_t n = getdents64(s->fd, s->buffer, sizeof s->buffer);
        if (n <= 0)
            return NULL;  /* the end (errno untouched) or an error (errno set) */
        s->size = (size_t)n;
        s->offset = 0;
    }
    struct dirent64* e = (struct dirent64*)(s->buffer + s->offset);
    /* Entries have varying lengths; d_reclen gives the step to the next one in the batch. */
    s->offset += e->d_reclen;
    /* d_off is the offset after this entry, so telldir returns where the next read resumes. */
    s->position = e->d_off;
    return e;
}

EXPORT struct dirent* readdir(DIR* d)
{
    REAL(struct dirent * (*)(DIR*), readdir);
    struct ShareDir* s = shareDir(d);
    /* The entry stays in the ShareDir's buffer and is overwritten when the next batch is fetched. */
    return s ? (struct dirent*)nextEntry(s) : real_readdir(d);
}
EXPORT struct dirent64* readdir64(DIR* d)
{
    REAL(struct dirent64 * (*)(DIR*), readdir64);
    struct ShareDir* s = shareDir(d);
    return s ? nextEntry(s) : real_readdir64(d);
}
/* The old reentrant form, still there for programs that call it. */
static int shareReaddirR(DIR* d, struct dirent* entry, struct dirent** result)
{
    REAL(int (*)(DIR*, struct dirent*, struct dirent**), readdir_r);
    struct ShareDir* s = shareDir(d);
    if (!s)
        return real_readdir_r(d, entry, result);
    const int saved = errno;
    /* errno is zeroed so that the end of the listing (errno untouched, 0 returned) can be told
       from an error (errno's value returned). */
    errno = 0;
    struct dirent64* e = nextEntry(s);
    /* The caller's errno is restored, since this call reports errors by its return value. */
    const int err = errno;
    errno = saved;
    if (e)
        memcpy(entry, e, e->d_reclen < sizeof *entry ? e->d_reclen : sizeof *entry);
    *result = e ? entry : NULL;
    /* At the end *result is NULL and 0 is returned. */
    return e ? 0 : err;
}
EXPORT int readdir_r(DIR* d, struct dirent* entry, struct dirent** result) { return shareReaddirR(d, entry, result); }
EXPORT int readdir64_r(DIR* d, struct dirent64* entry, struct dirent64** result)
{
    return shareReaddirR(d, (struct dirent*)entry, (struct dirent**)result);
}
EXPORT int closedir(DIR* d)
{
    REAL(int (*)(DIR*), closedir);
    struct ShareDir* s = shareDir(d);
    if (!s)
        return real_closedir(d);
    /* Closing through this library's close counts it and clears the descriptor's tracking. */
    const int r = close(s->fd);
    /* The magic is cleared before the memory is freed, so a stale pointer to it is no longer
       recognised as a ShareDir. */
    s->magic = 0;
    free(s);
    return r;
}
EXPORT int dirfd(DIR* d)
{
    REAL(int (*)(DIR*), dirfd);
    struct ShareDir* s = shareDir(d);
    return s ? s->fd : real_dirfd(d);
}
EXPORT void rewinddir(DIR* d)
{
    REAL(void (*)(DIR*), rewinddir);
    struct ShareDir* s = shareDir(d);
    if (!s) {
        real_rewinddir(d);
        return;
    }
    /* The folder's descriptor is set back to its start and the buffered batch dropped, so the next
       read fetches from the beginning. */
    lseek(s->fd, 0, SEEK_SET);
    s->size = s->offset = 0;
    s->position = 0;
}
EXPORT long telldir(DIR* d)
{
    REAL(long (*)(DIR*), telldir);
    struct ShareDir* s = shareDir(d);
    /* The position is the d_off of the last entry returned, or 0 before the first read and after
       rewinddir. */
    return s ? s->position : real_telldir(d);
}
EXPORT void seekdir(DIR* d, long at)
{
    REAL(void (*)(DIR*, long), seekdir);
    struct ShareDir* s = shareDir(d);
    if (!s) {
        real_seekdir(d, at);
        return;
    }
    /* `at` is taken as a d_off from telldir: the descriptor is moved there and the buffered batch
       dropped, so reading resumes at that entry with a fresh batch. */
    lseek(s->fd, at, SEEK_SET);
    s->size = s->offset = 0;
    s->position = at;
}
