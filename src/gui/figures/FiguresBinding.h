#pragma once
#include "core/common/StringGrid.h"
#include "core/figures/OverviewFigures.h"
#include "core/figures/ReportData.h"

#include <QObject>
#include <memory>

class TfrmMainForm;
class FontTextMeasurer;
class QLabel;
class QWidget;
class ReportChart;

// The overview's figures on the tab "Übersicht": the button `btnTopOverviewClientDo` loads every
// list that is not loaded and fills the eighteen value labels one after the other. Only a user
// with the right to see the overview and the reports may compute them.
class OverviewFiguresBinding : public QObject {
    Q_OBJECT
public:
    explicit OverviewFiguresBinding(TfrmMainForm& form);

    void btnTopOverviewClientDoClick();
    figures::DateBasis dateBasis() const;
    // The value label of a figure (`lblTopOverviewClientArticleOverallSum` ...).
    static QString figureLabelName(int figure);
    QLabel* figureLabel(int figure) const;

private:
    TfrmMainForm& m_form;
    bool m_running = false;
};

// The reports tab "Reporte": the chart of the paid and invoiced sums per month and the table of
// each customer's paid or outstanding sums per month, built by `btnTopReportsClientRight` for the
// page shown; the time span, its pickers (whole months) and the two radio groups.
class ReportsBinding : public QObject {
    Q_OBJECT
public:
    explicit ReportsBinding(TfrmMainForm& form);
    ~ReportsBinding() override;

    void btnTopReportsClientRightClick();
    // The invoices choice is shown with the customer page only.
    void pctTopReportsClientChange();
    // Leaving a picker: the span runs from the first day of the first month to the last day of the last.
    void dtpTopReportsClientRightExit();

    figures::DateBasis dateBasis() const;
    figures::ReportInvoices invoicesChoice() const;
    StringGrid& reportGrid() { return m_report; }
    // The chart of the invoice page, made when its view is first shown (or asked for): Qt's charts are
    // costly to set up, and most starts of the program never show the reports tab.
    ReportChart* chart() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildChart();
    void buildCustomerReport();
    void onFocusChanged(QWidget* old, QWidget* now);
    figures::ReportSpan span() const;
    void showUsedSpan(const figures::ReportOutcome& outcome);
    bool refuseLongSpan(const figures::ReportOutcome& outcome);

    TfrmMainForm& m_form;
    StringGrid m_report;
    mutable ReportChart* m_chart = nullptr;
    std::unique_ptr<FontTextMeasurer> m_measurer;
};

// Creates both bindings as children of the main window.
void installFigures(TfrmMainForm& form);
OverviewFiguresBinding* overviewFiguresBinding(TfrmMainForm& form);
ReportsBinding* reportsBinding(TfrmMainForm& form);

// The text shown when a report would have more months than it can show.
QString tooManyMonthsText();
