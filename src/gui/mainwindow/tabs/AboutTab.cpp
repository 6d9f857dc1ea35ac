#include "gui/mainwindow/tabs/AboutTab.h"

#include "ui_AboutTab.h"

#include <QSysInfo>

AboutTab::AboutTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::AboutTab>())
{
    m_ui->setupUi(this);
    // The memory figures are those of the system the program runs on, and the caption names it.
    const QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty())
        m_ui->lblAboutPhysMem->setText(
            QStringLiteral("Arbeitsspeicher des Systems (%1):").arg(kernel.left(1).toUpper() + kernel.mid(1)));
}

AboutTab::~AboutTab() = default;
