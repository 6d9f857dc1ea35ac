#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class CalculationTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class CalculationTab : public QWidget {
    Q_OBJECT
public:
    explicit CalculationTab(QWidget* parent = nullptr);
    ~CalculationTab() override;

    // The controls as the .ui file creates them.
    Ui::CalculationTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CalculationTab> m_ui;
};
