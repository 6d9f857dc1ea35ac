#pragma once
#include <QString>

// The names of the lock files and the waits and limits of the locks, for every room of the lock code
// (the removal turn's own times are in LockTurn.h).

inline const QString FolderLockFile = QStringLiteral("BLOCKED.TXT");
inline const QString RecordLockExtension = QStringLiteral(".BLK");

constexpr double LockWaitSeconds = 10.0;
// Tests of the folder lock before the taking call: LockWaitSeconds * 4 rounded, plus one.
constexpr int FolderLockTests = int(LockWaitSeconds * 4 + 0.5) + 1;  // 41
// The document editor's save waits less.
constexpr int EditorSaveLockTests = 10;
constexpr int LockPauseMs = 250;
// Staleness limits: a folder lock after five minutes, a record lock after two hours.
constexpr qint64 FolderLockStaleMs = 5 * 60 * 1000;
constexpr qint64 RecordLockStaleMs = 2 * 60 * 60 * 1000;
// A write under the folder lock puts nothing in place (no rename, no removal) once this computer has held the
// folder lock for longer than this, counted on its monotonic clock from just before the call that took it and
// checked right before the rename or removal: a computer that stalled (suspended, a share that hung) may have
// held it past FolderLockStaleMs, and another computer's user may have lifted it and written meanwhile. Two
// fifths of the limit: a write that hangs after the check still has three minutes before anyone may judge the
// lock stale, and the longest work under the folder lock (a document number drawn over thousands of records on
// a slow share) stays far within it.
constexpr qint64 FolderLockSafeHoldMs = 2 * 60 * 1000;
// A remover removes nothing once it has held the folder's removal turn longer than this (LockTurn.h); the
// messages name it.
constexpr int RemovalTurnSafeHoldSeconds = 10;
