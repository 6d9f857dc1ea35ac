#pragma once
#include <QLineEdit>
#include <QWidget>

// A window that has just filled its edits shows the start of each text, as the user reads it,
// not its end (where setText leaves the caret). An edit that has the focus keeps its caret: the
// user may be typing in it.
inline void showTextStarts(QWidget* root)
{
    if (!root)
        return;
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (!e->hasFocus())
            e->setCursorPosition(0);
}
