#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class OverviewTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class OverviewTab : public QWidget {
    Q_OBJECT
public:
    explicit OverviewTab(QWidget* parent = nullptr);
    ~OverviewTab() override;

    // The controls as the .ui file creates them.
    Ui::OverviewTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::OverviewTab> m_ui;
};
