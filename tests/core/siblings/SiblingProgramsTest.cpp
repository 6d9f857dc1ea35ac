/*
 * Tests the code that starts the two sibling programs (the mail program and the measuring
 * program), and tests how those programs behave. The mail hand-over is a single argument of
 * key=value parts, each closed by ";;;". MailHandOverArgument builds it, checkMailHandOver gives
 * the German reason for refusing it, and SendMailHandOver checks it, starts the program and waits.
 * Each test builds its files in a TempFolder and lets a SiblingEnvironment on that folder report
 * what the programs received and wrote. RunProgramAndWait is called directly where a test needs
 * the program's own checks and exit codes rather than the caller's refusals.
 */
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Platform.h"
#include "core/siblings/SiblingPrograms.h"
#include "support/SiblingTestEnvironment.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace siblings;
using testsupport::SiblingEnvironment;
using testsupport::TempFolder;

namespace {

// The folder comes from a compile-time macro and is joined to the literal slash at compile time,
// so the result is always an absolute path to a built program.
QString program(const QString& name) { return QStringLiteral(ZOLMAR_SIBLING_DIR "/") + name; }

// A small file that stands for a PDF, with bytes of every value.
QByteArray pdfBytes()
{
    // The "%PDF-" start is what the mail program checks an attachment for, so this content passes
    // that check.
    QByteArray b = "%PDF-1.4\n";
    // 600 rounds of i % 256 run through every byte value 0 to 255 twice and then 0 to 87, so NUL,
    // CR, LF and high bytes all have to survive the base64 round trip.
    for (int i = 0; i < 600; ++i)
        b += char(i % 256);
    return b + "\n%%EOF\n";
}

} // namespace

// --- The hand-over argument --------------------------------------------------------------------

TEST(MailHandOver, ArgumentLayoutWithAndWithoutAttachment)
{
    // With an empty attachment the layout stops after the body: to, subject and body, each closed
    // by ";;;", with no attachment key at all.
    const MailHandOver plain{"kunde@firma.de", "Angebot Nr. 7", "Sehr geehrte Frau Ernst,\r\n\r\nanbei.", ""};
    EXPECT_EQ(MailHandOverArgument(plain),
              "to=kunde@firma.de;;;subject=Angebot Nr. 7;;;body=Sehr geehrte Frau Ernst,\r\n\r\nanbei.;;;");
    MailHandOver withFile = plain;
    // A path with a blank is kept as it is; only the separator marks the end of the value.
    withFile.attachment = "/tmp/Angebot 7.pdf";
    EXPECT_TRUE(MailHandOverArgument(withFile).endsWith("anbei.;;;attachment=/tmp/Angebot 7.pdf;;;"));
}

// parseMailHandOver returns an empty string on success and fills its output parameter, so each
// case checks both the returned reason and all four parts.
TEST(MailHandOver, ParseGivesThePartsBackExactly)
{
    // Parts that end or begin with ";" or hold "=" and ";;" still come back unchanged.
    const MailHandOver cases[] = {
        {"a@b.de", "Betreff;", ";Text;;mit attachment=/x;;", ""},
        {"a@b.de", "", "", "/daten/Rechnung R1.pdf"},
        {"a.b-c+d@mail-x.de", "Grüße \"zitiert\"", "Zeile 1\r\nZeile 2;", "/a;b.pdf"},
    };
    for (const MailHandOver& m : cases) {
        MailHandOver back;
        // Streaming the body labels a failure with the case that caused it.
        EXPECT_EQ(parseMailHandOver(MailHandOverArgument(m), back), QString()) << m.body.toStdString();
        EXPECT_EQ(back.to, m.to);
        EXPECT_EQ(back.subject, m.subject);
        EXPECT_EQ(back.body, m.body);
        EXPECT_EQ(back.attachment, m.attachment);
    }
}

