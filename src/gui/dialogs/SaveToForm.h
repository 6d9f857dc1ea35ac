#pragma once
#include "core/common/StringGrid.h"
#include "core/dialogs/TableExport.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TfrmSaveToForm;
}
class QListWidgetItem;

// Exports the cells of a string grid as delimited text to the clipboard or a file. Made at start
// with the other windows; nothing in the program opens it yet. A caller hands it a grid with
// setSourceGrid (which fills the column list and the preview) and runs it with exec().
class TfrmSaveToForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveToForm(QWidget* parent = nullptr);
    ~TfrmSaveToForm() override;

    // The grid whose cells are exported (not owned; it must outlive the window's use). The column
    // list gets one ticked item per column (titles of row 0), the preview a copy of the grid.
    void setSourceGrid(const StringGrid* grid);
    const StringGrid& preview() const { return m_preview; }

    // The export of the source grid with the chosen options (columns: those wider than 0 in the
    // preview). No value when there is no grid or the text grows too large (message shown).
    std::optional<QString> BuildExportText(const ExportOptions& options);
    // Options from the radio buttons and edits; an empty optional when an escape is wrong (the
    // error text in `error`).
    std::optional<ExportOptions> chosenOptions(QString& error) const;

    void clbClientBottomLeftClientClickCheck();
    void btnClientBottomClientClientGOClick();
    void btnClientBottomClientClientSaveToFileSeekClick();

private:
    std::unique_ptr<Ui::TfrmSaveToForm> m_ui;
    const StringGrid* m_source = nullptr;
    StringGrid m_preview;
    bool m_filling = false;
};
