/*
 * Creates the customer tab sheet's controls from the generated form class in the constructor.
 */
#include "mainwindow/tabs/CustomerTab.h"

#include "ui_CustomerTab.h"

CustomerTab::CustomerTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::CustomerTab>())
{
    m_ui->setupUi(this);
}

CustomerTab::~CustomerTab() = default;
