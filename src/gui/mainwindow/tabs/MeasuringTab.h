#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class MeasuringTab;
}

// Content of one tab sheet of the main window; its controls carry the program's control names.
class MeasuringTab : public QWidget {
    Q_OBJECT
public:
    explicit MeasuringTab(QWidget* parent = nullptr);
    ~MeasuringTab() override;

    // The controls as the .ui file creates them.
    Ui::MeasuringTab* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::MeasuringTab> m_ui;
};
