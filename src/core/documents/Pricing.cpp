/*
 * Prices the rows of an offer, invoice, reminder or order confirmation and keeps the texts of its
 * controls. A control name is a stem for its group and field plus a row number from 1, and
 * fieldOfControl parses a name back through a table built from the same stems. DocumentPricing
 * stores the typed texts with their parsed numbers. change() sends each edit to the narrowest
 * recomputation: one row with its group sum and the totals, a whole group when its overhead rate
 * changes, or only the totals and payment texts. Each recomputation returns the control texts to
 * update as pairs of name and text.
 */
#include "core/documents/Pricing.h"

#include "core/common/Formats.h"
#include "core/common/TextUtils.h"

#include <QHash>
#include <cmath>

namespace pricing {

namespace {

// One column of Stems per field; Field values index these columns.
constexpr int FieldCount = 9;

// Control-name stems by group and field; nullptr where the group has no such field.
const char* const Stems[GroupCount][FieldCount] = {
    // Position, Description, WageGroup, Quantity, Price, Waste, MarkUp, UnitPrice, Total
    {"edtClientTopMaterialPosition", "memClientTopMaterial", nullptr, "edtClientMaterialCount",
     "edtClientTopPurchasePrice", "edtClientTopWaste", "edtClientTopMarge", "edtClientTopPriceForOne",
     "edtClientTopTotalPrice"},
    {"edtClientTopEarningPosition", "memClientTopEarning", "cbxClientEarningGroup", "edtClientTopEarningPrice",
     "edtClientTopEarningPerHour", nullptr, "edtClientTopMargeEarning", "edtClientTopEarningPriceForOne",
     "edtClientTopEarningTotalPrice"},
    {"edtClientTopStrangePosition", "memClientTopStrange", nullptr, "edtClientTopStrangePrice",
     "edtClientTopStrangePerUnit", nullptr, "edtClientTopStrangeMarge", "edtClientTopStrangePriceForOne",
     "edtClientTopStrangeTotalPrice"},
};

// Indexed by idx(group), in the same order as the rows of Stems.
const char* const OverheadNames[GroupCount] = {names::MaterialOverheadRate, names::WageOverheadRate,
                                               names::BoughtInOverheadRate};
const char* const SumNames[GroupCount] = {names::MaterialSum, names::WageSum, names::BoughtInSum};

// The value stored in stemTable: the group and field a stem stands for.
struct StemEntry {
    Group group;
    Field field;
};

// Built once on first use as a function-local static. nullptr gaps get no entry, so only the stems
// that exist resolve; "edtClientTopEarningPerHour" maps to the wage group's price column.
const QHash<QString, StemEntry>& stemTable()
{
    static const QHash<QString, StemEntry> table = [] {
        QHash<QString, StemEntry> t;
        for (int g = 0; g < GroupCount; ++g)
            for (int f = 0; f < FieldCount; ++f)
                if (Stems[g][f])
                    t.insert(QString::fromLatin1(Stems[g][f]), {Group(g), Field(f)});
        return t;
    }();
    return table;
}

int idx(Group g) { return static_cast<int>(g); }
int idx(Field f) { return static_cast<int>(f); }

} // namespace

// Appends the row number to the stem: stem "edtClientTopEarningTotalPrice" and row 3 give
// "edtClientTopEarningTotalPrice3". A field the group lacks gives an empty string.
QString controlName(Group group, Field field, int row)
{
    const char* stem = Stems[idx(group)][idx(field)];
    return stem ? QString::fromLatin1(stem) + QString::number(row) : QString();
}

QString overheadRateName(Group group) { return QString::fromLatin1(OverheadNames[idx(group)]); }
QString groupSumName(Group group) { return QString::fromLatin1(SumNames[idx(group)]); }

// Trailing ASCII digits are cut off as the row. A name without digits, a name of digits only, or
// more than nine digits is rejected; the nine-digit cap keeps toInt within int.
// "memClientTopStrange12" gives row 12, row 0 is refused by the check below, and "007" still reads
// as 7.
std::optional<FieldRef> fieldOfControl(const QString& name)
{
    qsizetype cut = name.size();
    // isDigit also accepts non-ASCII digits, hence the check below 128.
    while (cut > 0 && name.at(cut - 1).isDigit() && name.at(cut - 1).unicode() < 128)
        --cut;
    if (cut == name.size() || cut == 0 || name.size() - cut > 9)
        return std::nullopt;
    const auto it = stemTable().constFind(name.left(cut));
    if (it == stemTable().constEnd())
        return std::nullopt;
    const int row = name.mid(cut).toInt();
    if (row < 1)
        return std::nullopt;
    return FieldRef{it->group, it->field, row};
}

std::optional<Group> groupOfOverheadRate(const QString& name)
{
    for (int g = 0; g < GroupCount; ++g)
        if (name == QLatin1String(OverheadNames[g]))
            return Group(g);
    return std::nullopt;
}

double readNumber(const QString& text) { return germanNumberOr(text, 0.0); }

double round2(double x) { return std::nearbyint(x * 100.0) / 100.0; }

// Zero leaves the cell empty, while totalText shows every amount, zero included.
QString cellText(double value) { return value == 0 ? QString() : formatAmount(value); }

QString totalText(double value) { return formatAmount(value); }

// The unit price raises the price by the overhead percentage, then by waste (material only), then
// by markup, and is rounded to cents before the quantity applies. Material example: price 10,
// overhead 10, waste 5 and markup 20 give 10 × 1.1 × 1.05 × 1.2 = 13.86, and quantity 3 gives
// 41.58. The total is not rounded here.
RowValues priceRow(Group group, double quantity, double price, double waste, double markUp, double overheadRate)
{
    RowValues v;
    switch (group) {
    case Group::Material:
        v.unitPrice = round2(price * (1 + overheadRate / 100) * (1 + waste / 100) * (1 + markUp / 100));
        v.total = v.unitPrice * quantity;
        break;
    case Group::Wage:
        v.unitPrice = round2(price * (1 + overheadRate / 100) * (1 + markUp / 100));
        // The wage total divides the unit price by 60 first: unit price 60 and quantity 90 give
        // 90.
        v.total = v.unitPrice / 60 * quantity;
        break;
    case Group::BoughtIn:
        v.unitPrice = round2(price * (1 + overheadRate / 100) * (1 + markUp / 100));
        v.total = v.unitPrice * quantity;
        break;
    }
    return v;
}

QString headingText(DocumentKind kind, double net)
{
    QString word;
    // Order confirmations show the net amount even when it is 0; the other kinds drop it at 0.
    bool shortWhenZero = true;
    switch (kind) {
    case DocumentKind::FirstReminder: word = QStringLiteral("1. Mahnung"); break;
    case DocumentKind::SecondReminder: word = QStringLiteral("2. Mahnung"); break;
    case DocumentKind::OrderConfirmation:
        word = QStringLiteral("Auftragsbestätigung");
        shortWhenZero = false;
        break;
    case DocumentKind::Invoice: word = QStringLiteral("Rechnung"); break;
    case DocumentKind::Offer: word = QStringLiteral("Angebot"); break;
    }
    if (net == 0 && shortWhenZero)
        return word + QStringLiteral(" kalkulieren");
    return word + QStringLiteral(" kalkulieren, Gesamtkosten: ") + formatAmount(net) + QStringLiteral(" Netto");
}

// The comparison is on the exact text: "0" picks text3, "1" picks text2, and anything else, " 1"
// or "01" included, goes into text1 in place of "[Tage]".
QString respiteText(const QString& target, const QString& text1, const QString& text2, const QString& text3)
{
    if (target == QLatin1String("0"))
        return text3;
    if (target == QLatin1String("1"))
        return text2;
    return ReplaceAllText(QStringLiteral("[Tage]"), target, text1, false);
}

// Discount "0" gives text2; otherwise the days fill "[Tage]" first, then the discount fills
// "[Skonto]".
QString discountText(const QString& discount, const QString& days, const QString& text1, const QString& text2)
{
    if (discount == QLatin1String("0"))
        return text2;
    const QString withDays = ReplaceAllText(QStringLiteral("[Tage]"), days, text1, false);
    return ReplaceAllText(QStringLiteral("[Skonto]"), discount, withDays, false);
}

QString leftNumberText(const QString& text) { return cellText(readNumber(text)); }

std::optional<QString> hourlyWageText(const QString& groupText, const QStringList& wageNames,
                                      const QStringList& wageRates)
{
    // An empty text names no group, also when a group has no name yet (the options window keeps
    // eight groups, the last two unnamed with rates of their own).
    if (groupText.trimmed().isEmpty())
        return std::nullopt;
    // The first case-insensitive name match wins; a name with no rate at its index reads as 0.
    for (qsizetype i = 0; i < wageNames.size(); ++i)
        if (QString::compare(wageNames.at(i), groupText, Qt::CaseInsensitive) == 0)
            return formatAmount(i < wageRates.size() ? readNumber(wageRates.at(i)) : 0.0);
    return std::nullopt;
}

// ---- DocumentPricing ----

DocumentPricing::DocumentPricing() = default;

void DocumentPricing::setKind(DocumentKind kind) { kind_ = kind; }

void DocumentPricing::setWageGroups(const QStringList& wageNames, const QStringList& wageRates)
{
    wageNames_ = wageNames;
    wageRates_ = wageRates;
}

void DocumentPricing::setRespiteTexts(const QString& text1, const QString& text2, const QString& text3)
{
    respite1_ = text1;
    respite2_ = text2;
    respite3_ = text3;
}

void DocumentPricing::setDiscountTexts(const QString& text1, const QString& text2)
{
    discount1_ = text1;
    discount2_ = text2;
}

void DocumentPricing::setDetailed(bool detailed) { detailed_ = detailed; }

// Grows the group to `row` rows, so asking for row 5 of a group of 2 adds three default rows. row
// must be at least 1; each caller here checks this or gets the row from fieldOfControl.
DocumentPricing::Row& DocumentPricing::rowAt(Group group, int row)
{
    auto& rows = groups_[idx(group)].rows;
    if (row > int(rows.size()))
        rows.resize(size_t(row));
    return rows[size_t(row - 1)];
}

// A read-only lookup that never grows the group. An out-of-range row gives nullptr, which callers
// turn into an empty text, a visible row or zero values.
const DocumentPricing::Row* DocumentPricing::findRow(Group group, int row) const
{
    const auto& rows = groups_[idx(group)].rows;
    if (row < 1 || row > int(rows.size()))
        return nullptr;
    return &rows[size_t(row - 1)];
}

bool DocumentPricing::setText(const QString& name, const QString& text)
{
    if (const auto ref = fieldOfControl(name)) {
        // Unit price and total are computed values and refuse typed text.
        if (ref->field == Field::UnitPrice || ref->field == Field::Total)
            return false;
        Row& r = rowAt(ref->group, ref->row);
        // The raw text is kept for text(); only quantity, price, waste and markup also keep a
        // number.
        r.texts[size_t(idx(ref->field))] = text;
        switch (ref->field) {
        case Field::Quantity: r.quantity = readNumber(text); break;
        case Field::Price: r.price = readNumber(text); break;
        case Field::Waste: r.waste = readNumber(text); break;
        case Field::MarkUp: r.markUp = readNumber(text); break;
        default: break;
        }
        return true;
    }
    if (const auto g = groupOfOverheadRate(name)) {
        groups_[idx(*g)].overheadText = text;
        groups_[idx(*g)].overhead = readNumber(text);
        return true;
    }
    if (name == QLatin1String(names::VatRate))
        vatText_ = text;
    else if (name == QLatin1String(names::PaymentTarget))
        target_ = text;
    else if (name == QLatin1String(names::Discount))
        discount_ = text;
    else if (name == QLatin1String(names::DiscountDays))
        discountDays_ = text;
    else
        return false;
    return true;
}

QString DocumentPricing::text(const QString& name) const
{
    if (const auto ref = fieldOfControl(name)) {
        // Computed fields are formatted again from the stored values, so they read back as their
        // cells show them.
        if (ref->field == Field::UnitPrice)
            return rowUnitPriceText(ref->group, ref->row);
        if (ref->field == Field::Total)
            return rowTotalText(ref->group, ref->row);
        const Row* r = findRow(ref->group, ref->row);
        return r ? r->texts[size_t(idx(ref->field))] : QString();
    }
    if (const auto g = groupOfOverheadRate(name))
        return groups_[idx(*g)].overheadText;
    if (name == QLatin1String(names::VatRate))
        return vatText_;
    if (name == QLatin1String(names::PaymentTarget))
        return target_;
    if (name == QLatin1String(names::Discount))
        return discount_;
    if (name == QLatin1String(names::DiscountDays))
        return discountDays_;
    return {};
}

void DocumentPricing::setRowVisible(Group group, int row, bool visible)
{
    if (row >= 1)
        rowAt(group, row).visible = visible;
}

bool DocumentPricing::rowVisible(Group group, int row) const
{
    const Row* r = findRow(group, row);
    // A row that was never created counts as visible.
    return r ? r->visible : true;
}

int DocumentPricing::rowCount(Group group) const { return int(groups_[idx(group)].rows.size()); }

void DocumentPricing::computeRow(Group group, int row, TextUpdates& out)
{
    Row& r = rowAt(group, row);
    const double overhead = groups_[idx(group)].overhead;
    // A hidden row reads as all zeros.
    r.values = r.visible ? priceRow(group, r.quantity, r.price, r.waste, r.markUp, overhead) : RowValues{};
    const QString unit = cellText(r.values.unitPrice);
    const QString total = cellText(r.values.total);
    // The group sum adds the totals as the cells show them, read back from their text.
    r.shownTotal = readNumber(total);
    out.append({controlName(group, Field::UnitPrice, row), unit});
    out.append({controlName(group, Field::Total, row), total});
}

void DocumentPricing::computeGroupSum(Group group, TextUpdates& out)
{
    GroupState& g = groups_[idx(group)];
    double sum = 0;
    // Hidden rows are skipped here as well, although computeRow already sets their values to zero.
    for (const Row& r : g.rows)
        if (r.visible)
            sum += r.shownTotal;
    // The totals read the sum as its cell shows it.
    const QString shown = cellText(sum);
    g.sum = readNumber(shown);
    out.append({groupSumName(group), shown});
}

void DocumentPricing::computeTotals(TextUpdates& out)
{
    // Wage and bought-in sums join the net only in detailed mode. VAT and gross use the unrounded
    // net: net 100 at VAT 19 gives 19 and 119. The heading is refreshed with every totals update,
    // since it shows the net.
    net_ = groups_[idx(Group::Material)].sum;
    if (detailed_)
        net_ += groups_[idx(Group::Wage)].sum + groups_[idx(Group::BoughtIn)].sum;
    const double v = readNumber(vatText_);
    vatAmount_ = v / 100 * net_;
    gross_ = (v / 100 + 1) * net_;
    out.append({QString::fromLatin1(names::Net), totalText(net_)});
    out.append({QString::fromLatin1(names::VatAmount), totalText(vatAmount_)});
    out.append({QString::fromLatin1(names::Gross), totalText(gross_)});
    out.append({QString::fromLatin1(names::Heading), headingText()});
}

TextUpdates DocumentPricing::recomputeRow(Group group, int row)
{
    TextUpdates out;
    // A row below 1 refreshes only the totals.
    if (row >= 1) {
        computeRow(group, row, out);
        computeGroupSum(group, out);
    }
    computeTotals(out);
    return out;
}

TextUpdates DocumentPricing::recomputeGroup(Group group)
{
    TextUpdates out;
    // Two updates per row, plus one group sum and four totals.
    out.reserve(2 * rowCount(group) + 5);
    for (int n = 1; n <= rowCount(group); ++n)
        computeRow(group, n, out);
    computeGroupSum(group, out);
    computeTotals(out);
    return out;
}

TextUpdates DocumentPricing::recomputeTotals()
{
    TextUpdates out;
    computeTotals(out);
    return out;
}

TextUpdates DocumentPricing::recomputeAll()
{
    TextUpdates out;
    for (int g = 0; g < GroupCount; ++g) {
        for (int n = 1; n <= rowCount(Group(g)); ++n)
            computeRow(Group(g), n, out);
        computeGroupSum(Group(g), out);
    }
    computeTotals(out);
    // Payment target and discount texts are refreshed only here and by their own edits.
    out += respiteUpdate();
    out += discountUpdate();
    return out;
}

TextUpdates DocumentPricing::respiteUpdate() const
{
    return {{QString::fromLatin1(names::PaymentTargetText), respiteText(target_, respite1_, respite2_, respite3_)}};
}

TextUpdates DocumentPricing::discountUpdate() const
{
    return {{QString::fromLatin1(names::DiscountText),
             discountText(discount_, discountDays_, discount1_, discount2_)}};
}

TextUpdates DocumentPricing::change(const QString& name, const QString& text)
{
    // setText runs first, so the recomputation sees the new value.
    setText(name, text);
    if (const auto ref = fieldOfControl(name)) {
        TextUpdates out;
        if (ref->field == Field::WageGroup) {
            // A known wage group sets the row's hourly wage; an unknown text keeps it.
            if (const auto wage = hourlyWageText(text, wageNames_, wageRates_)) {
                const QString perHour = controlName(Group::Wage, Field::Price, ref->row);
                // Stored through setText so the row's price number changes too, before the row is
                // recomputed below.
                setText(perHour, *wage);
                out.append({perHour, *wage});
            }
        }
        if (ref->field != Field::Position && ref->field != Field::Description) {
            out += recomputeRow(ref->group, ref->row);
            return out;
        }
        // Position and description change no amount but still refresh the totals and heading.
        return recomputeTotals();
    }
    if (const auto g = groupOfOverheadRate(name))
        return recomputeGroup(*g);
    TextUpdates out = recomputeTotals();
    if (name == QLatin1String(names::PaymentTarget))
        out += respiteUpdate();
    else if (name == QLatin1String(names::Discount) || name == QLatin1String(names::DiscountDays))
        out += discountUpdate();
    return out;
}

TextUpdates DocumentPricing::changeRowVisible(Group group, int row, bool visible)
{
    setRowVisible(group, row, visible);
    // The row is created if needed, and its group sum and the totals follow it.
    return recomputeRow(group, row);
}

TextUpdates DocumentPricing::changeDetailed(bool detailed)
{
    detailed_ = detailed;
    // Only the totals depend on the detailed flag.
    return recomputeTotals();
}

RowValues DocumentPricing::rowValues(Group group, int row) const
{
    const Row* r = findRow(group, row);
    return r ? r->values : RowValues{};
}

QString DocumentPricing::rowUnitPriceText(Group group, int row) const
{
    return cellText(rowValues(group, row).unitPrice);
}

QString DocumentPricing::rowTotalText(Group group, int row) const { return cellText(rowValues(group, row).total); }

double DocumentPricing::groupSum(Group group) const { return groups_[idx(group)].sum; }

QString DocumentPricing::headingText() const { return pricing::headingText(kind_, net_); }

} // namespace pricing
