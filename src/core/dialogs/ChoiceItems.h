#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The items of the creation-choice windows, built without a window: one text per item and the
// fixed code of each item, so that an item the user's rights leave out does not shift the codes
// of the others.
struct ChoiceItems {
    QStringList texts;
    QList<int> codes;  // codes[i] belongs to texts[i]

    int count() const { return int(texts.size()); }
    bool isEmpty() const { return texts.isEmpty(); }
    // The code of the chosen item; -1 when the window was not accepted, the index is no item or
    // there is no item at all.
    int resultFor(bool accepted, int chosenIndex) const;
};

// Codes of TfrmSelectCalculationInvoiceCreation.
enum CustomerCreationCode : int { CreateOffer = 0, CreateInvoice = 1, CreateMeasuring = 2 };
// Codes of TfrmSelectCalculationCreation.
enum SourceCreationCode : int {
    FromCustomer = 0, FromOffer = 1, FromInvoice = 2, FromOfferWithCustomer = 3, FromInvoiceWithCustomer = 4
};
constexpr int ChoiceCancelled = -1;

// What to create for the customer: offer, invoice, measurement, each only when allowed.
ChoiceItems customerCreationItems(const QString& customerLine, bool canCalculation, bool canInvoice,
                                  bool canMeasuring);

// What a new calculation or invoice is based on, each only when the view rights allow it.
ChoiceItems sourceCreationItems(const QString& customerLine, const QString& offerLine, const QString& invoiceLine,
                                bool canOffer, bool canInvoice, bool canCustomer);

// The texts of the address choice: the non-empty ones of the four, in order.
QStringList nonEmptyTexts(const QString& item1, const QString& item2, const QString& item3, const QString& item4);
