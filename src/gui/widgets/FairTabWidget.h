#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <vector>

// A tab caption shortened to `width` pixels (measured with `fm`) so that its figures stay: a count in
// front and a figure at its end ("7 Rechnungen mit einem Nettowert von 1234,56") are kept whole and
// the words between them give way from their end ("7 Rechnungen mit einem Netto… 1234,56"); a short
// word, or one that would keep fewer than four letters, goes whole ("7 Rechnungen mit … 1234,56"). A caption
// without figures is cut at its end. The caption is never shorter than its kept figures with "…"
// between them (see shortestCaption).
QString elideCaption(const QString& caption, const QFontMetrics& fm, int width);
// The shortest form elideCaption gives: the figures with "…", or three letters and "…".
QString shortestCaption(const QString& caption);

// A tab bar whose tabs share the width they are given. When the captions do not fit, the room beside
// each caption is narrowed first; only then are the tabs wider than their fair share shortened, the
// middle of their caption giving way (elideCaption) while its figures stay; the others keep their
// whole caption. Only when not even the shortest captions fit together do scroll arrows appear.
class FairTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FairTabBar(QWidget* parent = nullptr);
    // The width the tabs may take together; 0: no limit.
    void setAvailableWidth(int width);

    // True while the room beside the captions is narrowed.
    bool compact() const { return m_compact; }
    // The caption of a tab as it is drawn, and the width the tab has for it.
    QString shownText(int index) const;
    int textRoom(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void tabLayoutChange() override;
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;

private:
    friend class CompactTabStyle;
    // Each tab's width within the available width (0 for a hidden tab); empty: no limit. A layout asks
    // for it at every tab: it is worked out again only when what it depends on changed.
    std::vector<int> allotment() const;
    std::vector<int> workOutAllotment() const;
    int shortestWidth(int index) const;
    void updateCompact();
    int m_available = 0;
    bool m_compact = false;
    // The last allotment and what it was worked out for (the tabs' natural widths follow from these).
    struct Allotment {
        int available = -1;
        bool compact = false;
        QFont font;
        QSize iconSize;
        QStringList captions;
        std::vector<qint64> icons;  // each tab's icon (its cache key; 0: none)
        std::vector<bool> visible;
        std::vector<int> widths;
        bool sameAs(const Allotment& o) const
        {
            return available == o.available && compact == o.compact && font == o.font && iconSize == o.iconSize
                   && captions == o.captions && icons == o.icons && visible == o.visible;
        }
    };
    mutable Allotment m_allotment;
};

// A page control whose tabs stay in sight however narrow it is (a FairTabBar over its width).
class FairTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FairTabWidget(QWidget* parent = nullptr);
    FairTabBar* fairTabBar() const { return m_fairBar; }

protected:
    // For page controls with a tab bar of their own kind.
    FairTabWidget(QWidget* parent, FairTabBar* bar);
    void resizeEvent(QResizeEvent* e) override;

private:
    FairTabBar* m_fairBar;
};
