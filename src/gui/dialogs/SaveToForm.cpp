/*
 * The export window copies the source grid into a preview of the title row plus at most 100 rows
 * and lists one checkable item per column. Unticking an item sets that column's preview width to
 * 0. On GO, chosenOptions reads the separator, quote and line break from the radio buttons.
 * BuildExportText then exports the source columns still wider than 0 in the preview, and the text
 * goes to the clipboard or, atomically, to a file. The preview's widths are the only record of the
 * chosen columns, so setSourceGrid comes before ticking or GO.
 */
#include "gui/dialogs/SaveToForm.h"
#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "gui/dialogs/FileDialogs.h"
#include "ui_SaveToForm.h"

#include <QApplication>
#include <QClipboard>
#include "core/common/AtomicFile.h"

namespace {
// With 100, a 500-row grid gives a 101-row preview (titles plus rows 1 to 100), and a 30-row grid
// stays at 30 rows.
constexpr int kPreviewRows = 100;  // the preview shows the titles and the first rows
}

// The preview starts as a 1 x 1 grid, so the view has a grid to show before any source is set.
TfrmSaveToForm::TfrmSaveToForm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmSaveToForm>()), m_preview(1, 1)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The view shows the preview copy, never the source, so hiding a column changes only the
    // preview's width and leaves the source untouched.
    m_ui->sgrClientTop->setGrid(&m_preview);
    m_ui->sgrClientTop->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Setting an item's check state emits itemChanged, so while setSourceGrid builds the list the
    // m_filling guard stops the handler from recomputing widths from a half-built list.
    connect(m_ui->clbClientBottomLeftClient, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_filling)
            clbClientBottomLeftClientClickCheck();
    });
    connect(m_ui->btnClientBottomClientClientGO, &QPushButton::clicked, this,
            &TfrmSaveToForm::btnClientBottomClientClientGOClick);
    connect(m_ui->btnClientBottomClientClientSaveToFileSeek, &QToolButton::clicked, this,
            &TfrmSaveToForm::btnClientBottomClientClientSaveToFileSeekClick);
    resize(661, 590);
}

TfrmSaveToForm::~TfrmSaveToForm() = default;

