/*
 * Builds small texts for the main window without widgets: a memory figure in kilobytes with
 * dot-separated thousands, the About version suffix and the maker's link. It also reads the
 * serial-mail texts from a company's settings file, whose path commonSettingsFile builds. The
 * functions share no state and may be called in any order.
 */
#include "core/startup/MainFormLogic.h"

#include "core/common/IniFile.h"
#include "core/common/Platform.h"
#include "core/common/SafePath.h"

#include <cmath>

namespace mainform {

QString formatKiloBytes(double kiloBytes)
{
    // Negative input counts as zero and the value is rounded to the nearest whole number before
    // the cast, so -3.2 gives 0 and 1234567.5 gives 1234568.
    const auto whole = static_cast<unsigned long long>(std::llround(std::max(0.0, kiloBytes)));
    QString digits = QString::number(whole);
    // Dots go in from the right every three digits and stop before position 0. For "1234567", i
    // runs 4 then 1, giving "1.234.567"; three digits or fewer get no dot.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return digits + QStringLiteral(" KB");
}

QString aboutVersionSuffix() { return QStringLiteral("; V") + platform::programVersion(); }

MailTexts readMailTexts(const QString& commonSettingsFile, const MailTexts& current)
{
    const IniFile ini(commonSettingsFile);
    const QString section = QStringLiteral("SendMail");
    MailTexts t;
    t.subject = ini.readString(section, QStringLiteral("edtTopSendMailClientClientClientSubject"), current.subject);
    t.testMail = ini.readString(section, QStringLiteral("edtTopSendMailClientClientClientTestMail"), current.testMail);
    QString body = ini.readString(section, QStringLiteral("memTopSendMailClientClientClientBody"), current.body);
    // The stored escapes become CR and LF first, then every CR LF pair and lone CR is folded to
    // LF, so "a<#13><#10>b" ends as "a\nb".
    body.replace(QStringLiteral("<#13>"), QStringLiteral("\r")).replace(QStringLiteral("<#10>"), QStringLiteral("\n"));
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.body = body;
    return t;
}

QString commonSettingsFile(const QString& dataPath, const QString& company)
{
    return dataPath + QStringLiteral("SysData/") + checkedPathPart(company) + QStringLiteral("/CommonSettings.INI");
}

QString makerPageUrl(const QString& address) { return address.trimmed() + QStringLiteral("?Zolmar64"); }

} // namespace mainform
