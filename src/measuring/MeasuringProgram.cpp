/*
 * Runs the measuring program's store and its window. runMeasuringWindow loads the lines once and
 * keeps that copy as `read`; each accepted window passes the table's lines and `read` to
 * storeMeasurement. storeMeasurement takes the folder lock and checks the record lock against what
 * adoptRecordLock noted. It then writes the lines plus the Remark, leaves the record as the other
 * computer left it, or returns ExitRecordChanged. Its FolderLock is scoped to the call, so the
 * collision question is asked after the lock is gone, and only a second call with replaceOthers
 * writes.
 */
#include "measuring/MeasuringProgram.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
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

// Only a record lock naming this computer is adopted: its raw bytes are noted as held, so later
// record-lock checks have them to compare. A lock of another computer, a missing lock, or bytes
// that cannot be read leave nothing noted.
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
                     const std::vector<Line>& read, bool replaceOthers, StoreMerge* merge)
{
    // Without the folder lock nothing is read or written, and the window reports the folder as
    // busy.
    FolderLock lock(folder, GetLocalComputerName());
    if (!lock.held())
        return ExitFileError;
    const QString record = folder + id + QStringLiteral(".INI");
    const QString dataFolder = folder + id + QLatin1Char('/');
    // The record file itself is checked, not only its lock: Changed means its bytes now differ
    // from those seen when the lock was noted.
    const RecordLockCheck check = checkRecordLock(record);
    QString told;
    switch (check.kind) {
    case RecordLockCheck::Free:
    case RecordLockCheck::Own:
        break;
    case RecordLockCheck::Taken:
        throw ZError(recordTakenText(check) + QStringLiteral(" Die Aufmaßzeilen werden deshalb nicht gespeichert."));
    case RecordLockCheck::Changed: {
        // Written on another computer meanwhile: the lines with their summary are one part.
        const QString data = QStringLiteral("Data");
        // Both views come from byte snapshots in `check`, so the comparison does not depend on the
        // file being read again.
        const IniFile seen(record, check.seen.bytes), now(record, check.now.bytes);
        const std::vector<Line> theirs = loadLines(dataFolder);
        // The other computer counts as having changed the lines when the data folder no longer
        // holds `read`, or when its Remark differs from the one seen. Example: read [A], theirs
        // [A], same Remark gives false, and this program's lines are stored beside the other
        // changes.
        const bool otherLines = theirs != read
                                || now.readString(data, QStringLiteral("Remark"), QString())
                                       != seen.readString(data, QStringLiteral("Remark"), QString());
        if (merge)
            merge->lastChanged = now.readString(data, QStringLiteral("LastChanged"), QString());
        // The user changed nothing, so nothing is written; noting check.now makes the other
        // computer's bytes the ones seen from here on.
        if (lines == read) {
            // Nothing of this program's to store: what the other computer wrote stays whole.
            if (merge)
                merge->told = QStringLiteral("Das Aufmaß wurde inzwischen auf einem anderen Rechner geändert; Sie hatten "
                                             "an den Aufmaßzeilen nichts geändert, es bleibt deshalb so, wie es dort "
                                             "gespeichert wurde.");
            ownlocks::noteRecordSeen(record, check.now);
            return ExitOk;
        }
        // No collision when both sides reached the same lines (lines == theirs): writing them
        // changes nothing of the other computer's.
        if (otherLines && lines != theirs && !replaceOthers)
            return ExitRecordChanged;
        told = otherLines ? QStringLiteral("Das Aufmaß wurde inzwischen auf einem anderen Rechner geändert; Ihre "
                                           "Aufmaßzeilen ersetzen die dort gespeicherten.")
                          : QStringLiteral("Das Aufmaß wurde inzwischen auf einem anderen Rechner geändert (nicht an den "
                                           "Aufmaßzeilen); Ihre Aufmaßzeilen wurden daneben gespeichert.");
        break;
    }
    }
    // Lines first, then their summary. A ZError from either skips noteRecordWritten and leaves
    // merge->told unset.
    saveLines(dataFolder, lines);
    writeRemark(folder, id, summaryText(lines));
    ownlocks::noteRecordWritten(record);
    if (merge)
        merge->told = told;
    return ExitOk;
}

