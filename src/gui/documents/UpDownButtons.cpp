/*
 * Builds the arrow pair beside a number edit and steps the edit's value. The constructor stacks
 * two auto-repeating, non-focusable tool buttons without margins; each click calls step with +1 or
 * -1.
 */
#include "gui/documents/UpDownButtons.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lay->addWidget(b);
    }
    m_up->setObjectName(QStringLiteral("qt_updown_up"));
    m_down->setObjectName(QStringLiteral("qt_updown_down"));
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownButtons::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void UpDownButtons::step(int delta)
{
    if (!m_buddy)
        return;
    bool ok = false;
    int value = m_buddy->text().trimmed().toInt(&ok);
    // Unparseable text starts at the minimum, and valid text is clamped, e.g. with range 0–10: "7"
    // up gives 8, "12" down gives 10, "abc" gives 0.
    value = ok ? std::clamp(value + delta, m_min, m_max) : m_min;
    const QString text = QString::number(value);
    if (text != m_buddy->text())
        m_buddy->setText(text);
}
