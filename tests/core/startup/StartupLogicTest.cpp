/*
 * Tests the startup logic. readStartupSettings reads the per-user (or, in portable mode,
 * program-side) DEFAULTS.INI, rewrites its LastStarted line, follows PathToDataBase to a shared
 * settings file, and returns the paths, the company list and the remembered company, or exit code
 * 255 with an error text. The StartupSettings fixture gives every test an Environment rooted in
 * its own TempFolder, where "xdg" stands for the per-user folder and "prog" for the program's
 * folder. Argument parsing and the per-user folder are tested apart from the fixture.
 */
#include "core/startup/StartupLogic.h"

#include "support/StartupTestEnvironment.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

class StartupSettings : public ::testing::Test {
protected:
    // The Environment is made anew on each call from tmp's current path, so it follows tmp after a
    // swap.
    startup::Environment env() const { return testEnvironment(tmp.path()); }
    // Writes the local settings file of the per-user folder (also the default shared file).
    void writeDefaults(const QByteArray& content) const { tmp.write("xdg/Zolmar64/SysData/DEFAULTS.INI", content); }

    // Every file below the temporary folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(tmp.path().size());
        files.sort();
        return files;
    }

    TempFolder tmp;
};

TEST_F(StartupSettings, FirstRunCreatesOnlyTheLocalDefaultsWithLastStarted)
{
    const startup::Result r = startup::readStartupSettings(env());
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    // The first run writes only the local defaults file and makes no other folder or file.
    EXPECT_EQ(allFiles(), QStringList{"xdg/Zolmar64/SysData/DEFAULTS.INI"});
    EXPECT_EQ(tmp.read("xdg/Zolmar64/SysData/DEFAULTS.INI"), "[Common]\r\nLastStarted=07.03.2026 09:05:03\r\n");
    EXPECT_FALSE(r.portableMode);
    EXPECT_EQ(r.localSysDataPath, tmp.path() + "xdg/Zolmar64/SysData/");
    EXPECT_EQ(r.dataPath, tmp.path() + "xdg/Zolmar64/");
    // With no companies in any file, the list holds only "Standard".
    EXPECT_EQ(r.companyList.companies, QStringList{"Standard"});
    EXPECT_EQ(r.companyIndex, 0);
}

TEST_F(StartupSettings, PortableModeKeepsEverythingBesideTheProgram)
{
    startup::Environment e = env();
    // A program on a removable drive switches to portable mode, so every path moves below the
    // program's folder.
    e.programOnRemovableDrive = true;
    const startup::Result r = startup::readStartupSettings(e);
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    EXPECT_TRUE(r.portableMode);
    EXPECT_EQ(r.localSysDataPath, tmp.path() + "prog/Zolmar64/SysData/");
    EXPECT_EQ(r.dataPath, tmp.path() + "prog/Zolmar64/");
    EXPECT_EQ(allFiles(), QStringList{"prog/Zolmar64/SysData/DEFAULTS.INI"});
}

TEST_F(StartupSettings, RewritesLastStartedInPlaceAndKeepsTheOtherLines)
{
    writeDefaults("[User]\r\nLastUser=Anna\r\n\r\n[Common]\r\nLastStarted=01.01.2020 00:00:00\r\nLastCompany=0\r\n");
    ASSERT_TRUE(startup::readStartupSettings(env()).ok());
    // The file is rewritten in place: only the LastStarted value changes, while the other
    // sections, the blank line and the key order stay as they were.
    EXPECT_EQ(tmp.read("xdg/Zolmar64/SysData/DEFAULTS.INI"),
              "[User]\r\nLastUser=Anna\r\n\r\n[Common]\r\nLastStarted=07.03.2026 09:05:03\r\nLastCompany=0\r\n");
}

TEST_F(StartupSettings, CompaniesInFileOrderWithStandardLastAndTheRememberedPosition)
{
    struct Case {
        const char* companies;
        const char* lastCompany;  // nullptr: key missing
        QStringList expected;
        int index;
    };
    // Companies come in the file's line order, not key order: "1=B" before "0=A" gives B, A.
    // "Standard" is always last, and LastCompany indexes the whole list including it; a missing,
    // out-of-range, negative or non-numeric value falls back to 0.
    const Case cases[] = {
        {"0=A\r\n1=B\r\n", "2", {"A", "B", "Standard"}, 2},
        {"1=B\r\n0=A\r\n", "1", {"B", "A", "Standard"}, 1},
        {"0=A\r\n1=B\r\n", nullptr, {"A", "B", "Standard"}, 0},
        {"0=A\r\n1=B\r\n", "3", {"A", "B", "Standard"}, 0},   // outside the list: first entry
        {"0=A\r\n1=B\r\n", "-1", {"A", "B", "Standard"}, 0},
        {"0=A\r\n1=B\r\n", "zwei", {"A", "B", "Standard"}, 0},
        {"", "0", {"Standard"}, 0},
    };
    for (const Case& c : cases) {
        QByteArray ini = "[Common]\r\n";
        if (c.lastCompany)
            ini += QByteArray("LastCompany=") + c.lastCompany + "\r\n";
        ini += QByteArray("\r\n[Companies]\r\n") + c.companies;
        // writeDefaults overwrites the same file, so each case starts from only its own content.
        writeDefaults(ini);
        const startup::Result r = startup::readStartupSettings(env());
        ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
        EXPECT_EQ(r.companyList.companies, c.expected) << c.companies << " / " << (c.lastCompany ? c.lastCompany : "-");
        EXPECT_EQ(r.companyIndex, c.index) << c.companies << " / " << (c.lastCompany ? c.lastCompany : "-");
    }
}

