#pragma once
#include <QString>

// Names and passwords: the allowed characters, trimming, the stored forms of a password.
//
// A password is stored as a salted Argon2id hash ("$argon2id$..."). Files written by earlier
// versions hold the password as upper-case hexadecimal text of its UTF-8 bytes; that form is still
// accepted and is replaced by a hash as soon as the password has been entered correctly.

// Characters allowed in user names, passwords and company names (backspace for editing).
extern const QString AllowedNameChars;
constexpr int MaxNameLength = 32;
constexpr int MinPasswordLength = 6;
// The master password as delivered, accepted with the user name ADMINISTRATOR and for the rights
// panel unless the setting in the shared file replaces it. Only its hash is kept in the program.
extern const QString DefaultMasterPasswordHash;

// Drops blanks and control characters at both ends.
QString trimName(const QString& s);
// Upper case code point by code point (German letters included, "ß" stays one letter).
QString upperName(const QString& s);
// True when the trimmed name, upper-cased, is "ADMINISTRATOR".
bool isAdministratorName(const QString& name);
// True when every character is one of AllowedNameChars (backspace excluded) and there are at most
// 32 of them.
bool consistsOfNameChars(const QString& s);

// The old stored form.
QString StrToHex(const QString& s);
QString HexToStr(const QString& hex);
// A value of upper-case hexadecimal digits only (the empty value included).
bool isOldHexForm(const QString& stored);
bool isPasswordHash(const QString& stored);

// A new salted Argon2id hash of `password` (as given; callers pass the trimmed entry).
// Throws ZError when the hash cannot be made.
QString hashPassword(const QString& password);
// Does the trimmed entry match the stored value (hash or old hexadecimal form)? An old value
// matches when its decoded text, trimmed, equals the entry; so an empty old value matches an
// empty entry. Any other stored value matches nothing.
bool storedPasswordMatches(const QString& stored, const QString& trimmedEntry);
// The stored value should be rewritten as a fresh hash (old form, or a hash with weaker settings).
bool storedPasswordNeedsRehash(const QString& stored);

// The master password setting: section "Common", key "MasterPassword" of the shared "DEFAULTS.INI",
// stored as a hash. While it holds no hash, the delivered master password (DefaultMasterPasswordHash)
// counts.
namespace masterpassword {
extern const char* const Section;
extern const char* const Key;
// Does the trimmed entry equal the master password? Read errors throw ZError.
bool matches(const QString& sharedIniFile, const QString& trimmedEntry);
// Stores the hash of the trimmed password as the new master password.
void replace(const QString& sharedIniFile, const QString& newPassword);
} // namespace masterpassword
