/*
 * Runs the login and the password prompts: loginUser decides whether a login is needed, repeats
 * loginRound until one is accepted, remembers the name locally and puts the user's rights into the
 * shared sessionRights(). A password is checked against the user's stored one in UsersStore and,
 * for the administrator name or the rights panel, against the master password. A std::exception
 * from the files is shown as a plain message and counts as no match, so the dialogs carry on.
 */
#include "core/users/Login.h"

#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/UiPorts.h"
#include "core/users/Passwords.h"

namespace logintext {
const char* const Unknown = "User oder Passwort sind unbekannt!";
const char* const InvalidPassword = "Das eingegebene Passwort ist ungültig!";
const char* const TooShort = "Das Passwort muss mindestens sechs Zeichen lang sein!";
const char* const PleaseConfirm = "Bitte bestätigen Sie das Passwort!";
const char* const AdminNotDeletable = "Der Administrator kann nicht gelöscht werden!";
const char* const NameEmpty = "Bitte geben Sie einen Namen ein!";
QString nameReserved(const QString& name)
{
    return QStringLiteral("Der Name \"%1\" ist dem Programm vorbehalten und kann nicht vergeben werden!")
        .arg(trimName(name));
}
} // namespace logintext

namespace {

void showError(const std::exception& e) { ui::messages().plainMessage(errorText(e)); }

bool askText(const QString& caption, const QString& label, const QString& def, bool masked, QString& entered)
{
    entered.clear();
    return ui::stringInput().execute(caption, label, def, MaxNameLength, AllowedNameChars, masked, entered);
}

// One round of the login dialogs; true when the entry is accepted.
bool loginRound(const UserFiles& files, QString& name)
{
    // The last accepted name is the default; an unreadable local file leaves it empty and the
    // round goes on.
    QString lastUser;
    try {
        IniFile local(files.localIni);
        lastUser = local.readString(QStringLiteral("User"), QStringLiteral("LastUser"), QString());
    } catch (const std::exception& e) {
        showError(e);
    }

    QString password;
    name.clear();
    QString entered;
    // The password is asked only after a name; cancelling either dialog leaves it empty, which
    // refuses the round below.
    if (askText(QStringLiteral("Benutzer / Benutzerin"), QStringLiteral("Der Name:"), lastUser, false, entered)) {
        name = entered;
        if (askText(QStringLiteral("Das Passwort für den Zugriff"), QStringLiteral("Das Passwort:"), QString(), true,
                    entered))
            password = entered;
    }

    const QString pw = trimName(password);
    // An empty trimmed password is refused before any lookup, so no stored form can match an empty
    // entry here.
    if (pw.isEmpty())
        return false;
    try {
        if (!name.isEmpty() && UsersStore(files.sharedIni).checkPassword(name, pw))
            return true;
    } catch (const std::exception& e) {
        showError(e);
    }
    // Any spelling of ADMINISTRATOR, padded or in other letter case, also gets the master
    // password, including after a failed or refused store lookup.
    if (isAdministratorName(name)) {
        try {
            return masterpassword::matches(files.sharedIni, pw);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    return false;
}

} // namespace

std::optional<LoginResult> loginUser(const UserFiles& files, int maxRounds)
{
    // Full rights unless a login says otherwise; an unreadable store gives no users, so no login
    // is asked.
    sessionRights() = RightSet::all(true);
    LoginResult result;

    QStringList users;
    try {
        users = UsersStore(files.sharedIni).userNames();
    } catch (const std::exception& e) {
        showError(e);
    }
    if (users.size() < 2) {
        result.rights = sessionRights();
        return result;
    }

    result.asked = true;
    QString name;
    // Example, maxRounds 3: three refused rounds each show the unknown message and the third
    // returns nothing; with 0 only an accepted round ends the loop.
    for (int round = 1;; ++round) {
        // Reset each round so a refused round leaves no rights behind.
        sessionRights() = RightSet::all(true);
        if (loginRound(files, name))
            break;
        ui::messages().showMessage(QString::fromUtf8(logintext::Unknown));
        if (maxRounds > 0 && round >= maxRounds)
            return std::nullopt;
    }

    // A failed write is shown but the login still succeeds.
    try {
        IniFile local(files.localIni);
        local.setCreateFolders(true);
        local.writeString(QStringLiteral("User"), QStringLiteral("LastUser"), name);
    } catch (const std::exception& e) {
        showError(e);
    }

    result.userName = name;
    if (isAdministratorName(name)) {
        sessionRights() = RightSet::all(true);
    } else {
        // A missing key means no right; a file that cannot be read leaves no right either.
        sessionRights() = RightSet::all(false);
        try {
            sessionRights() = UsersStore(files.sharedIni).readRights(name, false);
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    result.rights = sessionRights();
    return result;
}

bool askRightsPanelPassword(const UserFiles& files)
{
    QString entered;
    if (!askText(QStringLiteral("Das Passwort für die Zugriffssteuerung"), QStringLiteral("Das Passwort:"), QString(),
                 true, entered))
        return false;
    const QString pw = trimName(entered);
    try {
        // The administrator's stored password is tried first, then the master password; an error
        // in one still lets the other be tried.
        if (UsersStore(files.sharedIni).checkPassword(QLatin1String(AdministratorKey), pw))
            return true;
    } catch (const std::exception& e) {
        showError(e);
    }
    try {
        if (masterpassword::matches(files.sharedIni, pw))
            return true;
    } catch (const std::exception& e) {
        showError(e);
    }
    ui::messages().showMessage(QString::fromUtf8(logintext::InvalidPassword));
    return false;
}

bool changeMasterPassword(const UserFiles& files)
{
    QString entered;
    if (!askText(QStringLiteral("Neues Master-Passwort"), QStringLiteral("Das Passwort:"), QString(), true, entered))
        return false;
    const QString pw = trimName(entered);
    // Counts the trimmed entry: "  abcde  " has five characters and is refused.
    if (pw.size() < MinPasswordLength) {
        ui::messages().showMessage(QString::fromUtf8(logintext::TooShort));
        return false;
    }
    QString repeated;
    if (!askText(QStringLiteral("Master-Passwort wiederholen"), QStringLiteral("Passwort wiederholen:"), QString(),
                 true, repeated)) {
        ui::messages().showMessage(QString::fromUtf8(logintext::PleaseConfirm));
        return false;
    }
    if (trimName(repeated) != pw) {
        ui::messages().showMessage(QString::fromUtf8(logintext::InvalidPassword));
        return false;
    }
    try {
        // replace checks the length again; a failure to hash or write is shown and reported as not
        // stored.
        masterpassword::replace(files.sharedIni, pw);
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    return true;
}
