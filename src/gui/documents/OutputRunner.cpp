/*
 * Adapts the editor window to the core output command. It builds documents::OutputHooks whose
 * callbacks compose pages, ask for a PDF name, write the PDF, print a copy and reset the window.
 * It then hands them to documents::btnBottomPrintClick. The composed pages live in a local vector
 * that composePages fills and writePdf and printCopy read; resetForm frees them. Any dialog set in
 * OutputDialogs replaces the program's own. The folder of the last saved PDF is kept in a
 * function-local static for the run.
 */
#include "gui/documents/OutputRunner.h"

#include "core/common/UiPorts.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/documents/BitmapPrinting.h"
#include "gui/pdf/BitmapOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace printing {

namespace {

// Shared by every command of this run; empty until a save dialog returns a file.
QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

QString runSaveDialog(QWidget* parent, const QString& proposedFile)
{
    return chooseFileToSave(parent, QStringLiteral("PDF-Datei speichern"), proposedFile,
                            QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*)"));
}

documents::AddressChoice runAddressChoice(const std::array<QString, 4>& items)
{
    using namespace documents::outputtexts;
    TfrmGetAStringFromListForm& form = frmGetAStringFromListForm();
    documents::AddressChoice choice;
    // `checked` is read only when the dialog is confirmed; otherwise it keeps its defaults.
    choice.ok = form.Execute(ChoiceCaption, ChoiceGroupCaption, items[0], items[1], items[2], items[3]) == ui::mrOk;
    if (choice.ok)
        for (int i = 0; i < 4; ++i)
            choice.checked[size_t(i)] = form.CheckedItem(i);
    return choice;
}

}  // namespace

QString pdfStartFolder()
{
    // A remembered folder is used only while it still exists as a directory.
    if (!lastPdfFolder().isEmpty() && QFileInfo(lastPdfFolder()).isDir())
        return lastPdfFolder();
    // The documents folder is named even where it was never made; a dialog on a folder that does not
    // exist would open in the working folder (the program's), so then it is the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

documents::OutputOutcome runOutputCommand(documents::OutputKind kind, OutputWindow& window,
                                          const OutputDialogs& dialogs)
{
    // Every hook below captures this vector, `window` and `dialogs` by reference, so no hook may
    // be kept past this call.
    std::vector<QImage> pages;  // lives for this command only
    documents::OutputHooks hooks;
    hooks.chooseAddresses = dialogs.chooseAddresses ? dialogs.chooseAddresses : runAddressChoice;
    hooks.tickPrinted = window.tickPrinted;
    // No compose callback, a failed composition or zero pages all count as failure.
    hooks.composePages = [&] {
        if (!window.compose)
            return false;
        const ui::BusyCursor busy;
        ComposedPages composed = window.compose();
        pages = std::move(composed.pages);
        return composed.ok && !pages.empty();
    };
    // shrink_to_fit also returns the images' memory, not only the element count.
    hooks.resetForm = [&] {
        pages.clear();
        pages.shrink_to_fit();
        if (window.restore)
            window.restore();
    };
    // The proposal is the start folder joined with the name, e.g. "x.pdf" becomes
    // "<folder>/x.pdf". A cancelled dialog (empty result) leaves the remembered folder unchanged.
    hooks.askPdfFileName = [&](const QString& proposedName) {
        const QString proposed = QDir(pdfStartFolder()).filePath(proposedName);
        const QString chosen = dialogs.saveDialog ? dialogs.saveDialog(window.parent, proposed)
                                                  : runSaveDialog(window.parent, proposed);
        if (!chosen.isEmpty())
            lastPdfFolder() = QFileInfo(chosen).absolutePath();
        return chosen;
    };
    hooks.writePdf = [&](const QString& fileName) {
        const ui::BusyCursor busy;
        return SavePagesAsPdf(PdfQuality, pages, fileName);
    };
    hooks.printCopy = [&] {
        QPrinterSink sink(dialogs.printer ? *dialogs.printer : programPrinter(), window.parent, dialogs.printDialog);
        // Only PrintResult::Printed counts as a printed copy; any other result returns false.
        return PrintDocumentPages(pages, sink, window.doc.documentTitle) == PrintResult::Printed;
    };
    hooks.outputMade = window.outputMade;
    hooks.sendMail = dialogs.sendMail;
    return documents::btnBottomPrintClick(kind, window.doc, hooks);
}

}  // namespace printing
