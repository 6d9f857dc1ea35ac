#pragma once
#include "core/users/UserRights.h"

#include <QString>

class QWidget;
class RightsPanel;

// Applies rights to the main window's controls, found by object name below `window`, so it works
// for whatever tabs are built: a tab is shown or hidden, a button enabled or disabled, the editors
// placed directly on a detail panel enabled or disabled, the settings controls shown and enabled.
// Controls that do not exist are passed over. When the current main tab gets hidden, the overview
// is shown instead.
void applyRightsToWindow(QWidget* window, const RightSet& rights);

// Every edit, memo and radio group whose parent is `panel` gets enabled = `enable` (controls
// nested deeper are not touched).
void EnablePanelEditors(bool enable, QWidget* panel);

// With `allRights` every right is set to `value`; otherwise the user's rights are read from the
// shared "DEFAULTS.INI" (a missing key = `value`; a read error is shown, the rest still runs).
// The rights become the session's, are shown in the rights panel's boxes (when given) and are
// applied to the window.
void ApplyUserRights(QWidget* window, RightsPanel* panel, const QString& userName, bool allRights, bool value);

// The login (see loginUser()) followed by applying the rights of whoever logged in.
void LoginUser(QWidget* window, RightsPanel* panel);
