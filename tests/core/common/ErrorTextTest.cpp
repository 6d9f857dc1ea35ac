#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

using testsupport::TempFolder;

namespace {

// The files of a folder, hidden ones too (a temporary left behind would show here).
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Every error number that a file operation on a local disk or a network share can meet reads in German:
// its own text, not the system's English one and not the fallback with the bare number.
TEST(SystemErrorText, EveryNumberAFileOperationMeetsHasItsGermanText)
{
    const struct {
        int number;
        const char* name;
        const char* word;  // a word the German text must hold
    } cases[] = {
        {ENOSPC, "ENOSPC", "Platz"},          {EDQUOT, "EDQUOT", "Kontingent"},
        {EACCES, "EACCES", "Zugriff"},        {EPERM, "EPERM", "nicht erlaubt"},
        {EROFS, "EROFS", "schreibgeschützt"}, {ENOENT, "ENOENT", "nicht vorhanden"},
        {ENOTDIR, "ENOTDIR", "kein Ordner"},  {EISDIR, "EISDIR", "Ordner"},
        {EEXIST, "EEXIST", "besteht bereits"}, {EIO, "EIO", "Ein-/Ausgabefehler"},
        {EBUSY, "EBUSY", "benutzt"},          {ETXTBSY, "ETXTBSY", "Programm"},
        {EMFILE, "EMFILE", "zu viele Dateien"}, {ENFILE, "ENFILE", "zu viele Dateien"},
        {ENAMETOOLONG, "ENAMETOOLONG", "zu lang"}, {ELOOP, "ELOOP", "Verweis"},
        {EFBIG, "EFBIG", "größer"},           {EXDEV, "EXDEV", "Datenträger"},
        {ENOTEMPTY, "ENOTEMPTY", "nicht leer"}, {ETIMEDOUT, "ETIMEDOUT", "Netzfreigabe"},
        {ESTALE, "ESTALE", "Netzfreigabe"},   {EHOSTDOWN, "EHOSTDOWN", "Netzfreigabe"},
        {EHOSTUNREACH, "EHOSTUNREACH", "Netzfreigabe"}, {ENOTCONN, "ENOTCONN", "Netzfreigabe"},
        {ECONNRESET, "ECONNRESET", "Netzfreigabe"}, {ECONNABORTED, "ECONNABORTED", "Netzfreigabe"},
        {ENETDOWN, "ENETDOWN", "Netzwerk"},   {ENETUNREACH, "ENETUNREACH", "Netzwerk"},
        {EREMOTEIO, "EREMOTEIO", "Netzfreigabe"}, {EKEYEXPIRED, "EKEYEXPIRED", "Anmeldung"},
        {EINTR, "EINTR", "unterbrochen"},     {EAGAIN, "EAGAIN", "vorübergehend"},
        {ENOMEM, "ENOMEM", "Arbeitsspeicher"}, {EINVAL, "EINVAL", "ungültig"},
        {EOVERFLOW, "EOVERFLOW", "zu groß"},  {ENOLCK, "ENOLCK", "Dateisperren"},
        {ENOTSUP, "ENOTSUP", "nicht unterstützt"}, {ENOSYS, "ENOSYS", "nicht unterstützt"},
        {EMLINK, "EMLINK", "Verknüpfungen"},  {EUCLEAN, "EUCLEAN", "beschädigt"},
        {EBADF, "EBADF", "Dateizugriff"},     {ENXIO, "ENXIO", "Gerät"},
        {ENODEV, "ENODEV", "Gerät"},          {ENOMEDIUM, "ENOMEDIUM", "Datenträger"},
        {EILSEQ, "EILSEQ", "Zeichen"},        {EPIPE, "EPIPE", "Verbindung"},
        {ECANCELED, "ECANCELED", "abgebrochen"}, {ENOEXEC, "ENOEXEC", "Programm"},
        {E2BIG, "E2BIG", "zu lang"},          {EDEADLK, "EDEADLK", "Blockierung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = systemErrorText(c.number);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.word))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::number(c.number))) << text.toStdString();
        EXPECT_EQ(testsupport::englishSystemTextIn(text), QString()) << text.toStdString();
    }
    EXPECT_EQ(systemErrorText(ENOSPC), QString::fromUtf8("kein Platz mehr auf dem Datenträger"));
}

// A number without a text of its own keeps the number, in German words.
TEST(SystemErrorText, AnUnknownNumberKeepsItsNumber)
{
    for (int n : {123456, 4242, 0, -5}) {
        EXPECT_EQ(systemErrorText(n), QStringLiteral("Systemfehler Nummer %1").arg(n));
    }
}

// An error of the standard library that carries a system error number, and a lack of memory, reach
// the user in German as well.
TEST(SystemErrorText, ErrorsOfTheStandardLibraryReadInGerman)
{
    EXPECT_EQ(errorText(std::system_error(ENOSPC, std::generic_category())), systemErrorText(ENOSPC));
    EXPECT_EQ(errorText(std::system_error(EACCES, std::system_category(), "open")), systemErrorText(EACCES));
    EXPECT_EQ(errorText(std::filesystem::filesystem_error("remove_all", std::filesystem::path("/x"),
                                                          std::make_error_code(std::errc::read_only_file_system))),
              systemErrorText(EROFS));
    EXPECT_EQ(errorText(std::bad_alloc()), systemErrorText(ENOMEM));
    EXPECT_EQ(errorText(ZError(QStringLiteral("Eigener Text"))), QStringLiteral("Eigener Text"));
}

// A write that fails names its real cause in German, by the error number of the failing call, and
// leaves the old file whole and no temporary beside it: a full disk (the size limit of the tests), a
// folder in the file's place and a file in the folder's place. The INI class's message carries it.
TEST(AtomicFile, AFailedWriteNamesItsRealCauseInGerman)
{
    const struct {
        const char* what;
        const char* file;  // relative to the folder "w/"
        int number;
    } cases[] = {
        {"full disk", "a.ini", EFBIG},
        {"folder in the file's place", "ordner.ini", EISDIR},
        {"file in the folder's place", "datei/a.ini", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        t.write("w/a.ini", "[S]\r\nk=alt\r\n");
        QDir().mkpath(t.file("w/ordner.ini"));
        t.write("w/datei", "x");
        const QStringList before = filesIn(t.file("w"));
        const QByteArray data = "[S]\r\nk=" + QByteArray(200, 'n') + "\r\n";
        QString error;
        int number = -1;
        bool written;
        {
            testsupport::FileSizeLimit full(c.number == EFBIG ? 16 : 1 << 30);
            written = writeFileAtomically(t.file(QStringLiteral("w/") + c.file), data, &error, QString(), &number);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(error, systemErrorText(c.number));
        EXPECT_EQ(t.read("w/a.ini"), QByteArray("[S]\r\nk=alt\r\n"));
        EXPECT_EQ(filesIn(t.file("w")), before);

        if (c.number == EFBIG) {
            IniFile ini(t.file("w/a.ini"), IniFile::Mode::Cached);
            ini.writeString("S", "k", QString(200, 'n'));
            testsupport::FileSizeLimit full(16);
            try {
                ini.updateFile();
                ADD_FAILURE() << "written";
            } catch (const ZError& e) {
                EXPECT_TRUE(e.text().endsWith("kann nicht geschrieben werden: " + systemErrorText(EFBIG)))
                    << e.text().toStdString();
                EXPECT_EQ(testsupport::englishSystemTextIn(e.text()), QString()) << e.text().toStdString();
            }
        }
    }
}

// The streaming writer: whole or not at all, and the cause of a failure in German.
TEST(AtomicFile, TheStreamingWriterIsWholeOrNothing)
{
    TempFolder t;
    t.write("w/m.eml", "alt");
    {
        AtomicFileWriter out(t.file("w/m.eml"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write("Teil 1, "), 8);
        EXPECT_EQ(out.write("Teil 2"), 6);
        EXPECT_EQ(t.read("w/m.eml"), "alt");  // nothing in place before the commit
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(t.read("w/m.eml"), "Teil 1, Teil 2");
    EXPECT_EQ(filesIn(t.file("w")), QStringList{"m.eml"});

    {
        AtomicFileWriter out(t.file("w/m.eml"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        testsupport::FileSizeLimit full(16);
        EXPECT_EQ(out.write(QByteArray(100, 'x')), -1);
        EXPECT_EQ(out.errorNumber(), EFBIG);
        EXPECT_EQ(out.errorString(), systemErrorText(EFBIG));
        EXPECT_FALSE(out.commit());
    }
    {
        AtomicFileWriter dropped(t.file("w/m.eml"));  // never committed: its temporary goes
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.write("halb");
    }
    EXPECT_EQ(t.read("w/m.eml"), "Teil 1, Teil 2");
    EXPECT_EQ(filesIn(t.file("w")), QStringList{"m.eml"});

    AtomicFileWriter noFolder(t.file("fehlt/m.eml"));
    EXPECT_FALSE(noFolder.open(QIODevice::WriteOnly));
    EXPECT_EQ(noFolder.errorNumber(), ENOENT);
    EXPECT_EQ(noFolder.errorString(), systemErrorText(ENOENT));
}
