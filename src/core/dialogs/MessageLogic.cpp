/*
 * Computes what the message dialog shows and remembers, without a window: button order, captions,
 * icons, button width, the growing window height and the per-text "show again" setting in an INI
 * file. For that setting, MessageKey names the entry and ReadShowAgain and WriteShowAgain access
 * it. RunShowMessageOnce puts the read, the dialog and the write in that order.
 */
#include "core/dialogs/MessageLogic.h"
#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/TextUtils.h"

namespace {
// The array order is the left-to-right button order that MessageButtonsInOrder reproduces,
// whatever the bit values are.
const MessageButtonInfo kButtons[] = {
    {ui::mbYes, "Ja", ui::mrYes},
    {ui::mbNo, "Nein", ui::mrNo},
    {ui::mbOK, "OK", ui::mrOk},
    {ui::mbCancel, "Abbruch", ui::mrCancel},
    {ui::mbHelp, "Hilfe", ui::mrNone},
    {ui::mbAbort, "Abbruch", ui::mrAbort},
    {ui::mbRetry, "Wiederholen", ui::mrRetry},
    {ui::mbIgnore, "Ignorieren", ui::mrIgnore},
    {ui::mbAll, "Alle", ui::mrAll},
};
const QString kSection = QStringLiteral("MessageAgain");
} // namespace

std::vector<MessageButtonInfo> MessageButtonsInOrder(ui::MsgButtons buttons)
{
    std::vector<MessageButtonInfo> r;
    for (const MessageButtonInfo& b : kButtons)
        if (buttons & b.bit)
            r.push_back(b);
    return r;
}

QString MessageCaption(ui::MsgKind kind)
{
    switch (kind) {
    case ui::mtWarning:
        return QStringLiteral("Warnung!");
    case ui::mtError:
        return QStringLiteral("Fehler!");
    case ui::mtInformation:
        return QStringLiteral("Information");
    case ui::mtConfirmation:
        return QStringLiteral("Frage");
    default:
        return QString();
    }
}

int MessageIconIndex(ui::MsgKind kind)
{
    switch (kind) {
    case ui::mtWarning:
        return 2;
    case ui::mtError:
        return 3;
    case ui::mtInformation:
        return 0;
    case ui::mtConfirmation:
        return 1;
    default:
        return -1;
    }
}

int MessageButtonWidth(int bottomClientWidth, int buttonCount, bool withCheckBox)
{
    // Example: client width 400, two buttons and the check box give n = 4, so 400 / 4 - 8 = 92.
    // Raising n to at least 1 keeps the division defined.
    int n = buttonCount + (withCheckBox ? 2 : 0);
    if (n < 1)
        n = 1;
    return bottomClientWidth / n - 8;
}

int GrowMessageHeight(int neededHeight, const std::function<int(int windowHeight)>& memoHeightAt, bool& scrollBar)
{
    int height = kMessageStartHeight;
    // The memo is measured at each candidate height before the next step. A text that never fits
    // therefore stops at the first height not below the limit.
    while (memoHeightAt(height) < neededHeight && height < kMessageHeightLimit)
        height += kMessageHeightStep;
    scrollBar = height >= kMessageHeightLimit;
    return height;
}

QString MessageKey(const QString& text)
{
    static const char* const replacements[][2] = {
        {".", "_"},      {" ", "_"},      {"ä", "_ae_"},   {"ö", "_oe_"}, {"ü", "_ue_"},
        {"Ä", "_Ae_"},   {"Ö", "_Oe_"},   {"Ü", "_Ue_"},   {"ß", "_ss_"},
    };
    QString t = text;
    // The replacements run before the byte filter, so umlauts count through their spelt-out
    // letters instead of being dropped as non-ASCII bytes.
    for (const auto& r : replacements)
        t = ReplaceAllText(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), t, true);
    qint32 sum = 0;
    for (const char ch : t.toUtf8()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Example: "Ab." becomes "Ab_" and sums to 65 + 98 + 95 = 258, giving the key "258".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            sum = qint32(quint32(sum) + c);  // wraps like a signed 32-bit sum
    }
    return QString::number(sum);
}

QString LocalDefaultsIniPath()
{
    return appState().localSysDataPath + QStringLiteral("DEFAULTS.INI");
}

bool ReadShowAgain(const QString& iniPath, const QString& text, bool defaultShow)
{
    IniFile ini(iniPath);
    return ini.readBool(kSection, MessageKey(text), defaultShow);
}

void WriteShowAgain(const QString& iniPath, const QString& text, bool showAgain)
{
    IniFile ini(iniPath);
    ini.writeBool(kSection, MessageKey(text), showAgain);
}

int RunShowMessageOnce(const QString& iniPath, const QString& text, bool defaultShow, bool force,
                       const std::function<int(bool& showAgain)>& showDialog)
{
    bool showAgain = ReadShowAgain(iniPath, text, defaultShow);
    // A switched-off message that is not forced returns here, before the dialog and before any
    // write.
    if (!showAgain && !force)
        return 0;
    const int result = showDialog(showAgain);
    // The write comes after the dialog, so the check box state at closing is what gets stored.
    WriteShowAgain(iniPath, text, showAgain);
    return result;
}
