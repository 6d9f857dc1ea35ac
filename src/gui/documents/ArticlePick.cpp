/*
 * Keeps the one plugged-in picker in a function-local static; without one, a pick returns false.
 */
#include "gui/documents/ArticlePick.h"

namespace {
ArticlePickFn& picker()
{
    static ArticlePickFn p;
    return p;
}
}  // namespace

void setArticlePicker(ArticlePickFn p) { picker() = std::move(p); }

bool pickArticle(QWidget* parent, QString& text, QString& price)
{
    return picker() ? picker()(parent, text, price) : false;
}
