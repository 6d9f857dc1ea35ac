/*
 * Works out which of a panel's listed controls the focus has just left. controlAmong walks up the
 * parent chain from a widget to the listed control that holds it. controlLeft applies that walk to
 * the old and the new focus widgets.
 */
#include "gui/widgets/FocusLeave.h"

#include <QApplication>
#include <QWidget>

QWidget* controlAmong(QWidget* w, const QList<QWidget*>& controls, const QWidget* scope)
{
    // The loop stops at scope after checking it, so scope itself may be a listed control but
    // nothing above it is considered; a null w gives nullptr.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (controls.contains(p))
            return p;
        if (p == scope)
            break;
    }
    return nullptr;
}

QWidget* controlLeft(const QWidget* scope, QWidget* old, QWidget* now, const QList<QWidget*>& controls)
{
    const QWidget* win = scope->window();
    if (!old || old->window() != win)
        return nullptr;
    if (now ? now->window() != win : QApplication::activeWindow() != win)
        return nullptr;
    QWidget* left = controlAmong(old, controls, scope);
    // A null now makes controlAmong return nullptr, which differs from left, so the leave stands.
    if (!left || controlAmong(now, controls, scope) == left)
        return nullptr;
    return left;
}
