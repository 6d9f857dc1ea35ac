#pragma once
#include <QString>
#include <QStringList>
#include <array>

// The two sibling programs installed beside the main program, and how they are started.
//
// A sibling is always started by its absolute path in the program's own folder, with an argument
// vector: no shell, no command string, no search along PATH. The caller waits for it to end
// (without a time limit) and gets its exit code.
//
// The mail hand-over: every sender (customer mail, serial mails, the document's PDF mail) builds
// its one argument with MailHandOverArgument and starts the mail program with StartMailProgram
// (or SendMailHandOver, which does both). A part that could change the meaning of the argument
// (";;;", a line break in the address or subject, an address that fails the mail-address check)
// is refused with a German reason before anything is started.
//
// The measuring hand-over: RunMeasuringProgram with "DOMEASURING", the measurement folder, the
// company's local settings folder and the record id (digits only).
namespace siblings {

// File names of the sibling programs in the program's folder.
inline const QString MailProgramName = QStringLiteral("Veltmail");
inline const QString MeasuringProgramName = QStringLiteral("Zolmar64Measuring");

// The folder the siblings are taken from: the running program's folder unless a test points it
// elsewhere (an empty text restores the program's folder). Without a trailing "/".
QString siblingFolder();
void setSiblingFolder(const QString& folder);
// siblingFolder() + "/" + name.
QString siblingProgram(const QString& name);

// The command as the error message names it: the quoted program path, then each argument, in
// double quotes when it contains a blank; an argument longer than ShownArgumentLength characters is
// cut there and its length named. For messages only; nothing is ever run from it.
constexpr int ShownArgumentLength = 80;
QString commandText(const QString& program, const QStringList& arguments);

// The system's limit for the bytes of one argument, its closing zero included (32 pages: 128 KiB).
qsizetype maxArgumentBytes();

// Starts `program` (an absolute path) with `arguments` as its argument vector and waits for it.
// Returns its exit code; a program ended by a signal gives 128 + the signal's number. Throws
// ZError naming the command and the system's error number when it cannot be started (a relative
// path counts as not startable: errno EINVAL) or the wait fails; an argument longer than
// maxArgumentBytes() is refused before the start (ZError).
int RunProgramAndWait(const QString& program, const QStringList& arguments);

// --- Mail hand-over ---------------------------------------------------------------------------

// The parts of one mail. Line breaks of the body travel as CR LF, as the sender wrote them.
struct MailHandOver {
    QString to;
    QString subject;
    QString body;
    QString attachment;  // full path of the file that goes with the mail; empty: none
};

// Empty when the parts may be handed over, else the German reason why not: the address must pass
// IsValidMailAddress; no part may hold ";;;" or a NUL; address, subject and attachment hold no line
// break or other control character; an attachment is an absolute path.
QString checkMailHandOver(const MailHandOver& mail);

// "to=" + to + ";;;" + "subject=" + subject + ";;;" + "body=" + body + ";;;" and, with a file,
// "attachment=" + path + ";;;", through PrepareMailText. Throws ZError with checkMailHandOver's
// reason when the parts are refused.
QString MailHandOverArgument(const MailHandOver& mail);

// Reads an argument back into its parts (the mail program's side): the keys in their order, each
// once, nothing before or after. Empty when it is well formed, else what is wrong (German).
QString parseMailHandOver(const QString& argument, MailHandOver& mail);

// Starts the mail program with the one argument and waits; returns its exit code (0: the message is
// in the outbox). Throws ZError when it cannot be started; an argument longer than the system takes
// for one argument is refused before the start with a German message that the mail text is too long.
// No message repeats the argument (it holds the mail's text).
int StartMailProgram(const QString& argument);

// MailHandOverArgument + StartMailProgram: nothing is started when the parts are refused (ZError).
int SendMailHandOver(const MailHandOver& mail);

// The mail program's exit codes.
constexpr int MailExitOk = 0;
constexpr int MailExitBadArgument = 2;
constexpr int MailExitBadAttachment = 3;
constexpr int MailExitWriteError = 4;

// --- Measuring hand-over ----------------------------------------------------------------------

inline const QString MeasuringCommand = QStringLiteral("DOMEASURING");

// The four arguments: "DOMEASURING", dataPath + "DataBase/" + company + "/Measuring/",
// localSysDataPath + company + "/", id. Throws ZError when the company is no allowed company name
// (startup::isAllowedCompanyName) or the id is not made of digits only.
QStringList MeasuringHandOver(const QString& dataPath, const QString& localSysDataPath, const QString& company,
                              const QString& recordId);

// Starts ProgramFile with "DOMEASURING", DataFolder, LocalFolder and RecordId and waits: true when
// it ends with exit code 0, false for any other code or a killed program. Throws ZError when the id
// is not made of digits only (nothing is started) or the program cannot be started.
bool RunMeasuringProgram(const QString& programFile, const QString& dataFolder, const QString& localFolder,
                         const QString& recordId);

// True for a non-empty text of the digits 0-9 only.
bool isDigitsOnly(const QString& text);

// --- Version information ----------------------------------------------------------------------

// "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
// "OriginalFilename", "ProductName", "ProductVersion".
using VersionInfo = std::array<QString, 8>;
extern const std::array<const char*, 8> VersionInfoKeys;

// The eight texts from a table of key and value: each cut to 127 characters, "<>" when missing.
VersionInfo VersionInfoFromTable(const QStringList& keysAndValues);

// The version texts of a program file: those of this build for the running program's own file
// (and the siblings built with it), eight times "<>" for any other file.
VersionInfo GetVersionInfo(const QString& fileName);

} // namespace siblings
