#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class ReminderTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class ReminderTab : public QWidget {
    Q_OBJECT
public:
    explicit ReminderTab(QWidget* parent = nullptr);
    ~ReminderTab() override;

    // The controls as the .ui file creates them.
    Ui::ReminderTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::ReminderTab> m_ui;
};
