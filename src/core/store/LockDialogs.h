#pragma once
#include <QDateTime>
#include <QString>

// The user dialogs for a locked record or a locked or unreachable folder, beside the lift they offer
// (LockLift.h); their texts are in LockMessages.h. A lock older than its limit may be lifted: on "Ja" only
// the lock shown (Worker and Since as read) is removed; a lock given back since is reported as such, and
// for a lock taken since the dialog runs again with its holder. An empty Worker: the folder cannot be
// reached or written.
void ShowRecordLockMessage(const QString& dataPath, const QString& kindFolder, const QString& id,
                           const QString& worker, const QDateTime& since);
void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since);
