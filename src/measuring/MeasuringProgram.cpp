#include "measuring/MeasuringProgram.h"
#include "core/common/Error.h"
#include "core/common/Language.h"
#include "core/common/UiPorts.h"
#include "core/store/LockDialogs.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/Locks.h"
#include "core/store/RecordLockCheck.h"
#include "measuring/MeasuringWindow.h"

#include <QFile>
#include <QTimer>

namespace measuring {

namespace {
const QString NotStoredText = QStringLiteral("Die Aufmaßzeilen wurden nicht gespeichert.");
} // namespace

void adoptRecordLock(const QString& folder, const QString& id)
{
    const QString lockPath = folder + id + RecordLockExtension;
    const LockHolder holder = readLockHolder(lockPath, QString(), noLockTime());
    if (!holder.read() || holder.worker != GetLocalComputerName())
        return;
    const lockfiles::FileRead lock = lockfiles::readFile(lockPath, false);
    if (lock.state == lockfiles::FileRead::State::Read)
        ownlocks::noteHeld(lockPath, holder.worker, lock.bytes, true);
}

int storeMeasurement(const QString& folder, const QString& id, const std::vector<Line>& lines,
                     ownlocks::RecordStamp* changed, QDateTime* since, QString* worker)
{
    FolderLock lock(folder, GetLocalComputerName());
    if (!lock.held()) {
        if (since)
            *since = lock.since();
        if (worker)
            *worker = lock.worker();
        return ExitFileError;
    }
    const QString record = folder + id + QStringLiteral(".INI");
    const RecordLockCheck check = checkRecordLock(record);
    switch (check.kind) {
    case RecordLockCheck::Free:
    case RecordLockCheck::Own:
        break;
    case RecordLockCheck::Taken:
        throw ZError(recordTakenText(check) + QStringLiteral(" Die Aufmaßzeilen werden deshalb nicht gespeichert."));
    case RecordLockCheck::Changed:
        if (changed)
            *changed = check.now;
        return ExitRecordChanged;
    }
    saveLines(folder + id + QLatin1Char('/'), lines);
    writeRemark(folder, id, summaryText(lines));
    ownlocks::noteRecordWritten(record);
    return ExitOk;
}

int runMeasuringWindow(const QString& folder, const QString& id)
{
    installGermanLanguage();  // before the window: its edits' menus and the messages' buttons speak German
    QString problem;
    MeasuringWindow w(orderNumberOf(folder, id), customerOf(folder, id),
                      loadLines(folder + id + QLatin1Char('/'), &problem));
    if (!problem.isEmpty())
        QTimer::singleShot(0, &w, [problem] { ui::messages().showMessage(problem); });
    const QByteArray grab = qgetenv("ZOLMAR_MEASURING_GRAB");
    if (!grab.isEmpty()) {
        // A picture of the window for the documentation; nothing is stored.
        w.show();
        QTimer::singleShot(200, &w, [&] {
            w.grab().save(QFile::decodeName(grab));
            w.reject();
        });
    }
    for (;;) {
        if (w.exec() != QDialog::Accepted)
            return ExitCancel;
        try {
            ownlocks::RecordStamp changed;
            QDateTime since;
            QString worker;
            int stored = storeMeasurement(folder, id, w.lines(), &changed, &since, &worker);
            // The record was written on another computer while its lock was lifted: written over only
            // after the user's "Ja", without the folder lock held while the question is open.
            if (stored == ExitRecordChanged
                && ui::messages().ask(recordChangedText(folder + id + QStringLiteral(".INI"))
                                      + QStringLiteral("\r\n\r\nSollen die Aufmaßzeilen trotzdem in die Datei "
                                                       "geschrieben werden? Mit „Nein“ wird nichts gespeichert."))) {
                ownlocks::noteRecordSeen(folder + id + QStringLiteral(".INI"), changed);
                stored = storeMeasurement(folder, id, w.lines(), &changed, &since, &worker);
            }
            if (stored == ExitOk)
                return ExitOk;
            // Refused: why, in the program's own message dialog (a stale folder lock may be lifted there).
            if (stored == ExitFileError)
                ShowFolderLockMessage(folder, worker, since, NotStoredText);
        } catch (const std::exception& e) {
            ui::messages().showMessage(NotStoredText + QLatin1Char(' ') + errorText(e));
        }
    }
}

} // namespace measuring
