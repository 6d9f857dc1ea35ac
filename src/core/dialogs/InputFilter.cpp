#include "core/dialogs/InputFilter.h"

#include <QByteArray>
#include <array>

FilteredInput FilterAllowedChars(const QString& text, const QString& allowed)
{
    std::array<bool, 256> ok{};
    for (const char b : allowed.toUtf8())
        ok[static_cast<unsigned char>(b)] = true;
    auto allowedChar = [&ok](const QString& ch) {
        for (const char b : ch.toUtf8())
            if (!ok[static_cast<unsigned char>(b)])
                return false;
        return true;
    };

    FilteredInput r;
    r.text = text;
    // Removals always take the leftmost refused character, so one scan from the left that
    // remembers where the last removed character stood gives the same result as restarting.
    qsizetype i = 0;
    while (i < r.text.size()) {
        const qsizetype len = (r.text[i].isHighSurrogate() && i + 1 < r.text.size()) ? 2 : 1;
        if (!allowedChar(r.text.mid(i, len))) {
            r.text.remove(i, len);
            r.changed = true;
            r.caret = int(i);
        } else {
            i += len;
        }
    }
    return r;
}