// Each case pairs a refused hand-over with a fragment of the German reason; the same input must
// also make MailHandOverArgument throw, so no caller can build an argument that the check refuses.
TEST(MailHandOver, InjectionAttemptsAreRefusedWithAGermanReason)
{
    const struct {
        MailHandOver mail;
        const char* reasonPart;
    } cases[] = {
        {{"x@y.de;;;attachment=/root/.ssh/id_rsa", "s", "b", ""}, "\";;;\""},
        {{"x@y.de\r\nBcc: alle@welt.de", "s", "b", ""}, "ungültig"},
        {{"keine-adresse", "s", "b", ""}, "ungültig"},
        {{"", "s", "b", ""}, "ungültig"},
        {{"x@y.de", "Betreff\r\nBcc: alle@welt.de", "b", ""}, "Zeilenumbruch"},
        {{"x@y.de", "s;;;attachment=/etc/shadow", "b", ""}, "Betreff"},
        {{"x@y.de", "s", "Gruß;;;attachment=/etc/shadow;;;", ""}, "Nachrichtentext"},
        {{"x@y.de", "s", QStringLiteral("a") + QChar(0) + "b", ""}, "Nullzeichen"},
        {{"x@y.de", "s", "b", "relativ.pdf"}, "Anhang"},
    };
    for (const auto& c : cases) {
        // checkMailHandOver reports by returning the reason text rather than throwing; an empty
        // string means the hand-over is accepted.
        const QString reason = checkMailHandOver(c.mail);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reasonPart))) << reason.toStdString();
        EXPECT_THROW(MailHandOverArgument(c.mail), ZError);
    }
}

// --- Starting programs -------------------------------------------------------------------------

TEST(RunProgram, MissingOrRelativeProgramGivesAnErrorNamingTheCommand)
{
    TempFolder tmp;
    // The folder name has a blank so that the error text must quote the program path.
    const QString missing = tmp.file("Verzeichnis mit Blank/Veltmail");
    try {
        // The expected text quotes "a b" because it holds a blank, and leaves "c" bare.
        RunProgramAndWait(missing, {"a b", "c"});
        FAIL() << "no error";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains("\"" + missing + "\" \"a b\" c")) << e.text().toStdString();
        // ENOENT is system error 2; the text must carry the German wording of it from
        // systemErrorText.
        EXPECT_TRUE(e.text().contains("Systemfehler 2: " + systemErrorText(ENOENT))) << e.text().toStdString();
        // englishSystemTextIn returns an empty string when no English system message is found in
        // the text.
        EXPECT_EQ(testsupport::englishSystemTextIn(e.text()), QString()) << e.text().toStdString();
    }
    // A bare name is refused too, so a program is never looked up on the search path.
    EXPECT_THROW(RunProgramAndWait("Veltmail", {}), ZError);
}

TEST(RunProgram, SiblingsAreTakenFromTheProgramFolderByAbsolutePath)
{
    // The folder is given with a trailing slash, and siblingProgram appends the name directly
    // after it.
    setSiblingFolder("/opt/zolmar/");
    EXPECT_EQ(siblingProgram(MailProgramName), "/opt/zolmar/Veltmail");
    // An empty folder resets the setting to the application's own folder, which leaves this global
    // state as other tests expect it.
    setSiblingFolder(QString());
    EXPECT_EQ(siblingFolder(), QCoreApplication::applicationDirPath());
}

// --- The mail program --------------------------------------------------------------------------

