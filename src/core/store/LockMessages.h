#pragma once
#include <QString>

// The German texts of the lock code that are not dialogs (the dialogs, ShowRecordLockMessage and
// ShowFolderLockMessage, are in LockMessages.cpp as well).

// A lock or record file that could not be created; `error` is the system's reason.
QString lockFileNotWrittenText(const QString& path, const QString& error);
// A lock file that is there but cannot be read.
QString lockFileNotReadText(const QString& path);
