/*
 * Handles names and stored passwords: trimming and upper-casing for comparing names, the allowed
 * characters, the old hexadecimal form and libsodium Argon2id hashes. storedPasswordMatches and
 * storedPasswordNeedsRehash accept either stored form, and masterpassword reads or writes the hash
 * in the shared INI file, falling back to DefaultMasterPasswordHash. Each libsodium call is
 * preceded by ensureSodium.
 */
#include "core/users/Passwords.h"

#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/users/UsersStore.h"

#include <QByteArray>
#include <sodium.h>

// Backspace is appended only for editing in the input dialog; consistsOfNameChars rejects it in a
// value.
const QString AllowedNameChars = QStringLiteral(
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_ !?#") + QChar(8);
// The master password as delivered, kept only as its hash: the setting's value until the shared
// file stores another one.
const QString DefaultMasterPasswordHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$776PHWnmPbLXRsCgGTBNlw$iO28LLGYXjiq9vR97HmtVips57hlxgoKkzYUjEepN0E");

namespace {

// Moderate settings: a login must not keep the user waiting.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// sodium_init runs once and its result is kept, so after a failed start every call throws again
// without a retry.
void ensureSodium()
{
    static const int rc = sodium_init();
    if (rc < 0)
        throw ZError(QStringLiteral("Die Verschlüsselungsbibliothek konnte nicht gestartet werden."));
}

// Any other character counts as 0; isOldHexForm admits only these digits.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 0;
}

// Space and the control characters up to 32; other Unicode blanks stay.
bool isTrimmable(QChar c) { return c.unicode() <= 32; }

} // namespace

QString trimName(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmable(s[b]))
        ++b;
    while (e > b && isTrimmable(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString upperName(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // Working on UCS-4 upper-cases a surrogate pair as one code point; the one-to-one mapping
    // keeps "ß" from becoming "SS".
    for (const char32_t cp : s.toUcs4()) {
        const char32_t up = QChar::toUpper(cp);
        out += QString::fromUcs4(&up, 1);
    }
    return out;
}

bool isAdministratorName(const QString& name)
{
    return upperName(trimName(name)) == QLatin1String("ADMINISTRATOR");
}

bool consistsOfNameChars(const QString& s)
{
    if (s.size() > MaxNameLength)
        return false;
    for (QChar c : s)
        if (c.unicode() == 8 || !AllowedNameChars.contains(c))
            return false;
    return true;
}

// Example: "z" is byte 0x7A, toHex gives "7a", upper-cased "7A".
QString StrToHex(const QString& s) { return QString::fromLatin1(s.toUtf8().toHex().toUpper()); }

QString HexToStr(const QString& hex)
{
    QByteArray bytes;
    // "7A" gives 16*7+10 = 122, "z"; an odd last digit is dropped.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        bytes.append(char(16 * hexDigitValue(hex[i]) + hexDigitValue(hex[i + 1])));
    return QString::fromUtf8(bytes);
}

bool isOldHexForm(const QString& stored)
{
    for (QChar c : stored) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    // crypto_pwhash_str_alg writes a NUL-terminated string holding the salt and settings into this
    // buffer.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw ZError(QStringLiteral("Das Passwort konnte nicht verschlüsselt werden (zu wenig Speicher)."));
    return QString::fromLatin1(out);
}

bool storedPasswordMatches(const QString& stored, const QString& trimmedEntry)
{
    if (isPasswordHash(stored)) {
        ensureSodium();
        const QByteArray h = stored.toLatin1();
        const QByteArray pw = trimmedEntry.toUtf8();
        // The settings are read from the stored string itself, so a hash made with other limits
        // still verifies.
        return crypto_pwhash_str_verify(h.constData(), pw.constData(), size_t(pw.size())) == 0;
    }
    if (isOldHexForm(stored))
        return trimName(HexToStr(stored)) == trimmedEntry;
    return false;
}

bool storedPasswordNeedsRehash(const QString& stored)
{
    // Old-form and unknown values always need a hash; for a hash, libsodium compares its settings
    // with kOpsLimit and kMemLimit.
    if (!isPasswordHash(stored))
        return true;
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(h.constData(), kOpsLimit, kMemLimit) != 0;
}

namespace masterpassword {
const char* const Section = "Common";
const char* const Key = "MasterPassword";

bool matches(const QString& sharedIniFile, const QString& trimmedEntry)
{
    IniFile ini(sharedIniFile);
    const QString setting = ini.readString(QLatin1String(Section), QLatin1String(Key), QString());
    // An empty, old-form or other non-hash setting does not count; the delivered hash is checked
    // instead.
    return storedPasswordMatches(isPasswordHash(setting) ? setting : DefaultMasterPasswordHash, trimmedEntry);
}

void replace(const QString& sharedIniFile, const QString& newPassword)
{
    const QString pw = trimName(newPassword);
    // Checked again so no caller stores a shorter one; the hash is made before the file is
    // touched.
    if (pw.size() < MinPasswordLength)
        throw ZError(QStringLiteral("Das Passwort muss mindestens sechs Zeichen lang sein!"));
    const QString hash = hashPassword(pw);
    IniFile ini(sharedIniFile);
    prepareSharedFile(ini);
    ini.writeString(QLatin1String(Section), QLatin1String(Key), hash);
}
} // namespace masterpassword