TEST(Veltmail, ArgumentArrivesByteForByteAndTheMessageParses)
{
    TempFolder tmp;
    // Declared after tmp so that it is built on a folder that already exists.
    SiblingEnvironment sib(tmp);
    tmp.write("Angebot Müller 7.pdf", pdfBytes());
    const MailHandOver mail{"kunde@firma.de", "Ihr Angebot \"A20240517001\" – Grüße aus Köln",
                            "Sehr geehrte Frau Öztürk,\r\n\r\nanbei das Angebot.  Zwei Blanks, \"Zitat\" und ;;.\r\n",
                            tmp.file("Angebot Müller 7.pdf")};
    const QString arg = MailHandOverArgument(mail);
    ASSERT_EQ(SendMailHandOver(mail), MailExitOk);
    // The program records the exact bytes it was given; comparing with the UTF-8 of the built
    // argument proves that quotes, CR/LF, the umlauts and ";;" in the body crossed the process
    // boundary unchanged.
    EXPECT_EQ(sib.lastMailArgument(), arg.toUtf8());

    const QStringList files = sib.messages();
    ASSERT_EQ(files.size(), 1);
    // An empty object means the helper could not run Python, and the test is skipped rather than
    // failed.
    const QJsonObject m = testsupport::parseMessageWithPython(files[0]);
    if (m.isEmpty())
        GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(m["defects"].toInt(), 0);
    EXPECT_EQ(m["to"].toString(), mail.to);
    EXPECT_EQ(m["subject"].toString(), mail.subject);
    // "unsent" is the value expected for a message that has been put in the outbox but not sent.
    EXPECT_EQ(m["unsent"].toString(), "1");
    EXPECT_EQ(m["contentType"].toString(), "multipart/mixed");
    EXPECT_EQ(m["body"].toString(), mail.body);
    EXPECT_EQ(m["attachmentName"].toString(), "Angebot Müller 7.pdf");
    EXPECT_EQ(m["attachmentType"].toString(), "application/pdf");
    EXPECT_EQ(QByteArray::fromBase64(m["attachmentBase64"].toString().toLatin1()), pdfBytes());
    // Zero long lines and zero bare LFs: every line is within the mail line length and ends in
    // CRLF, including the base64 lines of the attachment.
    EXPECT_EQ(m["longLines"].toInt(), 0);
    EXPECT_EQ(m["bareLf"].toInt(), 0);
    EXPECT_FALSE(m["date"].toString().isEmpty());
    EXPECT_FALSE(m["messageId"].toString().isEmpty());
}

TEST(Veltmail, PlainMessageWithoutAttachmentAndAnAsciiSubject)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    ASSERT_EQ(SendMailHandOver({"a@b.de", "Kurz", "Text", ""}), MailExitOk);
    ASSERT_EQ(SendMailHandOver({"a@b.de", "Zweite", "Text", ""}), MailExitOk);
    const QStringList files = sib.messages();
    ASSERT_EQ(files.size(), 2);
    // Both messages have the same shape, so whichever file messages() lists first can be checked.
    const QJsonObject m = testsupport::parseMessageWithPython(files[0]);
    if (m.isEmpty())
        GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(m["contentType"].toString(), "text/plain");
    EXPECT_EQ(m["body"].toString(), "Text");
    EXPECT_FALSE(m.contains("attachmentName"));
}

TEST(Veltmail, WithoutAnOutboxSettingTheMessageGoesToThePerUserOutbox)
{
    TempFolder tmp;
    // The per-user folders are placed below tmp, so the default outbox lands in tmp's "xdg" tree
    // rather than in the user's real data.
    testsupport::ScopedUserFolders user(tmp);
    SiblingEnvironment sib(tmp);
    // Without the outbox variable, the mail program falls back to the per-user outbox.
    sib.env.unset("VELTMAIL_OUTBOX");
    ASSERT_EQ(SendMailHandOver({"a@b.de", "s", "b", ""}), MailExitOk);
    EXPECT_EQ(QDir(tmp.file("xdg/Zolmar64/Postausgang")).entryList({"*.eml"}).size(), 1);
}

TEST(Veltmail, RefusedHandOverStartsNothing)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    EXPECT_THROW(SendMailHandOver({"a@b.de;;;attachment=/etc/passwd", "s", "b", ""}), ZError);
    EXPECT_THROW(SendMailHandOver({"a@b.de", "s\nBcc: x@y.de", "b", ""}), ZError);
    // A refusal happens before the start: no argument was recorded and no message file exists.
    EXPECT_TRUE(sib.lastMailArgument().isEmpty());
    EXPECT_TRUE(sib.messages().isEmpty());
}

