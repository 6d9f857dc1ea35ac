#include "gui/widgets/FairTabWidget.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleOptionTab>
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

namespace {

const QChar kEllipsis(0x2026);

bool hasDigit(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// A caption as its figures and the words between them: "7", "Rechnungen mit einem Nettowert von",
// "1234,56". The first word is a figure when it holds a digit and words follow it, the last one
// likewise when words stand before it.
struct CaptionParts {
    QString lead, middle, tail;
    bool hasFigures() const { return !lead.isEmpty() || !tail.isEmpty(); }
    QString with(const QString& between) const
    {
        QString s;
        if (!lead.isEmpty())
            s += lead + QLatin1Char(' ');
        s += between;
        if (!tail.isEmpty())
            s += QLatin1Char(' ') + tail;
        return s;
    }
};

CaptionParts captionParts(const QString& caption)
{
    CaptionParts p;
    QStringList words = caption.split(QLatin1Char(' '));
    if (words.size() >= 2 && hasDigit(words.first()))
        p.lead = words.takeFirst();
    if (words.size() >= 2 && hasDigit(words.last()))
        p.tail = words.takeLast();
    p.middle = words.join(QLatin1Char(' '));
    return p;
}

int textWidth(const QFontMetrics& fm, const QString& text)
{
    return fm.size(Qt::TextShowMnemonic, text).width();
}

}  // namespace

QString shortestCaption(const QString& caption)
{
    const CaptionParts p = captionParts(caption);
    if (p.hasFigures())
        return p.with(kEllipsis);
    return caption.size() <= 4 ? caption : caption.left(3) + kEllipsis;
}

QString elideCaption(const QString& caption, const QFontMetrics& fm, int width)
{
    if (textWidth(fm, caption) <= width)
        return caption;
    const CaptionParts p = captionParts(caption);
    const QString shortest = shortestCaption(caption);
    if (!p.hasFigures()) {
        const QString cut = fm.elidedText(caption, Qt::ElideRight, width, Qt::TextShowMnemonic);
        return cut.size() < shortest.size() ? shortest : cut;
    }
    // As many letters of the middle as fit. Only a long word is cut, and to no fewer than four
    // letters ("Netto…"); a short one goes whole ("mit …", not "mit eine…"), as does a first word
    // that cannot keep four letters.
    const int room = width - textWidth(fm, p.with(QString()));
    const QString letters = fm.elidedText(p.middle, Qt::ElideRight, room, Qt::TextShowMnemonic);
    if (letters.size() <= 1 || !letters.endsWith(kEllipsis))
        return shortest;
    const QString cut = letters.chopped(1);
    const qsizetype boundary = std::max(cut.lastIndexOf(QLatin1Char(' ')), cut.lastIndexOf(QLatin1Char('/')));
    qsizetype wordEnd = boundary + 1;
    while (wordEnd < p.middle.size() && p.middle.at(wordEnd) != QLatin1Char(' ') && p.middle.at(wordEnd) != QLatin1Char('/'))
        ++wordEnd;
    const bool whole = wordEnd == cut.size();
    if (whole || (cut.size() - (boundary + 1) >= 4 && wordEnd - (boundary + 1) >= 8))
        return p.with(letters);
    if (boundary < 0)
        return shortest;
    const QString words = cut.at(boundary) == QLatin1Char('/') ? cut.left(boundary + 1) : cut.left(boundary).trimmed() + QLatin1Char(' ');
    return p.with(words + kEllipsis);
}

FairTabBar::FairTabBar(QWidget* parent) : QTabBar(parent)
{
    auto* style = new CompactTabStyle(this);
    style->setParent(this);
    setStyle(style);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);  // the bar shortens its captions itself (initStyleOption)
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
    // Scroll arrows only when not even the shortest captions fit together.
    int least = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            least += std::min(QTabBar::tabSizeHint(i).width(), shortestWidth(i));
    const bool scroll = m_available > 0 && least > m_available;
    if (scroll != usesScrollButtons())
        setUsesScrollButtons(scroll);
    if (m_compact != was)
        setIconSize(iconSize());
}

void FairTabBar::tabLayoutChange()
{
    // A caption changed, or a tab came or went.
    updateCompact();
    QTabBar::tabLayoutChange();
}

int FairTabBar::shortestWidth(int index) const
{
    const QString text = tabText(index);
    return QTabBar::tabSizeHint(index).width() - textWidth(fontMetrics(), text)
           + textWidth(fontMetrics(), shortestCaption(text));
}

std::vector<int> FairTabBar::allotment() const
{
    Allotment key;
    key.available = m_available;
    key.compact = m_compact;
    key.font = font();
    key.iconSize = iconSize();
    for (int i = 0; i < count(); ++i) {
        key.captions << tabText(i);
        const QIcon icon = tabIcon(i);
        key.icons.push_back(icon.isNull() ? 0 : icon.cacheKey());
        key.visible.push_back(isTabVisible(i));
    }
    if (!key.sameAs(m_allotment)) {
        key.widths = workOutAllotment();
        m_allotment = std::move(key);
    }
    return m_allotment.widths;
}

std::vector<int> FairTabBar::workOutAllotment() const
{
    // Each tab at most W wide, but never narrower than its shortest caption allows, for the largest
    // W with which the tabs fit the available width together: the narrow tabs keep their size,
    // the wide ones share the rest.
    const int n = count();
    std::vector<int> hint(size_t(n), 0), least(size_t(n), 0);
    long total = 0;
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        if (!isTabVisible(i))
            continue;
        hint[size_t(i)] = QTabBar::tabSizeHint(i).width();
        least[size_t(i)] = std::min(hint[size_t(i)], shortestWidth(i));
        total += hint[size_t(i)];
        widest = std::max(widest, hint[size_t(i)]);
    }
    if (m_available <= 0 || total <= m_available)
        return {};
    const auto width = [&](size_t i, int cap) { return std::min(hint[i], std::max(cap, least[i])); };
    const auto sum = [&](int cap) {
        long s = 0;
        for (size_t i = 0; i < hint.size(); ++i)
            s += width(i, cap);
        return s;
    };
    int lo = 0;
    int hi = widest;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (sum(mid) <= m_available)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::vector<int> widths(hint.size());
    for (size_t i = 0; i < hint.size(); ++i)
        widths[i] = width(i, lo);
    return widths;
}

QSize FairTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    const std::vector<int> widths = allotment();
    if (!widths.empty())
        s.setWidth(widths[size_t(index)]);
    return s;
}

QSize FairTabBar::minimumTabSizeHint(int index) const
{
    // Each tab gets what the allotment gives it.
    return tabSizeHint(index);
}

void FairTabBar::initStyleOption(QStyleOptionTab* option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    option->text = elideCaption(tabText(tabIndex), fontMetrics(), textRoom(tabIndex));
}

QString FairTabBar::shownText(int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    return option.text;
}

int FairTabBar::textRoom(int index) const
{
    QStyleOptionTab option;
    QTabBar::initStyleOption(&option, index);
    return style()->subElementRect(QStyle::SE_TabBarTabText, &option, this).width();
}

FairTabWidget::FairTabWidget(QWidget* parent) : FairTabWidget(parent, new FairTabBar) {}

FairTabWidget::FairTabWidget(QWidget* parent, FairTabBar* bar) : QTabWidget(parent), m_fairBar(bar)
{
    setTabBar(bar);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

void FairTabWidget::resizeEvent(QResizeEvent* e)
{
    // The tabs share the page control's width (less a little room at the ends).
    m_fairBar->setAvailableWidth(std::max(width() - 8, 0));
    QTabWidget::resizeEvent(e);
}
