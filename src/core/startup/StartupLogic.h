#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// What the program does at start before any window work: where the settings live, which data
// folder and which company to use. No widgets here; the main window shows the results.
namespace startup {

// Everything the start-up takes from the machine, so that tests can put in their own.
struct Environment {
    QString programFolder;        // folder of the program file, without a trailing "/"
    QString userDataFolder;       // per-user folder of the program, ends with "/"
    bool programOnRemovableDrive = false;
    QDateTime now;                // for "LastStarted"
};

// The running machine: program folder, XDG data folder + "Zolmar64/", removable test, app clock.
Environment systemEnvironment();

// Per-user folder: the generic data location (XDG_DATA_HOME) + "/Zolmar64/".
QString perUserFolder();

struct Folders {
    QString localSysDataPath;  // local settings folder, ends with "/"
    QString defaultDataPath;   // default data folder (the parent of the local settings folder)
};
// Portable: program folder + "/Zolmar64/SysData/" and program folder + "/Zolmar64/";
// otherwise the per-user folder + "SysData/" and the per-user folder itself.
Folders startupFolders(const Environment& env, bool portable);

// True when the first command-line argument (arguments[1]; arguments[0] is the program) is "DEBUG"
// in any letter case.
bool debugModeFromArguments(const QStringList& arguments);

// Company names from the shared settings file are used as folder names: only digits, letters
// a-z and A-Z, the German letters ä ö ü Ä Ö Ü ß, "-", "_", blank, "!", "?" and "#", 1 to 32
// characters (so never a path separator, "." or "..").
bool isAllowedCompanyName(const QString& name);

struct CompanyList {
    QStringList companies;  // the valid names of section "Companies" in file order, then "Standard"
    QStringList rejected;   // names skipped because they are no allowed company name
};
// Reads section "Companies" of the shared "DEFAULTS.INI" (dataPath + "SysData/DEFAULTS.INI").
// A missing file (an unreachable data folder) gives "Standard" alone; a file that exists but cannot
// be read throws ZError.
CompanyList readCompanyList(const QString& dataPath);

// A remembered position outside the list selects the first entry.
int companyIndexFor(int remembered, int count);

struct Result {
    int exitCode = 0;          // 0: go on; 255: show `errorText` and end the program
    QString errorText;
    bool portableMode = false;
    QString localSysDataPath;  // set before any file is touched, also on failure
    QString dataPath;          // ends with "/"
    CompanyList companyList;
    int companyIndex = 0;      // entry of companyList.companies to select

    bool ok() const { return exitCode == 0; }
};

// The settings part of the start-up: writes "LastStarted" into the local "DEFAULTS.INI" (creating it
// and its folders), reads "PathToDataBase" and "LastCompany", and the company list of the shared
// file. Every failure gives exit code 255 with the error's text; nothing is thrown.
Result readStartupSettings(const Environment& env);

} // namespace startup
