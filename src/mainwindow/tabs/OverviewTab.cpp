/*
 * Builds the overview tab sheet from its generated form and adds two date pickers, each after a
 * label, to the existing layout of the dates panel. Choosing a time span in the combo box passes
 * the combo box and both pickers to SetTimeSpanDates.
 */
#include "mainwindow/tabs/OverviewTab.h"

#include "ui_OverviewTab.h"

#include "common/widgets/DatePicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::OverviewTab>())
{
    m_ui->setupUi(this);
    // The two date pickers of the time span; read-only unless the free choice is taken.
    QLayout* dates = m_ui->pnlTopOverviewClientDates->layout();
    dates->addWidget(new QLabel(QStringLiteral("von"), m_ui->pnlTopOverviewClientDates));
    m_from = new DatePicker(m_ui->pnlTopOverviewClientDates);
    m_from->setObjectName(QStringLiteral("dtpTopOverviewClientDateFrom"));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("bis"), m_ui->pnlTopOverviewClientDates));
    m_to = new DatePicker(m_ui->pnlTopOverviewClientDates);
    m_to->setObjectName(QStringLiteral("dtpTopOverviewClientDateTo"));
    dates->addWidget(m_to);
    // The pickers are created after setupUi, so the tab order has to place them after the
    // time-span combo box explicitly.
    setTabOrder(m_ui->cbxTopOverviewClientTimeSpan, m_from);
    setTabOrder(m_from, m_to);
    // activated fires only on the user's choice and not on a change made in code, so setting the
    // span by program does not reset the dates.
    connect(m_ui->cbxTopOverviewClientTimeSpan, &QComboBox::activated, this, [this] { applyTimeSpan(); });
}

OverviewTab::~OverviewTab() = default;

void OverviewTab::applyTimeSpan()
{
    SetTimeSpanDates(m_from, m_to, m_ui->cbxTopOverviewClientTimeSpan);
}
