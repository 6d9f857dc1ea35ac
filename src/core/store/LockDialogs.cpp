#include "core/store/LockDialogs.h"
#include "core/common/AppState.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/LockHolder.h"
#include "core/store/LockLift.h"
#include "core/store/LockMessages.h"
#include "core/store/Locks.h"

namespace {

// The messages about a lock held by `worker`: a young lock asks for patience, one older than its limit may
// be lifted with `lift` after the user's "Ja". When the lock changed between the question and the "Ja", the
// messages follow for the lock there now.
template <class LiftFn>
void showHeldLockMessage(QString worker, QDateTime since, const LockedThing& thing, qint64 staleMs, LiftFn&& lift)
{
    for (;;) {
        if (wallMs(appClock().now()) <= wallMs(since) + staleMs) {
            ui::messages().showMessage(lockHeldText(thing, worker, since));
            return;
        }
        if (!ui::messages().ask(lockLiftQuestion(thing, worker, since)))
            return;
        const LiftResult r = lift(worker, since);
        if (r.outcome == Lift::Failed && ui::waits().gaveUp())
            return;  // the user gave the wait for the removal turn up: nothing done, nothing more to say
        switch (r.outcome) {
        case Lift::Changed:
            worker = r.worker;
            since = r.since;
            continue;
        case Lift::Lifted:
            ui::messages().showMessage(lockLiftedText());
            return;
        case Lift::Gone:
            ui::messages().showMessage(lockGoneMeanwhileText());
            return;
        case Lift::Failed:
            break;
        }
        ui::messages().showMessage(lockLiftFailedText(thing));
        return;
    }
}

} // namespace

void ShowRecordLockMessage(const QString& dataPath, const QString& kindFolder, const QString& id,
                           const QString& worker, const QDateTime& since)
{
    // After the user gave a wait up ("Abbrechen") the action simply ends.
    if (ui::waits().gaveUp())
        return;
    const QString p = recordFolder(dataPath, appState().currentCompany, kindFolder);
    if (worker.isEmpty()) {
        ui::messages().showMessage(folderUnreachableText(p));
        return;
    }
    showHeldLockMessage(worker, since, lockedRecordFile(p + checkedPathPart(id) + RecordLockExtension),
                        RecordLockStaleMs, [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftRecordLock(p, GetLocalComputerName(), id, shownWorker, shownSince);
                        });
}

void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since)
{
    if (ui::waits().gaveUp())
        return;
    if (worker.isEmpty()) {
        ui::messages().showMessage(folderUnreachableText(folder));
        return;
    }
    showHeldLockMessage(worker, since, lockedFolder(folder), FolderLockStaleMs,
                        [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftFolderLock(folder, GetLocalComputerName(), shownWorker, shownSince);
                        });
}
