/*
 * Builds and keeps the editor's position rows of three groups. Each row is a framed panel with one
 * control per entry of its group's column table plus three row buttons. Each one is registered in
 * the ControlRegistry under its name and row number, with the panel as parent. Hooks let the owner
 * wire each new control. m_count holds each group's highest row number, and renumber and
 * resizePanels walk up to it. Rows are swapped by copying texts. They are filled from a stored
 * record, and wage combo boxes become editable only when entered or when a text not in the list
 * must be shown.
 */
#include "gui/documents/PositionRows.h"

#include "core/common/IniFile.h"
#include "core/documents/DocumentRecord.h"
#include "gui/widgets/MemoText.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace documents;

namespace {

// A column of a position row.
struct Column {
    const char* name;      // control name without the row number
    ControlKind kind;
    int width;             // 0: stretches (the description)
    const char* caption;   // label above the column in row 1 ("" none)
    const char* label;     // the label's name ("" none)
    bool readOnly;
    bool number;           // a number input: formatted when left
};

// The tables are built once; their order is the grid column order. Any group other than Material
// or Earning gets the `strange` table.
const std::vector<Column>& columns(RowGroup g)
{
    static const std::vector<Column> material{
        {"edtClientTopMaterialPosition", ControlKind::Edit, 44, "Posten", "lblClientMaterialPos1", true, false},
        {"memClientTopMaterial", ControlKind::Memo, 0, "Material", "lblClientMaterialSmall1", false, false},
        {"btnClientTopMaterial", ControlKind::Button, 28, "", "", false, false},
        {"edtClientMaterialCount", ControlKind::Edit, 72, "Menge", "lblClientMaterialCount1", false, true},
        {"edtClientTopPurchasePrice", ControlKind::Edit, 88, "Einkaufspreis", "lblClientPurchasePrice1", false, true},
        {"edtClientTopWaste", ControlKind::Edit, 80, "Verschnitt %", "lblClientWaste1", false, true},
        {"edtClientTopMarge", ControlKind::Edit, 80, "Aufschlag %", "lblClientMarge1", false, true},
        {"edtClientTopPriceForOne", ControlKind::Edit, 88, "Einzelpreis", "lblClientPriceForOne1", true, false},
        {"edtClientTopTotalPrice", ControlKind::Edit, 96, "Gesamt", "lblClientPriceTotal1", true, false}};
    static const std::vector<Column> earning{
        {"edtClientTopEarningPosition", ControlKind::Edit, 44, "Posten", "lblClientEarninglPos", true, false},
        {"memClientTopEarning", ControlKind::Memo, 0, "Bezeichnung", "lblClientEarningSmall", false, false},
        {"cbxClientEarningGroup", ControlKind::ComboBox, 150, "Lohngruppe", "lblClientEarningGroup", false, false},
        {"edtClientTopEarningPrice", ControlKind::Edit, 72, "Minuten", "lblClientEarningMinutes", false, true},
        {"edtClientTopEarningPerHour", ControlKind::Edit, 88, "Stundenlohn", "lblClientEarningPerHour", false, true},
        {"edtClientTopMargeEarning", ControlKind::Edit, 80, "Aufschlag %", "lblClientEarningMarge", false, true},
        {"edtClientTopEarningPriceForOne", ControlKind::Edit, 88, "Einzelpreis", "lblClientEarningPriceForOne", true, false},
        {"edtClientTopEarningTotalPrice", ControlKind::Edit, 96, "Gesamt", "lblClientEarningPriceTotal", true, false}};
    static const std::vector<Column> strange{
        {"edtClientTopStrangePosition", ControlKind::Edit, 44, "Posten", "lblClientStrangePos", true, false},
        {"memClientTopStrange", ControlKind::Memo, 0, "Bezeichnung", "lblClientStrangeSmall", false, false},
        {"edtClientTopStrangePrice", ControlKind::Edit, 72, "Einheiten", "lblClientStrangeUnits", false, true},
        {"edtClientTopStrangePerUnit", ControlKind::Edit, 124, "Kosten pro Einheit", "lblClientStrangePerUnit", false, true},
        {"edtClientTopStrangeMarge", ControlKind::Edit, 80, "Aufschlag %", "lblClientStrangeMarge", false, true},
        {"edtClientTopStrangePriceForOne", ControlKind::Edit, 88, "Einzelpreis", "lblClientStrangePriceForOne", true, false},
        {"edtClientTopStrangeTotalPrice", ControlKind::Edit, 96, "Gesamt", "lblClientStrangePriceTotal", true, false}};
    return g == RowGroup::Material ? material : g == RowGroup::Earning ? earning : strange;
}

}  // namespace

