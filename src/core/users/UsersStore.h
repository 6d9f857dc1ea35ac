#pragma once
#include "core/users/UserRights.h"

#include <QString>
#include <QStringList>

class IniFile;

// The two settings files the login works with.
struct UserFiles {
    QString sharedIni;  // data folder + "SysData/DEFAULTS.INI": users, passwords, rights, companies
    QString localIni;   // local settings folder + "DEFAULTS.INI": "LastUser", "LastCompany"
    // The files of the program state (appState()).
    static UserFiles current();
};

// Lets a write to the shared file create its "SysData" folder, but only when the data folder
// itself exists: an unreachable share must not be created on the local disk.
void prepareSharedFile(IniFile& ini);

// User names that would collide with the file's own sections or with the built-in administrator.
bool isReservedUserName(const QString& name);
extern const char* const PasswordSection;  // "PWD"
extern const char* const AdministratorKey; // "Administrator"

// Users, passwords and rights in the shared "DEFAULTS.INI". Every call opens the file anew (other
// computers write it too) and throws ZError on a read or write error.
class UsersStore {
public:
    explicit UsersStore(QString sharedIni) : m_file(std::move(sharedIni)) {}

    // Key names of section "PWD" in file order.
    QStringList userNames() const;
    // The stored value of a user's password key (empty when missing).
    QString storedPassword(const QString& name) const;
    bool hasPassword(const QString& name) const;
    // Does the trimmed entry match the user's stored password? (An empty entry matches only an
    // empty old value; the login refuses empty entries itself.) When it matches and the stored
    // value is of the old form, it is rewritten as a hash.
    bool checkPassword(const QString& name, const QString& trimmedEntry) const;
    // Stores the hash of the trimmed password.
    void savePassword(const QString& name, const QString& password) const;

    // The user's rights, each missing key read as `def`.
    RightSet readRights(const QString& name, bool def) const;
    // Writes one right of a user.
    void writeRight(const QString& name, Right r, bool on) const;
    // Deletes the password key and the rights section. A reserved name (left in the file by an
    // older version) loses its password key only, never the section of the same name.
    void deleteUser(const QString& name) const;

    const QString& fileName() const { return m_file; }

private:
    QString m_file;
};
