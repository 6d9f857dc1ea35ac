// Veltmail: the mail program beside Zolmar64. It takes exactly one argument, the mail hand-over
// ("to=...;;;subject=...;;;body=...;;;" and optionally "attachment=<path>;;;"), checks it, and writes
// one RFC 5322 message (UTF-8, the PDF as MIME attachment) into the outbox folder, from which the
// user opens, completes and sends it with any mail program. It never sends anything itself.
//
// Outbox: $VELTMAIL_OUTBOX when set, else the per-user folder + "Postausgang/" (in portable mode the
// folder "Zolmar64/" beside the program).
// Exit codes: 0 written, 2 bad argument, 3 bad attachment, 4 write error.
#include "core/common/AtomicFile.h"
#include "core/siblings/SiblingPrograms.h"
#include "core/startup/StartupLogic.h"
#include "veltmail/MailMessage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fail(int code, const QString& text)
{
    std::fprintf(stderr, "Veltmail: %s\n", text.toUtf8().constData());
    return code;
}

// Opens `path` (absolute) for reading without following a link in any part of it: every folder from
// the root on is opened with O_NOFOLLOW below the one before, the file as well. -1 with errno set when
// a part is a link (ELOOP, ENOTDIR), missing, or "." or "..".
int openWithoutLinks(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (!bytes.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    QList<QByteArray> parts = bytes.split('/');
    parts.removeAll(QByteArray());
    if (parts.isEmpty()) {
        errno = EISDIR;
        return -1;
    }
    int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; dir >= 0 && i < parts.size(); ++i) {
        const QByteArray& part = parts[i];
        if (part == "." || part == "..") {
            ::close(dir);
            errno = EINVAL;
            return -1;
        }
        const bool last = i + 1 == parts.size();
        // O_NONBLOCK: a pipe named like a PDF must not make the program wait; it is refused below.
        const int flags = last ? (O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
                               : (O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int next = ::openat(dir, part.constData(), flags);
        const int err = errno;
        ::close(dir);
        errno = err;
        dir = next;
    }
    return dir;
}

// The attachment opened once and checked on what was opened: a regular file named ".pdf" whose bytes
// start with "%PDF-". Empty when it may be attached, else why not (German).
QString openAttachment(const QString& path, veltmail::Attachment& attachment)
{
    const QString name = QFileInfo(path).fileName();
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return QStringLiteral("der Anhang \"%1\" ist keine PDF-Datei").arg(path);
    const int fd = openWithoutLinks(path);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR
                   ? QStringLiteral("der Anhang \"%1\" wird über einen Verweis erreicht und nicht angehängt").arg(path)
                   : QStringLiteral("der Anhang \"%1\" kann nicht gelesen werden: %2")
                         .arg(path, systemErrorText(errno));
    struct stat st {};
    char head[5] = {};
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while ((got = ::pread(fd, head, sizeof head, 0)) < 0 && errno == EINTR) {
        }
    }
    if (!S_ISREG(st.st_mode) || got != ssize_t(sizeof head) || std::memcmp(head, "%PDF-", sizeof head) != 0) {
        ::close(fd);
        return QStringLiteral("der Anhang \"%1\" ist keine PDF-Datei").arg(path);
    }
    attachment.present = true;
    attachment.fileName = name;
    attachment.fd = fd;
    return QString();
}

QString outboxFolder()
{
    const QByteArray env = qgetenv("VELTMAIL_OUTBOX");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    // The per-user folder of the main program (beside the program in portable mode).
    const startup::Environment machine = startup::systemEnvironment();
    return startup::startupFolders(machine, machine.programOnRemovableDrive).defaultDataPath + QStringLiteral("Postausgang");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail(siblings::MailExitBadArgument, QStringLiteral("genau ein Argument erwartet, %1 erhalten").arg(argc - 1));
    const QByteArray raw(argv[1]);
    const QByteArray logFile = qgetenv("VELTMAIL_ARGUMENT_LOG");
    if (!logFile.isEmpty()) {
        QFile log(QFile::decodeName(logFile));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(raw);
    }
    const QString argument = QString::fromUtf8(raw);
    if (argument.toUtf8() != raw)
        return fail(siblings::MailExitBadArgument, QStringLiteral("das Argument ist kein UTF-8-Text"));
    siblings::MailHandOver mail;
    const QString problem = siblings::parseMailHandOver(argument, mail);
    if (!problem.isEmpty())
        return fail(siblings::MailExitBadArgument, problem);

    veltmail::Attachment attachment;
    if (!mail.attachment.isEmpty()) {
        const QString refusal = openAttachment(mail.attachment, attachment);
        if (!refusal.isEmpty())
            return fail(siblings::MailExitBadAttachment, refusal);
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = outboxFolder();
    if (!QDir().mkpath(folder))
        return fail(siblings::MailExitWriteError, QStringLiteral("der Postausgang \"%1\" kann nicht angelegt werden").arg(folder));
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const qint64 pid = ::getpid();
    QString path;
    int n = 0;
    do {
        path = QStringLiteral("%1/%2-%3-%4.eml").arg(folder, stamp).arg(pid).arg(++n);
    } while (QFileInfo::exists(path));
    const QString messageId = QStringLiteral("%1.%2.%3@zolmar64.localhost").arg(stamp).arg(pid).arg(n);
    // The sender as the user's mail program shows it until the user picks an account ($VELTMAIL_FROM:
    // plain ASCII, for example "Firma <info@firma.de>").
    QString from = QString::fromUtf8(qgetenv("VELTMAIL_FROM"));
    const bool plainFrom = !from.isEmpty() && std::all_of(from.cbegin(), from.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f;
    });
    if (!plainFrom)
        from = QStringLiteral("Zolmar64 <zolmar64@localhost>");
    // Written beside its name and put in place whole; every failing call keeps its error number, so
    // that the reason names the real cause.
    AtomicFileWriter out(path);
    QString reason;
    bool written = out.open(QIODevice::WriteOnly)
                   && veltmail::writeMessage(out, mail, attachment, from, now, messageId, &reason);
    if (attachment.fd >= 0)
        ::close(attachment.fd);
    if (written && !out.commit())
        written = false;
    if (!written && reason.isEmpty())
        reason = out.errorString();
    if (!written)
        return fail(siblings::MailExitWriteError,
                    QStringLiteral("die Nachricht \"%1\" kann nicht geschrieben werden%2")
                        .arg(path, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    return siblings::MailExitOk;
}
