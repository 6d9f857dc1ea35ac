/*
 * Builds the reports tab sheet from its generated form and adds two date pickers, each after a
 * label, to the existing layout of the right dates panel. Choosing a time span in the combo box
 * passes the combo box and both pickers to SetTimeSpanDates.
 */
#include "mainwindow/tabs/ReportsTab.h"

#include "ui_ReportsTab.h"

#include "common/widgets/DatePicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>

ReportsTab::ReportsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ReportsTab>())
{
    m_ui->setupUi(this);
    // The two date pickers of the time span; read-only unless the free choice is taken.
    QLayout* dates = m_ui->pnlTopReportsClientRightDates->layout();
    dates->addWidget(new QLabel(QStringLiteral("von"), m_ui->pnlTopReportsClientRightDates));
    m_from = new DatePicker(m_ui->pnlTopReportsClientRightDates);
    m_from->setObjectName(QStringLiteral("dtpTopReportsClientRightFrom"));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("bis"), m_ui->pnlTopReportsClientRightDates));
    m_to = new DatePicker(m_ui->pnlTopReportsClientRightDates);
    m_to->setObjectName(QStringLiteral("dtpTopReportsClientRightTo"));
    dates->addWidget(m_to);
    // The pickers are created after setupUi, so the tab order has to place them after the
    // time-span combo box explicitly.
    setTabOrder(m_ui->cbxTopReportsClientRightTimeSpan, m_from);
    setTabOrder(m_from, m_to);
    // activated fires only on the user's choice and not on a change made in code, so setting the
    // span by program does not reset the dates.
    connect(m_ui->cbxTopReportsClientRightTimeSpan, &QComboBox::activated, this, [this] { applyTimeSpan(); });
}

ReportsTab::~ReportsTab() = default;

void ReportsTab::applyTimeSpan()
{
    SetTimeSpanDates(m_from, m_to, m_ui->cbxTopReportsClientRightTimeSpan);
}
