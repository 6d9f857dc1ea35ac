#pragma once
#include "core/figures/FigureCells.h"

#include <QDate>
#include <QString>
#include <array>

class StringGrid;

// The business overview: eighteen figures over the list grids of the current company. Counts of
// articles and calculations, and of the invoices that are issued (printed, not cancelled) and whose
// date lies in a time span, with their net, gross and material values, open amounts and the
// averages of the paid ones.
namespace figures {

// The figures in the order they are shown and filled.
enum OverviewFigure : int {
    ArticleCount = 0,         // articles in the list (every row below the titles)
    CalculationCount,         // calculations in the list
    InvoiceCount,             // issued invoices in the span
    CustomersWithInvoices,    // different customer ids among those invoices
    OverdueCount,             // overdue list: issued in the span
    RemindedCount,            // first and second reminder lists: issued in the span
    NetSum,                   // Netto of the issued invoices in the span
    GrossSum,                 // Brutto
    MaterialNetSum,           // EKNetto
    MaterialGrossSum,         // EKBrutto
    GrossNetDifference,       // gross minus net, as shown
    MaterialDifference,       // material gross minus material net, as shown
    CalculationsWithoutInvoice,
    CalculationsWithInvoice,
    OpenCount,                // open (issued, not paid) invoices in the span
    PaidAverage,              // paid amount per paid invoice in the span; "???" without any
    OpenNetSum,               // Netto of the open invoices in the span
    PaidPerCustomer,          // paid amounts divided by CustomersWithInvoices; "???" when that is 0
    OverviewFigureCount
};

struct OverviewGrids {
    const StringGrid* articles = nullptr;
    const StringGrid* calculations = nullptr;
    const StringGrid* invoices = nullptr;
    const StringGrid* overdue = nullptr;         // the three reminder lists (invoice layout)
    const StringGrid* firstReminder = nullptr;
    const StringGrid* secondReminder = nullptr;
};

struct OverviewSpan {
    QDate from;  // both days included
    QDate to;
    DateBasis basis = DateBasis::PrintDate;
};

using OverviewTexts = std::array<QString, OverviewFigureCount>;

// Every figure as it is shown: counts as whole numbers, amounts with two decimals. Each grid row is
// read once. A row whose state, date or amount cannot be read is left out of the figures that need
// that cell (and out of their counts). A missing grid counts as empty.
OverviewTexts ComputeOverview(const OverviewGrids& grids, const OverviewSpan& span);

// The number of records a list holds: every row below the title row, also hidden and empty ones;
// a list of one row below the titles counts that row only when it holds text.
int CountListRows(const StringGrid& grid);

} // namespace figures
