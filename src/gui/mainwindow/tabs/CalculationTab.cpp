/*
 * Builds the calculation tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/CalculationTab.h"

#include "ui_CalculationTab.h"

CalculationTab::CalculationTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::CalculationTab>())
{
    m_ui->setupUi(this);
}

CalculationTab::~CalculationTab() = default;
