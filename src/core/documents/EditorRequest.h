#pragma once
#include "core/common/StringGrid.h"

#include <QString>

// Everything a list tab hands to the document editor launcher (`OpenDocumentEditor`) for one
// calculation, offer, order confirmation, invoice or reminder. The launcher itself gathers the
// company's page pictures, page rows, address positions and wage groups.
//
// Flags per caller:
//   new calculation:            fromOffer/fromInvoice as chosen, everything else false, state 1
//   edit calculation / order confirmation: isExisting, isOrderConfirmation for the order
//                               confirmation button; respite 14, discount 2, discountDays 5, state 1
//   new invoice:                fromOffer/fromInvoice as chosen, isInvoiceKind, state 1
//   edit invoice:               isInvoiceKind, isExisting; the list row's values
//   first reminder:             isFirstReminder, isInvoiceKind, isExisting; state with bit 8 added
//   second / edit reminder:     isSecondReminder, isInvoiceKind, isExisting; state with bit 16 added
// A list cell that is no whole number gives respite 14, discount -1, discountDays -1, state 1.
struct DocumentEditorRequest {
    bool fromOffer = false;            // new document made from an offer: load Calculation/sourceId
    bool fromInvoice = false;          // new document made from an invoice: load Invoice/sourceId
    bool isFirstReminder = false;
    bool isSecondReminder = false;
    bool isInvoiceKind = false;        // record in "Invoice", "Bill" layout (invoices and reminders)
    bool isExisting = false;           // an existing record: no new number, print date kept
    bool isOrderConfirmation = false;  // a calculation record opened as order confirmation
    QString customerId;
    QString dataRoot;                  // the data folder, ending with "/"
    QString sourceId;                  // record to load when fromOffer or fromInvoice
    QString targetId;                  // record to save (and to load otherwise)
    // The address block as the caller has it; number is the phone number, remark carries the
    // stored line-break escapes "<#13>" and "<#10>".
    QString firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation, remark;
    int respite = -1;       // payment target in days; below 0: the company default
    int discount = -1;      // discount percent; below 0: the company defaults for discount and days
    int discountDays = -1;  // days within which the discount applies
    int state = 1;          // invoice status bits (1 created, 2 printed, 4 paid, 8, 16 reminders, 32 cancelled)
};

// Takes the ten address texts (firma .. salutation) of a list row: the list layouts keep them side
// by side from column `firstCol` on.
inline void takeAddressBlock(DocumentEditorRequest& r, const StringGrid& g, int row, int firstCol)
{
    QString* fields[] = {&r.firma, &r.name, &r.partner, &r.adressOne, &r.adressTwo,
                         &r.city,  &r.country, &r.eMail, &r.number,   &r.salutation};
    for (int i = 0; i < 10; ++i)
        *fields[i] = g.cell(firstCol + i, row);
}
