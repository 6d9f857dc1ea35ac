#pragma once
#include <QByteArray>
#include <QString>

// Writes `data` to `fileName` through a temporary file in the same folder and one rename, so that the
// old file stays whole when anything fails (a full disk, a missing folder, a folder in its place).
// Returns false with the system's reason in `error`.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr);
