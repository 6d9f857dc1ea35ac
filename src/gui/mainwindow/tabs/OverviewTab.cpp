#include "gui/mainwindow/tabs/OverviewTab.h"

#include "ui_OverviewTab.h"

#include "gui/widgets/DatePicker.h"


OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::OverviewTab>())
{
    m_ui->setupUi(this);
    // The two date pickers of the time span; read-only unless the free choice is taken.
    const TimeSpanPickers pickers = AddTimeSpanPickers(m_ui->pnlTopOverviewClientDates, m_ui->cbxTopOverviewClientTimeSpan,
                                                       QStringLiteral("dtpTopOverviewClientDateFrom"), QStringLiteral("dtpTopOverviewClientDateTo"));
    m_from = pickers.from;
    m_to = pickers.to;
}

OverviewTab::~OverviewTab() = default;

void OverviewTab::applyTimeSpan()
{
    SetTimeSpanDates(m_from, m_to, m_ui->cbxTopOverviewClientTimeSpan);
}
