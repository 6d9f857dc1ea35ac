#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class AboutTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class AboutTab : public QWidget {
    Q_OBJECT
public:
    explicit AboutTab(QWidget* parent = nullptr);
    ~AboutTab() override;

    // The controls as the .ui file creates them.
    Ui::AboutTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::AboutTab> m_ui;
};
