#pragma once
#include "core/users/UserRights.h"
#include "core/users/UsersStore.h"

#include <functional>

// What the rights panel does, without its widgets: the user tabs, the 22 boxes (their checked
// states are the session's rights, as the panel shows and edits them), their enabled states with
// the dependency links, new and delete user, and the password edit's check on leaving.
// Every change is written at once to the shared "DEFAULTS.INI"; errors are shown as plain messages.
class RightsEditor {
public:
    explicit RightsEditor(UserFiles files);

    // The tabs: index 0 is always "Administrator".
    const QStringList& tabs() const { return m_tabs; }
    int currentTab() const { return m_current; }
    QString currentTabName() const { return m_tabs.value(m_current); }

    bool checked(Right r) const { return sessionRights().has(r); }
    bool enabled(Right r) const { return m_enabled[size_t(r)]; }
    // True while a user's rights are being loaded into the boxes.
    bool loading() const { return m_loading; }

    // Adds a tab for every user of section "PWD" that has none yet (letter case ignored, sorted the
    // same way); tabs are never removed by filling.
    void fillUserTabs();
    // Selects a tab and shows its rights: the administrator's all on and fixed, a user's as stored.
    void selectTab(int index);

    // The user ticked or unticked a box: the dependency links are applied, and the box and every
    // box that the links switched off are written, each under its own key, nothing else. Nothing
    // happens on the administrator's tab or while loading.
    void userChanged(Right r, bool on);

    // New user: asks for the name. Refuses an empty name and the reserved names; a name that is
    // already a tab selects that tab. Returns true when a tab was added or selected.
    bool newUser();
    // Deletes the user of the current tab (not the administrator).
    void deleteCurrentUser();

    // Leaving the password edit with `text`. Empty means unchanged when the user has a password.
    enum class PasswordResult { Unchanged, Saved, KeepFocus };
    PasswordResult passwordEditLeft(const QString& text);

    // Called after the boxes' checked states changed in a way the window should apply (tab shown).
    std::function<void()> rightsShown;

private:
    void showTab();

    UserFiles m_files;
    UsersStore m_store;
    QStringList m_tabs;
    int m_current = 0;
    bool m_loading = false;
    std::array<bool, RightCount> m_enabled{};
};
