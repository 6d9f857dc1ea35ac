/*
 * Keeps a memo's text in CR LF form across a QPlainTextEdit. setMemoText stores, as dynamic
 * properties, both the given text and what the edit reports back. memoText returns the given text
 * verbatim while the edit still reports the same text, and otherwise the current text rejoined
 * with CR LF.
 */
#include "gui/widgets/MemoText.h"

#include <QPlainTextEdit>
#include <QVariant>

namespace {
const char* const GivenTextProperty = "zolmarMemoGivenText";
const char* const ShownTextProperty = "zolmarMemoShownText";
} // namespace

QString joinLinesCrLf(const QString& plainText)
{
    QString t = plainText;
    // CR LF is replaced first so it becomes one LF, not two; a lone CR then counts as a line end
    // too, so "a CR LF b CR c" comes out as "a CR LF b CR LF c".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(shown);
    memo->setProperty(GivenTextProperty, text);
    // This stores what the edit reports back rather than the given text, since memoText compares
    // against the edit's own output.
    memo->setProperty(ShownTextProperty, memo->toPlainText());
}

QString memoText(const QPlainTextEdit* memo)
{
    const QString now = memo->toPlainText();
    const QVariant shown = memo->property(ShownTextProperty);
    if (shown.isValid() && shown.toString() == now)
        return memo->property(GivenTextProperty).toString();
    return joinLinesCrLf(now);
}
