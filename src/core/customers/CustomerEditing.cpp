/*
 * Wraps the shared in-place editor m_rows for the customer grid. Saving adds an optional e-mail
 * warning before the in-place save. Deleting asks, loads every linked list and applies the link
 * rule before m_rows removes the record.
 */
#include "core/customers/CustomerEditing.h"

#include "core/common/Formats.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"

CustomerEditor::CustomerEditor(StringGrid& grid, CustomerStore& store)
    : m_grid(grid), m_store(store), m_rows(grid, store, CustomerFieldCount, ColCustomerId, QStringLiteral("Der neue Kunde wurde nicht angelegt."))
{
}

CustomerEditor::SaveResult CustomerEditor::saveOnLeave(QStringList& values, bool leftMailEdit)
{
    Q_ASSERT(values.size() == CustomerFieldCount);
    if (leftMailEdit) {
        const QString address = values[ColCustomerEMail].trimmed();
        // An unset isValidMailAddress skips the check. An invalid address only shows a warning,
        // and the save still runs.
        if (!address.isEmpty() && isValidMailAddress && !isValidMailAddress(address))
            ui::messages().showMessage(customertexts::InvalidMail);
    }
    return m_rows.saveOnLeave(values);
}

CustomerEditor::DeleteResult CustomerEditor::deleteCurrent(CustomerLinkedLists& links)
{
    const int row = m_grid.currentRow();
    // Row 0 is the header, so it gives Nothing, as does a row outside the grid.
    if (row < 1 || row >= m_grid.rowCount())
        return DeleteResult::Nothing;
    const QString id = m_grid.cell(ColCustomerId, row);
    if (id.isEmpty() || m_grid.isRowHidden(row))
        return DeleteResult::Nothing;
    if (!ui::messages().ask(customertexts::ConfirmDelete))
        return DeleteResult::Nothing;

    // The link rule is only sound on complete lists: a list that could not be read refuses the delete.
    CustomerLockInfo failed;
    // Reached only after "Ja", so an unreadable list shows the lock message and refuses the
    // delete.
    if (!links.loadAll(failed)) {
        m_store.showFolderLockMessage(failed);
        return DeleteResult::Incomplete;
    }
    // Entries with a null grid are skipped, and the first list that references the id stops the
    // delete.
    for (const auto& list : links.lists())
        if (list.grid && gridReferencesCustomer(*list.grid, list.customerCol, id)) {
            ui::messages().showMessage(customertexts::Linked);
            return DeleteResult::Linked;
        }

    // The id and row read above are passed on; false from removeRecord gives NotDeleted.
    return m_rows.removeRecord(id, row) ? DeleteResult::Deleted : DeleteResult::NotDeleted;
}
