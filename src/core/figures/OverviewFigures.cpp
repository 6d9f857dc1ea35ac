#include "core/figures/OverviewFigures.h"

#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/lists/GridFilter.h"

#include <QSet>

namespace figures {

namespace {

struct DaySpan {
    qint64 from;
    qint64 to;
    int dateCol;
};

// The state of a row that is issued and dated in the span; nothing otherwise.
std::optional<int> issuedInSpan(const StringGrid& g, int row, const DaySpan& span)
{
    const std::optional<int> state = readState(g.cell(ColInvoiceState, row));
    if (!state || !invoiceIsIssued(*state))
        return std::nullopt;
    const std::optional<qint64> day = readCellDay(g.cell(span.dateCol, row));
    if (!day || *day < span.from || *day > span.to)
        return std::nullopt;
    return state;
}

int countIssuedInSpan(const StringGrid* g, const DaySpan& span)
{
    if (!g)
        return 0;
    int n = 0;
    for (int r = 1; r < g->rowCount(); ++r)
        if (issuedInSpan(*g, r, span))
            ++n;
    return n;
}

void addIfNumber(const QString& cell, double& sum)
{
    if (const std::optional<double> v = parseGermanNumber(cell))
        sum += *v;
}

} // namespace

int CountListRows(const StringGrid& grid)
{
    if (grid.rowCount() > 2)
        return grid.rowCount() - 1;
    if (grid.rowCount() == 2)
        return RowHasText(grid, 1, grid.colCount() - 1) ? 1 : 0;
    return 0;
}

OverviewTexts ComputeOverview(const OverviewGrids& grids, const OverviewSpan& spanIn)
{
    const DaySpan span{spanIn.from.toJulianDay(), spanIn.to.toJulianDay(), invoiceDateColumn(spanIn.basis)};
    OverviewTexts t;

    t[ArticleCount] = QString::number(grids.articles ? CountListRows(*grids.articles) : 0);
    t[CalculationCount] = QString::number(grids.calculations ? CountListRows(*grids.calculations) : 0);

    // One pass over the invoices gives every invoice figure and the offers they were made from.
    int issued = 0, open = 0, paid = 0;
    double net = 0, gross = 0, matNet = 0, matGross = 0, openNet = 0, paidSum = 0;
    QSet<QString> customers;
    QSet<QString> calculationIds;
    if (const StringGrid* g = grids.invoices) {
        for (int r = 1; r < g->rowCount(); ++r) {
            calculationIds.insert(g->cell(ColInvoiceCalculationID, r));
            const std::optional<int> state = issuedInSpan(*g, r, span);
            if (!state)
                continue;
            ++issued;
            customers.insert(g->cell(ColInvoiceCustomerID, r));
            const std::optional<double> netto = parseGermanNumber(g->cell(ColInvoiceNetto, r));
            if (netto)
                net += *netto;
            addIfNumber(g->cell(ColInvoiceBrutto, r), gross);
            addIfNumber(g->cell(ColInvoiceEKNetto, r), matNet);
            addIfNumber(g->cell(ColInvoiceEKBrutto, r), matGross);
            if (*state & InvoiceStatePayed) {
                if (const std::optional<double> amount = readInvoiceAmount(*g, r)) {
                    paidSum += *amount;
                    ++paid;
                }
            } else {
                ++open;
                if (netto)
                    openNet += *netto;
            }
        }
    }
    t[InvoiceCount] = QString::number(issued);
    t[CustomersWithInvoices] = QString::number(customers.size());
    t[OverdueCount] = QString::number(countIssuedInSpan(grids.overdue, span));
    t[RemindedCount] =
        QString::number(countIssuedInSpan(grids.firstReminder, span) + countIssuedInSpan(grids.secondReminder, span));
    t[NetSum] = formatAmount(net);
    t[GrossSum] = formatAmount(gross);
    t[MaterialNetSum] = formatAmount(matNet);
    t[MaterialGrossSum] = formatAmount(matGross);
    // The differences are taken between the values as shown.
    const auto shown = [&t](OverviewFigure f) { return parseGermanNumber(t[f]).value_or(0.0); };
    t[GrossNetDifference] = formatAmount(shown(GrossSum) - shown(NetSum));
    t[MaterialDifference] = formatAmount(shown(MaterialGrossSum) - shown(MaterialNetSum));

    int withoutInvoice = 0, withInvoice = 0;
    if (const StringGrid* c = grids.calculations) {
        for (int r = 1; r < c->rowCount(); ++r) {
            const QString& id = c->cell(ColCalculationId, r);
            if (id.isEmpty())
                continue;
            if (calculationIds.contains(id))
                ++withInvoice;
            else
                ++withoutInvoice;
        }
    }
    t[CalculationsWithoutInvoice] = QString::number(withoutInvoice);
    t[CalculationsWithInvoice] = QString::number(withInvoice);
    t[OpenCount] = QString::number(open);
    t[PaidAverage] = paid > 0 ? formatAmount(paidSum / paid) : QStringLiteral("???");
    t[OpenNetSum] = formatAmount(openNet);
    const int customerCount = int(customers.size());
    t[PaidPerCustomer] = customerCount > 0 ? formatAmount(paidSum / customerCount) : QStringLiteral("???");
    return t;
}

} // namespace figures
