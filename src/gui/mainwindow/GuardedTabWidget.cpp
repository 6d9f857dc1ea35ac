#include "gui/mainwindow/GuardedTabWidget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

bool GuardedTabBar::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (!changeAllowed()) {
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QTabBar::event(e);
}

void GuardedTabBar::setAvailableWidth(int width)
{
    if (width == m_available)
        return;
    m_available = width;
    setIconSize(iconSize());  // lays the tabs out again
}

int GuardedTabBar::widthCap() const
{
    // The largest width W such that the tabs, each at most W wide, fit the available width
    // together: the narrow tabs keep their size, the wide ones share the rest.
    if (m_available <= 0)
        return 0;
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            widths.push_back(QTabBar::tabSizeHint(i).width());
    std::sort(widths.begin(), widths.end());
    int rest = m_available;
    for (size_t k = 0; k < widths.size(); ++k) {
        const int left = int(widths.size() - k);
        if (widths[k] * left > rest)
            return std::max(rest / left, 40);
        rest -= widths[k];
    }
    return 0;
}

QSize GuardedTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    const int cap = widthCap();
    if (cap > 0 && s.width() > cap)
        s.setWidth(cap);
    return s;
}

QSize GuardedTabBar::minimumTabSizeHint(int index) const
{
    QSize s = QTabBar::minimumTabSizeHint(index);
    const int cap = widthCap();
    if (cap > 0)
        s.setWidth(std::min(s.width(), cap));
    return s;
}

GuardedTabWidget::GuardedTabWidget(QWidget* parent) : QTabWidget(parent), m_bar(new GuardedTabBar(this))
{
    setTabBar(m_bar);
}

void GuardedTabWidget::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool pageKey = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
                         e->key() == Qt::Key_PageDown;
    if (ctrl && pageKey && !m_bar->changeAllowed()) {
        e->accept();
        return;
    }
    if (ctrl && pageKey)
        m_bar->setFocus(Qt::TabFocusReason);
    QTabWidget::keyPressEvent(e);
}

void GuardedTabWidget::resizeEvent(QResizeEvent* e)
{
    // The tabs share the page control's width (less a little room at the ends).
    m_bar->setAvailableWidth(std::max(width() - 8, 0));
    QTabWidget::resizeEvent(e);
}

void GuardedTabWidget::showPage(QWidget* page)
{
    if (indexOf(page) < 0 || currentWidget() == page)
        return;
    m_bar->setFocus(Qt::OtherFocusReason);
    setCurrentWidget(page);
}
