#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class MailsTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class MailsTab : public QWidget {
    Q_OBJECT
public:
    explicit MailsTab(QWidget* parent = nullptr);
    ~MailsTab() override;

    // The controls as the .ui file creates them.
    Ui::MailsTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::MailsTab> m_ui;
};
