#pragma once
#include "core/siblings/SiblingPrograms.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The RFC 5322 message that the mail program writes into the outbox.
namespace veltmail {

struct Attachment {
    bool present = false;
    QString fileName;  // without folder
    QByteArray bytes;
};

// Headers (From, To, Subject as RFC 2047 UTF-8 words when needed, Date, Message-ID, MIME-Version,
// X-Unsent: 1), the body as text/plain UTF-8 in base64 with CR LF line ends, and with an attachment
// a multipart/mixed message whose second part is the PDF in base64. `from` is plain ASCII.
QByteArray buildMessage(const siblings::MailHandOver& mail, const Attachment& attachment, const QString& from,
                        const QDateTime& date, const QString& messageId);

// "=?UTF-8?B?...?=" words of at most 75 characters, joined by CR LF and a blank; plain text that
// is printable ASCII and short enough stays as it is.
QByteArray encodeHeaderText(const QString& text);

} // namespace veltmail
