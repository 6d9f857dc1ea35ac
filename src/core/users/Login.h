#pragma once
#include "core/users/UserRights.h"
#include "core/users/UsersStore.h"

#include <optional>

// The login and the password that opens the rights panel. Both talk to the user only through
// ui::stringInput() and ui::messages().

struct LoginResult {
    QString userName;      // as entered (empty when no login was asked)
    bool asked = false;    // false: fewer than two users, everybody works with all rights
    RightSet rights;       // the rights now in sessionRights()
};

// The login: asked only when section "PWD" holds two or more users; repeated until a name and
// password are accepted (a cancelled dialog counts as a wrong entry). On success "LastUser" is
// written to the local file and the user's rights become the session's rights (all rights for
// ADMINISTRATOR). `maxRounds` > 0 gives up after that many refused rounds and returns nothing
// (for tests; the program passes 0 and never leaves without a login).
std::optional<LoginResult> loginUser(const UserFiles& files, int maxRounds = 0);

// Asks for the administrator password that opens the rights panel; true when it may open.
// Cancelled: false without a message. A wrong entry: the invalid-password message.
bool askRightsPanelPassword(const UserFiles& files);

// Replaces the master password: asks for the new one and its repetition (masked), at least six
// characters; stores its hash. True when stored.
bool changeMasterPassword(const UserFiles& files);

// Texts shown to the user.
namespace logintext {
extern const char* const Unknown;          // "User oder Passwort sind unbekannt!"
extern const char* const InvalidPassword;  // the invalid-password message (never with the entry)
extern const char* const TooShort;
extern const char* const PleaseConfirm;
extern const char* const AdminNotDeletable;
extern const char* const NameEmpty;
QString nameReserved(const QString& name);
} // namespace logintext
