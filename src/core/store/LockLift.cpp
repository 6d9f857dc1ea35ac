#include "core/store/LockLift.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/LockTurn.h"
#include "core/store/Locks.h"

// What each name holds during a lift. S is the lock the question showed, N this computer's removal
// turn, X another lock. A record lock's lift holds the folder lock throughout as well (every record lock
// is taken under it).
//
//   step                                            BLOCKED.TXT or <id>.BLK      .BLOCKED.TXT.lift
//   take the removal turn (waits while another      S, X or nothing             N
//   remover holds it: LockTurn.cpp)
//   read the lock:  nothing there       -> Gone     (empty)                     N
//                   X (another's now)   -> Changed  X                           N
//                   S                               S                           N
//   held the turn longer than its safe hold         S, or X when another        N, or another's
//   (stalled since it took it) -> Failed            computer lifted S since     (the turn is given back
//                                                                               only while still held)
//   remove S                            -> Lifted   (empty)                     N
//   give the turn back                              (empty, or a taker's)       (empty)
//
// Between the read and the removal nothing can change the lock: its owner gives it back only under the
// turn (and finds it lifted afterwards), and a taker's exclusive create cannot put another lock in its
// place while it exists. No lock is ever moved away, so none can come back without its holder. A lift that
// stalled after it took the turn (a share that hangs, a suspended machine) removes nothing: its turn may
// have been judged left behind meanwhile and the lock lifted and taken by another computer (LockTurn.h).

namespace {

LiftResult removeIfShown(const LockTurn& turn, const QString& path, const QString& defWorker,
                         const QDateTime& defSince, const QString& shownWorker, const QDateTime& shownSince)
{
    LiftResult r;
    const LockHolder now = readLockHolder(path, defWorker, defSince);
    if (now.missing()) {
        r.outcome = Lift::Gone;
        return r;
    }
    if (!now.read())
        return r;
    if (!now.is(shownWorker, shownSince)) {
        r.outcome = Lift::Changed;
        r.worker = now.worker;
        r.since = now.since;
        return r;
    }
    lockRemovalMoment(LockRemover::Lift, path);
    switch (turn.remove(path)) {
    case LockTurn::Removal::Removed:
        r.outcome = Lift::Lifted;
        break;
    case LockTurn::Removal::Missing:
        r.outcome = Lift::Gone;  // removed without the turn (a program of an older version giving its lock back)
        break;
    case LockTurn::Removal::Failed:
    case LockTurn::Removal::HeldTooLong:
        break;
    }
    return r;
}

} // namespace

LiftResult liftFolderLock(const QString& folder, const QString& computer, const QString& shownWorker,
                          const QDateTime& shownSince)
{
    const LockTurn turn(folder, computer);
    if (!turn.held())
        return LiftResult();
    return removeIfShown(turn, folder + FolderLockFile, QString(), noLockTime(), shownWorker, shownSince);
}

LiftResult liftRecordLock(const QString& folder, const QString& computer, const QString& id,
                          const QString& shownWorker, const QDateTime& shownSince)
{
    LiftResult r;
    const QString path = folder + checkedPathPart(id) + RecordLockExtension;
    QDateTime folderSince;
    QString folderWorker;
    underFolderLock(folder, computer, folderSince, folderWorker, [&] {
        const LockTurn turn(folder, computer);
        if (turn.held())  // read as GetRecordFileLock reads it for the question
            r = removeIfShown(turn, path, computer, appClock().now(), shownWorker, shownSince);
        return true;
    });
    return r;
}
