/*
 * Computes the overview texts from the list grids: one pass over the invoice grid fills the
 * invoice figures, single passes over the three reminder grids count their rows, and a pass over
 * the calculation grid checks each id against the ids the invoices name. Every invoice test goes
 * through issuedInSpan, which reads a row's state and date cell against a DaySpan built once from
 * the OverviewSpan. Customer and calculation ids are gathered in TextSet objects, which must be
 * finished before their size or membership is read.
 */
#include "core/figures/OverviewFigures.h"

#include "core/common/Formats.h"
#include "core/common/StringGrid.h"
#include "core/lists/GridFilter.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace figures {

namespace {

// A closed range of day keys, both ends included, and the grid column whose date is tested against
// it.
struct DaySpan {
    int from;  // day keys
    int to;
    int dateCol;
};

// The state of a row that is issued and dated in the span; nothing otherwise.
std::optional<int> issuedInSpan(const StringGrid& g, int row, const DaySpan& span)
{
    // An unreadable state, or one that invoiceIsIssued rejects, drops the row before its date cell
    // is read.
    const std::optional<int> state = readState(g.cell(ColInvoiceState, row));
    if (!state || !invoiceIsIssued(*state))
        return std::nullopt;
    const std::optional<int> day = readCellDay(g.cell(span.dateCol, row));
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
    // An unreadable amount adds nothing; the row still counts in InvoiceCount and in the sums
    // whose cells do read.
    if (const std::optional<double> v = readAmount(cell))
        sum += *v;
}

// Different texts: plain numbers kept as numbers (in a bit map when they are small enough, else
// sorted), any other text as text.
class TextSet {
public:
    void reserve(int n) { m_numbers.reserve(size_t(n)); }
    void insert(const QString& text)
    {
        // Numbers only gather here; duplicates are removed in finish, so size and contains give
        // the right answer only after it.
        if (const std::optional<qint64> n = plainIdNumber(text)) {
            m_numbers.push_back(*n);
            m_max = std::max(m_max, *n);
        } else {
            m_texts.insert(text);
        }
    }
    void finish()
    {
        m_distinct = 0;
        // The bit map is used while it stays small against the count: with 1000 numbers a maximum
        // below 129536 fits, in at most 2024 words; a larger maximum falls back to a sorted,
        // deduplicated vector.
        if (m_max < qint64(m_numbers.size()) * 64 + 65536) {
            m_bits.assign(size_t(m_max / 64) + 1, 0);
            for (qint64 n : m_numbers) {
                quint64& word = m_bits[size_t(n / 64)];
                const quint64 bit = quint64(1) << (n % 64);
                m_distinct += (word & bit) ? 0 : 1;
                word |= bit;
            }
            m_numbers.clear();
        } else {
            std::sort(m_numbers.begin(), m_numbers.end());
            m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
            m_distinct = int(m_numbers.size());
        }
    }
    int size() const { return m_distinct + int(m_texts.size()); }
    bool contains(const QString& text) const
    {
        const std::optional<qint64> n = plainIdNumber(text);
        if (!n)
            return m_texts.contains(text);
        // When finish chose the bit map, a number above m_max is answered false before it could
        // index past the last word.
        if (!m_bits.empty())
            return *n <= m_max && (m_bits[size_t(*n / 64)] >> (*n % 64)) & 1;
        return std::binary_search(m_numbers.begin(), m_numbers.end(), *n);
    }

private:
    std::vector<qint64> m_numbers;
    std::vector<quint64> m_bits;
    qint64 m_max = -1;
    int m_distinct = 0;
    QSet<QString> m_texts;
};

} // namespace

int CountListRows(const StringGrid& grid)
{
    // Five rows give 4; two rows give 1 only when row 1 holds text, so a lone blank row counts 0;
    // one or no row gives 0.
    if (grid.rowCount() > 2)
        return grid.rowCount() - 1;
    if (grid.rowCount() == 2)
        return RowHasText(grid, 1, grid.colCount() - 1) ? 1 : 0;
    return 0;
}

OverviewTexts ComputeOverview(const OverviewGrids& grids, const OverviewSpan& spanIn)
{
    // The span's dates become day keys so each row's date compares as one integer.
    const DaySpan span{dayKey(spanIn.from), dayKey(spanIn.to), invoiceDateColumn(spanIn.basis)};
    OverviewTexts t;

    t[ArticleCount] = QString::number(grids.articles ? CountListRows(*grids.articles) : 0);
    t[CalculationCount] = QString::number(grids.calculations ? CountListRows(*grids.calculations) : 0);

    // One pass over the invoices gives every invoice figure and the offers they were made from.
    int issued = 0, open = 0, paid = 0;
    double net = 0, gross = 0, matNet = 0, matGross = 0, openNet = 0, paidSum = 0;
    TextSet customers;
    TextSet calculationIds;  // the offers the invoices name
    if (const StringGrid* g = grids.invoices) {
        customers.reserve(g->rowCount());
        calculationIds.reserve(g->rowCount());
        for (int r = 1; r < g->rowCount(); ++r) {
            // Calculation ids are gathered from every invoice row, before the issued and span
            // test, so an offer counts as invoiced whatever its invoice's state or date.
            if (const QString& calc = g->cell(ColInvoiceCalculationID, r); !calc.isEmpty())
                calculationIds.insert(calc);
            const std::optional<int> state = issuedInSpan(*g, r, span);
            if (!state)
                continue;
            ++issued;
            customers.insert(g->cell(ColInvoiceCustomerID, r));
            const std::optional<double> netto = readAmount(g->cell(ColInvoiceNetto, r));
            if (netto)
                net += *netto;
            addIfNumber(g->cell(ColInvoiceBrutto, r), gross);
            addIfNumber(g->cell(ColInvoiceEKNetto, r), matNet);
            addIfNumber(g->cell(ColInvoiceEKBrutto, r), matGross);
            if (*state & InvoiceStatePayed) {
                const QString& payed = g->cell(ColInvoicePayedValue, r);
                // A paid invoice without a PayedValue falls back to its Netto; when neither reads,
                // it is left out of both the paid sum and the paid count.
                if (const std::optional<double> amount = payed.isEmpty() ? netto : readAmount(payed)) {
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
    // finish must run before size or contains, also when there was no invoice grid and both sets
    // are empty.
    customers.finish();
    calculationIds.finish();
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
    // Subtracting the parsed shown texts makes each difference agree with the two figures on
    // screen, not with the unrounded sums.
    t[GrossNetDifference] = formatAmount(shown(GrossSum) - shown(NetSum));
    t[MaterialDifference] = formatAmount(shown(MaterialGrossSum) - shown(MaterialNetSum));

    int withoutInvoice = 0, withInvoice = 0;
    if (const StringGrid* c = grids.calculations) {
        for (int r = 1; r < c->rowCount(); ++r) {
            const QString& id = c->cell(ColCalculationId, r);
            if (id.isEmpty())
                continue;
            // Each calculation row counts on its own, so an id listed twice in the calculation
            // grid is counted twice.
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
    const int customerCount = customers.size();
    // Paid amounts are divided by every customer with an issued invoice in the span, whether that
    // customer paid or not.
    t[PaidPerCustomer] = customerCount > 0 ? formatAmount(paidSum / customerCount) : QStringLiteral("???");
    return t;
}

} // namespace figures