PositionRows::PositionRows(ControlRegistry& controls, const QStringList& wageNames, Hooks hooks)
    : m_controls(controls), m_wageNames(wageNames), m_hooks(std::move(hooks))
{
}

// Substring match tried in the order Material, Earning, Strange, first hit wins. With no hit, the
// result is Material and `*found` is false; `found` may be null.
RowGroup PositionRows::groupOf(const QString& name, bool* found)
{
    const std::pair<const char*, RowGroup> keys[] = {
        {"Material", RowGroup::Material}, {"Earning", RowGroup::Earning}, {"Strange", RowGroup::Strange}};
    if (found)
        *found = true;
    for (const auto& [key, g] : keys)
        if (name.contains(QLatin1String(key)))
            return g;
    if (found)
        *found = false;
    return RowGroup::Material;
}

// With a one-line memo of 23, a captioned row 1 is 56 high and any other row 41.
int PositionRows::panelHeight(int memoHeight, bool captioned) { return memoHeight + (captioned ? 33 : 18); }

QFrame* PositionRows::panel(RowGroup g, int n) const
{
    return m_controls.get<QFrame>(groupNames(g).rowPanel + QString::number(n));
}

// A row with no panel counts as not visible.
bool PositionRows::visible(RowGroup g, int n) const
{
    const QFrame* p = panel(g, n);
    return p && !p->isHidden();
}

