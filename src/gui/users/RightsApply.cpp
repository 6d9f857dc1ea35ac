/*
 * Turns a right set into widget states across the main window. Each right lists targets by object
 * name, and each target is handled according to how it is governed: tab visibility, enabled state,
 * visibility with tidying of the enclosing frame, or the editors of a panel. Controls that cannot
 * be found are skipped. ApplyUserRights and LoginUser first settle the session rights, refresh the
 * rights panel's boxes, and then run the same application step.
 */
#include "gui/users/RightsApply.h"

#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/users/Login.h"
#include "gui/users/RightsPanel.h"
#include "core/users/UsersStore.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// A tab page's direct parent is not the tab widget itself, so this walks up the ancestors. It
// returns the first tab widget that lists the page as one of its tabs, and null for a null page.
QTabWidget* owningTabWidget(QWidget* page)
{
    for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* tw = qobject_cast<QTabWidget*>(p); tw && tw->indexOf(page) >= 0)
            return tw;
    return nullptr;
}

void setTabShown(QWidget* window, const char* pageName, bool shown)
{
    QWidget* page = window->findChild<QWidget*>(QLatin1String(pageName));
    QTabWidget* tw = owningTabWidget(page);
    // A page that is missing or not inside any tab widget is left alone.
    if (!tw)
        return;
    const int index = tw->indexOf(page);
    if (!shown && tw->currentIndex() == index) {
        // Move away first, so that no hidden tab stays current.
        int target = -1;
        // The overview tab is preferred. If it cannot be found, the first other tab that is still
        // visible is used instead.
        if (QWidget* overview = window->findChild<QWidget*>(QStringLiteral("tshTopOverview")))
            target = tw->indexOf(overview);
        for (int i = 0; target < 0 && i < tw->count(); ++i)
            if (i != index && tw->isTabVisible(i))
                target = i;
        if (target >= 0)
            tw->setCurrentIndex(target);
    }
    tw->setTabVisible(index, shown);
}

bool isPanelEditor(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        return true;
    // A radio group: a group box that holds radio buttons.
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        for (QAbstractButton* b : g->findChildren<QAbstractButton*>())
            if (b->inherits("QRadioButton"))
                return true;
    }
    return false;
}

// A frame whose controls a right has all hidden goes as well, so that no empty group box or
// lone caption stays behind; it comes back with the first of them. Labels only explain their
// neighbours and do not keep a frame.
void tidyFrameOf(QWidget* w)
{
    // Only a group box that is the widget's direct parent is tidied. Deeper ancestors are left
    // unchanged.
    auto* frame = w ? qobject_cast<QGroupBox*>(w->parentWidget()) : nullptr;
    if (!frame)
        return;
    bool anyShown = false;
    for (QWidget* c : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(c) && c->isVisibleTo(frame))
            anyShown = true;
    frame->setVisible(anyShown);
}

} // namespace

void EnablePanelEditors(bool enable, QWidget* panel)
{
    // A panel that is null, for example because its name was not found, does nothing.
    if (!panel)
        return;
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (isPanelEditor(w))
            w->setEnabled(enable);
}

void applyRightsToWindow(QWidget* window, const RightSet& rights)
{
    if (!window)
        return;
    for (Right r : allRights()) {
        const bool on = rights.has(r);
        for (const RightTarget& t : rightTargets(r)) {
            switch (t.how) {
            case Governs::TabVisible:
                setTabShown(window, t.objectName, on);
                break;
            case Governs::Enabled:
                // Enabled and Visible targets that do not exist are passed over silently.
                if (QWidget* w = window->findChild<QWidget*>(QLatin1String(t.objectName)))
                    w->setEnabled(on);
                break;
            case Governs::Visible:
                if (QWidget* w = window->findChild<QWidget*>(QLatin1String(t.objectName))) {
                    w->setVisible(on);
                    tidyFrameOf(w);
                }
                break;
            case Governs::PanelEditors:
                EnablePanelEditors(on, window->findChild<QWidget*>(QLatin1String(t.objectName)));
                break;
            }
        }
    }
    // This is set after the loop, so the button's enabled state always comes from
    // customerToBillAllowed, whatever any target above gave it.
    if (QWidget* w = window->findChild<QWidget*>(QLatin1String(CustomerToBillButton)))
        w->setEnabled(customerToBillAllowed(rights));
}

void ApplyUserRights(QWidget* window, RightsPanel* panel, const QString& userName, bool allRights, bool value)
{
    if (allRights) {
        sessionRights() = RightSet::all(value);
    } else {
        // Every right is set to `value` before the read. If the read throws, the session is left
        // with that uniform set and not with the previous user's rights.
        sessionRights() = RightSet::all(value);
        try {
            sessionRights() = UsersStore(UserFiles::current().sharedIni).readRights(userName, value);
        } catch (const std::exception& e) {
            ui::messages().plainMessage(errorText(e));
        }
    }
    // The boxes are refreshed before the window, so both show the same session rights.
    if (panel)
        panel->showSessionRights();
    applyRightsToWindow(window, sessionRights());
}

void LoginUser(QWidget* window, RightsPanel* panel)
{
    // loginUser sets the session rights, and this then mirrors them exactly as ApplyUserRights
    // does.
    loginUser(UserFiles::current());
    if (panel)
        panel->showSessionRights();
    applyRightsToWindow(window, sessionRights());
}
