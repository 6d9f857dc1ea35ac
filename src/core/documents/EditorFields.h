#pragma once
#include "core/documents/DocumentKind.h"
#include "core/documents/DocumentRecord.h"
#include "core/documents/EditorSettings.h"

#include <QString>
#include <QStringList>
#include <array>

// The document editor's own data besides its controls: what the launcher hands to
// `ExecuteDocumentEditor` (`EditorSetup`) and the fields the editor keeps while it runs
// (`EditorFields`), which saving, page composition and the output command read.
namespace documents {

// The inputs of ExecuteDocumentEditor (the page pictures travel beside it, on the window side): the
// list tab's request, the paths the launcher built for it and the company's launcher settings.
struct EditorSetup {
    DocumentEditorRequest request;  // flags, customer id, address block, payment values, state
    LaunchPaths paths;
    LauncherSettings launcher;      // page rows, address positions, wage groups
    int pageHeight = PageRasterHeight;
    int pageWidth = PageRasterWidth;  // accepted, not used

    DocKind kind() const
    {
        return docKindFor(request.isInvoiceKind, request.isFirstReminder, request.isSecondReminder,
                          request.isOrderConfirmation);
    }
};

// The editor's fields while it runs. The part the record save writes (address block, customer id,
// state, payment values, the detailed switch) is the RecordFields base; the company's texts,
// defaults and frame are the EditorSettings base (its own showMaterial is only the company's
// default: the document's switch is RecordFields::showMaterial).
struct EditorFields : RecordFields, EditorSettings {
    using RecordFields::showMaterial;
    QStringList wageNames, wageRates;
    // Pixel rows of the text area: page one, following pages, last page (upper, lower each).
    int gFirstPageUpper = 0, gFirstPageLower = 0, gSecondPageUpper = 0, gSecondPageLower = 0, gThirdPageUpper = 0,
        gThirdPageLower = 0;
    int pageHeight = PageRasterHeight;
    QString remark;  // real line breaks
    std::array<double, PositionCount> positions{};
    QString loadFolder, settingsFile, loadFile, saveFolder, saveFile;
    bool loading = false;  // recomputation guard
    bool isInvoiceKind = false;
    bool isFirstReminder = false, isSecondReminder = false, isOrderConfirmation = false;
    QString customerMail;

    DocKind kind() const { return docKindFor(isInvoiceKind, isFirstReminder, isSecondReminder, isOrderConfirmation); }
};

// Payment target, discount and discount days as whole numbers, with 14, 3 and 5 for a text that is
// no whole number.
int wholeNumberOr(const QString& text, int fallback);

// The status bits from the six status boxes (created, printed, paid, first and second reminder,
// cancelled).
int stateFromBoxes(const std::array<bool, 6>& ticked);
// Whether a status box is ticked for the bits.
bool stateBoxTicked(int state, int box);

}  // namespace documents
