#pragma once
#include <QList>

class QWidget;

// "On leaving a control" for the detail panels that save when a field is left.

// The control of `controls` that `w` is or lies in (looking up to `scope`); nullptr when none.
QWidget* controlAmong(QWidget* w, const QList<QWidget*>& controls, const QWidget* scope);

// The control of `controls` that a focus change from `old` to `now` leaves within the window of
// `scope`, or nullptr. The focus going to another window (a pop-up, a modal message) or the window
// losing the activation is no leave; the focus going nowhere while the window stays active (the
// control was hidden with its tab) is one; moving within one control (a radio group's buttons) is
// none.
QWidget* controlLeft(const QWidget* scope, QWidget* old, QWidget* now, const QList<QWidget*>& controls);
