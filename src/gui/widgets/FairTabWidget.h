#pragma once
#include <QTabBar>
#include <QTabWidget>

// A tab bar whose tabs share the width they are given, without scroll arrows. When the captions do
// not fit, the room beside each caption is narrowed first; only then are the tabs wider than their
// fair share shortened (the text elided at its end), the others keep their whole caption.
class FairTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FairTabBar(QWidget* parent = nullptr);
    // The width the tabs may take together; 0: no limit.
    void setAvailableWidth(int width);

    // True while the room beside the captions is narrowed.
    bool compact() const { return m_compact; }

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void tabLayoutChange() override;

private:
    friend class CompactTabStyle;
    int widthCap() const;
    void updateCompact();
    int m_available = 0;
    bool m_compact = false;
};

// A page control whose tabs stay in sight however narrow it is (a FairTabBar over its width).
class FairTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FairTabWidget(QWidget* parent = nullptr);

protected:
    // For page controls with a tab bar of their own kind.
    FairTabWidget(QWidget* parent, FairTabBar* bar);
    void resizeEvent(QResizeEvent* e) override;

private:
    FairTabBar* m_fairBar;
};
