#include "core/figures/ReportData.h"

#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/common/TextUtils.h"
#include "core/lists/GridFilter.h"
#include "core/lists/GridSort.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

namespace figures {

namespace {

// The months a report walks and how it starts.
struct MonthWalk {
    ReportOutcome outcome;
    int firstKey = 0;   // the first month (it starts at fromDay)
    int lastKey = -1;   // the last month whose last day is not after the span's end
    int fromDay = 0;  // day key
    bool started = true;  // months without sums are shown from the first month on
};

int keyOf(const QDate& d) { return monthKey(d.year(), d.month()); }

// One pass over the invoice rows: every row whose date is readable and that falls into the walked
// months is handed to `add` with its month. For the whole time the months come from the dates.
template <typename AddRow>
MonthWalk scanInvoices(const StringGrid& invoices, DateBasis basis, const ReportSpan& span, AddRow add)
{
    MonthWalk w;
    const int dateCol = invoiceDateColumn(basis);
    if (!span.wholeTime) {
        w.outcome.from = span.from;
        w.outcome.to = span.to;
        if (!span.from.isValid() || !span.to.isValid())
            return w;
        w.fromDay = dayKey(span.from);
        w.firstKey = keyOf(span.from);
        w.lastKey = keyOf(span.to) - (span.to < lastDayOfMonthKey(keyOf(span.to)) ? 1 : 0);
    }
    // With no readable date at all the span ends before it begins, and nothing is shown.
    int earliest = dayKey(9999, 12, 31);
    int latest = dayKey(1, 1, 1);
    for (int r = 1; r < invoices.rowCount(); ++r) {
        const std::optional<int> day = readCellDay(invoices.cell(dateCol, r));
        if (!day)
            continue;
        if (span.wholeTime) {
            earliest = std::min(earliest, *day);
            latest = std::max(latest, *day);
        } else if (*day < w.fromDay) {
            continue;
        }
        const int key = monthKeyOfDay(*day);
        if (!span.wholeTime && key > w.lastKey)
            continue;
        add(r, key);
    }
    if (span.wholeTime) {
        w.firstKey = monthKeyOfDay(earliest);
        w.lastKey = monthKeyOfDay(latest);
        w.outcome.from = firstDayOfMonthKey(w.firstKey);
        w.outcome.to = lastDayOfMonthKey(w.lastKey);
        w.fromDay = dayKey(w.outcome.from);
        w.started = w.firstKey == w.lastKey;
    }
    return w;
}

double shownValue(const QString& text) { return parseGermanNumber(text).value_or(0.0); }

} // namespace

QString chartMarkText(const QString& label, double value)
{
    return label + QLatin1Char(' ') + formatAmount(value);
}

InvoiceChart BuildInvoiceChart(const StringGrid& invoices, DateBasis basis, const ReportSpan& span)
{
    struct Sums {
        double paid = 0;
        double invoiced = 0;
    };
    std::unordered_map<int, Sums> months;
    const MonthWalk w = scanInvoices(invoices, basis, span, [&](int r, int key) {
        const std::optional<int> state = readState(invoices.cell(ColInvoiceState, r));
        if (!state || (*state & InvoiceStateCancelled))
            return;
        const bool paid = *state & InvoiceStatePayed;
        const bool invoiced = *state & InvoiceStatePrinted;
        if (!paid && !invoiced)
            return;
        const std::optional<double> amount = readInvoiceAmount(invoices, r);
        if (!amount)
            return;
        Sums& s = months[key];
        if (paid)
            s.paid += *amount;
        if (invoiced)
            s.invoiced += *amount;
    });

    InvoiceChart chart;
    chart.outcome = w.outcome;
    bool started = w.started;
    double p1 = 0, p2 = 0, p3 = 0;
    for (int key = w.firstKey; key <= w.lastKey; ++key) {
        const auto it = months.find(key);
        const Sums s = it == months.end() ? Sums{} : it->second;
        if (s.paid != 0 || s.invoiced != 0)
            started = true;
        if (!started)
            continue;
        if (int(chart.points.size()) >= MaxReportMonths) {
            chart.outcome.tooManyMonths = true;
            chart.points.clear();
            break;
        }
        if (chart.points.empty())
            chart.firstMonth = key;
        p1 = p2;
        p2 = p3;
        p3 = s.paid;
        chart.points.push_back({monthText(key) + QStringLiteral("\r\n"), s.paid, s.invoiced, (p1 + p2 + p3) / 3.0});
    }
    return chart;
}

QString customerReportLabel(const StringGrid& customers, int row)
{
    const QString& firma = customers.cell(ColCustomerFirma, row);
    const QString& name = customers.cell(ColCustomerName, row);
    if (TrimBlanksAndControls(firma).isEmpty())
        return name;
    if (!TrimBlanksAndControls(name).isEmpty())
        return firma + QStringLiteral(", ") + name;
    return firma;
}

ReportOutcome BuildCustomerReport(StringGrid& invoices, const StringGrid& customers, DateBasis basis,
                                  ReportInvoices which, const ReportSpan& span, StringGrid& report,
                                  const TextMeasurer* measurer)
{
    // The invoice list in customer order, as the invoices tab then shows it.
    SortGrid(invoices, 1, invoices.rowCount() - 1, {ColInvoiceCustomerID}, false);

    // The sums per customer id text and month; a row counts only for the id that equals its text.
    QHash<QString, std::map<int, double>> sums;
    const MonthWalk w = scanInvoices(invoices, basis, span, [&](int r, int key) {
        const std::optional<int> state = readState(invoices.cell(ColInvoiceState, r));
        if (!state || !invoiceIsIssued(*state))
            return;
        if (((*state & InvoiceStatePayed) != 0) != (which == ReportInvoices::Paid))
            return;
        const std::optional<double> amount = readInvoiceAmount(invoices, r);
        if (!amount)
            return;
        sums[invoices.cell(ColInvoiceCustomerID, r)][key] += *amount;
    });
    ReportOutcome outcome = w.outcome;

    // The first month shown: the first one, or for the whole time the first with an amount of a
    // listed customer.
    const int customerRows = customers.rowCount();
    int shownFirst = w.firstKey;
    if (!w.started) {
        shownFirst = INT_MAX;
        for (int r = 1; r < customerRows; ++r) {
            const auto it = sums.constFind(customers.cell(ColCustomerId, r));
            if (it == sums.constEnd())
                continue;
            for (const auto& [key, value] : *it)
                if (value != 0) {
                    shownFirst = std::min(shownFirst, key);
                    break;
                }
        }
    }
    const int monthCount = shownFirst > w.lastKey ? 0 : w.lastKey - shownFirst + 1;
    if (monthCount > MaxReportMonths) {
        outcome.tooManyMonths = true;
        return outcome;
    }

    // Rows with their cells, the row sums and the column sums (the last one the grand total), each
    // summed from the texts as shown, in the order of the rows and of the months.
    struct Row {
        QString label;
        std::vector<std::pair<int, QString>> cells;  // column, text
        QString sum;
    };
    std::vector<Row> rows;
    std::vector<double> columnSums(size_t(monthCount) + 1, 0.0);
    for (int r = 1; r < customerRows; ++r) {
        Row row;
        double rowSum = 0;
        const auto it = sums.constFind(customers.cell(ColCustomerId, r));
        if (it != sums.constEnd()) {
            for (auto m = it->lower_bound(shownFirst); m != it->end() && m->first <= w.lastKey; ++m) {
                if (m->second == 0)
                    continue;
                const int col = m->first - shownFirst + 1;
                const QString text = formatAmount(m->second);
                const double v = shownValue(text);
                rowSum += v;
                columnSums[size_t(col - 1)] += v;
                row.cells.emplace_back(col, text);
            }
        }
        if (rowSum == 0)
            continue;  // a customer without any amount gets no row
        row.label = customerReportLabel(customers, r);
        row.sum = formatAmount(rowSum);
        columnSums[size_t(monthCount)] += shownValue(row.sum);
        rows.push_back(std::move(row));
    }

    {
        GridUpdate update(report);
        const int sumCol = monthCount + 1;
        const int sumRow = int(rows.size()) + 1;
        report.setRowCount(1);
        report.clearRow(0);
        report.setColCount(sumCol + 1);
        report.setRowCount(sumRow + 1);
        for (int c = 0; c <= sumCol; ++c)
            report.setColWidth(c, report.defaultColWidth());
        report.setCell(0, 0, QStringLiteral("Kunde"));
        for (int m = 0; m < monthCount; ++m)
            report.setCell(m + 1, 0, monthText(shownFirst + m));
        report.setCell(sumCol, 0, QStringLiteral("Summe"));
        for (int i = 0; i < int(rows.size()); ++i) {
            const Row& row = rows[size_t(i)];
            report.setCell(0, i + 1, row.label);
            for (const auto& [col, text] : row.cells)
                report.setCell(col, i + 1, text);
            report.setCell(sumCol, i + 1, row.sum);
        }
        report.setCell(0, sumRow, QStringLiteral("Summe"));
        for (int c = 1; c <= sumCol; ++c)
            if (columnSums[size_t(c - 1)] != 0)
                report.setCell(c, sumRow, formatAmount(columnSums[size_t(c - 1)]));
        for (int r = 1; r <= sumRow; ++r)
            report.setRowHeight(r, report.defaultRowHeight());
        report.setCurrentRow(1);
        if (measurer)
            AutoSizeGridColumns(*measurer, report, false, false, 2147483646, GridAutoSizeFactor);
        SortCustomerReport(report, sumCol, false);
        report.setCurrentRow(1);
    }
    return outcome;
}

void SortCustomerReport(StringGrid& report, int col, bool descending)
{
    // The last row holds the sums and stays where it is.
    SortGrid(report, 1, report.rowCount() - 2, {col}, descending);
}

} // namespace figures
