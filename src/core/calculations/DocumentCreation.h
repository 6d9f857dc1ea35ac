#pragma once
#include "core/documents/EditorRequest.h"

#include <QString>
#include <functional>

class StringGrid;
namespace lists {
class ListTab;
}

// The two roads that make a new calculation (offer) or a new invoice from a source: an offer, an
// invoice, a customer, an offer or invoice together with a customer, or nothing. A road chooses its
// sources (by what started it, or by the choice dialog), gathers the source's values from the list
// grids, asks about existing invoices of an offer, takes a new id and writes the new record under
// one folder lock, opens the editor under the record lock, and re-reads the saved record into its
// row. The window, the editor and the choice dialog are reached through hooks.
namespace calculations {

enum class Road { Calculation, Invoice };

// What started a road.
enum class Trigger {
    OwnInsert,       // the Insert button of the road's own tab: the choice dialog decides
    CustomerToBill,  // the customers tab's new-document button: from the selected customer
    CalcToBill,      // the calculations tab's to-invoice button (invoice road): from the selected offer
    Other            // anything else (an edit handler on an empty row): a blank document
};

// The choice dialog's codes.
enum SourceChoice { ChoiceCustomer = 0, ChoiceOffer = 1, ChoiceInvoice = 2, ChoiceOfferCustomer = 3, ChoiceInvoiceCustomer = 4 };

struct CreationHooks {
    // The lists' grids (customers, calculations, invoices) and the shared list behaviour of the two
    // document lists (new record row, record lock, re-read, dropping a row).
    StringGrid* customers = nullptr;
    StringGrid* calculations = nullptr;
    StringGrid* invoices = nullptr;
    lists::ListTab* calculationTab = nullptr;
    lists::ListTab* invoiceTab = nullptr;
    // The lines the choice dialog names and the dialog itself (-1 cancelled, else SourceChoice).
    std::function<QString()> customerLine, offerLine, invoiceLine;
    std::function<int(const QString& customer, const QString& offer, const QString& invoice, bool canOffer,
                      bool canInvoice, bool canCustomer)>
        chooseSource;
    // Rights, asked where the road runs (unset: allowed).
    std::function<bool()> canViewCalculation, canViewInvoice, canViewCustomer;
    std::function<bool()> canCreateCalculation, canCreateInvoice;
    // Shows a main tab (by its sheet name) as a click on it does, loading its list when needed.
    std::function<void(const QString& sheet)> showSheet;
    // Reads the whole invoice list again (the invoices tab's refresh).
    std::function<void()> refreshInvoices;
    // The invoices tab's edit handler for its current row (an existing invoice of the offer).
    std::function<void()> editCurrentInvoice;
    // Opens the document editor modally (the road holds the record lock); true when the document
    // stays: saved there, or left without saving after it went out (printed, written as PDF, mailed:
    // the editor kept its record with that number). A new document left without saving and without
    // any output goes again with its record file.
    std::function<bool(const DocumentEditorRequest&)> openEditor;
};

// Rows of the invoice grid whose CalculationID is `offerId` (exact text).
int CountInvoicesForOffer(const StringGrid& invoices, const QString& offerId);

// The choice dialog's offer or invoice line: number, firm, name, net amount and date of the detail
// edits, each but the first with its prefix and left out when empty.
QString SourceLine(const QString& number, const QString& company, const QString& name, const QString& netto,
                   const QString& created);

class DocumentCreation {
public:
    explicit DocumentCreation(CreationHooks hooks) : m_hooks(std::move(hooks)) {}
    CreationHooks& hooks() { return m_hooks; }

    // Runs the road. Returns true when a new record was made and the editor opened on it. A document
    // whose editor is left without saving and that never went out leaves no record file and no row
    // behind (deleted under the record and the folder lock, as every delete), so its number is free
    // again unless a later number was taken meanwhile; one that went out stays with its number.
    bool run(Road road, Trigger trigger);

    // The invoice road's questions about the invoices that an offer already has (on the re-read
    // invoice list): true when a new invoice is to be made.
    bool ConfirmInvoiceForOffer(const QString& offerId);

private:
    CreationHooks m_hooks;
};

} // namespace calculations