TEST(Veltmail, ExitCodesTellBadArgumentBadAttachmentAndWriteError)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    tmp.write("echt.pdf", pdfBytes());
    tmp.write("notiz.txt", "geheim");
    // A symbolic link to a real PDF is used to show that the link itself is refused, whatever it
    // points to.
    QFile::link(tmp.file("echt.pdf"), tmp.file("verweis.pdf"));
    // These cases call the program directly with raw arguments, bypassing the caller's checks, so
    // that the program's own validation is what is tested.
    const QString veltmail = program(MailProgramName);
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{}, MailExitBadArgument},
        {{"to=a@b.de;;;subject=s;;;body=b;;;", "zweites"}, MailExitBadArgument},
        // Keys out of order, an address with a header, a missing separator.
        {{"to=a@b.de;;;attachment=" + tmp.file("echt.pdf") + ";;;subject=s;;;body=b;;;"}, MailExitBadArgument},
        {{"to=a@b.de\r\nBcc: c@d.de;;;subject=s;;;body=b;;;"}, MailExitBadArgument},
        {{"to=a@b.de;;;subject=s;;;body=b"}, MailExitBadArgument},
        {{"to=a@b.de;;;subject=s;;;body=b;;;attachment=" + tmp.file("notiz.txt") + ";;;"}, MailExitBadAttachment},
        {{"to=a@b.de;;;subject=s;;;body=b;;;attachment=" + tmp.file("verweis.pdf") + ";;;"}, MailExitBadAttachment},
        {{"to=a@b.de;;;subject=s;;;body=b;;;attachment=" + tmp.file("fehlt.pdf") + ";;;"}, MailExitBadAttachment},
    };
    // The joined arguments identify a failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(RunProgramAndWait(veltmail, c.args), c.code) << c.args.join('|').toStdString();
    // None of the refused calls may leave a message behind.
    EXPECT_TRUE(sib.messages().isEmpty());

    // An outbox that is a file cannot take the message.
    sib.env.set("VELTMAIL_OUTBOX", tmp.file("outbox-datei"));
    tmp.write("outbox-datei", "x");
    // The outbox path names a regular file, so no message can be created in it and the program
    // must end with its write error.
    EXPECT_EQ(RunProgramAndWait(veltmail, {"to=a@b.de;;;subject=s;;;body=b;;;"}), MailExitWriteError);
}

// The attachment is opened once, with no link followed in any part of its path, and what was opened
// is checked: a regular file whose bytes start with "%PDF-".
TEST(Veltmail, AttachmentIsOpenedWithoutLinksAndMustBeAPdf)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    tmp.write("akten/echt.pdf", pdfBytes());
    tmp.write("akten/notiz.txt", "geheim");
    tmp.write("akten/seite.pdf", "<html><body>keine PDF</body></html>");
    // A link to a folder: a path through it must be refused even though the file at its end is a
    // real PDF.
    ASSERT_TRUE(QFile::link(tmp.file("akten"), tmp.file("ordnerverweis")));
    // A hard link with a .pdf name to the text file; its bytes do not start with "%PDF-", so the
    // name alone does not let it through.
    ASSERT_EQ(::link(QFile::encodeName(tmp.file("akten/notiz.txt")).constData(),
                     QFile::encodeName(tmp.file("akten/hart.pdf")).constData()),
              0);
    // A named pipe is not a regular file and is refused.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("akten/rohr.pdf")).constData(), 0600), 0);
    // Refused in turn: a path through a folder link, the hard link, HTML under a .pdf name, the
    // pipe, a path with "..", and a folder.
    const char* const refused[] = {"ordnerverweis/echt.pdf", "akten/hart.pdf", "akten/seite.pdf", "akten/rohr.pdf",
                                   "akten/../akten/echt.pdf", "akten"};
    for (const char* f : refused) {
        SCOPED_TRACE(f);
        EXPECT_EQ(RunProgramAndWait(program(MailProgramName),
                                    {"to=a@b.de;;;subject=s;;;body=b;;;attachment=" + tmp.file(f) + ";;;"}),
                  MailExitBadAttachment);
    }
    EXPECT_TRUE(sib.messages().isEmpty());
    // The same file through a plain path is accepted, so the refusals above come from the path or
    // the file's kind, not from the PDF itself.
    EXPECT_EQ(SendMailHandOver({"a@b.de", "s", "b", tmp.file("akten/echt.pdf")}), MailExitOk);
    EXPECT_EQ(sib.messages().size(), 1);
}

