#pragma once
#include <QLabel>

// A one-line label that never cuts its text in the middle of a word: where the text does not fit, it is
// shortened at its end with "…", and the whole text is the label's tool tip (no tool tip while it fits).
// text() stays the whole text. Its width asks for nothing, so a long text never widens its window.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as it is drawn at the label's width now.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateToolTip();
    QString m_shownFor;  // the text the tool tip was set for
};
