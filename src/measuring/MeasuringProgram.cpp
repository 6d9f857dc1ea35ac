#include "measuring/MeasuringProgram.h"
#include "core/common/Error.h"
#include "core/common/Language.h"
#include "core/store/LockFiles.h"
#include "core/store/LockHolder.h"
#include "core/store/Locks.h"
#include "core/store/RecordLockCheck.h"
#include "measuring/MeasuringWindow.h"

#include <QFile>
#include <QMessageBox>
#include <QTimer>

namespace measuring {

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
                     ownlocks::RecordStamp* changed)
{
    FolderLock lock(folder, GetLocalComputerName());
    if (!lock.held())
        return ExitFileError;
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
        QTimer::singleShot(0, &w, [&w, problem] { QMessageBox::warning(&w, QStringLiteral("Aufmaß"), problem); });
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
            int stored = storeMeasurement(folder, id, w.lines(), &changed);
            // The record was written on another computer while its lock was lifted: written over only
            // after the user's "Ja", without the folder lock held while the question is open.
            if (stored == ExitRecordChanged
                && QMessageBox::question(&w, QStringLiteral("Aufmaß"),
                                         recordChangedText(folder + id + QStringLiteral(".INI"))
                                             + QStringLiteral("\n\nSollen die Aufmaßzeilen trotzdem in die Datei "
                                                              "geschrieben werden? Mit „Nein“ wird nichts gespeichert."))
                       == QMessageBox::Yes) {
                ownlocks::noteRecordSeen(folder + id + QStringLiteral(".INI"), changed);
                stored = storeMeasurement(folder, id, w.lines(), &changed);
            }
            if (stored == ExitOk)
                return ExitOk;
            if (stored == ExitFileError)
                QMessageBox::warning(&w, QStringLiteral("Aufmaß"),
                                     QStringLiteral("Der Aufmaß-Ordner ist gerade von einem anderen Arbeitsplatz "
                                                    "gesperrt. Bitte versuchen Sie es gleich noch einmal."));
        } catch (const std::exception& e) {
            QMessageBox::critical(&w, QStringLiteral("Aufmaß"), errorText(e));
        }
    }
}

} // namespace measuring
