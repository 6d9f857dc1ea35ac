#pragma once
#include <QDateTime>
#include <QString>

// The lift of a stale lock after the user's "Ja": it removes only the very lock its question showed (the
// same holder and the same time as read then). Two users may be shown the same stale lock; when the first
// lifts it and a working computer takes the lock, the second "Ja" leaves that computer's lock alone.

enum class Lift {
    Lifted,   // the lock the question showed is removed
    Gone,     // it was given back or lifted meanwhile; the name is free (or taken since)
    Changed,  // another lock stands there now: worker and since name it
    Failed,   // an error, the removal turn not had, or the folder lock not had for a record lock's lift
};

struct LiftResult {
    Lift outcome = Lift::Failed;
    QString worker;  // Changed: the holder now
    QDateTime since;
};

// `folder` is a record folder ending with "/"; `computer` is this computer's name.
LiftResult liftFolderLock(const QString& folder, const QString& computer, const QString& shownWorker,
                          const QDateTime& shownSince);
LiftResult liftRecordLock(const QString& folder, const QString& computer, const QString& id,
                          const QString& shownWorker, const QDateTime& shownSince);
