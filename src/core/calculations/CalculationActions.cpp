/*
 * Opens and deletes calculations from the calculation tab through hooks that the caller fills in.
 * An empty hook is skipped, and an empty permission hook allows the action. Deleting is refused
 * while any invoice or reminder names the offer, and that rule is applied only once the invoice
 * grid is known to hold every invoice file.
 */
#include "core/calculations/CalculationActions.h"

#include "core/common/AppState.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/customers/CustomerStoreBinding.h"
#include "core/lists/GridFilter.h"
#include "core/lists/ListTabs.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

namespace calculations {

namespace {
bool allowed(const std::function<bool()>& right)
{
    return !right || right();
}
} // namespace

bool OfferIsReferenced(const QString& offerId, const StringGrid& invoices, const std::vector<const StringGrid*>& reminders)
{
    auto names = [&](const StringGrid& g) {
        // Row 0 is the title row. Reminder grids are searched in the same ColInvoiceCalculationID
        // column as the invoices, and null reminder grids are skipped.
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColInvoiceCalculationID, r) == offerId)
                return true;
        return false;
    };
    if (names(invoices))
        return true;
    for (const StringGrid* g : reminders)
        if (g && names(*g))
            return true;
    return false;
}

void CalculationActions::openCurrent(bool orderConfirmation)
{
    if (!allowed(m_hooks.canCreateCalculation))
        return;
    StringGrid& g = m_tab.grid();
    const int row = g.currentRow();
    // With no current row, or a row without text, a new calculation is opened instead of an
    // existing one.
    if (row < 1 || row >= g.rowCount() || !RowHasText(g, row, ColCalculationLastChanged)) {
        if (m_hooks.newCalculation)
            m_hooks.newCalculation();
        return;
    }
    const QString id = g.cell(ColCalculationId, row);
    // The editor is opened only inside withRecordLock for this id, and the current row is read
    // again inside the lock.
    m_tab.withRecordLock(id, [&] {
        const int r = g.currentRow();
        DocumentEditorRequest req;
        req.isExisting = true;
        req.isOrderConfirmation = orderConfirmation;
        req.customerId = g.cell(ColCalculationCustomerID, r);
        req.dataRoot = appState().dataPath;
        req.sourceId = req.targetId = id;
        takeAddressBlock(req, g, r, ColCalculationFirma);
        req.remark = g.cell(ColCalculationRemark, r);
        // These four fields are set to fixed values rather than taken from the grid.
        req.respite = 14;
        req.discount = 2;
        req.discountDays = 5;
        req.state = 1;
        if (m_hooks.openEditor)
            m_hooks.openEditor(req);
        // After the editor returns, the record is read back into the row, and the selection hook
        // runs with whatever row is current then.
        m_tab.rereadCurrentRecord();
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(g.currentRow());
    });
}

void CalculationActions::deleteCurrent()
{
    if (!allowed(m_hooks.canDeleteCalculation))
        return;
    StringGrid& g = m_tab.grid();
    const int row = g.currentRow();
    if (row < 1 || row >= g.rowCount())
        return;
    const QString id = g.cell(ColCalculationId, row);
    if (id.isEmpty() || g.isRowHidden(row))
        return;
    // All lists are loaded first, so that the invoice and reminder grids checked below are filled.
    if (m_hooks.loadAllLists)
        m_hooks.loadAllLists();
    // The link rule looks at the invoices only when the invoice list holds every invoice file: one
    // that could not be read (or was read before another computer added one) is read again, and the
    // delete is refused when it still cannot be read completely.
    if (m_hooks.invoices && m_hooks.invoiceFolder) {
        const QString folder = m_hooks.invoiceFolder();
        CustomerLockInfo lock;
        // lock receives the folder, worker and time that ShowFolderLockMessage reports if the
        // check still fails after the refresh.
        if (!gridHoldsEveryRecord(*m_hooks.invoices, ColInvoiceId, folder, lock)) {
            if (m_hooks.refreshInvoices)
                m_hooks.refreshInvoices();
            if (!gridHoldsEveryRecord(*m_hooks.invoices, ColInvoiceId, folder, lock)) {
                ShowFolderLockMessage(lock.folder, lock.worker, lock.since);
                return;
            }
        }
    }
    // The link check comes before the confirmation question, so a linked offer is refused without
    // asking.
    if (m_hooks.invoices && OfferIsReferenced(id, *m_hooks.invoices, m_hooks.reminders)) {
        ui::messages().showMessage(
            QStringLiteral("Das Angebot ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!"));
        return;
    }
    // Only an offer that no invoice or reminder names reaches the question and the delete.
    m_tab.deleteCurrentRecord(id, QStringLiteral("Soll das Angebot wirklich gelöscht werden?"));
}

} // namespace calculations
