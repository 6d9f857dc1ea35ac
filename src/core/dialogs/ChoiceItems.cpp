/*
 * Builds the item lists of the two creation-choice windows and turns a window's outcome back into
 * an item code. Each builder appends a text and its fixed code together through add, so a left-out
 * item takes its code with it. resultFor then maps the index the window reports onto codes.
 * nonEmptyTexts gives the address choice its list.
 */
#include "core/dialogs/ChoiceItems.h"

// Checks the index against codes, which add keeps as long as texts. Example: with the offer left
// out, codes are {1, 2}; chosen index 0 gives CreateInvoice (1), and index 2 gives
// ChoiceCancelled.
int ChoiceItems::resultFor(bool accepted, int chosenIndex) const
{
    if (!accepted || chosenIndex < 0 || chosenIndex >= codes.size())
        return ChoiceCancelled;
    return codes[chosenIndex];
}

namespace {

// Appending text and code in one step keeps texts[i] and codes[i] paired in every builder here.
void add(ChoiceItems& items, int code, const QString& text)
{
    items.texts << text;
    items.codes << code;
}

// The "... with a customer" item: the document's line and the customer line each in brackets
// where they are known.
QString withCustomerText(const QString& docLine, const QString& customerLine, const QString& withLineStart,
                         const QString& withoutLineStart, const QString& plain)
{
    const bool doc = !docLine.isEmpty();
    const bool cust = !customerLine.isEmpty();
    // Both lines known: docLine "A-7" and customerLine "K-3" give withLineStart + "A-7) und eines
    // bestehenden Kunden? (K-3)". Because withLineStart ends in "(", the brackets close.
    if (doc && cust)
        return withLineStart + docLine + QStringLiteral(") ") + QStringLiteral("und eines bestehenden Kunden? ") +
               QStringLiteral("(") + customerLine + QStringLiteral(")");
    // Only the customer is known: withoutLineStart already ends in "(", so just the customer line
    // and a closing bracket follow.
    if (cust)
        return withoutLineStart + customerLine + QStringLiteral(")");
    // Only the document is known: the text ends after the question, without a customer bracket.
    if (doc)
        return withLineStart + docLine + QStringLiteral(") ") + QStringLiteral("und eines bestehenden Kunden? ");
    return plain;
}

} // namespace

// Items keep the order offer, invoice, measurement, and each is appended only when its flag is
// set. With no flag set the list is empty, and resultFor returns ChoiceCancelled for any index.
ChoiceItems customerCreationItems(const QString& customerLine, bool canCalculation, bool canInvoice,
                                  bool canMeasuring)
{
    ChoiceItems items;
    if (canCalculation)
        add(items, CreateOffer, QStringLiteral("Ein Angebot für ") + customerLine + QStringLiteral(" erstellen?"));
    if (canInvoice)
        add(items, CreateInvoice, QStringLiteral("Eine Rechnung für ") + customerLine + QStringLiteral(" erstellen?"));
    if (canMeasuring)
        add(items, CreateMeasuring, QStringLiteral("Ein Aufmaß für ") + customerLine + QStringLiteral(" erstellen?"));
    return items;
}

// The three single sources come first, then the combined ones. A combined item needs both the
// customer right and the right for its document.
ChoiceItems sourceCreationItems(const QString& customerLine, const QString& offerLine, const QString& invoiceLine,
                                bool canOffer, bool canInvoice, bool canCustomer)
{
    ChoiceItems items;
    if (canCustomer) {
        const QString base = QStringLiteral("Mit den Daten eines bestehenden Kunden?");
        // An empty line leaves the question without brackets, and the same holds for the offer and
        // invoice items below.
        add(items, FromCustomer, customerLine.isEmpty() ? base : base + QStringLiteral(" (") + customerLine + ')');
    }
    if (canOffer) {
        const QString base = QStringLiteral("Auf Grundlage eines bestehenden Angebots?");
        add(items, FromOffer, offerLine.isEmpty() ? base : base + QStringLiteral(" (") + offerLine + ')');
    }
    if (canInvoice) {
        const QString base = QStringLiteral("Auf Grundlage einer bestehenden Rechnung?");
        add(items, FromInvoice, invoiceLine.isEmpty() ? base : base + QStringLiteral(" (") + invoiceLine + ')');
    }
    if (canCustomer && canOffer)
        add(items, FromOfferWithCustomer,
            withCustomerText(offerLine, customerLine, QStringLiteral("Auf Grundlage eines bestehenden Angebots ("),
                             QStringLiteral("Auf Grundlage eines bestehenden Angebots und eines bestehenden Kunden? ("),
                             QStringLiteral("Auf Grundlage eines bestehenden Angebots mit bestehendem Kunden?")));
    if (canCustomer && canInvoice)
        add(items, FromInvoiceWithCustomer,
            withCustomerText(invoiceLine, customerLine, QStringLiteral("Auf Grundlage einer bestehenden Rechnung ("),
                             QStringLiteral("Auf Grundlage einer bestehenden Rechnung und eines bestehenden Kunden? ("),
                             QStringLiteral("Auf Grundlage einer bestehenden Rechnung mit bestehendem Kunden?")));
    return items;
}

// Each text is tested on its own, so blanks in the middle drop out while the others keep their
// order. Four empty strings give an empty list.
QStringList nonEmptyTexts(const QString& item1, const QString& item2, const QString& item3, const QString& item4)
{
    QStringList out;
    for (const QString* s : {&item1, &item2, &item3, &item4})
        if (!s->isEmpty())
            out << *s;
    return out;
}
