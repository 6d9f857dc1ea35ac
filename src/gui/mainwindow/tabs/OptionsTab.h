#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class OptionsTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class OptionsTab : public QWidget {
    Q_OBJECT
public:
    explicit OptionsTab(QWidget* parent = nullptr);
    ~OptionsTab() override;

    // The controls as the .ui file creates them.
    Ui::OptionsTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::OptionsTab> m_ui;
};
