/*
 * Draws the label's text itself, cut at the right to the width of its contents. It keeps the tool
 * tip in step: the whole text when the text is cut, none when it fits. The tip is refreshed on
 * paint, resize, font, style and tool-tip events.
 */
#include "gui/widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The Ignored horizontal policy and the zero widths of both size hints let the layout give the
    // label any width.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {0, QLabel::sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    updateToolTip();
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

bool ElidedLabel::event(QEvent* event)
{
    // The tool tip follows a new text or font before it is shown.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
    return QLabel::event(event);
}

void ElidedLabel::updateToolTip()
{
    // Equal texts mean the whole text fits, so the tip is cleared.
    const QString tip = shownText() == text() ? QString() : text();
    // paintEvent calls this on every paint, so the tip is only set when it actually changes.
    if (toolTip() != tip)
        setToolTip(tip);
}
