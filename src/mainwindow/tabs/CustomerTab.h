#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class CustomerTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class CustomerTab : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTab(QWidget* parent = nullptr);
    ~CustomerTab() override;

    // The controls as the .ui file creates them.
    Ui::CustomerTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CustomerTab> m_ui;
};