TEST_F(StartupSettings, CompanyNamesThatCannotBeFolderNamesAreSkipped)
{
    // Expected results: a path, an empty name, a 33-character name, "Café" and a name with a slash
    // are rejected, while "Bäcker" and "Nr 7 #2!" are kept. Rejected names are reported in file
    // order.
    writeDefaults("[Companies]\r\n0=Maler Meier\r\n1=../Fremd\r\n2=\r\n3=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\r\n"
                  "4=Bäcker\r\n5=Nr 7 #2!\r\n6=Café\r\n7=Süd/Ost\r\n");
    const startup::Result r = startup::readStartupSettings(env());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.companyList.companies, (QStringList{"Maler Meier", QString::fromUtf8("Bäcker"), "Nr 7 #2!", "Standard"}));
    EXPECT_EQ(r.companyList.rejected, (QStringList{"../Fremd", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456",
                                                   QString::fromUtf8("Café"), QString::fromUtf8("Süd/Ost")}));
}

TEST_F(StartupSettings, StoredDataFolderGetsItsSlashAndAnUnreachableOneCountsAsEmpty)
{
    tmp.write("daten/SysData/DEFAULTS.INI", "[Companies]\r\n0=Nord\r\n");
    // The stored folder has no trailing slash; the result must have one, and the companies are
    // read from the shared file below it.
    writeDefaults("[Common]\r\nPathToDataBase=" + (tmp.path() + "daten").toUtf8() + "\r\n");
    startup::Result r = startup::readStartupSettings(env());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.dataPath, tmp.path() + "daten/");
    EXPECT_EQ(r.companyList.companies, (QStringList{"Nord", "Standard"}));

    // A share that is gone: no error, no folder made for it, only "Standard".
    writeDefaults("[Common]\r\nPathToDataBase=" + (tmp.path() + "weg/share/").toUtf8() + "\r\n");
    r = startup::readStartupSettings(env());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.companyList.companies, QStringList{"Standard"});
    // Reading an unreachable folder must not create it.
    EXPECT_FALSE(tmp.exists("weg"));
}

TEST_F(StartupSettings, FailuresEndWithExitCode255AndTheirText)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* textPart;
    };
    // Expected failures: an empty, Windows-style, network or relative data folder, and a folder
    // standing where the local or the shared file should be. Each case expects a part of its input
    // in the error text.
    const Case cases[] = {
        {"empty data folder", [&] { writeDefaults("[Common]\r\nPathToDataBase=\r\n"); }, "PathToDataBase"},
        {"Windows path", [&] { writeDefaults("[Common]\r\nPathToDataBase=D:\\Daten\\\r\n"); }, "D:\\Daten\\"},
        {"network path", [&] { writeDefaults("[Common]\r\nPathToDataBase=\\\\server\\daten\r\n"); }, "server"},
        {"relative path", [&] { writeDefaults("[Common]\r\nPathToDataBase=daten/\r\n"); }, "daten/"},
        {"local file cannot be written",
         [&] { QDir().mkpath(tmp.path() + "xdg/Zolmar64/SysData/DEFAULTS.INI"); }, "DEFAULTS.INI"},
        {"shared file cannot be read",
         [&] {
             QDir().mkpath(tmp.path() + "daten/SysData/DEFAULTS.INI");
             writeDefaults("[Common]\r\nPathToDataBase=" + (tmp.path() + "daten/").toUtf8() + "\r\n");
         },
         "daten/SysData/DEFAULTS.INI"},
    };
    for (const Case& c : cases) {
        TempFolder fresh;
        // The lambdas use the fixture's tmp through this, so after the swap they prepare the fresh
        // folder, and the previous folder is removed when fresh goes out of scope.
        std::swap(tmp, fresh);  // each case on its own folder
        c.prepare();
        const startup::Result r = startup::readStartupSettings(env());
        EXPECT_EQ(r.exitCode, 255) << c.what;
        EXPECT_TRUE(r.errorText.contains(QString::fromUtf8(c.textPart))) << c.what << ": " << r.errorText.toStdString();
        // Even on failure, the local settings path is filled in.
        EXPECT_EQ(r.localSysDataPath, tmp.path() + "xdg/Zolmar64/SysData/") << c.what;
    }
}

TEST(StartupArguments, DebugOnlyForTheWholeFirstArgument)
{
    struct Case {
        QStringList args;
        bool debug;
    };
    // Only the first argument after the program name counts, and only if it is "debug" as a whole
    // word in any case; "DEBUG2", "-DEBUG", a later position and an empty list all give false.
    const Case cases[] = {
        {{"Zolmar64"}, false},          {{"Zolmar64", "DEBUG"}, true},   {{"Zolmar64", "debug"}, true},
        {{"Zolmar64", "Debug"}, true},  {{"Zolmar64", "DEBUG2"}, false}, {{"Zolmar64", "-DEBUG"}, false},
        {{"Zolmar64", "x", "DEBUG"}, false}, {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::debugModeFromArguments(c.args), c.debug) << c.args.join(' ').toStdString();
}

TEST(StartupFolders, PerUserFolderFollowsXdgDataHome)
{
    TempFolder tmp;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // The per-user folder is the program's folder below XDG_DATA_HOME, ending in a slash.
    qputenv("XDG_DATA_HOME", (tmp.path() + "share").toUtf8());
    EXPECT_EQ(startup::perUserFolder(), tmp.path() + "share/Zolmar64/");
    // The earlier value is put back so that later tests see the same environment.
    qputenv("XDG_DATA_HOME", old);
}

} // namespace
