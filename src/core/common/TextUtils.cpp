/*
 * Text helpers built on two primitives: GermanUpper, which upper-cases without changing the
 * length, and replaceMatches, which searches one string and copies from another of the same
 * length. ReplaceAllText picks the haystack: the text itself, or its German upper-case copy, so
 * positions found there cut the original. Escaping, umlaut replacement and field splitting are
 * built on these and on QString look-ups.
 */
#include "core/common/TextUtils.h"

#include <QStringView>

namespace {

// Upper case of one code point when it keeps the number of UTF-16 code units.
char32_t upperKeepingLength(char32_t c)
{
    const char32_t u = QChar::toUpper(c);
    if (QChar::requiresSurrogates(u) != QChar::requiresSurrogates(c))
        return c;
    return u;
}

// Replaces every match of `needle` in `haystack` in the text, which has the haystack's length; the
// haystack is the text itself or a copy of it made for comparing.
QString replaceMatches(const QString& text, const QString& haystack, const QString& needle, const QString& newText)
{
    // Example: text "aXbXc", needle "X", new text "--": matches at 1 and 3 give "a--b--c". The
    // search goes on after each match in the haystack, so matches never overlap and inserted text
    // is never searched.
    qsizetype pos = haystack.indexOf(needle, 0, Qt::CaseSensitive);
    if (pos < 0)
        return text;
    QString r;
    r.reserve(text.size());
    qsizetype from = 0;
    while (pos >= 0) {
        r += QStringView(text).mid(from, pos - from);
        r += newText;
        from = pos + needle.size();
        pos = haystack.indexOf(needle, from, Qt::CaseSensitive);
    }
    r += QStringView(text).mid(from);
    return r;
}

QString replaceCaseSensitive(const QString& oldText, const QString& newText, const QString& text)
{
    // Equal old and new texts would give back the same text, so the copy is skipped.
    if (oldText.isEmpty() || oldText == newText)
        return text;
    return replaceMatches(text, text, oldText, newText);
}

QString replaceCaseInsensitive(const QString& oldText, const QString& newText, const QString& text)
{
    if (oldText.isEmpty())
        return text;
    // The upper-case copy has the same length as the text, so its positions are the text's.
    return replaceMatches(text, GermanUpper(text), GermanUpper(oldText), newText);
}

QString afterFirst(const QString& text, QChar separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? text : text.mid(i + 1);
}

QString cutAtFirst(const QString& text, QChar separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? text : text.left(i);
}

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

} // namespace

QString GermanUpper(const QString& text)
{
    QString r;
    r.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = text[i].unicode();
        qsizetype len = 1;
        // A surrogate without its partner is taken as one code unit on its own.
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        const char32_t u = upperKeepingLength(c);
        if (QChar::requiresSurrogates(u)) {
            r += QChar(QChar::highSurrogate(u));
            r += QChar(QChar::lowSurrogate(u));
        } else {
            r += QChar(char16_t(u));
        }
        i += len;
    }
    return r;
}

QString ReplaceAllText(const QString& oldText, const QString& newText, const QString& text, bool caseSensitive)
{
    return caseSensitive ? replaceCaseSensitive(oldText, newText, text)
                         : replaceCaseInsensitive(oldText, newText, text);
}

QString EscapeLineBreaks(const QString& text)
{
    // Saves escape hundreds of texts, most without a line break: those are handed back as they are.
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* c = begin;
    // Example: "a\r\nb" becomes "a<#13><#10>b". This first loop only looks for a first break and
    // returns the text itself when there is none.
    while (c != end && *c != QLatin1Char('\r') && *c != QLatin1Char('\n'))
        ++c;
    if (c == end)
        return text;
    QString r;
    r.reserve(text.size() + 16);
    const QChar* run = begin;
    for (; c != end; ++c) {
        if (*c != QLatin1Char('\r') && *c != QLatin1Char('\n'))
            continue;
        r.append(run, c - run);
        r += *c == QLatin1Char('\r') ? QLatin1String("<#13>") : QLatin1String("<#10>");
        run = c + 1;
    }
    r.append(run, end - run);
    return r;
}