QString linesCollisionQuestion(const QString& folder, const QString& id, const StoreMerge& merge)
{
    // An empty lastChanged leaves the parenthesis out; otherwise it reads " (zuletzt am <value>)".
    const QString when = merge.lastChanged.isEmpty() ? QString() : QStringLiteral(" (zuletzt am %1)").arg(merge.lastChanged);
    return QStringLiteral("Die Blockierung der Datei „%1“ wurde inzwischen aufgehoben, und das Aufmaß wurde seitdem auf "
                          "einem anderen Rechner geändert%2. Auf beiden Rechnern wurden die Aufmaßzeilen geändert.\n\n"
                          "Sollen Ihre Aufmaßzeilen gespeichert werden? Mit „Ja“ ersetzen sie die Aufmaßzeilen des "
                          "anderen Rechners, und dessen Fassung geht verloren. Mit „Nein“ wird nichts gespeichert.")
        .arg(folder + id + RecordLockExtension, when);
}

int runMeasuringWindow(const QString& folder, const QString& id)
{
    // Must run before any widget or message box exists, or those would keep the system's language.
    installGermanLanguage();  // before the window: its edits' menus and the messages' buttons speak German
    QString problem;
    // `read` stays as loaded for the whole run; every store compares against it, however often the
    // window is reopened.
    const std::vector<Line> read = loadLines(folder + id + QLatin1Char('/'), &problem);
    MeasuringWindow w(orderNumberOf(folder, id), customerOf(folder, id), read);
    if (!problem.isEmpty())
        QTimer::singleShot(0, &w, [&w, problem] { QMessageBox::warning(&w, QStringLiteral("Aufmaß"), problem); });
    const QByteArray grab = qgetenv("ZOLMAR_MEASURING_GRAB");
    if (!grab.isEmpty()) {
        // A picture of the window for the documentation; nothing is stored.
        w.show();
        // 200 ms gives the shown window time to lay out. reject() then makes exec() return and the
        // run ends with ExitCancel.
        QTimer::singleShot(200, &w, [&] {
            w.grab().save(QFile::decodeName(grab));
            w.reject();
        });
    }
    // The loop reopens the dialog with the user's table intact after any store that did not end in
    // ExitOk.
    for (;;) {
        if (w.exec() != QDialog::Accepted)
            return ExitCancel;
        try {
            StoreMerge merge;
            // `merge` is fresh for each attempt, so an older attempt's told or lastChanged text
            // never carries over.
            int stored = storeMeasurement(folder, id, w.lines(), read, false, &merge);
            // Both changed the lines while the lock was lifted: this program's replace the others' only after
            // the user's "Ja" ("Nein" is the default), without the folder lock held while the question is open.
            if (stored == ExitRecordChanged
                && QMessageBox::question(&w, QStringLiteral("Aufmaß"), linesCollisionQuestion(folder, id, merge),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       == QMessageBox::Yes)
                stored = storeMeasurement(folder, id, w.lines(), read, true, &merge);
            if (stored == ExitOk) {
                if (!merge.told.isEmpty())
                    QMessageBox::information(&w, QStringLiteral("Aufmaß"), merge.told);
                return ExitOk;
            }
            // A declined collision (ExitRecordChanged after "Nein") gets no message here and
            // simply shows the window again.
            if (stored == ExitFileError)
                QMessageBox::warning(&w, QStringLiteral("Aufmaß"),
                                     QStringLiteral("Der Aufmaß-Ordner ist gerade von einem anderen Arbeitsplatz "
                                                    "gesperrt. Bitte versuchen Sie es gleich noch einmal."));
        } catch (const std::exception& e) {
            // For example, another computer now holds the record; its text is shown and the window
            // stays open for another try.
            QMessageBox::critical(&w, QStringLiteral("Aufmaß"), errorText(e));
        }
    }
}

} // namespace measuring
