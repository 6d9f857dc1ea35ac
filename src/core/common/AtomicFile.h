#pragma once
#include "core/common/Error.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Writes `data` to `fileName` through a temporary file in the same folder and one rename, so that the
// old file stays whole when anything fails (a full disk, a missing folder, a folder in its place, the
// program killed in the middle). Returns false with the reason in `error`: the German text of the
// failing call's error number (systemErrorText), which `errorNumber` (when given) receives as well
// (0 for a refusal of this program's own, such as the link below).
//
// A file that is a link is written through (the file it points to gets the content, the link stays),
// except when `linkBoundary` (a folder) is given, the link lies in it and points outside it: then
// nothing is written and `error` says so. The store passes the data folder, so that a record or
// settings file linked to a place outside the data folder is never written there.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr,
                         const QString& linkBoundary = QString(), int* errorNumber = nullptr);

// The same for a writer that streams its content: an unbuffered device over the temporary file beside
// `fileName` (made by open(WriteOnly), with the mode of the file it replaces); commit() puts it in place
// with one rename, and a writer destroyed without a commit removes it. Every failing system call keeps
// its error number (errorNumber()) and its German text (errorString()). The file name is used as
// given (a link in its place is replaced, not written through).
class AtomicFileWriter : public QIODevice {
public:
    explicit AtomicFileWriter(const QString& fileName);
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(OpenMode mode) override;
    // Every byte on the disk, then the rename; false (the temporary removed) when anything failed.
    bool commit();
    int errorNumber() const { return m_errno; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int err);
    void discard();

    QString m_fileName;
    QByteArray m_tempName;
    int m_fd = -1;
    int m_errno = 0;
};

// The temporary file beside `fileName` that a write goes through: "." + file name + "." + process id +
// "." + random hex digits + ".tmp". A crash may leave one behind; the store recognises its own by this
// pattern (isStagingFileName, on the name alone) and removes old ones.
QString stagingFileName(const QString& fileName);
bool isStagingFileName(const QString& name);
