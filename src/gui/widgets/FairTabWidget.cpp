#include "gui/widgets/FairTabWidget.h"

#include <QApplication>
#include <QProxyStyle>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

// The application's style, with less room beside the captions while its tab bar is compact.
class CompactTabStyle : public QProxyStyle {
public:
    CompactTabStyle(const FairTabBar* bar) : QProxyStyle(QApplication::style()->name()), m_bar(bar) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_TabBarTabHSpace && m_bar->m_compact)
            return std::min(value, 8);
        return value;
    }

private:
    const FairTabBar* m_bar;
};

FairTabBar::FairTabBar(QWidget* parent) : QTabBar(parent)
{
    auto* style = new CompactTabStyle(this);
    style->setParent(this);
    setStyle(style);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

void FairTabBar::setAvailableWidth(int width)
{
    if (width == m_available)
        return;
    m_available = width;
    updateCompact();
    setIconSize(iconSize());  // lays the tabs out again
}

void FairTabBar::updateCompact()
{
    // Compact when the tabs with their full room do not fit the available width together.
    const bool was = m_compact;
    m_compact = false;
    int total = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            total += QTabBar::tabSizeHint(i).width();
    m_compact = m_available > 0 && total > m_available;
    if (m_compact != was)
        setIconSize(iconSize());
}

void FairTabBar::tabLayoutChange()
{
    // A caption changed, or a tab came or went.
    updateCompact();
    QTabBar::tabLayoutChange();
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
