/*
 * Builds print items and whole document snapshots in memory. item is the one place that sets the
 * font family, and label and amount are presets of it for left-aligned labels and right-aligned
 * values. fillGroup fills one snapshot group's heading, column labels, rows and sum from the
 * group's GroupSpec names. sampleDocument fills the three groups one after another with one
 * running position counter. It then adds the header, the comments and the totals computed from the
 * group sums.
 */
#pragma once
// Sample documents as the editor would hand them to the page composition: a joinery's offer and
// invoice with material, wage and bought-in rows, for composition tests, the benchmark and looking
// at rendered pages.
#include "core/common/Formats.h"
#include "core/documents/DocumentSnapshot.h"
#include "core/settings/CommonSettings.h"

namespace samples {

// Every item gets the DejaVu Sans family, so the samples render the same on any machine that has
// that font.
inline pages::PrintItem item(const QString& name, pages::ItemKind kind, const QString& text, int width,
                             pages::Align align = pages::Align::Left, bool bold = false)
{
    pages::PrintItem i;
    i.name = name;
    i.kind = kind;
    i.text = text;
    i.width = width;
    i.align = align;
    i.font.family = QStringLiteral("DejaVu Sans");
    i.font.bold = bold;
    return i;
}

inline pages::PrintItem label(const QString& name, const QString& text, bool bold = true)
{
    // Labels have width 0 and are left-aligned, and they default to bold.
    return item(name, pages::ItemKind::Label, text, 0, pages::Align::Left, bold);
}

inline pages::PrintItem amount(const QString& name, const QString& text, int width = 120)
{
    // Values are right-aligned so that amounts line up at their right edge; the default width is
    // 120.
    return item(name, pages::ItemKind::Edit, text, width, pages::Align::Right);
}

struct SampleLine {
    const char* text;
    // For the wage group this is minutes, and the total divides it by 60 before applying the
    // hourly rate.
    double count;  // quantity, minutes or units
    double price;  // per unit (wage: per hour)
};

// The rows of one group, named as the editor names them; returns the group's sum.
inline double fillGroup(pages::SnapshotGroup& g, pages::Group which, const std::vector<SampleLine>& lines,
                        int& position)
{
    using namespace pages;
    const GroupSpec& spec = groupSpec(which);
    // Both tables are indexed by `which`, so only the three groups they have entries for can be
    // filled.
    static const char* const headings[3] = {"Material", "Lohn", "Fremdleistungen"};
    static const char* const labelTexts[3][6] = {
        {"Posten", "Material", "Menge", "Einzelpreis", "Gesamtpreis", ""},
        {"Posten", "Tätigkeit", "Lohngruppe", "Minuten", "Std.-Satz", "Gesamtpreis"},
        {"Posten", "Leistung", "Einheiten", "Einzelpreis", "Gesamtpreis", ""},
    };
    g.heading = label(QString::fromLatin1(spec.heading), QString::fromUtf8(headings[which]));
    g.heading.font.pointSize = 12;
    g.labels.clear();
    for (size_t c = 0; c < spec.columns.size(); ++c)
        g.labels.push_back(label(QString::fromLatin1(spec.columns[c].label), QString::fromUtf8(labelTexts[which][c])));
    double sum = 0;
    int n = 0;
    for (const SampleLine& l : lines) {
        ++n;
        // Wage rows: 90 minutes at 58.00 is 1.5 × 58.00 = 87.00. Other rows: 4 × 48.90 = 195.60.
        // Each total is rounded half up to cents before it is added to the sum.
        const double total = which == Earning ? roundHalfUp(l.count / 60.0 * l.price, 2) : roundHalfUp(l.count * l.price, 2);
        sum += total;
        SnapshotRow row;
        // Cell names are the column's prefix plus the row's 1-based number within the group, while
        // the printed position counts across all groups.
        auto name = [&](size_t c) { return QString::fromLatin1(spec.columns[c].prefix) + QString::number(n); };
        row.cells.push_back(item(name(0), ItemKind::Edit, QString::number(position++), 45));
        row.cells.push_back(item(name(1), ItemKind::Memo, QString::fromUtf8(l.text), 440));
        if (which == Earning) {
            // Wage rows have one more cell, the wage group, so their minutes go into the fourth
            // column rather than the third.
            row.cells.push_back(item(name(2), ItemKind::Combo, QStringLiteral("Geselle"), 150));
            row.cells.push_back(amount(name(3), formatFixed(l.count, 0), 100));
        } else {
            row.cells.push_back(amount(name(2), formatFixed(l.count, 0), 90));
        }
        // Price and total always take the spec's last two column names, whatever number of columns
        // comes before them.
        row.cells.push_back(amount(name(spec.columns.size() - 2), formatAmount(l.price)));
        row.cells.push_back(amount(name(spec.columns.size() - 1), formatAmount(total)));
        g.rows.push_back(std::move(row));
    }
    // The sum is added up from the rounded row totals, not rounded again afterwards.
    g.sumLabel = label(QString::fromLatin1(spec.sumLabel), QStringLiteral("Summe:"));
    g.sumValue = amount(QString::fromLatin1(spec.sumValue), formatAmount(sum));
    g.sumValue.font.bold = true;
    return sum;
}

// A document with `materialRows` material rows (repeating a joinery's materials), four wage rows and
// two bought-in rows. `invoice` makes it an invoice with payment texts; a document that is not
// `detailed` is one list of positions (no wage and bought-in groups, no material heading).
inline pages::DocumentSnapshot sampleDocument(bool invoice, int materialRows = 8, bool detailed = true)
{
    using namespace pages;
    DocumentSnapshot d;
    d.kind.invoiceKind = invoice;
    d.showMaterial = detailed;
    d.showRespiteText = invoice;
    d.showDiscountText = invoice;
    // Only invoices get these row values; offers keep the snapshot's default `rows`.
    if (invoice)
        d.rows = {664, 1608, 297, 1608, 297, 1154, 1748};
    const auto positions = commonsettings::defaultPositions();
    // Each header field takes two consecutive entries of `positions`, at 2f and 2f + 1, filled
    // from the default positions with the last argument false and then true.
    for (int f = 0; f < HeaderFieldCount; ++f) {
        d.positions[size_t(2 * f)] = positions[size_t(commonsettings::positionIndex(true, f, false))];
        d.positions[size_t(2 * f + 1)] = positions[size_t(commonsettings::positionIndex(true, f, true))];
    }
    d.header = {QStringLiteral("Praxis Dr. Weber"), QStringLiteral("Frau Dr. Anna Weber"), QStringLiteral("z. Hd. Herrn Markus Brandt"),
                QString::fromUtf8("Lindenstraße 14"), QStringLiteral("2. Obergeschoss"),
                QStringLiteral("12345 Lindental"), QString(), QString::fromUtf8("7. März 2024"),
                invoice ? QStringLiteral("R-2024-0117") : QStringLiteral("A-2024-0342")};
    d.headerFont.family = QStringLiteral("DejaVu Sans");
    d.pageLineFont.family = QStringLiteral("DejaVu Sans");
    d.pageLineFont.pointSize = 0;

    static const SampleLine materials[] = {
        {"Buche Leimholzplatte 27 mm, geschliffen, 2500 x 600 mm", 4, 48.90},
        {"Eiche massiv, Fronten furniert, geölt", 6, 112.50},
        {"Topfscharniere mit Dämpfung, 110°", 12, 6.85},
        {"Auszugsschienen Vollauszug 500 mm, Paar", 5, 24.40},
        {"Griffleiste Edelstahl gebürstet, 160 mm", 8, 9.95},
        {"Arbeitsplatte Kompaktlaminat 12 mm,\nZuschnitt und Kantenbearbeitung", 1, 389.00},
        {"Kleinmaterial (Schrauben, Dübel, Leim)", 1, 18.50},
        {"LED-Unterbauleuchte 60 cm, warmweiß", 3, 42.90},
    };
    std::vector<SampleLine> mat;
    // The eight materials repeat as needed: with 10 rows, rows 9 and 10 repeat the first two
    // materials.
    for (int i = 0; i < materialRows; ++i)
        mat.push_back(materials[i % 8]);
    int position = 1;
    // `position` is passed by reference, so wage and bought-in rows continue numbering after the
    // last material row.
    double net = fillGroup(d.groups[Material], Material, mat, position);
    // The wage and bought-in groups are filled even for a document that is not detailed; they are
    // then hidden below, and their sums stay out of the net.
    const double wage = fillGroup(d.groups[Earning], Earning,
                                  {{"Aufmaß und Planung vor Ort", 90, 58.00},
                                   {"Fertigung der Korpusse und Fronten in der Werkstatt", 480, 52.00},
                                   {"Anlieferung und Montage", 240, 52.00},
                                   {"Feinjustierung und Abnahme", 45, 58.00}},
                                  position);
    const double boughtIn = fillGroup(d.groups[Strange], Strange,
                                      {{"Elektroanschluss der Beleuchtung (Fachbetrieb)", 1, 145.00},
                                       {"Entsorgung Verpackung und Altmöbel", 1, 65.00}},
                                      position);
    if (detailed) {
        // With the defaults the net is 1690.60 (material) + 754.50 (wage) + 210.00 (bought-in) =
        // 2655.10.
        net += wage + boughtIn;
    } else {
        d.groups[Earning].panelShown = false;
        d.groups[Strange].panelShown = false;
        d.groups[Material].heading.text.clear();
        // Clears the text of the second column label; the other labels keep theirs.
        d.groups[Material].labels[1].text.clear();
    }

    d.comment.exists = true;
    d.comment.shown = true;
    d.comment.memo = item(QStringLiteral("memClientTopCommonTopComments"), ItemKind::Memo,
                          QString::fromUtf8("Die Ausführung erfolgt nach Absprache innerhalb von vier Wochen "
                                            "nach Auftragserteilung."),
                          1000);
    d.reminder.exists = true;
    // The reminder memo exists but is hidden and empty, so the composition has to skip it.
    d.reminder.shown = false;
    d.reminder.memo = item(QStringLiteral("memClientTopReminderTopComments"), ItemKind::Memo, QString(), 1000);

    // VAT is a fixed 19 % of the net, rounded half up: 2655.10 × 0.19 = 504.469, giving 504.47 and
    // a gross amount of 3159.57. The rate field below shows "19,00" as fixed text.
    const double vat = roundHalfUp(net * 0.19, 2);
    auto& t = d.totals;
    t.total = label(QStringLiteral("lblClientTotal"), QStringLiteral("Total"));
    t.total.font.pointSize = 12;
    t.netLabel = label(QStringLiteral("lblClientStrangeSummTotalTotal"), QStringLiteral("Netto:"), false);
    t.net = amount(QStringLiteral("edtClientBottonTotal"), formatAmount(net));
    t.vatLabel = label(QStringLiteral("lblClientStrangeSummTotalUST"), QStringLiteral("Umsatzsteuer %:"), false);
    t.vat = amount(QStringLiteral("edtClientBottonTotalUST"), QStringLiteral("19,00"), 90);
    t.vatAmountLabel = label(QStringLiteral("lblClientStrangeSummTotalUSTEUR"), QStringLiteral("Umsatzsteuer EUR:"), false);
    t.vatAmount = amount(QStringLiteral("edtClientBottonTotalUSTEUR"), formatAmount(vat));
    t.grossLabel = label(QStringLiteral("lblClientStrangeSummTotalKomplett"), QStringLiteral("Brutto:"));
    t.gross = amount(QStringLiteral("edtClientBottonTotalKomplett"), formatAmount(net + vat));
    t.gross.font.bold = true;
    // The payment and discount texts are always filled; the showRespiteText and showDiscountText
    // flags set above decide whether they are printed.
    d.respiteText = item(QStringLiteral("edtClientTopCommonTopInvoiceText"), ItemKind::Edit,
                         QStringLiteral("Zahlbar innerhalb von 14 Tagen bis zum 21.03.2024 ohne Abzug."), 1000);
    d.discountText = item(QStringLiteral("edtClientTopCommonTopDiscountText"), ItemKind::Edit,
                          QString::fromUtf8("Bei Zahlung bis zum 12.03.2024 gewähren wir 2,00 % Skonto."), 1000);
    return d;
}

}  // namespace samples