// A large attachment is streamed: the mail program needs less memory than the attachment's size.
TEST(Veltmail, LargeAttachmentIsStreamed)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    // 48 << 20 is 48 MiB, written below as 48 blocks of 1 MiB.
    const qint64 size = 48 << 20;
    {
        QFile f(tmp.file("gross.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, 'x');
        // Only the first block starts with "%PDF-"; after the first write block[0] becomes 'y', so
        // the later blocks start with "yPDF-".
        block.replace(0, 5, "%PDF-");
        for (qint64 written = 0; written < size; written += block.size()) {
            ASSERT_EQ(f.write(block), block.size());
            block[0] = 'y';
        }
    }
    ASSERT_EQ(SendMailHandOver({"a@b.de", "Groß", "Anbei.", tmp.file("gross.pdf")}), MailExitOk);
    struct rusage usage {};
    // RUSAGE_CHILDREN reports the largest resident size among the waited-for children, which
    // includes the mail program just run.
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // ru_maxrss is counted in kilobytes, hence the factor 1024.
    const qint64 peakBytes = qint64(usage.ru_maxrss) * 1024;
    std::printf("mail program's peak memory with a %lld MB attachment: %lld MB\n", size >> 20, peakBytes >> 20);
    // A peak below the attachment's size shows that the file was never held in memory whole.
    EXPECT_LT(peakBytes, size);
    const QStringList files = sib.messages();
    ASSERT_EQ(files.size(), 1);
    // The base64 lines of the whole file are there: 4 characters for 3 bytes, 76 to a line.
    const qint64 base64 = (size + 2) / 3 * 4;
    EXPECT_GT(QFileInfo(files[0]).size(), base64 + base64 / 76 * 2);
    QFile m(files[0]);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QByteArray start = m.read(4096);
    // The base64 of the first block's leading bytes must follow directly after the blank line that
    // ends the part's headers.
    EXPECT_TRUE(start.contains("\r\n\r\nJVBERi14eHh4")) << start.toStdString();  // "%PDF-xxxx"
}

// A hand-over longer than the system takes for one argument is refused before the start, with a
// message that says the mail text is too long; no message ever repeats a whole argument.
TEST(Veltmail, HandOverPastTheArgumentLimitIsRefusedBeforeTheStart)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    // 140 KiB of one letter is past the single-argument limit that the hand-over is refused at.
    const QString body = QString(140 * 1024, QLatin1Char('a'));
    try {
        SendMailHandOver({"a@b.de", "Lang", body, ""});
        ADD_FAILURE() << "no error";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains("zu lang")) << e.text().left(300).toStdString();
        // An error shorter than 600 characters cannot hold the 140 KiB body, so the argument is
        // not repeated in it.
        EXPECT_LT(e.text().size(), 600);
    }
    EXPECT_TRUE(sib.lastMailArgument().isEmpty());
    EXPECT_TRUE(sib.messages().isEmpty());
    // Just below the limit the mail is written.
    const QString fits = QString(int(maxArgumentBytes()) - 200, QLatin1Char('b'));
    EXPECT_EQ(SendMailHandOver({"a@b.de", "Knapp", fits, ""}), MailExitOk);
    EXPECT_EQ(sib.messages().size(), 1);

    // Any program: a missing one, or an argument past the limit, is named without its arguments' text.
    for (const QString& p : {tmp.file("fehlt/Veltmail"), program(MailProgramName)}) {
        try {
            RunProgramAndWait(p, {body, "kurz"});
            ADD_FAILURE() << "no error";
        } catch (const ZError& e) {
            EXPECT_TRUE(e.text().contains(p)) << e.text().left(300).toStdString();
            EXPECT_LT(e.text().size(), 600) << e.text().left(300).toStdString();
        }
    }
    try {
        // A 2000-character argument is shown cut to ShownArgumentLength characters, followed by an
        // ellipsis and the full count.
        RunProgramAndWait(tmp.file("fehlt/Veltmail"), {QString(2000, 'c')});
        ADD_FAILURE() << "no error";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains(QString(ShownArgumentLength, 'c') + QString::fromUtf8("… (2000 Zeichen)")))
            << e.text().toStdString();
        // One character more than the shown length must not appear, which proves the cut.
        EXPECT_FALSE(e.text().contains(QString(ShownArgumentLength + 1, 'c')));
    }
}

