#include "core/common/AtomicFile.h"

#include <QSaveFile>

bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error)
{
    QSaveFile f(fileName);
    // Unbuffered: a write that fails (no space left) must fail here. Through the buffer the error
    // would only come up while the file is closed, and the rename would still put an empty or
    // half-written file in place of the old one.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok)
        ok = f.write(data) == data.size() && f.error() == QFileDevice::NoError;
    if (ok)
        ok = f.commit();
    else
        f.cancelWriting();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}