// The group panel must have a QVBoxLayout whose last item is the sum panel, since the row is
// inserted before it. With labels, the captions take grid row 0 and the inputs row 1.
void PositionRows::create(RowGroup g, int n, bool withLabels)
{
    const GroupNames& names = groupNames(g);
    auto* group = m_controls.get<QFrame>(names.groupPanel);
    auto* panel = new QFrame(group);
    const QString number = QString::number(n);
    panel->setObjectName(names.rowPanel + number);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    m_controls.add(panel->objectName(), ControlKind::Panel, panel, names.groupPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const int inputRow = withLabels ? 1 : 0;
    int col = 0;
    for (const Column& c : columns(g)) {
        const QString name = QString::fromLatin1(c.name) + number;
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Memo: {
            auto* m = new QPlainTextEdit(panel);
            m->setTabChangesFocus(true);
            m->document()->setDocumentMargin(2);
            m->setFixedHeight(23);
            m->setMinimumWidth(120);
            // One line a text line, as high as its lines (the window sizes it): a longer line scrolls
            // with the caret like an edit's, and no scroll bar covers the text of a one-line row.
            m->setLineWrapMode(QPlainTextEdit::NoWrap);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_hooks.memo(m);
            w = m;
            break;
        }
        case ControlKind::ComboBox: {
            // Made editable when it is first entered (an editable combo box costs many times more to
            // create, which counts with hundreds of rows) or when it must hold a text of its own.
            auto* cb = new QComboBox(panel);
            cb->setInsertPolicy(QComboBox::NoInsert);
            cb->addItems(m_wageNames);
            // Index -1 leaves the combo empty, so the placeholder shows.
            cb->setCurrentIndex(-1);
            cb->setPlaceholderText(QStringLiteral("Bitte einen Wert wählen"));
            m_hooks.wageCombo(cb);
            m_hooks.input(cb, false);
            w = cb;
            break;
        }
        case ControlKind::Button: {
            auto* b = new QPushButton(QStringLiteral("..."), panel);
            b->setToolTip(QStringLiteral("Artikel wählen"));
            b->setAutoDefault(false);
            m_hooks.articleButton(b);
            w = b;
            break;
        }
        default: {
            auto* e = new QLineEdit(panel);
            e->setReadOnly(c.readOnly);
            // The read-only first column (the position number) is centred; other edits are
            // right-aligned.
            e->setAlignment(c.readOnly && col == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (c.readOnly)
                e->setFocusPolicy(Qt::NoFocus);
            m_hooks.input(e, c.number);
            w = e;
            break;
        }
        }
        w->setObjectName(name);
        if (c.width > 0)
            w->setFixedWidth(c.width);
        grid->addWidget(w, inputRow, col, Qt::AlignTop);
        // Captions are made only for a labelled row and a non-empty caption; the button column has
        // none.
        if (withLabels && *c.caption) {
            auto* l = new QLabel(QString::fromUtf8(c.caption), panel);
            l->setObjectName(QString::fromLatin1(c.label));
            if (c.width > 0)
                l->setFixedWidth(c.width);
            l->setAlignment(c.kind == ControlKind::Edit && col > 0 ? Qt::AlignRight | Qt::AlignBottom
                                                                    : Qt::AlignLeft | Qt::AlignBottom);
            grid->addWidget(l, 0, col);
            m_controls.add(l->objectName(), ControlKind::Label, l, panel->objectName());
        }
        m_controls.add(name, c.kind, w, panel->objectName());
        ++col;
    }
    // Column 1 is the memo with width 0, so it takes the spare width.
    grid->setColumnStretch(1, 1);
    // The row's speed buttons.
    const std::tuple<QString, QString, QString, Action> buttons[] = {
        {names.rowDelete, QStringLiteral("×"), QStringLiteral("Posten löschen"), Action::Delete},
        {names.rowNew, QStringLiteral("+"), QStringLiteral("Neuer Posten"), Action::New},
        {names.rowChange, QStringLiteral("↕"), QStringLiteral("Zeilen vertauschen"), Action::Change}};
    for (const auto& [prefix, glyph, hint, action] : buttons) {
        auto* b = new QToolButton(panel);
        b->setObjectName(prefix + number);
        b->setText(glyph);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(24, 23);
        // The buttons continue after the last input column, in the input row.
        grid->addWidget(b, inputRow, col++, Qt::AlignTop);
        m_controls.add(b->objectName(), ControlKind::Button, b, panel->objectName());
        m_hooks.rowButton(b, action);
    }
    // The row goes in front of the group's sum panel.
    auto* lay = qobject_cast<QVBoxLayout*>(group->layout());
    lay->insertWidget(lay->count() - 1, panel);
    // The maximum keeps the count from dropping when a lower row number is created.
    m_count[size_t(g)] = std::max(m_count[size_t(g)], n);
    panel->setFixedHeight(panelHeight(23, withLabels));
}

// Always a new highest number, created without captions.
int PositionRows::append(RowGroup g)
{
    const int n = m_count[size_t(g)] + 1;
    create(g, n, false);
    return n;
}

// Row 1 looks downward, every other row upward. Hidden rows are skipped while their change button
// exists. E.g. n = 3 with row 2 hidden gives 1, and running past the ends gives 0.
int PositionRows::swapPartner(RowGroup g, int n) const
{
    const GroupNames& names = groupNames(g);
    const int d = n == 1 ? 1 : -1;
    int k = n + d;
    while (k >= 1 && m_controls.contains(names.rowChange + QString::number(k))) {
        if (visible(g, k))
            break;
        k += d;
    }
    if (k < 1 || !m_controls.contains(names.rowChange + QString::number(k)))
        return 0;
    return k;
}

void PositionRows::swapTexts(RowGroup g, int n, int k)
{
    const GroupNames& names = groupNames(g);
    auto read = [&](int row) {
        QStringList values;
        for (const QString& field : names.swapFields) {
            QObject* o = m_controls.object(field + QString::number(row));
            if (auto* m = qobject_cast<QPlainTextEdit*>(o))
                values << memoText(m);
            else if (auto* c = qobject_cast<QComboBox*>(o))
                values << c->currentText();
            else if (auto* e = qobject_cast<QLineEdit*>(o))
                values << e->text();
            else
                values << QString();
        }
        return values;
    };
    // Both rows are read in full before any write, or the second write would copy back the first.
    const QStringList a = read(n), b = read(k);
    for (int i = 0; i < names.swapFields.size(); ++i) {
        setControlText(names.swapFields[i] + QString::number(n), b[i]);
        setControlText(names.swapFields[i] + QString::number(k), a[i]);
    }
}

// Missing rows are appended one by one, so row j exists before its texts are set. Fields with no
// stored value keep their text. Sizes and position numbers are left for later calls.
void PositionRows::load(const IniFile& record, RowGroup g)
{
    const std::vector<StoredRow> rows = loadGroupRows(record, g);
    const QStringList& fieldNames = rowFieldNames(g);
    int j = 1;
    for (const StoredRow& row : rows) {
        if (!panel(g, j)) {
            // As the new-row button does; sizes and position numbers follow once all rows are in.
            append(g);
        }
        for (int i = 0; i < fieldNames.size(); ++i)
            if (row.values[size_t(i)])
                setControlText(fieldNames[i] + QString::number(j), *row.values[size_t(i)]);
        ++j;
    }
}

// Visible rows are numbered 1, 2, … in order; a hidden row shows its own row number. Rows 1 to 3
// with row 2 hidden read 1, 2, 2.
void PositionRows::renumber()
{
    for (RowGroup g : AllGroups) {
        const GroupNames& names = groupNames(g);
        int position = 0;
        for (int n = 1; n <= m_count[size_t(g)]; ++n) {
            auto* e = m_controls.get<QLineEdit>(names.position + QString::number(n));
            if (!e)
                continue;
            e->setText(visible(g, n) ? QString::number(++position) : QString::number(n));
        }
    }
}

// Only visible rows with a memo are resized, to their memo's minimum height; row 1 keeps room for
// its captions.
void PositionRows::resizePanels()
{
    for (RowGroup g : AllGroups) {
        const GroupNames& names = groupNames(g);
        for (int n = 1; n <= m_count[size_t(g)]; ++n) {
            QFrame* p = panel(g, n);
            auto* memo = m_controls.get<QPlainTextEdit>(names.memo + QString::number(n));
            if (!p || p->isHidden() || !memo)
                continue;
            p->setFixedHeight(panelHeight(memo->minimumHeight(), n == 1));
        }
    }
}

// A name with no control, or of another kind, is ignored.
void PositionRows::setControlText(const QString& name, const QString& text)
{
    QObject* o = m_controls.object(name);
    if (auto* m = qobject_cast<QPlainTextEdit*>(o))
        setMemoText(m, text);
    else if (auto* c = qobject_cast<QComboBox*>(o))
        setComboText(c, text);
    else if (auto* e = qobject_cast<QLineEdit*>(o))
        e->setText(text);
}

void PositionRows::makeComboEditable(QComboBox* c)
{
    if (c->isEditable())
        return;
    {
        // The text stays what it is: no wage lookup may run for it.
        const QSignalBlocker block(c);
        const QString text = c->currentText();
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setPlaceholderText(QStringLiteral("Bitte einen Wert wählen"));
        c->setEditText(text);
    }
}

// A non-editable combo takes an empty text as index -1 and a listed text as its index. Any other
// text makes it editable so it can hold the text; an editable combo just takes the text.
void PositionRows::setComboText(QComboBox* c, const QString& text)
{
    if (!c->isEditable()) {
        const int i = text.isEmpty() ? -1 : c->findText(text, Qt::MatchExactly);
        if (text.isEmpty() || i >= 0) {
            c->setCurrentIndex(i);
            return;
        }
        makeComboEditable(c);
    }
    c->setEditText(text);
}
