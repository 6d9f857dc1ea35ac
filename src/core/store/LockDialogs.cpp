#include "core/store/LockDialogs.h"
#include "core/common/AppState.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/FolderTrouble.h"
#include "core/store/LockHolder.h"
#include "core/store/LockLift.h"
#include "core/store/LockMessages.h"
#include "core/store/Locks.h"

namespace {

// The messages about a lock held by `worker`: a young lock asks for patience, one older than its limit may
// be lifted with `lift` after the user's "Ja". When the lock changed between the question and the "Ja", the
// messages follow for the lock there now.
template <class LiftFn>
void showHeldLockMessage(QString worker, QDateTime since, const LockedThing& thing, qint64 staleMs, LiftFn&& lift,
                         QString lead = QString())
{
    for (;;) {
        if (wallMs(appClock().now()) <= wallMs(since) + staleMs) {
            ui::messages().showMessage(lead + lockHeldText(thing, worker, since));
            return;
        }
        const bool yes = ui::messages().ask(lead + lockLiftQuestion(thing, worker, since));
        lead.clear();
        if (!yes)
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

// The message about a folder whose lock could not be taken while nobody held it, with the cause that
// happened; `lead` (a sentence, when given) says first what could not be done.
void showFolderTrouble(const QString& folder, const QString& lead)
{
    const FolderTrouble trouble = folderTroubleOf(folder);
    tellFolderTroubleNow(folder, trouble);  // told now: the lists read from the folder say it no more
    ui::messages().showMessage(lead.isEmpty() ? folderTroubleText(folder, trouble)
                                              : lead + QLatin1Char(' ') + folderTroubleText(folder, trouble));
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
        showFolderTrouble(p, QString());
        return;
    }
    showHeldLockMessage(worker, since, lockedRecordFile(p + checkedPathPart(id) + RecordLockExtension),
                        RecordLockStaleMs, [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftRecordLock(p, GetLocalComputerName(), id, shownWorker, shownSince);
                        });
}

void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since, const QString& lead)
{
    if (ui::waits().gaveUp())
        return;
    if (worker.isEmpty()) {
        showFolderTrouble(folder, lead);
        return;
    }
    showHeldLockMessage(
        worker, since, lockedFolder(folder), FolderLockStaleMs,
        [&](const QString& shownWorker, const QDateTime& shownSince) {
            return liftFolderLock(folder, GetLocalComputerName(), shownWorker, shownSince);
        },
        lead.isEmpty() ? QString() : lead + QLatin1Char(' '));
}

void ShowFolderReadMessage(const QString& folder, const QString& worker, const QDateTime& since)
{
    if (!worker.isEmpty()) {
        ShowFolderLockMessage(folder, worker, since);
        return;
    }
    const FolderTrouble trouble = folderTroubleOf(folder);
    if (tellFolderTroubleNow(folder, trouble))
        ui::messages().showMessage(folderTroubleText(folder, trouble));
}
