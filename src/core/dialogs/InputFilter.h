#pragma once
#include <QString>

// The character filter of the one-line input: a character stays only when every byte of its UTF-8
// form occurs in the allowed characters (so an umlaut needs the umlaut itself in the set; an empty
// set removes everything). The text is scanned from its start again after each removal.
struct FilteredInput {
    QString text;
    bool changed = false;
    // Where the caret goes after a removal: the position (in characters) at which the last removed
    // character stood, i.e. just before the place of that character.
    int caret = 0;
};
FilteredInput FilterAllowedChars(const QString& text, const QString& allowed);
