#pragma once
#include <QByteArray>
#include <QString>

// Writes `data` to `fileName` through a temporary file in the same folder and one rename, so that the
// old file stays whole when anything fails (a full disk, a missing folder, a folder in its place, the
// program killed in the middle). Returns false with the system's reason in `error`.
//
// A file that is a link is written through (the file it points to gets the content, the link stays),
// except when `linkBoundary` (a folder) is given, the link lies in it and points outside it: then
// nothing is written and `error` says so. The store passes the data folder, so that a record or
// settings file linked to a place outside the data folder is never written there.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr,
                         const QString& linkBoundary = QString());

// The temporary file beside `fileName` that a write goes through: "." + file name + "." + process id +
// "." + random hex digits + ".tmp". A crash may leave one behind; the store recognises its own by this
// pattern (isStagingFileName, on the name alone) and removes old ones.
QString stagingFileName(const QString& fileName);
bool isStagingFileName(const QString& name);
