#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>
#include <utility>
#include <vector>

// Pricing of a document: the position rows of the groups material, wage and bought-in services,
// their unit prices and totals, the group sums, net, VAT and gross, the editor's heading, and the
// payment-target and discount texts. Pure logic over texts: no widgets. The editor window mirrors
// the texts of its inputs into a `DocumentPricing` and writes back the texts it hands out.
//
// Numbers are read with the strict German format (`parseGermanNumber`): an empty text or a text
// that is no number counts 0, without a message. Every amount is shown through `formatAmount`
// ("%0.2f" with ",", half up on 15 significant digits). A computed 0 is shown as an empty text in
// the row and group cells; the document totals always carry two decimals ("0,00").
//
// Typical use by the editor window:
//
//     pricing::DocumentPricing p;                       // one per opened document
//     p.setKind(pricing::DocumentKind::Invoice);
//     p.setWageGroups(wageNames, wageRates);            // from the company settings
//     p.setRespiteTexts(t1, t2, t3); p.setDiscountTexts(d1, d2);
//     // while loading: feed every input by its control name, without recomputing
//     p.setText("edtClientTopPurchasePrice1", "10,00"); ...
//     p.setText("edtClientTopMaterialTopOverheadRate", "35,00"); ...
//     apply(p.recomputeAll());                          // every computed text of the document
//     // on each text change of an input (the window's change handler):
//     apply(p.change(sender->objectName(), newText));   // the row, its group sum and the totals
//
// where `apply` sets each named control's text (under the window's guard so that the texts it
// writes do not call `change` again). The cost of `change` for a row is one row computation plus
// one pass over the group's row totals (a few microseconds for 300 rows).

