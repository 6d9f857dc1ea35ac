#pragma once
#include "core/siblings/SiblingPrograms.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

// The RFC 5322 message that the mail program writes into the outbox.
namespace veltmail {

// The attachment as the mail program opened and checked it: read from `fd` from its start, in pieces.
struct Attachment {
    bool present = false;
    QString fileName;  // without folder
    int fd = -1;       // an open, checked regular file
};

// Headers (From, To, Subject as RFC 2047 UTF-8 words when needed, Date, Message-ID, MIME-Version,
// X-Unsent: 1), the body as text/plain UTF-8 in base64 with CR LF line ends, and with an attachment
// a multipart/mixed message whose second part is the PDF in base64. `from` is plain ASCII. The
// attachment is read and encoded piece by piece straight into `out`, so that the memory needed does
// not grow with its size. False with the reason in `error` when reading or writing fails.
bool writeMessage(QIODevice& out, const siblings::MailHandOver& mail, const Attachment& attachment,
                  const QString& from, const QDateTime& date, const QString& messageId, QString* error);

// "=?UTF-8?B?...?=" words of at most 75 characters, joined by CR LF and a blank; plain text that
// is printable ASCII and short enough stays as it is.
QByteArray encodeHeaderText(const QString& text);

} // namespace veltmail
