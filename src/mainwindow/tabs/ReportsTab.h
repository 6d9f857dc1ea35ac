#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class ReportsTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(QWidget* parent = nullptr);
    ~ReportsTab() override;

    // The controls as the .ui file creates them.
    Ui::ReportsTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::ReportsTab> m_ui;
};
