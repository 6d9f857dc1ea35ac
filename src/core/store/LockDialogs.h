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
// An empty Worker: the cause that happened (FolderTrouble.h) is named. `lead` (a sentence, when given) goes
// first into the same window: what could not be done ("Der neue Kunde wurde nicht angelegt.").
void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since,
                           const QString& lead = QString());
// The same after a list could not be read from `folder`: a held lock as above; a folder that cannot be
// reached, or whose company's folder is missing, is told once (until a folder lock is had there again), so
// that each list of the company does not say it anew.
void ShowFolderReadMessage(const QString& folder, const QString& worker, const QDateTime& since);
