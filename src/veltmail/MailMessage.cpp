/*
 * Builds an RFC 5322 message as bytes and writes it to a QIODevice. The private helpers in the
 * anonymous namespace produce its pieces: a 76-column base64 body, text with CR LF line ends, RFC
 * 2231 and ASCII forms of the attachment name, and a Date header. encodeHeaderText folds a subject
 * into RFC 2047 words. writeMessage writes headers and body in one write when there is no
 * attachment. Otherwise it writes the headers first, then streams the file from its descriptor in
 * base64 pieces, then the closing boundary.
 */
#include "veltmail/MailMessage.h"
#include "core/common/Error.h"

#include <QLocale>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace veltmail {

namespace {

const QByteArray CrLf = "\r\n";

// True only when every character lies in 0x20..0x7e, so tabs, DEL and all non-ASCII characters
// make the subject go through encoded words.
bool isPlainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray b = bytes.toBase64();
    QByteArray out;
    // Steps of 76 make every line full except the last; empty input gives empty output with no CR
    // LF.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + CrLf;
    return out;
}

// Lines of the body with CR LF between them, whatever line ends the sender used.
QByteArray crLfText(const QString& text)
{
    QString t = text;
    // CR LF is collapsed before lone CRs are turned into LF, otherwise "\r\n" would become two
    // line breaks; "a\rb\r\nc\n" ends as "a\r\nb\r\nc\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

// RFC 2231 value: UTF-8 bytes with everything but unreserved characters as %XX.
QByteArray extendedValue(const QString& s)
{
    return "UTF-8''" + s.toUtf8().toPercentEncoding();
}

QByteArray asciiFallbackName(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        // Spaces, quotes, backslashes, control and non-ASCII characters become '_', so "Mai
        // Plan.pdf" is named "Mai_Plan.pdf".
        out += (u > 0x20 && u < 0x7f && u != '"' && u != '\\') ? char(u) : '_';
    }
    return out;
}

QByteArray dateHeader(const QDateTime& date)
{
    const QLocale c = QLocale::c();
    // Seconds become minutes: -5400 gives -90 and so "-0130"; 7200 gives "+0200".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English whatever the user's locale is.
    return (c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + zone).toUtf8();
}

} // namespace

QByteArray encodeHeaderText(const QString& text)
{
    if (isPlainAscii(text) && text.size() <= 66)
        return text.toLatin1();
    // Whole characters per word: at most 45 bytes of UTF-8 give 60 base64 characters, 72 with the frame.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Each further word starts a folded line: CR LF and a space.
        if (!out.isEmpty())
            out += CrLf + ' ';
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        // A surrogate pair goes into one word together, so no word ends in half a character.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        const QByteArray bytes = ch.toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

bool writeMessage(QIODevice& out, const siblings::MailHandOver& mail, const Attachment& attachment,
                  const QString& from, const QDateTime& date, const QString& messageId, QString* error)
{
    // The write counts as successful only when every byte was accepted. On a short write, the
    // device's error text is passed on.
    const auto put = [&](const QByteArray& bytes) {
        if (out.write(bytes) == bytes.size())
            return true;
        if (error)
            *error = out.errorString();
        return false;
    };
    QByteArray m;
    m += "From: " + from.toLatin1() + CrLf;
    m += "To: " + mail.to.toLatin1() + CrLf;
    m += "Subject: " + encodeHeaderText(mail.subject) + CrLf;
    m += "Date: " + dateHeader(date) + CrLf;
    m += "Message-ID: <" + messageId.toLatin1() + ">" + CrLf;
    m += "MIME-Version: 1.0" + CrLf;
    m += "X-Unsent: 1" + CrLf;
    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8" + CrLf
                                   + "Content-Transfer-Encoding: base64" + CrLf;
    const QByteArray text = base64Lines(crLfText(mail.body));
    if (!attachment.present)
        return put(m + textHeaders + CrLf + text);
    // The random 64-bit hex part makes it unlikely that the boundary occurs in the base64 data.
    const QByteArray boundary =
        "=_Zolmar64_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + CrLf + CrLf;
    m += "This is a multi-part message in MIME format." + CrLf;
    m += "--" + boundary + CrLf + textHeaders + CrLf + text;
    m += "--" + boundary + CrLf;
    m += "Content-Type: application/pdf; name=\"" + asciiFallbackName(attachment.fileName) + "\"" + CrLf;
    m += "Content-Transfer-Encoding: base64" + CrLf;
    m += "Content-Disposition: attachment; filename*=" + extendedValue(attachment.fileName) + CrLf + CrLf;
    // The headers go out before the first read, so a large file never sits in memory together with
    // them.
    if (!put(m))
        return false;
    // Pieces of a multiple of 57 bytes give whole lines of 76 characters; only the last may be shorter.
    constexpr qsizetype Piece = 57 * 1024;
    QByteArray piece(Piece, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // Reads continue at `filled`, so short reads add up until a full piece is ready.
        const ssize_t n = ::read(attachment.fd, piece.data() + filled, size_t(Piece - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = systemErrorText(errno);
            return false;
        }
        filled += n;
        // A piece is encoded only when it is full or at end of file, which keeps the base64
        // padding in the last piece alone.
        if (filled == Piece || (n == 0 && filled > 0)) {
            if (!put(base64Lines(QByteArray::fromRawData(piece.constData(), filled))))
                return false;
            filled = 0;
        }
        if (n == 0)
            break;
    }
    // The closing delimiter with a trailing "--" ends the multipart body.
    return put("--" + boundary + "--" + CrLf);
}

} // namespace veltmail
