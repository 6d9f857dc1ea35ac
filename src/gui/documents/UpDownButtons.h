#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

// The small up/down arrow pair beside a read-only number edit: each click moves the edit's whole
// number by one within [minimum, maximum] and writes it back as text (which fires the edit's change
// handlers). A text that is no whole number starts from the minimum.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(QWidget* parent = nullptr);
    void setBuddy(QLineEdit* edit) { m_buddy = edit; }
    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // One step: +1 or -1.
    void step(int delta);

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min = 0;
    int m_max = 100;
};
