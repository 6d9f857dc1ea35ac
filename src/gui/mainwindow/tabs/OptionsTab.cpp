/*
 * Builds the options tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/OptionsTab.h"

#include "ui_OptionsTab.h"

OptionsTab::OptionsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::OptionsTab>())
{
    m_ui->setupUi(this);
}

OptionsTab::~OptionsTab() = default;
