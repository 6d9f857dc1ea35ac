/*
 * Reads and writes users, password hashes and rights in the shared settings file whose path the
 * store holds, opening a fresh IniFile in every call so that writes from other computers are seen.
 * Passwords are keys of section "PWD" named after the user, and rights are boolean keys in a
 * section named after the user. Each write first goes through prepareSharedFile, so a missing
 * "SysData" folder is created only under a data folder that exists. checkPassword compares the
 * entry with the stored value and upgrades an old form to a hash when it matches. deleteUser
 * collects its changes in a cached file and writes them in one go.
 */
#include "core/users/UsersStore.h"

#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/UiPorts.h"
#include "core/users/Passwords.h"

#include <QDir>
#include <QFileInfo>

const char* const PasswordSection = "PWD";
const char* const AdministratorKey = "Administrator";

UserFiles UserFiles::current()
{
    return {appState().dataPath + QStringLiteral("SysData/DEFAULTS.INI"),
            appState().localSysDataPath + QStringLiteral("DEFAULTS.INI")};
}

// The file lies in SysData, and the data folder is one level up. cdUp fails when there is no
// parent and exists() rejects a data folder that is not there, so folder creation stays off in
// both cases.
void prepareSharedFile(IniFile& ini)
{
    const QDir sysData = QFileInfo(ini.fileName()).absoluteDir();
    QDir dataFolder = sysData;
    if (dataFolder.cdUp() && dataFolder.exists())
        ini.setCreateFolders(true);
}

// The name is trimmed and case is ignored, so " pwd " counts as reserved as well as "PWD".
bool isReservedUserName(const QString& name)
{
    static const char* const reserved[] = {"PWD", "Companies", "Common", "User", "MessageAgain", "Administrator"};
    const QString t = trimName(name);
    for (const char* r : reserved)
        if (t.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList UsersStore::userNames() const
{
    IniFile ini(m_file);
    return ini.readSection(QLatin1String(PasswordSection));
}

QString UsersStore::storedPassword(const QString& name) const
{
    IniFile ini(m_file);
    return ini.readString(QLatin1String(PasswordSection), name, QString());
}

bool UsersStore::hasPassword(const QString& name) const
{
    IniFile ini(m_file);
    return !ini.readString(QLatin1String(PasswordSection), name, QString()).isEmpty();
}

// A wrong entry returns false before anything is written. The rehash is skipped for an empty
// entry, so a matching empty old value is never replaced by the hash of an empty string.
bool UsersStore::checkPassword(const QString& name, const QString& trimmedEntry) const
{
    const QString stored = storedPassword(name);
    if (!storedPasswordMatches(stored, trimmedEntry))
        return false;
    if (!trimmedEntry.isEmpty() && storedPasswordNeedsRehash(stored)) {
        // The password is right whatever happens to its new form: a shared file that cannot be
        // written now keeps the old form, and the next login tries again.
        try {
            savePassword(name, trimmedEntry);
        } catch (const std::exception& e) {
            ui::messages().plainMessage(errorText(e));
        }
    }
    return true;
}

// trimName is applied before hashing, so leading and trailing blanks never become part of the
// stored hash.
void UsersStore::savePassword(const QString& name, const QString& password) const
{
    const QString hash = hashPassword(trimName(password));
    IniFile ini(m_file);
    prepareSharedFile(ini);
    ini.writeString(QLatin1String(PasswordSection), name, hash);
}

// Each right is read in allRights() order from the user's own section. A missing key takes def, so
// a user without a section reads as all on or all off.
RightSet UsersStore::readRights(const QString& name, bool def) const
{
    IniFile ini(m_file);
    RightSet s;
    for (Right r : allRights())
        s.set(r, ini.readBool(name, rightKey(r), def));
    return s;
}

void UsersStore::writeRight(const QString& name, Right r, bool on) const
{
    IniFile ini(m_file);
    prepareSharedFile(ini);
    ini.writeBool(name, rightKey(r), on);
}

// In cached mode the key deletion and the section erase stay in memory until updateFile writes
// them both at the end.
void UsersStore::deleteUser(const QString& name) const
{
    IniFile ini(m_file, IniFile::Mode::Cached);
    ini.deleteKey(QLatin1String(PasswordSection), name);
    if (!isReservedUserName(name))
        ini.eraseSection(name);
    ini.updateFile();
}
