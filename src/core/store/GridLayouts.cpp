/*
 * Holds the column tables of the five record kinds and answers questions about a kind from them.
 * Each table row gives where a column's value is stored (section and key), its title and its
 * default, and the row's place must equal its column constant from the header. The static_asserts
 * check that each table has as many rows as its enum has columns. layoutColumns picks the table
 * for a kind; layoutTitles and applyLayoutTitles build on it, while idColumn and kindFolderName
 * map a kind directly.
 */
#include "core/store/GridLayouts.h"
#include "core/common/StringGrid.h"

namespace {
// Address block shared by the document layouts (section "Data").
#define ADDRESS_BLOCK                                                                                         \
    {"Data", "Firma", "Firma", ""}, {"Data", "Name", "Vor- und Zuname", ""},                                \
        {"Data", "Partner", "Ansprechpartner", ""}, {"Data", "AdressOne", "Adresse", ""},                   \
        {"Data", "AdressTwo", "Adresszusatz", ""}, {"Data", "City", "Stadt", ""},                           \
        {"Data", "Country", "Land", ""}, {"Data", "EMail", "E-Mail", ""}, {"Data", "Number", "Nummer", ""}, \
        {"Data", "Salutation", "Anrede", ""}

// Status, Kind and LastChanged default to "0" here, while the document tables leave every default
// empty; the row with no section or key is the record id, index 14 (ColCustomerId).
const LayoutColumn kCustomer[] = {
    {"Data", "Firma", "Firma", ""},
    {"Data", "Name", "Vor- und Zunahme", ""},
    {"Data", "Partner", "Ansprechpartner", ""},
    {"Data", "AdressOne", "Adresse", ""},
    {"Data", "AdressTwo", "Adresse 1", ""},
    {"Data", "City", "Stadt", ""},
    {"Data", "Country", "Land", ""},
    {"Data", "EMail", "E-Mail", ""},
    {"Data", "Number", "Rufnummer", ""},
    {"Data", "Salutation", "Anrede", ""},
    {"Data", "Status", "Status", "0"},
    {"Data", "Kind", "Art", "0"},
    {"Data", "Remark", "Bemerkungen", ""},
    {"Data", "LastChanged", "Letzte Änderung", "0"},
    {nullptr, nullptr, "Interne Nummer", ""},
};

const LayoutColumn kArticle[] = {
    {"Data", "Name", "Bezeichnung", ""},
    {"Data", "Netto", "Nettopreis", ""},
    {"Data", "UST", "Umsatzsteuer", ""},
    {"Data", "Brutto", "Bruttopreis", ""},
    {"Data", "Remark", "Bemerkungen", ""},
    {"Data", "LastChanged", "Letzte Änderung", "0"},
    {nullptr, nullptr, "Interne Nummer", ""},
};

const LayoutColumn kCalculation[] = {
    {"TEdit", "OrderNumber", "Angebotsnummer", ""},
    ADDRESS_BLOCK,
    {"Data", "Netto", "Nettowert", ""},
    {"Data", "Brutto", "Bruttowert", ""},
    {"Data", "CreateDate", "Erstelldatum", ""},
    {"Data", "Remark", "Bemerkungen", ""},
    {"Data", "LastChanged", "Letzte Änderung", ""},
    {"Data", "CustomerID", "KundenID", ""},
    {nullptr, nullptr, "Interne Nummer", ""},
};

const LayoutColumn kMeasuring[] = {
    {"TEdit", "OrderNumber", "Aufmaßnummer", ""},
    ADDRESS_BLOCK,
    {"Data", "CreateDate", "Erstelldatum", ""},
    {"Data", "Remark", "Bemerkungen", ""},
    {"Data", "LastChanged", "Letzte Änderung", ""},
    {"Data", "CustomerID", "KundenID", ""},
    {nullptr, nullptr, "Interne Nummer", ""},
};

// The id row is not last here: it sits at index 27 (ColInvoiceId), and Discount (28) and
// DiscountDays (29) follow it, so new columns must keep enum and table order in step, which the
// count check below does not test.
const LayoutColumn kInvoice[] = {
    {"TEdit", "OrderNumber", "Rechnungsnummer", ""},
    ADDRESS_BLOCK,
    {"Data", "Netto", "Nettowert", ""},
    {"Data", "Brutto", "Bruttowert", ""},
    {"Data", "EKNetto", "Nettowert Material", ""},
    {"Data", "EKBrutto", "Bruttowert Material", ""},
    {"Data", "PayedValue", "Gezahlter Betrag", ""},
    {"Data", "CreateDate", "Erstelldatum", ""},
    {"TEdit", "PrintDate", "Druckdatum Rechnung", ""},
    {"Data", "PaymentDate", "Datum der Zahlung", ""},
    {"TEdit", "PrintDateRemI", "Druckdatum erste Mahnung", ""},
    {"TEdit", "PrintDateRemII", "Druckdatum zweite Mahnung", ""},
    {"Data", "Remark", "Bemerkungen", ""},
    {"TEdit", "Respite", "Zahlungsziel", ""},
    {"TEdit", "State", "Status", ""},
    {"Data", "LastChanged", "Letzte Änderung", ""},
    {"Data", "CustomerID", "KundenID", ""},
    {"Data", "CalculationID", "AngebotsID", ""},
    {nullptr, nullptr, "Interne Nummer", ""},
    {"TEdit", "Discount", "Skonto", ""},
    {"TEdit", "DiscountDays", "Gewährung", ""},
};
#undef ADDRESS_BLOCK

// These compare counts only: a row added to a table without its enum constant, or the reverse,
// stops the build, but two swapped rows do not.
static_assert(std::size(kCustomer) == CustomerColCount);
static_assert(std::size(kArticle) == ArticleColCount);
static_assert(std::size(kCalculation) == CalculationColCount);
static_assert(std::size(kMeasuring) == MeasuringColCount);
static_assert(std::size(kInvoice) == InvoiceColCount);
} // namespace

