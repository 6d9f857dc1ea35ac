#pragma once
#include "core/documents/OutputCommand.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

// The window side of the output command: the composed pages, the print job per copy on the
// program's printer, the save dialog, the PDF file and the address choice window, bound to the
// command's logic (core/documents/OutputCommand.h).
namespace printing {

// Pages of a composed document; `ok` false when no output may follow (the composition has told
// the user why).
struct ComposedPages {
    bool ok = false;
    std::vector<QImage> pages;
};

// What the command needs of the editor window.
struct OutputWindow {
    QWidget* parent = nullptr;
    documents::OutputDocument doc;
    std::function<void()> tickPrinted;
    // The document has left the program (see documents::OutputHooks::outputMade).
    std::function<void(bool printed)> outputMade;
    std::function<ComposedPages()> compose;
    // Puts the window back after the output (may be empty when the composition leaves the window
    // as it is).
    std::function<void()> restore;
};

// Replaceable windows, for tests (empty: the program's own).
struct OutputDialogs {
    // The print dialog on the printer; true: print.
    std::function<bool(QPrinter&)> printDialog;
    // The save dialog: the chosen file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& proposedFile)> saveDialog;
    // The address choice.
    std::function<documents::AddressChoice(const std::array<QString, 4>& items)> chooseAddresses;
    // The printer (default: the program's printer).
    QPrinter* printer = nullptr;
    // The mail program (default: the sibling mail program).
    mails::MailSender sendMail;
};

// The PDF quality of the program's files.
inline constexpr int PdfQuality = 87;

// Runs the output command for the window. Errors starting the mail program are thrown (ZError).
documents::OutputOutcome runOutputCommand(documents::OutputKind kind, OutputWindow& window,
                                          const OutputDialogs& dialogs = {});

// The folder the save dialog starts in: the folder of the last PDF saved in this run of the
// program, at first the user's documents folder, or the home folder when that folder does not exist.
QString pdfStartFolder();

}  // namespace printing
