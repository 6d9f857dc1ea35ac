#pragma once
#include <QWidget>
#include <memory>

class DatePicker;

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

    DatePicker* dateFrom() const { return m_from; }  // `dtpTopOverviewClientDateFrom`
    DatePicker* dateTo() const { return m_to; }      // `dtpTopOverviewClientDateTo`
    // Sets both date pickers from the chosen time span (run by the start-up and on a choice).
    void applyTimeSpan();

private:
    std::unique_ptr<Ui::OverviewTab> m_ui;
    DatePicker* m_from = nullptr;
    DatePicker* m_to = nullptr;
};
