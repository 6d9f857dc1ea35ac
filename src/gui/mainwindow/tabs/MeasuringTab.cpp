/*
 * Builds the measuring tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/MeasuringTab.h"

#include "ui_MeasuringTab.h"

MeasuringTab::MeasuringTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::MeasuringTab>())
{
    m_ui->setupUi(this);
}

MeasuringTab::~MeasuringTab() = default;
