#include "core/store/LockMessages.h"
#include "core/common/AppState.h"
#include "core/common/Formats.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "core/store/LockHolder.h"
#include "core/store/LockLift.h"
#include "core/store/Locks.h"

#include <QDir>

namespace {

const QChar DQ = QLatin1Char('"');

QString sinceText(const QDateTime& since) { return formatDateTime(since); }

void showUnreachableMessage(const QString& folder)
{
    ui::messages().showMessage(QStringLiteral("Der angegebene Ordner ") + DQ + folder + DQ
                               + QStringLiteral(" ist nicht zu erreichen oder ")
                               + QStringLiteral("es fehlen Berechtigungen zum Schreiben und Lesen!"));
}

// The messages about a lock held by `worker`: a young lock asks for patience, one older than its
// limit may be lifted with `lift` after the user's "Ja". `blocked` names what is locked ("die Datei
// ..."), `liftFailed` the same in the genitive ("der Datei ..."), `limit` the limit in words. When the
// lock changed between the question and the "Ja", the messages follow for the lock there now.
template <class LiftFn>
void showHeldLockMessage(QString worker, QDateTime since, const QString& blocked, const QString& liftFailed,
                         qint64 staleMs, const QString& limit, LiftFn&& lift)
{
    for (;;) {
        const QString head = QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert ")
                             + blocked + QStringLiteral(" seit ") + sinceText(since);
        if (wallMs(appClock().now()) <= wallMs(since) + staleMs) {
            ui::messages().showMessage(head + QStringLiteral(". Bitte versuchen Sie es zu einem späteren Zeitpunkt ")
                                       + QStringLiteral("erneut. Falls die Blockierung länger als ") + limit
                                       + QStringLiteral(" bestehen sollte, haben Sie die Möglichkeit, diese ")
                                       + QStringLiteral("aufzuheben."));
            return;
        }
        if (!ui::messages().ask(head + QStringLiteral(". Das sind mehr als ") + limit
                                + QStringLiteral(", eine ungewöhnlich lange ")
                                + QStringLiteral("Zeit. Soll die Blockierung aufgehoben werden?")))
            return;
        const LiftResult r = lift(worker, since);
        switch (r.outcome) {
        case Lift::Changed:
            worker = r.worker;
            since = r.since;
            continue;
        case Lift::Lifted:
            ui::messages().showMessage(QStringLiteral("Blockierung aufgehoben."));
            return;
        case Lift::Gone:
            ui::messages().showMessage(QStringLiteral("Die Blockierung wurde inzwischen aufgehoben."));
            return;
        case Lift::Failed:
            break;
        }
        ui::messages().showMessage(QStringLiteral("Die Blockierung ") + liftFailed
                                   + QStringLiteral(" konnte nicht aufgehoben werden, ")
                                   + QStringLiteral("bitte informieren Sie den Systemadministrator!"));
        return;
    }
}

} // namespace

void ShowRecordLockMessage(const QString& dataPath, const QString& kindFolder, const QString& id,
                           const QString& worker, const QDateTime& since)
{
    const QString p = recordFolder(dataPath, appState().currentCompany, kindFolder);
    if (worker.isEmpty()) {
        showUnreachableMessage(p);
        return;
    }
    const QString file = DQ + p + checkedPathPart(id) + RecordLockExtension + DQ;
    showHeldLockMessage(worker, since, QStringLiteral("die Datei ") + file, QStringLiteral("der Datei ") + file,
                        RecordLockStaleMs, QStringLiteral("zwei Stunden"),
                        [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftRecordLock(p, GetLocalComputerName(), id, shownWorker, shownSince);
                        });
}

void ShowFolderLockMessage(const QString& folder, const QString& worker, const QDateTime& since)
{
    if (worker.isEmpty()) {
        showUnreachableMessage(folder);
        return;
    }
    const QString quoted = DQ + folder + DQ;
    showHeldLockMessage(worker, since, QStringLiteral("den Ordner ") + quoted, QStringLiteral("des Ordners ") + quoted,
                        FolderLockStaleMs, QStringLiteral("fünf Minuten"),
                        [&](const QString& shownWorker, const QDateTime& shownSince) {
                            return liftFolderLock(folder, GetLocalComputerName(), shownWorker, shownSince);
                        });
}

QString lockFileNotWrittenText(const QString& path, const QString& error)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error);
}

QString lockFileNotReadText(const QString& path)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
}
