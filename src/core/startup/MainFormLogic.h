#pragma once
#include <QString>
#include <cstdint>

// Small pieces of the main window's work that need no widget.
namespace mainform {

// Kilobytes rounded to a whole number with "." between thousands and " KB" behind
// ("16.315.872 KB"), as the About tab shows memory.
QString formatKiloBytes(double kiloBytes);

// "; V" and the program version, added once behind the About text.
QString aboutVersionSuffix();

// The three texts of the serial-mail tab, as stored in section "SendMail" of a company's
// "CommonSettings.INI" under the names of their controls.
struct MailTexts {
    QString subject;
    QString testMail;
    QString body;  // line breaks as "\n"
};
// Reads the texts; each missing key keeps the text of `current`. The body's stored escapes
// "<#13>" and "<#10>" become line breaks again. Throws ZError when the file cannot be read.
MailTexts readMailTexts(const QString& commonSettingsFile, const MailTexts& current);

// The company's "CommonSettings.INI" below the data folder; throws ZError for a company name that
// cannot be a folder name.
QString commonSettingsFile(const QString& dataPath, const QString& company);

// The maker's page as the About tab's link opens it: the address, "?" and the program name.
QString makerPageUrl(const QString& address);

} // namespace mainform