void TfrmSaveToForm::setSourceGrid(const StringGrid* grid)
{
    m_source = grid;
    // The guard is raised before the list is cleared and refilled, and it is lowered on both ways
    // out.
    m_filling = true;
    m_ui->clbClientBottomLeftClient->clear();
    // With no grid, the list stays empty and the preview goes back to 1 x 1. The tick handler and
    // BuildExportText then return at once because m_source is null.
    if (!grid) {
        m_preview.setColCount(1);
        m_preview.setRowCount(1);
        m_filling = false;
        return;
    }
    {
        // The update object lives only for the copy; it ends at the closing brace, before the list
        // is filled and the view synced.
        GridUpdate update(m_preview);
        m_preview.setColCount(grid->colCount());
        m_preview.setRowCount(std::min(grid->rowCount(), kPreviewRows + 1));
        for (int r = 0; r < m_preview.rowCount(); ++r)
            m_preview.setRowTexts(r, grid->rowTexts(r));
        // Widths come from the source, so a column that is 0 wide there starts hidden in the
        // preview and unticked in the list.
        for (int c = 0; c < grid->colCount(); ++c)
            m_preview.setColWidth(c, grid->colWidth(c));
    }
    for (int c = 0; c < grid->colCount(); ++c) {
        auto* item = new QListWidgetItem(grid->cell(c, 0), m_ui->clbClientBottomLeftClient);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The tick mirrors the width, keeping the list and the preview in step from the start.
        item->setCheckState(grid->colWidth(c) > 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_ui->sgrClientTop->syncFromGrid();
    m_filling = false;
}

// Every item is reapplied on each change, not only the changed one, so the preview's widths always
// match the whole list.
void TfrmSaveToForm::clbClientBottomLeftClientClickCheck()
{
    if (!m_source)
        return;
    QListWidget* list = m_ui->clbClientBottomLeftClient;
    for (int n = 0; n < list->count(); ++n) {
        const bool ticked = list->item(n)->checkState() == Qt::Checked;
        // Item 0 is matched to column 0 by position. The count checks keep an empty preview or
        // source from being touched.
        if (n == 0) {
            if (m_preview.colCount() > 0 && m_source->colCount() > 0)
                m_preview.setColWidth(0, ticked ? m_source->colWidth(0) : 0);
            continue;
        }
        // Other items find their columns by title.
        const QString title = list->item(n)->text();
        // Every column whose row-0 text equals the title gets the width. With two equal titles
        // both columns follow each item in turn, and the later item's tick decides.
        for (int c = 0; c < m_preview.colCount() && c < m_source->colCount(); ++c)
            if (m_preview.cell(c, 0) == title)
                m_preview.setColWidth(c, ticked ? m_source->colWidth(c) : 0);
    }
    m_ui->sgrClientTop->syncFromGrid();
}

std::optional<ExportOptions> TfrmSaveToForm::chosenOptions(QString& error) const
{
    ExportOptions o;
    // In each group the first checked button wins. With none checked, the value stays empty.
    if (m_ui->btnClientBottomClientClientSeperatorASCII->isChecked())
        o.separator = QStringLiteral(",");
    else if (m_ui->btnClientBottomClientClientSeperatorCSV->isChecked())
        o.separator = QStringLiteral(";");
    else if (m_ui->btnClientBottomClientClientSeperatorTAB->isChecked())
        o.separator = QStringLiteral("\t");
    else if (m_ui->btnClientBottomClientClientSeperatorFree->isChecked())
        o.separator = ParseEscapedText(m_ui->edtClientBottomClientClientSeperatorFree->text());
    else
        o.separator.clear();

    if (m_ui->btnClientBottomClientClientAddCharSingle->isChecked())
        o.quote = QStringLiteral("'");
    else if (m_ui->btnClientBottomClientClientAddCharDouble->isChecked())
        o.quote = QStringLiteral("\"");
    else if (m_ui->btnClientBottomClientClientAddCharOther->isChecked())
        o.quote = ParseEscapedText(m_ui->edtClientBottomClientClientAddCharOther->text());
    else
        o.quote.clear();

    if (m_ui->btnClientBottomClientClientLineBreakCRLF->isChecked())
        o.lineBreak = QStringLiteral("\r\n");
    else if (m_ui->btnClientBottomClientClientLineBreakLF->isChecked())
        o.lineBreak = QStringLiteral("\n");
    else if (m_ui->btnClientBottomClientClientLineBreakFree->isChecked())
        o.lineBreak = ParseEscapedText(m_ui->edtClientBottomClientClientLineBreakFree->text());
    else
        o.lineBreak.clear();

    // The three values are checked in the order separator, quote, line break. The first wrong
    // one's text becomes the error, and the rest are not checked.
    for (const QString* t : {&o.separator, &o.quote, &o.lineBreak}) {
        if (IsEscapeError(*t)) {
            error = *t;
            return std::nullopt;
        }
    }
    return o;
}

std::optional<QString> TfrmSaveToForm::BuildExportText(const ExportOptions& options)
{
    if (!m_source)
        return std::nullopt;
    // A flag exists for every source column. A column beyond the preview's count stays false and
    // is not exported.
    std::vector<bool> exported(size_t(m_source->colCount()), false);
    for (int c = 0; c < m_source->colCount() && c < m_preview.colCount(); ++c)
        exported[size_t(c)] = m_preview.colWidth(c) > 0;
    // The leading :: calls the free export function, not this member of the same name. An empty
    // result means the text grew too large.
    std::optional<QString> text = ::BuildExportText(*m_source, exported, options);
    if (!text)
        ui::messages().showMessage(ExportTooLargeMessage());
    return text;
}

void TfrmSaveToForm::btnClientBottomClientClientGOClick()
{
    // Every way out but a delivered export leaves the window as cancelled.
    int result = ui::mrCancel;
    try {
        QString error;
        const std::optional<ExportOptions> options = chosenOptions(error);
        // A wrong escape only shows its error. The result stays cancelled, and the window still
        // closes below.
        if (!options) {
            ui::messages().plainMessage(error);
        } else if (const std::optional<QString> text = BuildExportText(*options); text && !text->isEmpty()) {
            // The count is the source's full row count, so the title row is included.
            const QString rows = QString::number(m_source->rowCount());
            if (m_ui->btnClientBottomClientClientSaveToClipboard->isChecked()) {
                QClipboard* cb = QApplication::clipboard();
                // The clipboard is cleared before the new text is set.
                cb->clear();
                cb->setText(*text);
                ui::messages().showMessage(QStringLiteral("%1 Zeilen in die Zwischenablage kopiert!").arg(rows));
                result = ui::mrOk;
            } else if (m_ui->btnClientBottomClientClientSaveToFile->isChecked()) {
                const QString fileName = m_ui->edtClientBottomClientClientSaveToFile->text();
                // An empty file name shows a message and leaves the result cancelled, and the
                // window then closes.
                if (fileName.isEmpty()) {
                    ui::messages().showMessage(
                        QStringLiteral("Dateiname fehlt! Bitte geben Sie einen gültigen Namen ein!"));
                } else {
                    QString reason;
                    // The text is written as UTF-8. A failed write throws, the handler below shows
                    // the reason, and the result stays cancelled.
                    if (!writeFileAtomically(fileName, text->toUtf8(), &reason))
                        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, reason));
                    ui::messages().showMessage(QStringLiteral("%1 Zeilen in die Datei geschrieben!").arg(rows));
                    result = ui::mrOk;
                }
            }
        }
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
    // The window closes on every path, whether the export was delivered or not.
    done(result);
}

void TfrmSaveToForm::btnClientBottomClientClientSaveToFileSeekClick()
{
    const QString name = chooseFileToSave(this, QStringLiteral("Ergebnis speichern..."),
                                          m_ui->edtClientBottomClientClientSaveToFile->text());
    // An empty name, as the chooser gives on cancel, leaves the typed name unchanged.
    if (!name.isEmpty())
        m_ui->edtClientBottomClientClientSaveToFile->setText(name);
}
