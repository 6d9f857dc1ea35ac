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
// A remover removes nothing once it has held the folder's removal turn longer than this (LockTurn.h); the
// messages name it.
constexpr int RemovalTurnSafeHoldSeconds = 10;