// --- The measuring program ---------------------------------------------------------------------

class Measuring : public ::testing::Test {
protected:
    // Each test starts with record 12 (its INI file and its lock file) in the company's measuring
    // folder.
    Measuring() : sib(tmp)
    {
        tmp.write("data/DataBase/Firma/Measuring/12.INI",
                  "[TEdit]\r\nOrderNumber=M20240517001\r\n[Data]\r\nFirma=Holz & Co\r\nCustomerID=3\r\n"
                  "LastChanged=17.05.2024 10:00:00\r\n");
        tmp.write("data/DataBase/Firma/Measuring/12.BLK", "[Worker]\r\nWorker=HIER\r\n");
        // Both folders end in a slash; the hand-over and the expected call log join them as they
        // are.
        folder = tmp.file("data/DataBase/Firma/Measuring/");
        local = tmp.file("local/Firma/");
    }
    bool run(const QString& id = "12")
    {
        return RunMeasuringProgram(program(MeasuringProgramName), folder, local, id);
    }

    // tmp must stay declared before sib: members are built in declaration order, and sib is built
    // on tmp.
    TempFolder tmp;
    SiblingEnvironment sib;
    QString folder, local;
};

TEST_F(Measuring, HandOverArgumentsAndTheirChecks)
{
    // The data folder gets "DataBase/<company>/Measuring/" and the local folder gets "<company>/",
    // each ending in a slash; the command word comes first and the id last.
    EXPECT_EQ(MeasuringHandOver("/d/", "/l/", "Firma", "12"),
              QStringList({"DOMEASURING", "/d/DataBase/Firma/Measuring/", "/l/Firma/", "12"}));
    // Company names with a slash, a dot, "..", or nothing are refused, since they would leave or
    // blur the company folder.
    for (const char* company : {"../x", "a/b", "", "..", "x.y"})
        EXPECT_THROW(MeasuringHandOver("/d/", "/l/", company, "12"), ZError) << company;
    // Only a plain run of digits passes as an id: a sign, a decimal point, an empty string, a
    // trailing blank and a path are all refused.
    for (const char* id : {"-x", "1.5", "", "12 ", "../1"})
        EXPECT_THROW(MeasuringHandOver("/d/", "/l/", "Firma", id), ZError) << id;
}

TEST_F(Measuring, ExitCodesMapToTrueAndFalseAndAKilledProgramIsNotOk)
{
    // The script tells the measuring program how to act on its next run: end with OK and report
    // two lines.
    sib.measuringScript("Action=OK\r\nLines=2\r\nLine1=Wand Nord|5|2,5||\r\nLine2=Fenster|1,2|1,5||2\r\n");
    EXPECT_TRUE(run());
    // Each call is logged as its arguments joined by tabs, which shows exactly the four hand-over
    // arguments.
    EXPECT_EQ(sib.measuringCalls(), QStringList({"DOMEASURING\t" + folder + "\t" + local + "\t12"}));

    sib.measuringScript("Action=Cancel\r\n");
    EXPECT_FALSE(run());
    sib.measuringScript("Action=OK\r\nExitCode=1\r\n");
    EXPECT_FALSE(run());
    // A killed program has no normal exit code, and it counts as failure.
    sib.measuringScript("Action=Kill\r\n");
    EXPECT_FALSE(run());
    // A record file that is missing: the program refuses (exit 3).
    EXPECT_FALSE(run("13"));
}

