#pragma once
#include "core/store/OwnLocks.h"
#include "measuring/MeasuringData.h"

#include <QString>
#include <vector>

// The measuring program's runs, after main has checked its arguments.
namespace measuring {

// Exit codes: 0 OK, 1 cancelled, 2 bad arguments, 3 record file missing, 4 lock or file error, 5 the record
// was written on another computer after its lock was lifted (nothing stored).
constexpr int ExitOk = 0, ExitCancel = 1, ExitBadArguments = 2, ExitNoRecord = 3, ExitFileError = 4,
              ExitRecordChanged = 5;

// The record lock that the main program took for record `id` of `folder` before it started this program,
// and holds while this program runs: noted, so that a store first looks whether the lock is still that one
// (a user of another computer may lift it meanwhile). Nothing when there is no lock of this computer (the
// program run on its own).
void adoptRecordLock(const QString& folder, const QString& id);

// What a store found when the record had been written on another computer while its lock was lifted.
struct StoreMerge {
    QString lastChanged;  // ExitRecordChanged: the record's "LastChanged" as the other computer left it
    QString told;         // ExitOk after such a write: the one sentence for the user (else empty)
};

// OK: under the folder lock of the measurement folder, the lines into the measurement's data folder and
// their summary into the record's "Remark", once the record lock is still this computer's (see
// adoptRecordLock; a lock lifted meanwhile and free is taken again with its bytes). `read` are the lines
// as this program read them at its start. ExitOk; ExitFileError when the folder lock was not obtained.
// When the lock was lifted and the record was written since (judged by its bytes), the store is a merge:
// the lines and their summary are one part, and only they are written (every other key stays as the
// other computer left it); lines this program did not change stay as the other computer left them too.
// Where both changed the lines, each its own way, nothing is written and ExitRecordChanged is returned
// (`merge->lastChanged` says when): the user may let this program's lines replace the others'
// (`replaceOthers`) and store again. Throws ZError on file errors and when another computer holds the
// record now (its German text names that computer); nothing is written then.
int storeMeasurement(const QString& folder, const QString& id, const std::vector<Line>& lines,
                     const std::vector<Line>& read, bool replaceOthers = false, StoreMerge* merge = nullptr);

// The question when both changed the lines: when the record was changed, and that "Ja" drops the other
// computer's lines.
QString linesCollisionQuestion(const QString& folder, const QString& id, const StoreMerge& merge);

// The windowed run inside the program's QApplication: first the program's language, German whatever
// the system's locale (installGermanLanguage: Qt's own texts such as the edits' menus), then the
// window "Aufmaß <number>" for record `id` of the measurement folder `folder`, shown until OK stores
// the lines (ExitOk) or the user cancels (ExitCancel). A store that finds the folder locked or fails
// leaves the window open with a message. $ZOLMAR_MEASURING_GRAB names a picture file: the window is
// grabbed into it and cancelled.
int runMeasuringWindow(const QString& folder, const QString& id);

} // namespace measuring
