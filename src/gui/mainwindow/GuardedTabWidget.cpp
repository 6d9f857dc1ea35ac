/*
 * Carries out the tab-change veto. The bar swallows mouse, wheel and key events while
 * changeAllowed says no, and the widget does the same for its Ctrl page keys. showPage moves the
 * focus to the bar before a change the program makes.
 */
#include "gui/mainwindow/GuardedTabWidget.h"

#include <QEvent>
#include <QKeyEvent>

bool GuardedTabBar::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // Accepting and returning true drops the event before FairTabBar sees it, so no tab switch
        // begins.
        if (!changeAllowed()) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return FairTabBar::event(e);
}

GuardedTabWidget::GuardedTabWidget(QWidget* parent) : GuardedTabWidget(parent, new GuardedTabBar) {}

GuardedTabWidget::GuardedTabWidget(QWidget* parent, GuardedTabBar* bar) : FairTabWidget(parent, bar), m_bar(bar) {}

void GuardedTabWidget::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool pageKey = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
                         e->key() == Qt::Key_PageDown;
    if (ctrl && pageKey && !m_bar->changeAllowed()) {
        e->accept();
        return;
    }
    // The focus goes to the bar first so that, as with a click, no field of the new page takes it.
    if (ctrl && pageKey)
        m_bar->setFocus(Qt::TabFocusReason);
    QTabWidget::keyPressEvent(e);
}

void GuardedTabWidget::showPage(QWidget* page)
{
    if (indexOf(page) < 0 || currentWidget() == page)
        return;
    m_bar->setFocus(Qt::OtherFocusReason);
    setCurrentWidget(page);
}