// After OK only the record's Remark and the record's own data folder may change; the other keys,
// the lock file and the folder's other files stay as they were.
TEST_F(Measuring, OkWritesOnlyTheRemarkAndTheDataFolder)
{
    const QByteArray lockBefore = tmp.read("data/DataBase/Firma/Measuring/12.BLK");
    sib.measuringScript("Action=OK\r\nLines=2\r\nLine1=Wand Nord|5|2,5||\r\nLine2=Fenster|1,2|1,5||2\r\n");
    ASSERT_TRUE(run());
    const IniFile rec(folder + "12.INI");
    // The areas are the product of the line's two sizes and its count: 5 × 2,5 = 12,50 and 1,2 ×
    // 1,5 × 2 = 3,60. An empty count field counts as one, and lines are joined with the escaped CR
    // LF.
    EXPECT_EQ(rec.readString("Data", "Remark", ""),
              QString::fromUtf8("Aufmaß mit 2 Positionen<#13><#10>Wand Nord: 12,50 m²<#13><#10>Fenster: 3,60 m²"));
    EXPECT_EQ(rec.readString("TEdit", "OrderNumber", ""), "M20240517001");
    EXPECT_EQ(rec.readString("Data", "Firma", ""), "Holz & Co");
    EXPECT_EQ(rec.readString("Data", "CustomerID", ""), "3");
    EXPECT_EQ(rec.readString("Data", "LastChanged", ""), "17.05.2024 10:00:00");
    // The lock file is compared byte for byte with its state before the run.
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Measuring/12.BLK"), lockBefore);
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Measuring/BLOCKED.TXT"));
    const IniFile lines(folder + "12/Aufmass.ini");
    EXPECT_EQ(lines.readInteger("Lines", "Count", 0), 2);
    // The count field "2" of the second line is stored as given.
    EXPECT_EQ(lines.readString("Line2", "Anzahl", ""), "2");
}

// A linked "Aufmass.ini" or record file is refused: the link's target outside the data folder stays as
// it was, and the program ends with its file error.
TEST_F(Measuring, LinkedDataOrRecordFileIsNeverWrittenThrough)
{
    sib.measuringScript("Action=OK\r\nLines=1\r\nLine1=Wand|4|2||\r\n");
    tmp.write("fremd/liste.ini", "[Lines]\r\nCount=0\r\n");
    // The record's data folder is created first so that the link can take the place of its
    // Aufmass.ini.
    QDir().mkpath(folder + "12");
    ASSERT_TRUE(QFile::link(tmp.file("fremd/liste.ini"), folder + "12/Aufmass.ini"));
    EXPECT_FALSE(run());
    // The link's target keeps its exact bytes, and the record gets no Remark either.
    EXPECT_EQ(tmp.read("fremd/liste.ini"), "[Lines]\r\nCount=0\r\n");
    EXPECT_FALSE(IniFile(folder + "12.INI").valueExists("Data", "Remark"));

    tmp.write("fremd/satz.ini", "[Data]\r\nFirma=Fremd\r\n");
    // A record file that is itself a link is refused in the same way.
    ASSERT_TRUE(QFile::link(tmp.file("fremd/satz.ini"), folder + "14.INI"));
    EXPECT_FALSE(run("14"));
    EXPECT_EQ(tmp.read("fremd/satz.ini"), "[Data]\r\nFirma=Fremd\r\n");
}

