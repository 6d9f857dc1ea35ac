#pragma once
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// A window opens at its designed size where the screen has room for it; on a smaller screen it
// takes the screen's free area, less room for the window frame, and its pages scroll inside.
inline void fitToScreen(QWidget* window, const QSize& designed)
{
    const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect free = s->availableGeometry();
    const QSize frame(16, 40);
    const QSize fitted = designed.boundedTo(free.size() - frame);
    window->resize(fitted);
    // move() places the frame: the window with its frame stands in the middle of the free area.
    window->move(free.x() + (free.width() - fitted.width() - frame.width()) / 2,
                 free.y() + (free.height() - fitted.height() - frame.height()) / 2);
}
