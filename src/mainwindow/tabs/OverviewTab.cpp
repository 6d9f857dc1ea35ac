#include "mainwindow/tabs/OverviewTab.h"

#include "ui_OverviewTab.h"

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::OverviewTab>())
{
    m_ui->setupUi(this);
}

OverviewTab::~OverviewTab() = default;