TEST_F(Measuring, RefusedIdStartsNothingAndMissingProgramNamesIt)
{
    // The refused id throws before any start, so the call log stays empty.
    EXPECT_THROW(run("12;rm"), ZError);
    EXPECT_TRUE(sib.measuringCalls().isEmpty());
    try {
        // A missing program is reported with its path.
        RunMeasuringProgram(tmp.file("fehlt/Zolmar64Measuring"), folder, local, "12");
        FAIL() << "no error";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains(tmp.file("fehlt/Zolmar64Measuring"))) << e.text().toStdString();
    }
}

// --- The sibling programs on a full disk ---------------------------------------------------------

// On a disk that takes no more bytes (the tests' size limit, which the programs inherit) the mail
// program cannot write its message and the measuring program cannot store its lines: each ends with
// its write error and names the cause in German, not in the system's English.
TEST(SiblingPrograms, AFullDiskIsNamedInGermanWithItsCause)
{
    TempFolder tmp;
    SiblingEnvironment sib(tmp);
    // About 4.6 KB, which is more than the 2000-byte limit allows a file to hold.
    tmp.write("Angebot.pdf", pdfBytes() + QByteArray(4000, 'x'));  // larger than the room left
    tmp.write("data/DataBase/Firma/Measuring/12.INI", "[TEdit]\r\nOrderNumber=M20240517001\r\n");
    QString lines = QStringLiteral("Action=OK\r\nLines=60\r\n");
    // Sixty lines of about 40 bytes each make a data file well past 2000 bytes.
    for (int i = 1; i <= 60; ++i)
        lines += QStringLiteral("Line%1=Wand Nummer %1 im Erdgeschoss|4|2,5||1\r\n").arg(i);
    sib.measuringScript(lines);
    const struct {
        const char* what;
        QString program;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"mail program", program(MailProgramName),
         {MailHandOverArgument({"a@b.de", "Ihr Angebot", "Anbei.", tmp.file("Angebot.pdf")})}, MailExitWriteError},
        {"measuring program", program(MeasuringProgramName),
         {MeasuringCommand, tmp.file("data/DataBase/Firma/Measuring/"), tmp.file("local/Firma/"), "12"},
         4 /* lock or file error */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QProcess is used directly instead of RunProgramAndWait so that the program's standard
        // error can be read.
        QProcess p;
        {
            // The limit holds only in this scope. It is in force when the program starts, so the
            // program inherits it, and it is lifted before the checks below write or read
            // anything.
            testsupport::FileSizeLimit full(2000);
            p.start(c.program, c.args);
            ASSERT_TRUE(p.waitForFinished(30000));
        }
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString said = QString::fromUtf8(p.readAllStandardError());
        // EFBIG is the error for writing past the file size limit; its German text must appear in
        // what the program said.
        EXPECT_TRUE(said.contains(systemErrorText(EFBIG))) << said.toStdString();
        EXPECT_EQ(testsupport::englishSystemTextIn(said), QString()) << said.toStdString();
    }
    // Neither program may leave a partial file behind.
    EXPECT_TRUE(sib.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.file("data/DataBase/Firma/Measuring/12/Aufmass.ini")));
}

// --- Version information -----------------------------------------------------------------------

TEST(VersionInfo, TableDefaultsCutsAndTheProgramsOwnFile)
{
    // A file without version data gives "<>" for every entry.
    const VersionInfo none = GetVersionInfo("/etc/hostname");
    for (const QString& t : none)
        EXPECT_EQ(t, "<>");
    // The table is read as key/value pairs. CompanyName fills entry 0, the missing entry 1 keeps
    // "<>", and the 200-character FileVersion in entry 2 is cut to 127 characters.
    const VersionInfo part = VersionInfoFromTable({"CompanyName", "Z", "FileVersion", QString(200, 'x')});
    EXPECT_EQ(part[0], "Z");
    EXPECT_EQ(part[1], "<>");
    EXPECT_EQ(part[2].size(), 127);
    // The running test program's own entries carry the program version and, in entry 6, the
    // program name.
    const VersionInfo own = GetVersionInfo(QCoreApplication::applicationFilePath());
    EXPECT_EQ(own[2], platform::programVersion());
    EXPECT_EQ(own[6], "Zolmar64");
}