QString UnescapeLineBreaks(const QString& text)
{
    QString t = ReplaceAllText(QStringLiteral("<#13>"), QStringLiteral("\r"), text, true);
    return ReplaceAllText(QStringLiteral("<#10>"), QStringLiteral("\n"), t, true);
}

void ReplaceUmlauts(QString& text, int mode)
{
    if (text.isEmpty())
        return;
    static const char16_t letters[7] = {u'Ä', u'Ö', u'Ü', u'ä', u'ö', u'ü', u'ß'};
    // Mode 2 loops over the first six letters only, which is why "ß" stays. Example: "Übel"
    // becomes "UÜbel".
    if (mode == 2) {
        static const char* const sortKeys[6] = {"AÄ", "OÖ", "UÜ", "aä", "oö", "uü"};
        for (int i = 0; i < 6; ++i)
            text = ReplaceAllText(QString(QChar(letters[i])), QString::fromUtf8(sortKeys[i]), text, true);
        return;
    }
    static const char* const plain[7] = {"A", "O", "U", "a", "o", "u", "ss"};
    static const char* const expanded[7] = {"AE", "OE", "UE", "ae", "oe", "ue", "ss"};
    for (int i = 0; i < 7; ++i) {
        // Any mode other than 0, 1 or 2 replaces by an empty text, removing the letter.
        const QString by = mode == 0 ? QString::fromLatin1(plain[i])
                           : mode == 1 ? QString::fromLatin1(expanded[i])
                                       : QString();
        text = ReplaceAllText(QString(QChar(letters[i])), by, text, true);
    }
}

QString CleanFileName(const QString& text)
{
    static const char16_t removed[] = {u'~', u'"', u'\'', u'„', u'“', u'#', u'%', u'&', u'*', u':',
                                       u'<', u'>', u'?',  u'/', u'\\', u'{', u'|', u'}', u'.', u','};
    QString r = text;
    // Each listed character is removed wherever it stands, so "a.b:c" becomes "abc".
    for (char16_t c : removed)
        r.remove(QChar(c));
    return r;
}

bool IsValidMailAddress(const QString& address)
{
    // A text of blanks fails here; other blanks fail in the loop, as no branch allows them.
    if (address.trimmed().isEmpty())
        return false;
    bool atFound = false;
    int dotsAfterAt = 0;
    for (QChar c : address) {
        if (!atFound) {
            if (c == QLatin1Char('@')) {
                atFound = true;
                continue;
            }
            if (!(isAsciiLetterOrDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-')
                  || c == QLatin1Char('.') || c == QLatin1Char('_')))
                return false;
        } else {
            if (c == QLatin1Char('.')) {
                if (++dotsAfterAt > 1)
                    return false;
                continue;
            }
            if (!(isAsciiLetterOrDigit(c) || c == QLatin1Char('-')))
                return false;
        }
    }
    return atFound && dotsAfterAt == 1;
}

QString TextBefore(const QString& text, QChar separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? QString() : text.left(i);
}

// The rest after the first separator (the whole text when there is none), cut at the next one.
QString SecondField(const QString& text, QChar separator)
{
    // Example with ';': "a;b;c" gives "b", "a;b" gives "b" and "abc" gives "abc".
    return cutAtFirst(afterFirst(text, separator), separator);
}

// The same one field further on: after the first separator, after the next, cut at a further one.
QString ThirdField(const QString& text, QChar separator)
{
    // Example: "a;b;c;d" gives "c"; with fewer separators afterFirst hands its input back, so
    // "a;b" gives "b" and "abc" gives "abc".
    return cutAtFirst(afterFirst(afterFirst(text, separator), separator), separator);
}

QString TrimBlanksAndControls(const QString& s)
{
    int b = 0, e = int(s.size());
    // Code units up to 32 cover the space and the C0 controls such as tab, CR and LF; 127 and
    // non-breaking spaces are kept.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

QString PrefixIfNotEmpty(const QString& value, const QString& prefix)
{
    // The value is tested trimmed but added untrimmed, so "  x" gives prefix + "  x".
    return value.trimmed().isEmpty() ? QString() : prefix + value;
}

QString PrepareMailText(const QString& text)
{
    return text;
}
