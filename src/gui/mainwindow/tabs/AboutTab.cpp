#include "gui/mainwindow/tabs/AboutTab.h"

#include "ui_AboutTab.h"

AboutTab::AboutTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::AboutTab>())
{
    m_ui->setupUi(this);
}

AboutTab::~AboutTab() = default;
