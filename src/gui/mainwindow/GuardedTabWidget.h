#pragma once
#include <QTabBar>
#include <QTabWidget>
#include <functional>

// A tab bar that refuses the user's tab changes (mouse, wheel, keys) while a test says no.
// Changes made by the program are not affected.
class GuardedTabBar : public QTabBar {
    Q_OBJECT
public:
    // A click on a tab takes the focus to the bar, so that the page change moves no focus into
    // the new page (and no field's exit handler runs for a field the user did not leave).
    explicit GuardedTabBar(QWidget* parent = nullptr) : QTabBar(parent) { setFocusPolicy(Qt::StrongFocus); }
    void setChangeAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }
    bool changeAllowed() const { return !m_allowed || m_allowed(); }

    // The width the tabs may take together; tabs wider than their fair share of it are shortened
    // (the text elided at its end), the others keep their whole caption. 0: no limit.
    void setAvailableWidth(int width);

protected:
    bool event(QEvent* e) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    int widthCap() const;
    std::function<bool()> m_allowed;
    int m_available = 0;
};

// QTabWidget has no veto on a tab change: this one asks before the user may change the page
// (also through Ctrl+Tab and Ctrl+PageUp/PageDown).
class GuardedTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit GuardedTabWidget(QWidget* parent = nullptr);
    void setChangeAllowed(std::function<bool()> allowed) { m_bar->setChangeAllowed(std::move(allowed)); }
    GuardedTabBar* guardedTabBar() const { return m_bar; }
    // Shows a page for the program as a click on its tab would: the focus goes to the tab bar,
    // no field of the new page gets it by itself.
    void showPage(QWidget* page);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    GuardedTabBar* m_bar;
};
