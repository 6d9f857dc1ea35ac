/*
 * Builds the page composition's snapshot of an editor window, and trims the row descriptions after
 * drawing. A local Filler takes one ControlSnapshot of the window when it is made and turns named
 * controls into print items: it tries a list of names in order and falls back to a caption.
 * printSnapshot reads the editor's fields first. It then builds the reminder and comment blocks,
 * then each group's heading, column captions, rows and sum, and last the totals and the respite
 * and discount lines. TrimRowMemos takes its own snapshot and writes back only the memos whose
 * text changes.
 */
#include "gui/documents/PrintSnapshot.h"

#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/PageComposer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <initializer_list>

using namespace pages;
using documents::ControlEntry;
using documents::ControlKind;
using documents::ControlSnapshot;

namespace {

// Print width of the reminder or order-confirmation text and of the closing comment: from the
// position column to the right text margin of the page pictures.
constexpr int BlockWidth = 1020;
// An amount edit whose width follows the window's layout.
constexpr int AmountWidth = 120;

// Only the family and point size the widget's font sets itself (its resolve mask) are copied, so
// inherited values stay at the FontSpec defaults. Bold, italic and underline are always copied. A
// null widget gives the default spec.
FontSpec fontSpecOf(const QWidget* w)
{
    FontSpec f;
    if (!w)
        return f;
    const QFont font = w->font();
    const auto resolved = font.resolveMask();
    if (resolved & QFont::FamilyResolved)
        f.family = font.family();
    if (resolved & QFont::SizeResolved)
        f.pointSize = font.pointSize() > 0 ? font.pointSize() : 0;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    return f;
}

// Every lookup sees the window as it was when the Filler was made, because the snapshot is taken
// once. Only fonts, widths and alignments are read from the live widgets through the registry.
class Filler {
public:
    explicit Filler(const TfrmDoCalculationForm& form) : form_(form), snap_(form.snapshot()) {}

    // The first of `names` the window has, as a print item; `fallbackText` when it has none.
    PrintItem item(std::initializer_list<QString> names, const QString& fallbackText = {},
                   ItemKind fallbackKind = ItemKind::Label) const
    {
        // The first name present in the snapshot wins. Its text comes from the snapshot; the
        // widget is looked up only for font, width and alignment.
        for (const QString& name : names) {
            const ControlEntry* e = snap_.find(name);
            if (!e)
                continue;
            PrintItem out;
            out.name = name;
            out.text = e->text;
            auto* w = qobject_cast<QWidget*>(form_.controls().object(name));
            out.font = fontSpecOf(w);
            switch (e->kind) {
            case ControlKind::Memo:
                out.kind = ItemKind::Memo;
                // A memo keeps the window's current width (0 without a widget); callers override
                // it where the page decides the width.
                out.width = w ? w->width() : 0;
                break;
            case ControlKind::ComboBox:
                out.kind = ItemKind::Combo;
                // A combo box prints at its fixed width, else at 150.
                out.width = fixedWidth(w, 150);
                break;
            case ControlKind::Label:
                out.kind = ItemKind::Label;
                break;
            default:
                out.kind = ItemKind::Edit;
                out.width = fixedWidth(w, AmountWidth);
                if (auto* ed = qobject_cast<QLineEdit*>(w)) {
                    const auto a = ed->alignment();
                    // Right alignment wins over centre, and anything else is left, e.g.
                    // AlignRight|AlignVCenter gives Right.
                    out.align = (a & Qt::AlignRight) ? Align::Right : (a & Qt::AlignHCenter) ? Align::Center : Align::Left;
                }
                break;
            }
            return out;
        }
        // No name was found, so the item carries the first name, the fallback kind and text, and a
        // default font and width.
        PrintItem out;
        out.name = *names.begin();
        out.kind = fallbackKind;
        out.text = fallbackText;
        return out;
    }

    PrintItem label(std::initializer_list<QString> names, const QString& fallbackText, bool bold = true) const
    {
        // i.name is the found control's name, or the first name when none was found, so the check
        // below tells whether a control stood behind the item.
        PrintItem i = item(names, fallbackText);
        // The bold flag touches only a fallback caption; a label the window has keeps its own
        // font.
        if (!snap_.find(i.name))
            i.font.bold = bold;
        return i;
    }

    // The own flag of the control's registered parent panel (the row or section panel).
    bool parentShown(const QString& name) const
    {
        // Unregistered names count as not shown.
        const ControlEntry* e = snap_.find(name);
        if (!e)
            return false;
        // A registered parent answers with its own flag from the snapshot. Otherwise the live
        // widget's parent is asked whether it is hidden itself.
        if (const ControlEntry* p = snap_.find(e->parentName))
            return p->ownVisible;
        auto* w = qobject_cast<QWidget*>(form_.controls().object(name));
        return w && w->parentWidget() && !w->parentWidget()->isHidden();
    }

