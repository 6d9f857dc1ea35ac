/*
 * Holds the rights panel's state without widgets: the tabs with the administrator at index 0, the
 * selected tab and the enabled boxes. Showing a tab loads its user's rights into the shared
 * sessionRights(), so the checked boxes are the session's rights; applyRightLinks then sets the
 * enabled boxes and switches off rights whose prerequisite is off. Every change goes straight to
 * UsersStore, while m_loading keeps a load from being written back as edits.
 */
#include "core/users/RightsEditor.h"

#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/users/Login.h"
#include "core/users/Passwords.h"

#include <algorithm>

namespace {
void showError(const std::exception& e) { ui::messages().plainMessage(errorText(e)); }

// Sets the flag for its scope and clears it on leaving, even when the load throws.
struct LoadingFlag {
    explicit LoadingFlag(bool& f) : m_f(f) { m_f = true; }
    ~LoadingFlag() { m_f = false; }
    bool& m_f;
};
} // namespace

RightsEditor::RightsEditor(UserFiles files)
    : m_files(std::move(files)), m_store(m_files.sharedIni), m_tabs{QString::fromLatin1(AdministratorKey)}
{
    m_enabled.fill(true);
}

void RightsEditor::fillUserTabs()
{
    QStringList names;
    try {
        names = m_store.userNames();
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    // Example: tabs [Administrator, bob] and store [Bob, anna, ADMINISTRATOR] add only anna,
    // appended after the existing tabs.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& n : names) {
        if (isAdministratorName(n) || m_tabs.contains(n, Qt::CaseInsensitive))
            continue;
        m_tabs << n;
    }
}

void RightsEditor::selectTab(int index)
{
    // The administrator tab is never removed, so the upper bound is at least 0.
    m_current = std::clamp(index, 0, int(m_tabs.size()) - 1);
    showTab();
}

void RightsEditor::showTab()
{
    if (m_current == 0) {
        sessionRights() = RightSet::all(true);
        m_enabled.fill(false);
    } else {
        const QString name = currentTabName();
        {
            LoadingFlag flag(m_loading);
            // Cleared first so a failed read shows no rights rather than the previous tab's.
            sessionRights() = RightSet::all(false);
            try {
                sessionRights() = m_store.readRights(name, false);
            } catch (const std::exception& e) {
                showError(e);
            }
        }
        // The links decide which boxes can be ticked; a right stored without the right it needs is
        // switched off and written so, as if its box had been unticked.
        const std::vector<Right> off = applyRightLinks(sessionRights(), m_enabled);
        for (Right r : off) {
            try {
                m_store.writeRight(name, r, false);
            } catch (const std::exception& e) {
                showError(e);
            }
        }
    }
    if (rightsShown)
        rightsShown();
}

void RightsEditor::userChanged(Right r, bool on)
{
    if (m_current == 0 || m_loading)
        return;
    sessionRights().set(r, on);
    // Example: unticking CustomerView with Create and Delete on switches both off, as View→Create
    // comes before Create→Delete; three keys are written.
    const std::vector<Right> off = applyRightLinks(sessionRights(), m_enabled);
    std::vector<Right> written = off;
    if (std::find(written.begin(), written.end(), r) == written.end())
        written.push_back(r);
    for (Right w : written) {
        try {
            // Writes the state after the links, so ticking a box whose prerequisite is off stores
            // false.
            m_store.writeRight(currentTabName(), w, sessionRights().has(w));
        } catch (const std::exception& e) {
            showError(e);
        }
    }
}

bool RightsEditor::newUser()
{
    QString entered;
    if (!ui::stringInput().execute(QStringLiteral("Name des neuen Benutzers / der neuen Benutzerin"),
                                   QStringLiteral("Der Name:"), QString(), MaxNameLength, AllowedNameChars, false,
                                   entered))
        return false;
    const QString name = trimName(entered);
    if (name.isEmpty()) {
        ui::messages().showMessage(QString::fromUtf8(logintext::NameEmpty));
        return false;
    }
    if (isReservedUserName(name) || isAdministratorName(name)) {
        ui::messages().showMessage(logintext::nameReserved(name));
        return false;
    }
    qsizetype at = -1;
    // Index 0 is skipped so the administrator tab never matches; newUser itself writes nothing to
    // the store.
    for (qsizetype i = 1; i < m_tabs.size(); ++i)
        if (m_tabs[i].compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0) {
        m_tabs << name;
        at = m_tabs.size() - 1;
    }
    selectTab(int(at));
    return true;
}

void RightsEditor::deleteCurrentUser()
{
    if (m_current == 0) {
        ui::messages().showMessage(QString::fromUtf8(logintext::AdminNotDeletable));
        return;
    }
    // The tab is removed before the store is asked, so it stays gone when the deletion fails.
    const QString name = m_tabs.takeAt(m_current);
    try {
        m_store.deleteUser(name);
    } catch (const std::exception& e) {
        showError(e);
    }
    // Example: tabs [Administrator, anna, bob] with bob current: after removal min(2, 1) = 1 shows
    // anna.
    selectTab(std::min(m_current, int(m_tabs.size()) - 1));
}

RightsEditor::PasswordResult RightsEditor::passwordEditLeft(const QString& text)
{
    const QString name = currentTabName();
    // Repeats only when the repetition dialog is cancelled: the confirm message is shown and the
    // repetition asked again.
    for (;;) {
        const QString pw = trimName(text);
        QString stored;
        try {
            stored = m_store.storedPassword(name);
        } catch (const std::exception& e) {
            // On a read error stored stays empty, so an empty entry is refused as too short.
            showError(e);
        }
        if (pw.isEmpty() && !stored.isEmpty())
            return PasswordResult::Unchanged;
        if (pw.size() < MinPasswordLength) {
            ui::messages().showMessage(QString::fromUtf8(logintext::TooShort));
            return PasswordResult::KeepFocus;
        }
        try {
            // Entering the current password again is no change and needs no repetition.
            if (m_store.checkPassword(name, pw))
                return PasswordResult::Unchanged;
        } catch (const std::exception& e) {
            showError(e);
        }
        QString repeated;
        if (ui::stringInput().execute(QStringLiteral("Passwort für die Zugriffssteuerung wiederholen"),
                                      QStringLiteral("Passwort wiederholen:"), QString(), MaxNameLength,
                                      AllowedNameChars, true, repeated)) {
            if (trimName(repeated) != pw) {
                ui::messages().showMessage(QString::fromUtf8(logintext::InvalidPassword));
                return PasswordResult::KeepFocus;
            }
            try {
                m_store.savePassword(name, pw);
            } catch (const std::exception& e) {
                showError(e);
                return PasswordResult::KeepFocus;
            }
            return PasswordResult::Saved;
        }
        ui::messages().showMessage(QString::fromUtf8(logintext::PleaseConfirm));
    }
}
