#pragma once
/* The control of the share library (ShareCalls.c): a library preloaded into a benchmark that plays a
 * network share under one folder. Every file call on a path below that folder, or on a file or folder
 * opened there, is counted by its kind and delayed as a round trip to a file server would be; calls that
 * never leave the machine (a seek, a copy of a descriptor) are counted apart and not delayed.
 *
 * A program finds these functions with dlsym(RTLD_DEFAULT, ...) once the library is preloaded
 * (LD_PRELOAD); without it they are not there. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ShareCallKind {
    ShareOpen,       /* open, openat, creat, opendir (a folder opened for its listing) */
    ShareStat,       /* stat, lstat, fstatat, statx, access, readlink, realpath's steps, statfs */
    ShareFstat,      /* fstat of an open file */
    ShareRead,       /* read, pread, readv */
    ShareListing,    /* one batch of folder entries (getdents) */
    ShareWrite,      /* write, pwrite, writev */
    ShareSync,       /* fsync, fdatasync */
    ShareClose,      /* close, closedir */
    ShareNameChange, /* rename, renameat2, link, linkat, unlink, unlinkat, mkdir, rmdir, symlink */
    ShareOther,      /* ftruncate, truncate, utimens, chmod, a lock through fcntl or flock */
    ShareCallKinds,  /* the number of round-trip kinds above */
    ShareLocal = ShareCallKinds, /* lseek, dup: counted, never delayed */
    ShareUnseen,     /* files under the folder opened as a stdio stream: their reads are not seen */
    ShareKindsAll
};

struct ShareCounts {
    uint64_t calls[ShareKindsAll];
};

/* The folder that plays the share (an absolute path without links; a "/" at its end is optional). */
void shareCallsSetRoot(const char* root);
/* The delay of every round trip, in nanoseconds (0: none). */
void shareCallsSetDelay(long nanoseconds);
void shareCallsReset(void);
void shareCallsRead(struct ShareCounts* out);
/* The kind's name, as the benchmark prints it. */
const char* shareCallKindName(int kind);

#ifdef __cplusplus
}

/* The sum of the round trips (local calls left out). */
inline uint64_t shareRoundTrips(const ShareCounts& c)
{
    uint64_t n = 0;
    for (int k = 0; k < ShareCallKinds; ++k)
        n += c.calls[k];
    return n;
}
#endif
