/*
 * Builds the reminder tab sheet's controls from its form when constructed.
 */
#include "gui/mainwindow/tabs/ReminderTab.h"

#include "ui_ReminderTab.h"

ReminderTab::ReminderTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ReminderTab>())
{
    m_ui->setupUi(this);
}

ReminderTab::~ReminderTab() = default;
