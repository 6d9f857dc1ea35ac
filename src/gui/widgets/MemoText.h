#pragma once
#include <QString>

class QPlainTextEdit;

// A memo's text as the program stores and compares it: lines separated by CR LF.
// QPlainTextEdit hands back LF only; these two functions turn lines back into CR LF, and a memo
// whose text the user did not change hands back exactly the text it was given (whatever line
// ends that text had), so an unchanged remark never looks changed.
void setMemoText(QPlainTextEdit* memo, const QString& text);
QString memoText(const QPlainTextEdit* memo);

// The lines of an edit's plain text (LF separated) joined with CR LF.
QString joinLinesCrLf(const QString& plainText);
