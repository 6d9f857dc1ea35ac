/*
 * Builds the mails tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/MailsTab.h"

#include "ui_MailsTab.h"

MailsTab::MailsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::MailsTab>())
{
    m_ui->setupUi(this);
}

MailsTab::~MailsTab() = default;
