#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Answers the next modal window from the event loop: `act` gets the window once it is up.
inline void whenModal(std::function<void(QWidget*)> act, int triesLeft = 200)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
            act(w);
        else if (triesLeft > 0)
            whenModal(std::move(act), triesLeft - 1);
    });
}
