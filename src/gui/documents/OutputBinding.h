#pragma once
#include "gui/documents/OutputRunner.h"

class QObject;
class TfrmDoCalculationForm;

// The editor's three output buttons bound to the output command: "Drucken" (`btnBottomPrint`),
// "PDF-Datei erstellen" (`btnBottomPrintPDF`) and "PDF-Datei erstellen und versenden"
// (`btnBottomPrintPDFAndSend`). The pages are composed from a snapshot of the window, so the
// window itself is not rearranged; only the printed box (and the customer's address, trimmed)
// stays changed.
namespace printing {

// The command for the button `sender` (by its object name); Print for any other sender.
documents::OutputKind outputKindFor(const QObject* sender);

// What the command reads of the window.
documents::OutputDocument outputDocument(const TfrmDoCalculationForm& form);

// One output command on the window (`btnBottomPrintClick`). The window's end timer waits while it
// runs. Errors starting the mail program are thrown (ZError).
documents::OutputOutcome btnBottomPrintClick(TfrmDoCalculationForm& form, QObject* sender,
                                             const OutputDialogs& dialogs = {});

// Makes every editor window's output buttons run btnBottomPrintClick (called once at start; tests
// may pass their own dialogs).
void installOutputCommand(OutputDialogs dialogs = {});

}  // namespace printing
