#pragma once
#include "gui/widgets/FairTabWidget.h"

#include <functional>

// A tab bar that refuses the user's tab changes (mouse, wheel, keys) while a test says no.
// Changes made by the program are not affected.
class GuardedTabBar : public FairTabBar {
    Q_OBJECT
public:
    // A click on a tab takes the focus to the bar, so that the page change moves no focus into
    // the new page (and no field's exit handler runs for a field the user did not leave).
    explicit GuardedTabBar(QWidget* parent = nullptr) : FairTabBar(parent) { setFocusPolicy(Qt::StrongFocus); }
    void setChangeAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }
    bool changeAllowed() const { return !m_allowed || m_allowed(); }

protected:
    bool event(QEvent* e) override;

private:
    std::function<bool()> m_allowed;
};

// QTabWidget has no veto on a tab change: this one asks before the user may change the page
// (also through Ctrl+Tab and Ctrl+PageUp/PageDown). Its tabs share its width.
class GuardedTabWidget : public FairTabWidget {
    Q_OBJECT
public:
    explicit GuardedTabWidget(QWidget* parent = nullptr);
    void setChangeAllowed(std::function<bool()> allowed) { m_bar->setChangeAllowed(std::move(allowed)); }
    GuardedTabBar* guardedTabBar() const { return m_bar; }
    // Shows a page for the program as a click on its tab would: the focus goes to the tab bar,
    // no field of the new page gets it by itself.
    void showPage(QWidget* page);

protected:
    GuardedTabWidget(QWidget* parent, GuardedTabBar* bar);
    void keyPressEvent(QKeyEvent* e) override;

private:
    GuardedTabBar* m_bar;
};