namespace pricing {

enum class Group { Material = 0, Wage = 1, BoughtIn = 2 };
constexpr int GroupCount = 3;

// What the heading calls the document. Test order when flags are combined (the editor's launcher
// flags): first reminder, second reminder, order confirmation, invoice family, else offer.
enum class DocumentKind { Offer, OrderConfirmation, Invoice, FirstReminder, SecondReminder };

// The fields of a position row. Control names per group (row number n appended):
//                material                     wage                              bought-in
//   Position     edtClientTopMaterialPosition edtClientTopEarningPosition       edtClientTopStrangePosition
//   Description  memClientTopMaterial         memClientTopEarning               memClientTopStrange
//   WageGroup    -                            cbxClientEarningGroup             -
//   Quantity     edtClientMaterialCount       edtClientTopEarningPrice (min.)   edtClientTopStrangePrice (units)
//   Price        edtClientTopPurchasePrice    edtClientTopEarningPerHour        edtClientTopStrangePerUnit
//   Waste        edtClientTopWaste            -                                 -
//   MarkUp       edtClientTopMarge            edtClientTopMargeEarning          edtClientTopStrangeMarge
//   UnitPrice    edtClientTopPriceForOne      edtClientTopEarningPriceForOne    edtClientTopStrangePriceForOne
//   Total        edtClientTopTotalPrice       edtClientTopEarningTotalPrice     edtClientTopStrangeTotalPrice
// UnitPrice and Total are computed (read-only in the window).
enum class Field { Position, Description, WageGroup, Quantity, Price, Waste, MarkUp, UnitPrice, Total };

// Control names of the group and document fields.
namespace names {
inline constexpr const char* MaterialOverheadRate = "edtClientTopMaterialTopOverheadRate";
inline constexpr const char* WageOverheadRate = "edtClientTopEarningTopOverheadRate";
inline constexpr const char* BoughtInOverheadRate = "edtClientTopStrangeTopOverheadRate";
inline constexpr const char* MaterialSum = "edtClientTopTotalMaterialPrices";
inline constexpr const char* WageSum = "edtClientTopTotalEarningPrices";
inline constexpr const char* BoughtInSum = "edtClientTopTotalStrangePrices";
inline constexpr const char* Net = "edtClientBottonTotal";
inline constexpr const char* VatRate = "edtClientBottonTotalUST";
inline constexpr const char* VatAmount = "edtClientBottonTotalUSTEUR";
inline constexpr const char* Gross = "edtClientBottonTotalKomplett";
inline constexpr const char* Heading = "lblClientOffer";
inline constexpr const char* PaymentTarget = "edtClientTopCommonTopInvoiceTarget";
inline constexpr const char* PaymentTargetText = "edtClientTopCommonTopInvoiceText";
inline constexpr const char* Discount = "edtClientTopCommonTopDiscount";
inline constexpr const char* DiscountDays = "edtClientTopCommonTopDiscountDays";
inline constexpr const char* DiscountText = "edtClientTopCommonTopDiscountText";
} // namespace names

// The control name of a row field ("edtClientTopPurchasePrice" + 3); empty for a field the group
// does not have (the waste of a wage row).
QString controlName(Group group, Field field, int row);
QString overheadRateName(Group group);
QString groupSumName(Group group);

// A row field named by its control: "edtClientTopEarningPerHour12" is wage, Price, row 12. The
// stem must match exactly (so "edtClientTopEarningPriceForOne4" is the wage UnitPrice, not its
// Quantity) and the name must end in a row number of 1 or more.
struct FieldRef {
    Group group;
    Field field;
    int row;
};
std::optional<FieldRef> fieldOfControl(const QString& name);
std::optional<Group> groupOfOverheadRate(const QString& name);

// ---- Pure formulas ----

// A typed number: empty or no number in the German format counts 0.
double readNumber(const QString& text);
// Round(x x 100) / 100 with ties to the even neighbour on the binary value (std::nearbyint):
// round2(0.125) = 0.12, round2(0.375) = 0.38, round2(1.005) = 1.0 (1.005 x 100 lies below 100.5).
double round2(double x);
// A row or group cell: empty for exactly 0, else formatAmount.
QString cellText(double value);
// A document total: always formatAmount ("0,00" for 0).
QString totalText(double value);

struct RowValues {
    double unitPrice = 0; // rounded with round2
    double total = 0;     // not rounded; shown through formatAmount
};
// One row's numbers. Material: U = round2(price x (1 + overhead/100) x (1 + waste/100) x
// (1 + markUp/100)), multiplied in this order, total U x quantity. Wage (price = hourly wage,
// quantity = minutes): R = round2(price x (1 + overhead/100) x (1 + markUp/100)), total R / 60 x
// minutes. Bought-in: U = round2(price x (1 + overhead/100) x (1 + markUp/100)), total U x units.
// `waste` is used by material rows only.
RowValues priceRow(Group group, double quantity, double price, double waste, double markUp, double overheadRate);

// The heading: "<Kind> kalkulieren, Gesamtkosten: <net> Netto", or "<Kind> kalkulieren" when net
// is 0 (the order confirmation always uses the long form).
QString headingText(DocumentKind kind, double net);
// Payment target "0": text3 (paid in advance); "1": text2; otherwise text1 with every "[Tage]"
// (any letter case) replaced by the target text.
QString respiteText(const QString& target, const QString& text1, const QString& text2, const QString& text3);
// Discount "0": text2; otherwise text1 with every "[Tage]" replaced by the days text and then
// every "[Skonto]" by the discount text (any letter case).
QString discountText(const QString& discount, const QString& days, const QString& text1, const QString& text2);
// Leaving a number edit: a non-zero number as formatAmount, 0 or no number as "" ("12,5" ->
// "12,50", "abc" -> "").
QString leftNumberText(const QString& text);
// The hourly wage of a wage group: the rate of the first name in `wageNames` equal to `groupText`
// (any letter case), formatted with formatAmount ("0,00" for a rate that is 0 or no number);
// nothing when the text is empty or names no wage group (the row's hourly wage then stays as it is).
std::optional<QString> hourlyWageText(const QString& groupText, const QStringList& wageNames,
                                      const QStringList& wageRates);

// ---- The document ----

// Control name and the text it is to show.
using TextUpdate = std::pair<QString, QString>;
using TextUpdates = QVector<TextUpdate>;

class DocumentPricing {
public:
    DocumentPricing();

