#include "gui/widgets/FairTabWidget.h"

#include <QResizeEvent>
#include <algorithm>
#include <vector>

FairTabBar::FairTabBar(QWidget* parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

void FairTabBar::setAvailableWidth(int width)
{
    if (width == m_available)
        return;
    m_available = width;
    setIconSize(iconSize());  // lays the tabs out again
}

int FairTabBar::widthCap() const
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

QSize FairTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    const int cap = widthCap();
    if (cap > 0 && s.width() > cap)
        s.setWidth(cap);
    return s;
}

QSize FairTabBar::minimumTabSizeHint(int index) const
{
    QSize s = QTabBar::minimumTabSizeHint(index);
    const int cap = widthCap();
    if (cap > 0)
        s.setWidth(std::min(s.width(), cap));
    return s;
}

FairTabWidget::FairTabWidget(QWidget* parent) : FairTabWidget(parent, new FairTabBar) {}

FairTabWidget::FairTabWidget(QWidget* parent, FairTabBar* bar) : QTabWidget(parent), m_fairBar(bar)
{
    setTabBar(bar);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

void FairTabWidget::resizeEvent(QResizeEvent* e)
{
    // The tabs share the page control's width (less a little room at the ends).
    m_fairBar->setAvailableWidth(std::max(width() - 8, 0));
    QTabWidget::resizeEvent(e);
}
