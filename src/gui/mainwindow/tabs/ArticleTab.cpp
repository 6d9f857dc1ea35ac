/*
 * Builds the article tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/ArticleTab.h"

#include "ui_ArticleTab.h"

ArticleTab::ArticleTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ArticleTab>())
{
    m_ui->setupUi(this);
}

ArticleTab::~ArticleTab() = default;
