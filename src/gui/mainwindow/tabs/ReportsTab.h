#pragma once
#include <QWidget>
#include <memory>

class DatePicker;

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

    DatePicker* dateFrom() const { return m_from; }  // `dtpTopReportsClientRightFrom`
    DatePicker* dateTo() const { return m_to; }      // `dtpTopReportsClientRightTo`
    // Sets both date pickers from the chosen time span (run by the start-up and on a choice).
    void applyTimeSpan();

private:
    std::unique_ptr<Ui::ReportsTab> m_ui;
    DatePicker* m_from = nullptr;
    DatePicker* m_to = nullptr;
};
