#include "core/customers/CustomerEditing.h"

#include "core/common/Formats.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"

CustomerEditor::CustomerEditor(StringGrid& grid, CustomerStore& store) : m_grid(grid), m_store(store) {}

CustomerEditor::SaveResult CustomerEditor::saveOnLeave(QStringList& values, bool leftMailEdit)
{
    Q_ASSERT(values.size() == CustomerFieldCount);
    if (leftMailEdit) {
        const QString address = values[ColCustomerEMail].trimmed();
        if (!address.isEmpty() && isValidMailAddress && !isValidMailAddress(address))
            ui::messages().showMessage(customertexts::InvalidMail);
    }

    const int row = m_grid.currentRow();
    QString id = m_grid.cell(ColCustomerId, row);
    if (customerRowValues(m_grid, row) == values && !(m_unsavedIds.contains(id) && !id.isEmpty()))
        return SaveResult::Unchanged;

    if (id.isEmpty()) {
        if (row != 1) {
            // Nothing is written without an id: the record would have no file name.
            ui::messages().showMessage(customertexts::NoId);
            return SaveResult::NoId;
        }
        id = QStringLiteral("1");
        m_grid.setCell(ColCustomerId, row, id);
        m_newIds.insert(id);
    }

    values[ColCustomerLastChanged] = formatDateTime(appClock().now());
    for (int c = 0; c < CustomerFieldCount; ++c)
        m_grid.setCell(c, row, values[c]);

    // Until the write succeeds the row counts as unsaved, also when the store throws.
    m_unsavedIds.insert(id);
    CustomerLockInfo lock;
    bool ok;
    if (m_newIds.contains(id)) {
        QString written = id;
        ok = m_store.writeNew(written, values, lock);
        if (ok) {
            m_newIds.remove(id);
            m_unsavedIds.remove(id);
            if (written != id) {
                m_grid.setCell(ColCustomerId, row, written);
                id = written;
            }
        }
    } else {
        ok = m_store.write(id, values, lock);
        if (ok)
            m_unsavedIds.remove(id);
    }
    if (!ok) {
        if (lock.folder.isEmpty())
            lock.folder = m_store.folder();
        m_store.showFolderLockMessage(lock);
        return SaveResult::NotSaved;
    }
    return SaveResult::Saved;
}

void CustomerEditor::noteNewCurrentRow()
{
    const QString id = m_grid.cell(ColCustomerId, m_grid.currentRow());
    if (!id.isEmpty())
        m_newIds.insert(id);
}

void CustomerEditor::forgetRowStates()
{
    m_newIds.clear();
    m_unsavedIds.clear();
}

CustomerEditor::DeleteResult CustomerEditor::deleteCurrent(CustomerLinkedLists& links)
{
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return DeleteResult::Nothing;
    const QString id = m_grid.cell(ColCustomerId, row);
    if (id.isEmpty() || m_grid.isRowHidden(row))
        return DeleteResult::Nothing;
    if (!ui::messages().ask(customertexts::ConfirmDelete))
        return DeleteResult::Nothing;

    // The link rule is only sound on complete lists: a list that could not be read refuses the delete.
    CustomerLockInfo failed;
    if (!links.loadAll(failed)) {
        m_store.showFolderLockMessage(failed);
        return DeleteResult::Incomplete;
    }
    for (const auto& list : links.lists())
        if (list.grid && gridReferencesCustomer(*list.grid, list.customerCol, id)) {
            ui::messages().showMessage(customertexts::Linked);
            return DeleteResult::Linked;
        }

    CustomerLockInfo lock;
    if (!m_store.remove(id, lock)) {
        if (lock.folder.isEmpty())
            lock.folder = m_store.folder();
        m_store.showFolderLockMessage(lock);
        return DeleteResult::NotDeleted;
    }
    m_newIds.remove(id);
    m_unsavedIds.remove(id);
    // The row follows the file (the links were checked on rows the delete may have reordered, so the
    // row is found again by its id).
    int at = row;
    if (m_grid.cell(ColCustomerId, at) != id)
        for (int r = 1; r < m_grid.rowCount(); ++r)
            if (m_grid.cell(ColCustomerId, r) == id) {
                at = r;
                break;
            }
    if (m_grid.rowCount() < 3) {
        m_grid.clearRow(1);
    } else {
        m_grid.setCurrentRow(at);
        m_grid.deleteRow(at);
    }
    return DeleteResult::Deleted;
}