    bool ownShown(const QString& name) const
    {
        const ControlEntry* e = snap_.find(name);
        return e && e->ownVisible;
    }

    bool has(const QString& name) const { return snap_.find(name) != nullptr; }
    QString text(const QString& name) const { return snap_.text(name); }

private:
    static int fixedWidth(const QWidget* w, int fallback)
    {
        // A fixed width is a positive minimum equal to the maximum, e.g. 80/80 gives 80; 80/200
        // gives the fallback.
        if (w && w->minimumWidth() > 0 && w->minimumWidth() == w->maximumWidth())
            return w->minimumWidth();
        return fallback;
    }

    const TfrmDoCalculationForm& form_;
    ControlSnapshot snap_;
};

SnapshotBlock block(const Filler& f, const QString& name)
{
    // exists and shown are kept apart, so the composition can tell a missing block from a hidden
    // one. The memo width is forced to BlockWidth, so the text wraps at the page text width
    // whatever size the window has.
    SnapshotBlock b;
    b.exists = f.has(name);
    b.shown = f.parentShown(name);
    b.memo = f.item({name}, {}, ItemKind::Memo);
    b.memo.width = BlockWidth;
    return b;
}

}  // namespace

DocumentSnapshot printSnapshot(const TfrmDoCalculationForm& form)
{
    const documents::EditorFields& F = form.fields();
    const Filler f(form);
    DocumentSnapshot d;
    d.kind = {F.isInvoiceKind, F.isFirstReminder, F.isSecondReminder, F.isOrderConfirmation};
    d.showMaterial = F.showMaterial;
    d.showRespiteText = F.showRespiteText;
    d.showDiscountText = F.showDiscountText;
    d.rows = {F.gFirstPageUpper, F.gFirstPageLower, F.gSecondPageUpper, F.gSecondPageLower,
              F.gThirdPageUpper, F.gThirdPageLower, F.pageHeight};
    // As many positions are copied as both arrays hold; the rest stay default.
    for (size_t i = 0; i < d.positions.size() && i < F.positions.size(); ++i)
        d.positions[i] = F.positions[i];
    d.header = {F.firma, F.name, F.partner, F.adressOne, F.adressTwo, F.city, F.country,
                f.text(QStringLiteral("edtClientTopOrderPrintDate")), f.text(QStringLiteral("edtClientTopOrderNumber"))};
    d.headerFont = f.item({QStringLiteral("lblHelper")}).font;
    d.pageLineFont = f.item({QStringLiteral("lblClientMaterial1")}).font;

    d.reminder = block(f, QStringLiteral("memClientTopReminderTopComments"));
    d.comment = block(f, QStringLiteral("memClientTopCommonTopComments"));

    // Group and RowGroup are matched by integer value, so both enumerations must list the groups
    // in the same order.
    for (Group g : {Material, Earning, Strange}) {
        const GroupSpec& spec = groupSpec(g);
        const auto rowGroup = documents::RowGroup(int(g));
        const documents::GroupNames& names = documents::groupNames(rowGroup);
        SnapshotGroup& sg = d.groups[size_t(g)];
        // The group's visibility is the panel's own flag, not its parent's.
        sg.panelShown = f.ownShown(names.groupPanel);
        sg.heading = f.label({QString::fromLatin1(spec.heading)}, names.caption);
        // The window's labels above the minutes and units columns carry other names.
        for (const ColumnSpec& c : spec.columns) {
            const QString name = QString::fromLatin1(c.label);
            // The price captions of the wage and bought-in groups fall back to the window's
            // minutes and units labels, then to a fixed caption.
            if (name == QLatin1String("lblClientEarningPrice"))
                sg.labels.push_back(f.label({name, QStringLiteral("lblClientEarningMinutes")}, QStringLiteral("Minuten")));
            else if (name == QLatin1String("lblClientStrangePrice"))
                sg.labels.push_back(f.label({name, QStringLiteral("lblClientStrangeUnits")}, QStringLiteral("Einheiten")));
            else
                sg.labels.push_back(f.label({name}, QString()));
        }
        const int descriptionX = columnX(column::Description);
        // The description wraps in the space up to the third column, less an 8-pixel gap. For
        // example, with the description at x 100 and the third column at 500, the width is 392.
        const int descriptionWidth = columnX(spec.columns[2].offset) - descriptionX - 8;
        // The rows stop at the first number without a position edit, even below rowCount.
        for (int n = 1; n <= form.rowCount(rowGroup); ++n) {
            const QString number = QString::number(n);
            SnapshotRow row;
            const QString position = QString::fromLatin1(spec.columns[0].prefix) + number;
            if (!f.has(position))
                break;
            row.shown = f.parentShown(position);
            for (const ColumnSpec& c : spec.columns)
                row.cells.push_back(f.item({QString::fromLatin1(c.prefix) + number}, {}, ItemKind::Edit));
            // Cell 1 is the description column; it gets the column-derived width instead of its
            // window width.
            row.cells[1].width = descriptionWidth;
            sg.rows.push_back(std::move(row));
        }
        QString sumLabel = names.sumEdit;
        // Every "edt" in the name is replaced, not just the prefix.
        sumLabel.replace(QLatin1String("edt"), QLatin1String("lbl"));  // "lblClientTopTotalMaterialPrices"
        sg.sumLabel = f.label({QString::fromLatin1(spec.sumLabel), sumLabel}, QStringLiteral("Summe:"));
        sg.sumValue = f.item({QString::fromLatin1(spec.sumValue)}, {}, ItemKind::Edit);
    }

    auto& t = d.totals;
    t.total = f.label({QStringLiteral("lblClientTotal")}, QStringLiteral("Total"));
    // The Total caption takes the material heading's point size.
    t.total.font.pointSize = d.groups[Material].heading.font.pointSize;
    // Net, VAT and VAT-amount captions fall back to normal weight; the gross caption and the Total
    // stay bold.
    t.netLabel = f.label({QStringLiteral("lblClientStrangeSummTotalTotal"), QStringLiteral("lblClientBottonTotal")},
                         QStringLiteral("Netto EUR:"), false);
    t.net = f.item({QStringLiteral("edtClientBottonTotal")}, {}, ItemKind::Edit);
    t.vatLabel = f.label({QStringLiteral("lblClientStrangeSummTotalUST"), QStringLiteral("lblClientBottonTotalUST")},
                         QStringLiteral("Umsatzsteuer %:"), false);
    t.vat = f.item({QStringLiteral("edtClientBottonTotalUST")}, {}, ItemKind::Edit);
    t.vatAmountLabel = f.label({QStringLiteral("lblClientStrangeSummTotalUSTEUR"), QStringLiteral("lblClientBottonTotalUSTEUR")},
                               QStringLiteral("Umsatzsteuer EUR:"), false);
    t.vatAmount = f.item({QStringLiteral("edtClientBottonTotalUSTEUR")}, {}, ItemKind::Edit);
    t.grossLabel = f.label({QStringLiteral("lblClientStrangeSummTotalKomplett"), QStringLiteral("lblClientBottonTotalKomplett")},
                           QStringLiteral("Brutto EUR:"));
    t.gross = f.item({QStringLiteral("edtClientBottonTotalKomplett")}, {}, ItemKind::Edit);
    d.respiteText = f.item({QStringLiteral("edtClientTopCommonTopInvoiceText")}, {}, ItemKind::Edit);
    d.discountText = f.item({QStringLiteral("edtClientTopCommonTopDiscountText")}, {}, ItemKind::Edit);
    // Both texts span the block width, left-aligned, whatever the window's edit alignment.
    for (PrintItem* p : {&d.respiteText, &d.discountText}) {
        p->width = BlockWidth;
        p->align = Align::Left;
    }

    d.printWithFrames = F.printWithFrames;
    d.frameColor = F.frameColor;
    d.frameWidth = F.frameWidth;
    return d;
}

// The loop runs while row n's position edit is in the snapshot. A row whose registered panel is
// hidden is skipped; a row without a registered panel is still trimmed.
void TrimRowMemos(TfrmDoCalculationForm& form)
{
    const ControlSnapshot snap = form.snapshot();
    for (const documents::RowGroup g : documents::AllGroups) {
        const documents::GroupNames& names = documents::groupNames(g);
        for (int n = 1; snap.find(names.position + QString::number(n)); ++n) {
            const QString number = QString::number(n);
            const ControlEntry* position = snap.find(names.position + number);
            const ControlEntry* panel = snap.find(position->parentName);
            if (panel && !panel->ownVisible)
                continue;
            auto* memo = form.control<QPlainTextEdit>(names.memo + number);
            if (!memo)
                continue;
            const QString trimmed = trimmedDescription(memo->toPlainText());
            // Writing only on a real change spares unchanged memos a setPlainText and its
            // textChanged signal.
            if (trimmed != memo->toPlainText())
                memo->setPlainText(trimmed);
        }
    }
}
