/*
 * Starts the programs that sit beside this one and builds what they are handed. A program path is
 * resolved from an override folder or the program folder, started with posix_spawn and waited for,
 * and a readable command text with long arguments cut short stands in for it in every error
 * message. A mail travels as one argument of "key=value;;;" parts that checkMailHandOver vets
 * before it is built and again after it is parsed; the measuring program gets a four-part argument
 * list. Version information is answered only for this program and its known siblings.
 */
#include "core/siblings/SiblingPrograms.h"

#include "core/common/Error.h"
#include "core/common/Platform.h"
#include "core/common/TextUtils.h"
#include "core/startup/StartupLogic.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn so the child gets this process's current environment.
extern char** environ;

namespace siblings {

namespace {

// A function-local static shared by the whole process; empty means the program folder is used.
QString& folderOverride()
{
    static QString f;
    return f;
}

const QString Separator = QStringLiteral(";;;");

// With allowLineBreaks, CR, LF and tab pass; otherwise any code below 0x20 and DEL count as
// control characters.
bool hasControlChar(const QString& s, bool allowLineBreaks)
{
    for (QChar c : s) {
        if (allowLineBreaks && (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')))
            continue;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString siblingFolder()
{
    const QString& f = folderOverride();
    return f.isEmpty() ? platform::programFolder() : f;
}

void setSiblingFolder(const QString& folder)
{
    QString f = folder;
    // Trailing slashes are dropped so siblingProgram adds exactly one: "/opt/x//" becomes
    // "/opt/x", while "/" alone stays.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    folderOverride() = f;
}

QString siblingProgram(const QString& name) { return siblingFolder() + QLatin1Char('/') + name; }

QString commandText(const QString& program, const QStringList& arguments)
{
    // For messages only: the program is quoted unless it already holds a quote, and an argument is
    // quoted only when it holds a space.
    QString t = program.contains(QLatin1Char('"')) ? program : QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString& whole : arguments) {
        const QString a = whole.size() > ShownArgumentLength
                              ? whole.left(ShownArgumentLength) + QStringLiteral("… (%1 Zeichen)").arg(whole.size())
                              : whole;
        t += QLatin1Char(' ') + (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    return t;
}

qsizetype maxArgumentBytes()
{
    // The kernel's limit for one argument (MAX_ARG_STRLEN: 32 pages), its closing zero byte included.
    const long page = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, and 4096 is used then; with 4096-byte pages the limit is
    // 131072 bytes.
    return qsizetype(page > 0 ? page : 4096) * 32;
}

namespace {

// RunProgramAndWait with the command as a message names it.
int runAndWait(const QString& program, const QStringList& arguments, const QString& shownCommand)
{
    // posix_spawn returns its error number, waitpid sets errno; both end up in the same message
    // together with the system's text for the number.
    auto fail = [&](int err) -> ZError {
        return ZError(QStringLiteral("Das Programm %1 konnte nicht gestartet werden.\r\nSystemfehler %2: %3")
                          .arg(shownCommand)
                          .arg(err)
                          .arg(systemErrorText(err)));
    };
    // posix_spawn does no PATH search, so only absolute paths are started; a relative one is
    // refused as EINVAL.
    if (!QDir::isAbsolutePath(program))
        throw fail(EINVAL);
    // The size is measured in UTF-8 bytes plus the closing zero, the form the argument takes in
    // the child, while the message gives the count in characters.
    for (const QString& a : arguments)
        if (a.toUtf8().size() + 1 > maxArgumentBytes())
            throw ZError(QStringLiteral("Das Programm %1 wurde nicht gestartet: ein Argument ist mit %2 Zeichen länger, "
                                        "als das System für ein Argument zulässt.")
                             .arg(shownCommand)
                             .arg(a.size()));
    // The byte arrays must outlive posix_spawn, because argv only points into their data.
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()) + 1);
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, bytes[0].constData(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        throw fail(rc);
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure throws, and the child is then
    // no longer waited for.
    for (;;) {
        const pid_t w = waitpid(pid, &status, 0);
        if (w == pid)
            break;
        if (w < 0 && errno == EINTR)
            continue;
        throw fail(errno);
    }
    // Normal exit gives the program's code; death by signal gives 128 plus the signal number
    // (SIGKILL 9 gives 137); any other status gives 255.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 255;
}

} // namespace

int RunProgramAndWait(const QString& program, const QStringList& arguments)
{
    return runAndWait(program, arguments, commandText(program, arguments));
}

// --- Mail hand-over ---------------------------------------------------------------------------

QString checkMailHandOver(const MailHandOver& mail)
{
    // The parts point at the fields of `mail`, so they are only valid during this call.
    struct Part {
        const QString* text;
        const char* name;
    };
    const Part parts[] = {{&mail.to, "Empfängeradresse"},
                          {&mail.subject, "Betreff"},
                          {&mail.body, "Nachrichtentext"},
                          {&mail.attachment, "Anhang"}};
    // The separator and NUL are tested in every field first, so such a field is refused before the
    // address and control-character tests.
    for (const Part& p : parts) {
        if (p.text->contains(Separator))
            return QStringLiteral("Das Feld \"%1\" enthält die Zeichenfolge \";;;\" und kann so nicht an das "
                                  "Mailprogramm übergeben werden.")
                .arg(QString::fromUtf8(p.name));
        if (p.text->contains(QChar(0)))
            return QStringLiteral("Das Feld \"%1\" enthält ein Nullzeichen und kann so nicht an das "
                                  "Mailprogramm übergeben werden.")
                .arg(QString::fromUtf8(p.name));
    }
    // CR and LF in the shown address become spaces so the message keeps one line.
    if (!IsValidMailAddress(mail.to))
        return QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig. Es wurde keine Nachricht erstellt.")
            .arg(QString(mail.to).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (hasControlChar(mail.subject, false))
        return QStringLiteral("Der Betreff darf keinen Zeilenumbruch und kein Steuerzeichen enthalten.");
    // The body may keep line breaks and tabs; the subject and the attachment may not.
    if (hasControlChar(mail.body, true))
        return QStringLiteral("Der Nachrichtentext enthält ein Steuerzeichen und kann so nicht an das Mailprogramm "
                              "übergeben werden.");
    if (!mail.attachment.isEmpty()
        && (hasControlChar(mail.attachment, false) || !QDir::isAbsolutePath(mail.attachment)))
        return QStringLiteral("Der Anhang \"%1\" ist kein vollständiger Dateipfad.").arg(mail.attachment);
    return QString();
}

QString MailHandOverArgument(const MailHandOver& mail)
{
    const QString refusal = checkMailHandOver(mail);
    if (!refusal.isEmpty())
        throw ZError(refusal);
    // Result shape: "to=…;;;subject=…;;;body=…;;;" with "attachment=…;;;" appended only when an
    // attachment is set.
    QString a = QStringLiteral("to=") + mail.to + Separator + QStringLiteral("subject=") + mail.subject + Separator
                + QStringLiteral("body=") + mail.body + Separator;
    if (!mail.attachment.isEmpty())
        a += QStringLiteral("attachment=") + mail.attachment + Separator;
    return PrepareMailText(a);
}

QString parseMailHandOver(const QString& argument, MailHandOver& mail)
{
    // Cleared first, so a refused argument never leaves values from an earlier mail in `mail`; an
    // empty return means success.
    mail = MailHandOver();
    const QString bad = QStringLiteral("Die Übergabe an das Mailprogramm ist ungültig: %1");
    if (!argument.startsWith(QStringLiteral("to=")))
        return bad.arg(QStringLiteral("sie beginnt nicht mit \"to=\"."));
    if (!argument.endsWith(Separator))
        return bad.arg(QStringLiteral("sie endet nicht mit \";;;\"."));
    // The parts hold no ";;;": each ends where the separator and the next key follow.
    const QString subjectKey = Separator + QStringLiteral("subject=");
    const QString bodyKey = Separator + QStringLiteral("body=");
    const QString attachmentKey = Separator + QStringLiteral("attachment=");
    const qsizetype s = argument.indexOf(subjectKey, 3);
    if (s < 0)
        return bad.arg(QStringLiteral("\"subject=\" fehlt."));
    const qsizetype b = argument.indexOf(bodyKey, s + subjectKey.size());
    if (b < 0)
        return bad.arg(QStringLiteral("\"body=\" fehlt."));
    mail.to = argument.mid(3, s - 3);
    mail.subject = argument.mid(s + subjectKey.size(), b - s - subjectKey.size());
    // The rest runs from after "body=" up to, but not including, the final separator.
    const QString rest = argument.mid(b + bodyKey.size(), argument.size() - b - bodyKey.size() - Separator.size());
    const qsizetype a = rest.indexOf(attachmentKey);
    if (a >= 0) {
        mail.body = rest.left(a);
        mail.attachment = rest.mid(a + attachmentKey.size());
        if (mail.attachment.isEmpty())
            return bad.arg(QStringLiteral("der Anhang ist leer."));
    } else {
        mail.body = rest;
    }
    // The parsed parts get the same test as on building, which also refuses a ";;;" that would
    // have made the split ambiguous.
    const QString refusal = checkMailHandOver(mail);
    return refusal.isEmpty() ? QString() : bad.arg(refusal);
}

int StartMailProgram(const QString& argument)
{
    // The argument carries the mail's text: a message never repeats it, and one longer than the system
    // takes is refused before anything is started.
    const qsizetype bytes = argument.toUtf8().size();
    // The limit counts the closing zero byte, so the largest text allowed is one byte shorter, the
    // figure the message shows.
    if (bytes + 1 > maxArgumentBytes())
        throw ZError(QStringLiteral("Der Text der E-Mail ist zu lang für die Übergabe an das Mailprogramm (%1 Bytes, "
                                    "höchstens %2). Bitte kürzen Sie den Nachrichtentext. Es wurde keine Nachricht "
                                    "erstellt.")
                         .arg(bytes)
                         .arg(maxArgumentBytes() - 1));
    const QString program = siblingProgram(MailProgramName);
    // The message names only the length of the hand-over, never its text.
    return runAndWait(program, QStringList{argument},
                      commandText(program, {QStringLiteral("<Übergabe mit %1 Zeichen>").arg(argument.size())}));
}

int SendMailHandOver(const MailHandOver& mail)
{
    return StartMailProgram(MailHandOverArgument(mail));
}

// --- Measuring hand-over ----------------------------------------------------------------------

bool isDigitsOnly(const QString& text)
{
    // Only the ASCII digits 0 to 9 count; an empty text is not digits-only.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

namespace {

void checkRecordId(const QString& id)
{
    if (!isDigitsOnly(id))
        throw ZError(QStringLiteral("Die Aufmaß-Nummer \"%1\" ist ungültig: das Aufmaßprogramm wird nur mit einer "
                                    "Nummer aus Ziffern gestartet.")
                         .arg(id));
}

} // namespace

QStringList MeasuringHandOver(const QString& dataPath, const QString& localSysDataPath, const QString& company,
                              const QString& recordId)
{
    // Both checks come before any path is built, so an invalid company or record id throws instead
    // of reaching the list.
    if (!startup::isAllowedCompanyName(company))
        throw ZError(QStringLiteral("Der Firmenname \"%1\" ist ungültig.").arg(company));
    checkRecordId(recordId);
    // dataPath and localSysDataPath are joined without a separator, so both are expected to end
    // with "/".
    return {MeasuringCommand, dataPath + QStringLiteral("DataBase/") + company + QStringLiteral("/Measuring/"),
            localSysDataPath + company + QLatin1Char('/'), recordId};
}

bool RunMeasuringProgram(const QString& programFile, const QString& dataFolder, const QString& localFolder,
                         const QString& recordId)
{
    checkRecordId(recordId);
    // True only for exit code 0; a program ended by a signal yields 128 or more and counts as
    // failure.
    return RunProgramAndWait(programFile, {MeasuringCommand, dataFolder, localFolder, recordId}) == 0;
}

// --- Version information ----------------------------------------------------------------------

const std::array<const char*, 8> VersionInfoKeys = {"CompanyName",    "FileDescription",  "FileVersion",
                                                    "InternalName",   "LegalCopyright",   "OriginalFilename",
                                                    "ProductName",    "ProductVersion"};

VersionInfo VersionInfoFromTable(const QStringList& keysAndValues)
{
    VersionInfo info;
    // Each of the eight keys starts as "<>", the first matching pair wins and its value is cut to
    // 127 characters; a key with no value after it in the table is ignored.
    for (size_t i = 0; i < info.size(); ++i) {
        info[i] = QStringLiteral("<>");
        for (qsizetype k = 0; k + 1 < keysAndValues.size(); k += 2) {
            if (keysAndValues[k] == QLatin1String(VersionInfoKeys[i])) {
                info[i] = keysAndValues[k + 1].left(127);
                break;
            }
        }
    }
    return info;
}

VersionInfo GetVersionInfo(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString canonical = fi.canonicalFilePath();
    bool ours = false;
    // canonicalFilePath is empty for a file that does not exist, so such a file gets "<>" values;
    // without an application object nothing counts as ours either.
    if (!canonical.isEmpty() && QCoreApplication::instance()) {
        const QFileInfo self(QCoreApplication::applicationFilePath());
        ours = canonical == self.canonicalFilePath();
        const QString base = fi.fileName();
        // Besides this program itself, only the main program, the mail program and the measuring
        // program in the same folder are answered; anything else gets all "<>".
        if (!ours && fi.absoluteDir().canonicalPath() == self.absoluteDir().canonicalPath())
            ours = base == QLatin1String("Zolmar64") || base == MailProgramName || base == MeasuringProgramName;
    }
    if (!ours)
        return VersionInfoFromTable({});
    const QString version = platform::programVersion();
    return VersionInfoFromTable({QStringLiteral("CompanyName"), QStringLiteral("Zolmar64"),
                                 QStringLiteral("FileDescription"),
                                 QStringLiteral("Zolmar64 – Auftragsbearbeitung für Handwerksbetriebe"),
                                 QStringLiteral("FileVersion"), version,
                                 QStringLiteral("InternalName"), fi.fileName(),
                                 QStringLiteral("LegalCopyright"), QStringLiteral("Alle Rechte vorbehalten"),
                                 QStringLiteral("OriginalFilename"), fi.fileName(),
                                 QStringLiteral("ProductName"), QStringLiteral("Zolmar64"),
                                 QStringLiteral("ProductVersion"), QStringLiteral(ZOLMAR_VERSION_TEXT)});
}

} // namespace siblings
