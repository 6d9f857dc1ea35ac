// Veltmail: the mail program beside Zolmar64. It takes exactly one argument, the mail hand-over
// ("to=...;;;subject=...;;;body=...;;;" and optionally "attachment=<path>;;;"), checks it, and writes
// one RFC 5322 message (UTF-8, the PDF as MIME attachment) into the outbox folder, from which the
// user opens, completes and sends it with any mail program. It never sends anything itself.
//
// Outbox: $VELTMAIL_OUTBOX when set, else the per-user folder + "Postausgang/" (in portable mode the
// folder "Zolmar64/" beside the program).
// Exit codes: 0 written, 2 bad argument, 3 bad attachment, 4 write error.
#include "core/siblings/SiblingPrograms.h"
#include "core/startup/StartupLogic.h"
#include "veltmail/MailMessage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

int fail(int code, const QString& text)
{
    std::fprintf(stderr, "Veltmail: %s\n", text.toUtf8().constData());
    return code;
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
        const QFileInfo fi(mail.attachment);
        if (fi.isSymLink() || !fi.isFile() || fi.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
            return fail(siblings::MailExitBadAttachment,
                        QStringLiteral("der Anhang \"%1\" ist keine PDF-Datei").arg(mail.attachment));
        QFile f(mail.attachment);
        if (!f.open(QIODevice::ReadOnly))
            return fail(siblings::MailExitBadAttachment,
                        QStringLiteral("der Anhang \"%1\" kann nicht gelesen werden").arg(mail.attachment));
        attachment.fileName = fi.fileName();
        attachment.bytes = f.readAll();
        attachment.present = true;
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
    const QByteArray message = veltmail::buildMessage(mail, attachment, from, now, messageId);

    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(message) != message.size() || !out.commit())
        return fail(siblings::MailExitWriteError, QStringLiteral("die Nachricht \"%1\" kann nicht geschrieben werden").arg(path));
    return siblings::MailExitOk;
}
