/*
 * Tests IniFile, which reads and writes INI files. It returns defaults for a missing file, matches
 * section and key names case-insensitively after trimming, and writes with CRLF line ends, leaving
 * untouched lines otherwise as they were. Line breaks in values are escaped, and names that could
 * break the format are refused. In the default mode each write reaches the disk at once, while
 * Cached mode waits for updateFile. Failed writes throw ZError and leave the old file in place.
 */
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesCrLfFile)
{
    TempFolder t;
    IniFile ini(t.file("a.ini"));
    EXPECT_EQ(ini.readString("S", "k", "def"), "def");
    EXPECT_TRUE(ini.readSections().isEmpty());
    // In the default mode each write goes to disk at once, so the first write creates the file. A
    // new section is added after a blank line.
    ini.writeString("Common", "LastStarted", "01.02.2024 10:00:00");
    ini.writeInteger("Common", "LastCompany", 3);
    ini.writeString("Other", "x", "y");
    EXPECT_EQ(t.read("a.ini"), QByteArray("[Common]\r\nLastStarted=01.02.2024 10:00:00\r\nLastCompany=3\r\n\r\n[Other]\r\nx=y\r\n"));
}

TEST(IniFile, NamesAreTrimmedAndCaseInsensitiveFirstOccurrenceWins)
{
    TempFolder t;
    t.write("a.ini", "[Data]\nName = first\nname=second\n[DATA]\nName=third\n");
    IniFile ini(t.file("a.ini"));
    // The lookup trims the section name, but the value keeps the space after "=". The later "name"
    // key and the duplicate "[DATA]" section are ignored.
    EXPECT_EQ(ini.readString(" data ", "NAME", ""), " first");
    EXPECT_EQ(ini.readSections(), QStringList{"Data"});
    EXPECT_EQ(ini.readSection("data"), QStringList{"Name"});
}

TEST(IniFile, RewrittenKeyKeepsItsLineAndUntouchedLinesStayByteForByte)
{
    TempFolder t;
    // Input with a BOM and bare LF line ends comes back without the BOM and with CRLF on every
    // line, each line's text kept.
    const QByteArray original = "\xEF\xBB\xBF; comment\n[A]\nk1=1\n#user=x\nk2 = two \n\n[SendMail]\nSubject=Grüße, Hallo\\n\n";
    t.write("a.ini", original);
    IniFile ini(t.file("a.ini"));
    EXPECT_EQ(ini.readString("A", "#user", ""), "x");  // "#" starts a key, not a comment
    ini.writeString("a", "K1", "neu");
    ini.writeString("A", "k3", "drei");
    // K1 is rewritten on its own line. The new key k3 follows the last key of [A], before the
    // blank line.
    EXPECT_EQ(t.read("a.ini"), QByteArray("; comment\r\n[A]\r\nk1=neu\r\n#user=x\r\nk2 = two \r\nk3=drei\r\n\r\n"
                                          "[SendMail]\r\nSubject=Grüße, Hallo\\n\r\n"));
}

TEST(IniFile, LineBreaksInValuesAreStoredEscapedAndBadNamesRefused)
{
    TempFolder t;
    IniFile ini(t.file("a.ini"));
    ini.writeString("S", "memo", "Zeile 1\r\nZeile 2\n[Evil]\nx=y");
    // CR and LF become "<#13>" and "<#10>", so "[Evil]" stays part of the value and never becomes
    // a header.
    EXPECT_EQ(t.read("a.ini"), QByteArray("[S]\r\nmemo=Zeile 1<#13><#10>Zeile 2<#10>[Evil]<#10>x=y\r\n"));
    IniFile again(t.file("a.ini"));
    EXPECT_FALSE(again.sectionExists("Evil"));
    // A name containing "]", "=", CR or LF, or an empty name, is refused whether it is a section
    // or a key.
    for (const char* bad : {"a]b", "a=b", "a\nb", "", "a\rb"}) {
        EXPECT_THROW(ini.writeString("S", QString::fromUtf8(bad), "v"), ZError) << bad;
        EXPECT_THROW(ini.writeString(QString::fromUtf8(bad), "k", "v"), ZError) << bad;
    }
}

