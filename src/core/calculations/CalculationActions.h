#pragma once
#include "core/documents/EditorRequest.h"

#include <functional>

class StringGrid;
namespace lists {
class ListTab;
}

// The calculations tab's record actions: opening the current calculation (as calculation/offer or
// as order confirmation) and deleting it under the link rule. The window, the editor and the other
// lists are reached through hooks.
namespace calculations {

struct CalculationHooks {
    // The calculation road (an edit on an empty row starts a blank new calculation).
    std::function<void()> newCalculation;
    std::function<void(const DocumentEditorRequest&)> openEditor;
    // Loads every list not loaded yet (the delete's LoadAllTabs).
    std::function<void()> loadAllLists;
    // The invoice list and the reminder lists that may name an offer.
    StringGrid* invoices = nullptr;
    std::vector<const StringGrid*> reminders;
    // The invoice folder of the current company and its list's refresh: an offer is deleted only
    // when the invoice list holds every invoice file.
    std::function<QString()> invoiceFolder;
    std::function<void()> refreshInvoices;
    std::function<bool()> canCreateCalculation, canDeleteCalculation;
};

// True when any row of the lists names `offerId` in its CalculationID cell (exact text).
bool OfferIsReferenced(const QString& offerId, const StringGrid& invoices, const std::vector<const StringGrid*>& reminders);

class CalculationActions {
public:
    CalculationActions(lists::ListTab& tab, CalculationHooks hooks) : m_tab(tab), m_hooks(std::move(hooks)) {}
    CalculationHooks& hooks() { return m_hooks; }

    // Opens the current calculation under its record lock; `orderConfirmation` from the order
    // confirmation button. An empty row starts the calculation road.
    void openCurrent(bool orderConfirmation);
    // Deletes the current calculation after the question, unless an invoice names it.
    void deleteCurrent();

private:
    lists::ListTab& m_tab;
    CalculationHooks m_hooks;
};

} // namespace calculations
