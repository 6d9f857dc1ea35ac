/*
 * Builds the measuring dialog: a header, a table of five editable columns plus a read-only
 * quantity column, a summary label and the buttons. Each item edit fires itemChanged, which runs
 * updateQuantities. It rebuilds the lines through lines(), writes each row's quantityText into the
 * last column and counts the rows marked "?". m_updating stops the re-entry caused by its own
 * setText calls, and stops computing on rows that addLine has only half built. After exec(), the
 * caller reads the table back through lines().
 */
#include "measuring/MeasuringWindow.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the texts array in addLine and the field order of Line. The editable
// columns come before ColQuantity, and ColumnCount (6) is the table's width.
enum Column { ColName, ColLength, ColWidth, ColHeight, ColCount, ColQuantity, ColumnCount };

} // namespace

MeasuringWindow::MeasuringWindow(const QString& orderNumber, const QString& customer,
                                 const std::vector<measuring::Line>& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMeasuring"));
    setWindowTitle(QStringLiteral("Aufmaß %1").arg(orderNumber));
    resize(760, 420);

    auto* layout = new QVBoxLayout(this);
    // Both texts are HTML-escaped, since the label renders rich text; an empty customer also drops
    // the dash.
    auto* head = new QLabel(QStringLiteral("<b>Aufmaß %1</b>%2<br>Maße in Metern; leere Maße zählen nicht mit, "
                                           "eine leere Anzahl zählt als 1.")
                                .arg(orderNumber.toHtmlEscaped(),
                                     customer.isEmpty() ? QString() : QStringLiteral(" – ") + customer.toHtmlEscaped()),
                            this);
    head->setObjectName(QStringLiteral("lblMeasuringTop"));
    layout->addWidget(head);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("stgMeasuringLines"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Länge (m)"),
                                        QStringLiteral("Breite (m)"), QStringLiteral("Höhe (m)"),
                                        QStringLiteral("Anzahl"), QStringLiteral("Menge")});
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Every column after the name column, including Menge, gets a fixed width; the name column
    // takes the rest.
    for (int c = ColLength; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, 95);
    m_table->verticalHeader()->setVisible(true);
    layout->addWidget(m_table, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblMeasuringSummary"));
    layout->addWidget(m_summary);

    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Zeile hinzufügen"), this);
    add->setObjectName(QStringLiteral("btnMeasuringAddLine"));
    auto* remove = new QPushButton(QStringLiteral("Zeile entfernen"), this);
    remove->setObjectName(QStringLiteral("btnMeasuringRemoveLine"));
    // Keeps Return from triggering these row buttons as the dialog's default when they have focus.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch(1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnMeasuringOK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnMeasuringCancel"));
    rowButtons->addWidget(box);
    layout->addLayout(rowButtons);

    // The new row is always last, so rowCount() - 1 is its index; editing starts in its name cell.
    connect(add, &QPushButton::clicked, this, [this] {
        addLine({});
        m_table->setCurrentCell(m_table->rowCount() - 1, ColName);
        m_table->editItem(m_table->item(m_table->rowCount() - 1, ColName));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // With no current row (-1) nothing is removed. The summary is still refreshed, because
        // removing a row fires no itemChanged.
        const int r = m_table->currentRow();
        if (r >= 0)
            m_table->removeRow(r);
        updateQuantities();
    });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fires for every item text change, including the ones updateQuantities makes itself, hence
    // its m_updating guard.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { updateQuantities(); });

    for (const measuring::Line& l : lines)
        addLine(l);
    // An empty measurement still opens with one blank row to type into.
    if (lines.empty())
        addLine({});
    updateQuantities();
}

void MeasuringWindow::addLine(const measuring::Line& line)
{
    // Each setItem below fires itemChanged; the flag makes those calls return at once, so the
    // single update runs only on the complete row.
    m_updating = true;
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    // Indexed by Column: texts[ColLength] is line.length, and so on up to ColCount.
    const QString texts[] = {line.name, line.length, line.width, line.height, line.count};
    for (int c = ColName; c < ColQuantity; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c != ColName)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, c, item);
    }
    auto* q = new QTableWidgetItem;
    // No ItemIsEditable flag: the quantity is only ever set by updateQuantities.
    q->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(r, ColQuantity, q);
    m_updating = false;
    updateQuantities();
}

std::vector<measuring::Line> MeasuringWindow::lines() const
{
    std::vector<measuring::Line> out;
    // A cell without an item reads as empty; all texts are trimmed, so " 2,5 " is stored as "2,5".
    auto text = [this](int r, int c) {
        const QTableWidgetItem* i = m_table->item(r, c);
        return i ? i->text().trimmed() : QString();
    };
    // Every row is returned, blank ones included, in table order.
    for (int r = 0; r < m_table->rowCount(); ++r)
        out.push_back({text(r, ColName), text(r, ColLength), text(r, ColWidth), text(r, ColHeight), text(r, ColCount)});
    return out;
}

void MeasuringWindow::updateQuantities()
{
    if (m_updating)
        return;
    // Set before the setText calls so the itemChanged they fire returns at once.
    m_updating = true;
    const std::vector<measuring::Line> ls = lines();
    int bad = 0;
    for (int r = 0; r < int(ls.size()); ++r) {
        const QString q = measuring::quantityText(ls[size_t(r)]);
        // "?" is quantityText's mark for a given text that is no German number.
        if (q == QLatin1String("?"))
            ++bad;
        if (QTableWidgetItem* item = m_table->item(r, ColQuantity))
            item->setText(q);
    }
    m_updating = false;
    // Example: three rows, one with "abc" as its length, gives "3 Zeilen – 1 mit einer Angabe, die
    // keine Zahl ist (Beispiel: 3,25)".
    QString s = ls.size() == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(ls.size());
    if (bad > 0)
        s += QStringLiteral(" – %1 mit einer Angabe, die keine Zahl ist (Beispiel: 3,25)").arg(bad);
    m_summary->setText(s);
}
