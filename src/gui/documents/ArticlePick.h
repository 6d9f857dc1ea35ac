#pragma once
#include <QString>
#include <functional>

class QWidget;

// The article pick of a material row goes through this hook, so that the article picker window can
// be plugged in where it is built. The picker runs modally over `parent` and, on OK, hands back the
// chosen article's text (with the stored escapes "<#13>"/"<#10>") and price text. Without a picker
// plugged in, nothing is picked.
using ArticlePickFn = std::function<bool(QWidget* parent, QString& text, QString& price)>;
void setArticlePicker(ArticlePickFn picker);  // an empty function removes the picker
bool pickArticle(QWidget* parent, QString& text, QString& price);