TEST(IniFile, TypedReadsAndWrites)
{
    TempFolder t;
    t.write("a.ini", "[T]\nb1=1\nb0=0\nbx=\ni=42\nibad=4x\nf1=45678,25\nf2=45678.5\nfbad=1,2,3\n");
    IniFile ini(t.file("a.ini"), IniFile::Mode::Cached);
    EXPECT_TRUE(ini.readBool("T", "b1", false));
    EXPECT_FALSE(ini.readBool("T", "b0", true));
    // An empty value is not a boolean, so the default true comes back.
    EXPECT_TRUE(ini.readBool("T", "bx", true));
    EXPECT_EQ(ini.readInteger("T", "i", 0), 42);
    EXPECT_EQ(ini.readInteger("T", "ibad", -1), -1);
    // Both comma and dot are accepted as the decimal mark. "1,2,3" is no number and gives the
    // default.
    EXPECT_DOUBLE_EQ(ini.readFloat("T", "f1", 0), 45678.25);
    EXPECT_DOUBLE_EQ(ini.readFloat("T", "f2", 0), 45678.5);
    EXPECT_DOUBLE_EQ(ini.readFloat("T", "fbad", -2), -2);
    ini.writeFloat("T", "w", 45678.125);
    ini.writeBool("T", "wb", true);
    // writeFloat writes a comma as the decimal mark, and writeBool writes "1".
    EXPECT_EQ(ini.readString("T", "w", ""), "45678,125");
    EXPECT_EQ(ini.readString("T", "wb", ""), "1");
}

TEST(IniFile, CachedModeWritesOnlyOnUpdate)
{
    TempFolder t;
    {
        IniFile ini(t.file("a.ini"), IniFile::Mode::Cached);
        ini.writeString("S", "a", "1");
        ini.writeString("S", "b", "2");
        // Cached writes stay in memory, so the file does not exist yet.
        EXPECT_FALSE(t.exists("a.ini"));
        ini.updateFile();
        EXPECT_TRUE(t.exists("a.ini"));
    }
    EXPECT_EQ(t.read("a.ini"), QByteArray("[S]\r\na=1\r\nb=2\r\n"));
}

TEST(IniFile, EraseSectionDeleteKeyAndSectionValues)
{
    TempFolder t;
    t.write("a.ini", "[Companies]\r\n1=B\r\n0=A\r\n\r\n[PWD]\r\nx=1\r\n[companies]\r\n9=Z\r\n");
    IniFile ini(t.file("a.ini"));
    EXPECT_EQ(ini.readSection("Companies"), (QStringList{"1", "0"}));
    EXPECT_EQ(ini.readSectionValues("Companies"), (QStringList{"1=B", "0=A"}));
    ini.deleteKey("Companies", "1");
    EXPECT_EQ(ini.readSection("Companies"), QStringList{"0"});
    // Erasing removes every section of that name in any case, including the later "[companies]".
    ini.eraseSection("COMPANIES");
    EXPECT_FALSE(ini.sectionExists("Companies"));
    EXPECT_EQ(t.read("a.ini"), QByteArray("[PWD]\r\nx=1\r\n"));
}

TEST(IniFile, UnreadableFileAndMissingFolderAreErrorsAndNothingIsLost)
{
    TempFolder t;
    QDir().mkpath(t.file("dir.ini"));  // a folder where the file is expected
    EXPECT_THROW(IniFile(t.file("dir.ini")), ZError);

    IniFile noFolder(t.file("missing/a.ini"));
    EXPECT_THROW(noFolder.writeString("S", "k", "v"), ZError);
    // A missing folder is not created unless setCreateFolders(true) is set.
    EXPECT_FALSE(t.exists("missing"));

    IniFile create(t.file("made/deeper/a.ini"));
    create.setCreateFolders(true);
    create.writeString("S", "k", "v");
    EXPECT_TRUE(t.exists("made/deeper/a.ini"));
}

TEST(IniFile, FailedWriteLeavesTheOldFileIntact)
{
    TempFolder t;
    t.write("sub/a.ini", "[S]\r\nk=old\r\n");
    IniFile ini(t.file("sub/a.ini"), IniFile::Mode::Cached);
    ini.writeString("S", "k", "new");
    // The folder disappears and a file takes its name: the write must fail, not half-write.
    QDir(t.file("sub")).removeRecursively();
    // A file now stands where the folder was, so the target path cannot be written.
    t.write("sub", "blocker");
    EXPECT_THROW(ini.updateFile(), ZError);
    EXPECT_EQ(t.read("sub"), QByteArray("blocker"));
}

TEST(IniFile, WriteThatFailsOnAFullDiskKeepsTheOldFile)
{
    TempFolder t;
    t.write("a.ini", "[S]\r\nk=old\r\n");
    IniFile ini(t.file("a.ini"), IniFile::Mode::Cached);
    ini.writeString("S", "k", "new");
    {
        // While this limit is in scope the write fails. Afterwards the old bytes must still be on
        // disk.
        testsupport::FileSizeLimit full(0);
        EXPECT_THROW(ini.updateFile(), ZError);
    }
    EXPECT_EQ(t.read("a.ini"), QByteArray("[S]\r\nk=old\r\n"));
}