// `count` is set on every path; a value outside the enum gives nullptr with count 0, so callers
// that loop up to `count` read nothing.
const LayoutColumn* layoutColumns(RecordKind kind, int& count)
{
    switch (kind) {
    case RecordKind::Customer: count = CustomerColCount; return kCustomer;
    case RecordKind::Article: count = ArticleColCount; return kArticle;
    case RecordKind::Calculation: count = CalculationColCount; return kCalculation;
    case RecordKind::Invoice: count = InvoiceColCount; return kInvoice;
    case RecordKind::Measuring: count = MeasuringColCount; return kMeasuring;
    }
    count = 0;
    return nullptr;
}

// With an unknown kind, n stays 0 and the list comes back empty.
QStringList layoutTitles(RecordKind kind)
{
    int n = 0;
    const LayoutColumn* cols = layoutColumns(kind, n);
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << QString::fromUtf8(cols[i].title);
    return r;
}

int idColumn(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Customer: return ColCustomerId;
    case RecordKind::Article: return ColArticleId;
    case RecordKind::Calculation: return ColCalculationId;
    case RecordKind::Invoice: return ColInvoiceId;
    case RecordKind::Measuring: return ColMeasuringId;
    }
    return 0;
}

QString kindFolderName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Customer: return QStringLiteral("Customer");
    case RecordKind::Article: return QStringLiteral("Article");
    case RecordKind::Calculation: return QStringLiteral("Calculation");
    case RecordKind::Invoice: return QStringLiteral("Invoice");
    case RecordKind::Measuring: return QStringLiteral("Measuring");
    }
    return QString();
}

// The column count is set before the titles are written, so each setCell(c, 0, …) lands inside the
// grid; the row count is left as it is.
void applyLayoutTitles(StringGrid& grid, RecordKind kind)
{
    const QStringList titles = layoutTitles(kind);
    GridUpdate u(grid);
    grid.setColCount(int(titles.size()));
    for (int c = 0; c < titles.size(); ++c)
        grid.setCell(c, 0, titles[c]);
}

bool gridNotLoaded(const StringGrid& grid) { return grid.rowCount() == 2; }
