#pragma once
#include "core/common/UiPorts.h"

#include <QString>
#include <functional>
#include <vector>

// What the message dialog shows and stores, without a window.

struct MessageButtonInfo {
    ui::MsgButtons bit;
    const char* caption;  // UTF-8
    int modalResult;      // ui::mrNone for "Hilfe": it does not close the window
};
// The buttons of a set in the order they stand from left to right: Yes, No, OK, Cancel, Help,
// Abort, Retry, Ignore, All (Help comes fifth although its bit is 10).
std::vector<MessageButtonInfo> MessageButtonsInOrder(ui::MsgButtons buttons);

// Caption of a kind as MyMessageDlg gives it ("Warnung!", "Fehler!", "Information", "Frage", "").
QString MessageCaption(ui::MsgKind kind);
// Icon index of a kind (0 information, 1 question, 2 warning, 3 error); -1: no icon.
int MessageIconIndex(ui::MsgKind kind);

// Button width on the bottom panel: (client width div count) - 8, where the count is the number of
// buttons plus 2 for the check box. A call without buttons and check box counts as one button.
int MessageButtonWidth(int bottomClientWidth, int buttonCount, bool withCheckBox);

// The window heights the message dialog goes through while it grows to its text: from 144 in steps
// of 19 while the memo is lower than the text (`memoHeightAt` tells the memo's room for a window
// height; `neededHeight` is the height the text takes as drawn) and the window is lower than 450.
// The last step may pass 450 (467). Returns the final height; `scrollBar` is set when it reached
// 450 or more.
int GrowMessageHeight(int neededHeight, const std::function<int(int windowHeight)>& memoHeightAt, bool& scrollBar);
constexpr int kMessageStartHeight = 144;
constexpr int kMessageHeightStep = 19;
constexpr int kMessageHeightLimit = 450;

// Key of a message text in section "MessageAgain": "." and " " become "_", umlauts and "ß" are
// spelt out ("_ae_", "_Ae_", "_ss_"), every UTF-8 byte other than A-Z, a-z, 0-9 and "_" is
// dropped and the rest is summed as bytes. Different texts may share a key.
QString MessageKey(const QString& text);

// The local settings file holding "MessageAgain": appState().localSysDataPath + "DEFAULTS.INI".
QString LocalDefaultsIniPath();

// "Show again" of a message text: read with the caller's default; written as "1"/"0".
bool ReadShowAgain(const QString& iniPath, const QString& text, bool defaultShow);
void WriteShowAgain(const QString& iniPath, const QString& text, bool showAgain);

// The show-once flow: reads the choice; when the message is switched off and not forced returns 0
// without showing or writing anything; else runs `showDialog` with the check box state (it changes
// it to the state at closing), writes the choice back (also when unchanged) and returns the
// dialog's result. Write failures (ZError) reach the caller.
int RunShowMessageOnce(const QString& iniPath, const QString& text, bool defaultShow, bool force,
                       const std::function<int(bool& showAgain)>& showDialog);
