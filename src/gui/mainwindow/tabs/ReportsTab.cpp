#include "gui/mainwindow/tabs/ReportsTab.h"

#include "ui_ReportsTab.h"

#include "gui/widgets/DatePicker.h"


ReportsTab::ReportsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ReportsTab>())
{
    m_ui->setupUi(this);
    // The two date pickers of the time span; read-only unless the free choice is taken.
    const TimeSpanPickers pickers = AddTimeSpanPickers(m_ui->pnlTopReportsClientRightDates, m_ui->cbxTopReportsClientRightTimeSpan,
                                                       QStringLiteral("dtpTopReportsClientRightFrom"), QStringLiteral("dtpTopReportsClientRightTo"));
    m_from = pickers.from;
    m_to = pickers.to;
}

ReportsTab::~ReportsTab() = default;

void ReportsTab::applyTimeSpan()
{
    SetTimeSpanDates(m_from, m_to, m_ui->cbxTopReportsClientRightTimeSpan);
}
