#pragma once
#include "core/documents/DocumentKind.h"
#include "core/documents/EditorSettings.h"

#include <QString>
#include <QStringList>
#include <array>

// The document editor's own data besides its controls: what the launcher hands to
// `ExecuteDocumentEditor` (`EditorSetup`) and the fields the editor keeps while it runs
// (`EditorFields`), which saving, page composition and the output command read.
namespace documents {

// The inputs of ExecuteDocumentEditor (the page pictures travel beside it, on the window side).
struct EditorSetup {
    bool isInvoiceKind = false, isFirstReminder = false, isSecondReminder = false, isExisting = false,
         isOrderConfirmation = false;
    QString customerId;
    QString loadFolder, settingsFile, loadFile, saveFolder, saveFile;
    QStringList wageNames, wageRates;
    std::array<double, PositionCount> positions{};
    std::array<int, PageRowCount> pageRows{};
    int pageHeight = PageRasterHeight;
    int pageWidth = PageRasterWidth;  // accepted, not used
    QString firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation;
    QString remark;  // with the stored escapes "<#13>" and "<#10>"
    int respite = -1, discount = -1, discountDays = -1, state = 1;

    DocKind kind() const { return docKindFor(isInvoiceKind, isFirstReminder, isSecondReminder, isOrderConfirmation); }
};

// The editor's fields while it runs.
struct EditorFields {
    QStringList wageNames, wageRates;
    // Pixel rows of the text area: page one, following pages, last page (upper, lower each).
    int gFirstPageUpper = 0, gFirstPageLower = 0, gSecondPageUpper = 0, gSecondPageLower = 0, gThirdPageUpper = 0,
        gThirdPageLower = 0;
    int pageHeight = PageRasterHeight;
    // The address block; refreshed from the customer edits when they are left.
    QString firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation;
    QString remark;  // real line breaks
    int respite = 14, discount = 3, discountDays = 5;
    int state = 1;
    std::array<double, PositionCount> positions{};
    QString loadFolder, settingsFile, loadFile, saveFolder, saveFile;
    bool printWithFrames = false;
    unsigned frameColor = ColorNone;
    int frameWidth = 6;
    bool showMaterial = true;
    bool loading = false;  // recomputation guard
    QString customerId;
    bool isInvoiceKind = false;
    QString respiteText1, respiteText2, respiteText3;
    QString discountText1, discountText2;
    QString defaultRespite, defaultDiscountPercent, defaultDiscountDays;
    bool showRespiteText = true, showDiscountText = true;
    bool isFirstReminder = false, isSecondReminder = false, isOrderConfirmation = false;
    QString kindText;
    QString customerMail;
    QString extraMail1, extraMail2, extraMail3;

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