    // Settings (no recomputation).
    void setKind(DocumentKind kind);
    DocumentKind kind() const { return kind_; }
    void setWageGroups(const QStringList& wageNames, const QStringList& wageRates);
    void setRespiteTexts(const QString& text1, const QString& text2, const QString& text3);
    void setDiscountTexts(const QString& text1, const QString& text2);
    // The detailed-document switch: without it only the material group counts for the totals
    // (the other groups keep their rows and sums).
    void setDetailed(bool detailed);
    bool detailed() const { return detailed_; }

    // Stores the text of a named input without recomputing: row inputs (grows the group to that
    // row), overhead rates, the VAT rate, payment target, discount and discount days, the wage
    // group. Returns false for a name that is none of these (computed cells are ignored). A wage
    // group set here does not look up its hourly wage: swapping two rows sets all their texts with
    // setText (so a row's own hourly wage goes with it) and then recomputes both rows with
    // recomputeRow.
    bool setText(const QString& controlName, const QString& text);
    // A deleted row is hidden: it reads as all zeros, shows empty computed cells and does not
    // count for its group sum. Grows the group to that row.
    void setRowVisible(Group group, int row, bool visible);
    bool rowVisible(Group group, int row) const;
    // The highest row number of the group (rows are numbered from 1).
    int rowCount(Group group) const;
    // The stored text of an input (empty when never set).
    QString text(const QString& controlName) const;

    // The change handler: stores `text` for the named control and recomputes what depends on it:
    //  - a row input: that row, its group sum and the totals (a wage group also sets the row's
    //    hourly wage, which is then part of the returned texts);
    //  - an overhead rate: every row of its group, the group sum and the totals;
    //  - the VAT rate or any other name: the totals;
    //  - the payment target, discount or discount days: their text (and the totals).
    // Returns the texts to show, by control name. The totals are net, VAT amount, gross and the
    // heading.
    TextUpdates change(const QString& controlName, const QString& text);
    // Deleting or restoring a row: its visibility, its row, its group sum and the totals.
    TextUpdates changeRowVisible(Group group, int row, bool visible);
    // The detailed switch: the totals.
    TextUpdates changeDetailed(bool detailed);

    // Recomputations (each returns the texts to show).
    TextUpdates recomputeRow(Group group, int row);  // the row, its group sum, the totals
    TextUpdates recomputeGroup(Group group);         // every row of the group, its sum, the totals
    TextUpdates recomputeTotals();                   // net, VAT amount, gross, heading
    TextUpdates recomputeAll();                      // all groups, totals, payment and discount texts
    TextUpdates respiteUpdate() const;               // the payment-target text
    TextUpdates discountUpdate() const;              // the discount text

    // Computed values (after a recomputation).
    RowValues rowValues(Group group, int row) const;
    QString rowUnitPriceText(Group group, int row) const;
    QString rowTotalText(Group group, int row) const;
    double groupSum(Group group) const;  // sum of the shown row totals of the visible rows
    double net() const { return net_; }
    double vatAmount() const { return vatAmount_; }
    double gross() const { return gross_; }
    QString headingText() const;

private:
    struct Row {
        std::array<QString, 9> texts;    // by Field
        double quantity = 0, price = 0, waste = 0, markUp = 0;
        bool visible = true;
        RowValues values;
        double shownTotal = 0;           // the total as the cell shows it (two decimals)
    };
    struct GroupState {
        std::vector<Row> rows;           // row n at index n - 1
        QString overheadText;
        double overhead = 0;
        double sum = 0;
    };

    Row& rowAt(Group group, int row);    // grows the group
    const Row* findRow(Group group, int row) const;
    void computeRow(Group group, int row, TextUpdates& out);
    void computeGroupSum(Group group, TextUpdates& out);
    void computeTotals(TextUpdates& out);

    std::array<GroupState, GroupCount> groups_;
    DocumentKind kind_ = DocumentKind::Offer;
    bool detailed_ = true;
    QString vatText_;
    QStringList wageNames_, wageRates_;
    QString respite1_, respite2_, respite3_, discount1_, discount2_;
    QString target_, discount_, discountDays_;
    double net_ = 0, vatAmount_ = 0, gross_ = 0;
};

} // namespace pricing
