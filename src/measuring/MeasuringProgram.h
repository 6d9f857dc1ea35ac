#pragma once
#include "measuring/MeasuringData.h"

#include <QString>
#include <vector>

// The measuring program's runs, after main has checked its arguments.
namespace measuring {

// Exit codes: 0 OK, 1 cancelled, 2 bad arguments, 3 record file missing, 4 lock or file error.
constexpr int ExitOk = 0, ExitCancel = 1, ExitBadArguments = 2, ExitNoRecord = 3, ExitFileError = 4;

// OK: the lines into the measurement's data folder, their summary into the record's "Remark".
// ExitOk, or ExitFileError when the folder lock was not obtained; throws ZError on file errors.
int storeMeasurement(const QString& folder, const QString& id, const std::vector<Line>& lines);

// The windowed run inside the program's QApplication: first the program's language, German whatever
// the system's locale (installGermanLanguage: Qt's own texts such as the edits' menus), then the
// window "Aufmaß <number>" for record `id` of the measurement folder `folder`, shown until OK stores
// the lines (ExitOk) or the user cancels (ExitCancel). A store that finds the folder locked or fails
// leaves the window open with a message. $ZOLMAR_MEASURING_GRAB names a picture file: the window is
// grabbed into it and cancelled.
int runMeasuringWindow(const QString& folder, const QString& id);

} // namespace measuring
