/*
 * Builds the invoice tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/InvoiceTab.h"

#include "ui_InvoiceTab.h"

InvoiceTab::InvoiceTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::InvoiceTab>())
{
    m_ui->setupUi(this);
}

InvoiceTab::~InvoiceTab() = default;
