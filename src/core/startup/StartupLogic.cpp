/*
 * Works out the settings folder, the data folder and the company to start with, from an
 * Environment that systemEnvironment fills from the machine or a test fills itself.
 * readStartupSettings drives the rest. It picks the folders by the portable flag, stamps the local
 * DEFAULTS.INI, reads the data folder and the remembered company, and then reads the company list
 * from the shared DEFAULTS.INI in that data folder. Any std::exception on that path ends as exit
 * code 255 with its text in the Result instead of leaving the function.
 */
#include "core/startup/StartupLogic.h"

#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Platform.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"

#include <QStandardPaths>

namespace startup {

namespace {
const QString kDefaultsIni = QStringLiteral("DEFAULTS.INI");
const QString kCommon = QStringLiteral("Common");
const QString kStandard = QStringLiteral("Standard");

// An absolute path of this system. A Windows path copied over ("D:\Daten", "\\server\share") or a
// relative one would put the data somewhere below the working folder.
bool isAbsoluteFolder(const QString& path) { return path.startsWith(QLatin1Char('/')); }
} // namespace

QString perUserFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Zolmar64/");
}

Environment systemEnvironment()
{
    Environment env;
    env.programFolder = platform::programFolder();
    env.userDataFolder = perUserFolder();
    env.programOnRemovableDrive = platform::isOnRemovableDrive(env.programFolder);
    env.now = appClock().now();
    return env;
}

Folders startupFolders(const Environment& env, bool portable)
{
    Folders f;
    if (portable) {
        // programFolder has no trailing slash, so the literal starts with one.
        f.defaultDataPath = env.programFolder + QStringLiteral("/Zolmar64/");
    } else {
        f.defaultDataPath = withTrailingSlash(env.userDataFolder);
    }
    f.localSysDataPath = f.defaultDataPath + QStringLiteral("SysData/");
    return f;
}

bool debugModeFromArguments(const QStringList& arguments)
{
    // Only the first argument counts: "debug" and "Debug" match too, but a DEBUG in a later
    // position does not.
    return arguments.size() > 1 && arguments.at(1).toUpper() == QLatin1String("DEBUG");
}

bool isAllowedCompanyName(const QString& name)
{
    // The length is counted in UTF-16 code units, so each of the allowed characters counts as one.
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // German letters too: folder names are UTF-8 here.
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' ||
                        u == '_' || u == ' ' || u == '!' || u == '?' || u == '#' || u == u'ä' || u == u'ö' ||
                        u == u'ü' || u == u'Ä' || u == u'Ö' || u == u'Ü' || u == u'ß';
        if (!ok)
            return false;
    }
    return true;
}

CompanyList readCompanyList(const QString& dataPath)
{
    CompanyList list;
    const IniFile shared(dataPath + QStringLiteral("SysData/") + kDefaultsIni);
    const QString section = QStringLiteral("Companies");
    // Only the values count, not the keys. Each name is kept or rejected in file order, and
    // duplicates are kept as often as they occur.
    for (const QString& key : shared.readSection(section)) {
        const QString name = shared.readString(section, key, QString());
        if (isAllowedCompanyName(name))
            list.companies << name;
        else
            list.rejected << name;
    }
    // "Standard" is added last without the name check, so the list is never empty and
    // companyIndexFor here always gets a count of at least 1.
    list.companies << kStandard;
    return list;
}

int companyIndexFor(int remembered, int count)
{
    // With count 3, remembered 2 stays 2, while 3 or -1 gives 0.
    return (remembered >= 0 && remembered < count) ? remembered : 0;
}

Result readStartupSettings(const Environment& env)
{
    Result r;
    // A program on a removable drive runs portable: its settings and its default data folder lie
    // beside it.
    r.portableMode = env.programOnRemovableDrive;
    const Folders folders = startupFolders(env, r.portableMode);
    // This is set before the try, so a failure result still tells where the local settings are.
    r.localSysDataPath = folders.localSysDataPath;
    try {
        IniFile local(r.localSysDataPath + kDefaultsIni);
        local.setCreateFolders(true);
        // The write comes first and may create the file and its folders, so a first start leaves a
        // local DEFAULTS.INI behind even when a later step fails.
        local.writeString(kCommon, QStringLiteral("LastStarted"), formatDateTime(env.now));

        // The default data folder applies only when the key is missing; a key stored with an empty
        // value is an error, not the default.
        const QString stored = local.readString(kCommon, QStringLiteral("PathToDataBase"), folders.defaultDataPath);
        if (stored.isEmpty())
            throw ZError(QStringLiteral("In \"%1\" ist kein Datenordner (\"PathToDataBase\") eingetragen.")
                             .arg(local.fileName()));
        if (!isAbsoluteFolder(stored))
            throw ZError(QStringLiteral("Der Datenordner \"%1\" (\"PathToDataBase\" in \"%2\") ist kein vollständiger "
                                        "Pfad dieses Systems.")
                             .arg(stored, local.fileName()));
        // Every later path is built by appending to dataPath, which is why the trailing slash is
        // ensured.
        r.dataPath = withTrailingSlash(stored);
        const int remembered = local.readInteger(kCommon, QStringLiteral("LastCompany"), 0);

        r.companyList = readCompanyList(r.dataPath);
        // The index is checked against the list just read, which may be shorter than when the
        // company was remembered.
        r.companyIndex = companyIndexFor(remembered, int(r.companyList.companies.size()));
    } catch (const std::exception& e) {
        r.exitCode = 255;
        r.errorText = errorText(e);
    }
    return r;
}

} // namespace startup
