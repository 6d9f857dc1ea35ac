#pragma once
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

// Fitting windows to small screens.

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

// A frameless scroll area around `content` that fills it out where there is room and scrolls
// where there is not. It takes no focus of its own (no extra tab stop).
inline QScrollArea* scrollAreaAround(QWidget* content, const QString& name, QWidget* parent = nullptr)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}
