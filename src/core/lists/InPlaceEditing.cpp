#include "core/lists/InPlaceEditing.h"

#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"

#include <QFileInfo>

FolderRecordStore::FolderRecordStore(std::function<QString()> folder) : m_folder(std::move(folder)) {}

QString FolderRecordStore::folder() const
{
    return m_folder();
}

bool FolderRecordStore::runWriter(const Writer& writer, RecordLockInfo& lock) const
{
    lock.folder = folder();
    return writer(lock.folder, GetLocalComputerName(), lock.since, lock.worker);
}

bool FolderRecordStore::remove(const QString& id, RecordLockInfo& lock)
{
    return runWriter([&](const QString& f, const QString& computer, QDateTime& since, QString& worker) {
        return DeleteRecordFile(id, f, computer, since, worker);
    }, lock);
}

void FolderRecordStore::showFolderLockMessage(const RecordLockInfo& lock, const QString& lead)
{
    ShowFolderLockMessage(lock.folder, lock.worker, lock.since, lead);
}

bool writeNewRecordFile(const QString& folder, QString& id, const std::function<void(IniFile&)>& writeKeys,
                        RecordLockInfo& lock)
{
    bool ok = false;
    qlonglong n = checkedPathPart(id).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || n < 1 || n > MaxRecordId)
        n = 1;
    lock.folder = folder;
    // One folder lock over the test and the first write: no other computer can take the id between.
    return underFolderLock(folder, GetLocalComputerName(), lock.since, lock.worker, [&] {
        while (QFileInfo::exists(folder + QString::number(n) + QStringLiteral(".INI")))
            ++n;
        const QString candidate = QString::number(n);
        IniFile ini(folder + candidate + QStringLiteral(".INI"), IniFile::Mode::Cached);
        writeKeys(ini);
        ini.updateFile();
        id = candidate;
        return true;
    });
}

InPlaceEditor::InPlaceEditor(StringGrid& grid, InPlaceRecordStore& store, int fieldCount, int idCol,
                             QString notCreated)
    : m_grid(grid), m_store(store), m_fieldCount(fieldCount), m_idCol(idCol), m_notCreated(std::move(notCreated))
{
}

QStringList InPlaceEditor::rowValues(int row) const
{
    QStringList v;
    for (int c = 0; c < m_fieldCount; ++c)
        v << m_grid.cell(c, row);
    return v;
}

InPlaceEditor::SaveResult InPlaceEditor::saveOnLeave(QStringList& values)
{
    Q_ASSERT(values.size() == m_fieldCount);
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return SaveResult::Unchanged;
    QString id = m_grid.cell(m_idCol, row);
    if (id != m_toldId)
        m_toldId.clear();  // another record: a failed save of it is told again
    if (rowValues(row) == values && !(m_unsavedIds.contains(id) && !id.isEmpty()))
        return SaveResult::Unchanged;

    if (id.isEmpty()) {
        if (row != 1) {
            // Nothing is written without an id: the record would have no file name.
            ui::messages().showMessage(inplacetexts::NoId);
            return SaveResult::NoId;
        }
        id = QStringLiteral("1");
        m_grid.setCell(m_idCol, row, id);
        m_newIds.insert(id);
    }

    // The row holds what was typed, but its LastChanged only once the record is written: nothing is shown
    // as stored that is not.
    const QString lastStored = m_grid.cell(m_fieldCount - 1, row);
    values[m_fieldCount - 1] = formatDateTime(appClock().now());
    for (int c = 0; c < m_fieldCount - 1; ++c)
        m_grid.setCell(c, row, values[c]);

    // Until the write succeeds the row counts as unsaved, also when the store throws.
    m_unsavedIds.insert(id);
    RecordLockInfo lock;
    bool ok;
    if (m_newIds.contains(id)) {
        const QString notStored = m_notCreated + QStringLiteral(" Die Eingaben sind nicht gespeichert.");
        // The first write is whole or not at all: no file was left. Nor is the row, which would be counted
        // and shown as a record.
        const auto takeBack = [&] {
            m_newIds.remove(id);
            m_unsavedIds.remove(id);
            dropRow(id, row);
        };
        QString written = id;
        try {
            ok = m_store.writeNew(written, values, lock);
        } catch (const std::exception& e) {
            takeBack();
            ui::messages().showMessage(notStored + QLatin1Char(' ') + errorText(e));
            return SaveResult::NotCreated;
        }
        if (!ok) {
            takeBack();
            if (lock.folder.isEmpty())
                lock.folder = m_store.folder();
            m_store.showFolderLockMessage(lock, notStored);
            return SaveResult::NotCreated;
        }
        m_newIds.remove(id);
        m_unsavedIds.remove(id);
        if (written != id)
            m_grid.setCell(m_idCol, row, written);
        id = written;
    } else {
        ok = m_store.write(id, values, lock);
    }
    if (!ok) {
        values[m_fieldCount - 1] = lastStored;
        // Told once while the user stays on the record: leaving its next field tries again without another
        // window.
        if (m_toldId != id) {
            m_toldId = id;
            if (lock.folder.isEmpty())
                lock.folder = m_store.folder();
            m_store.showFolderLockMessage(lock);
        }
        return SaveResult::NotSaved;
    }
    m_unsavedIds.remove(id);
    m_toldId.clear();
    m_grid.setCell(m_fieldCount - 1, row, values[m_fieldCount - 1]);
    return SaveResult::Saved;
}

void InPlaceEditor::noteNewCurrentRow()
{
    const int row = m_grid.currentRow();
    if (row < 1 || row >= m_grid.rowCount())
        return;
    const QString id = m_grid.cell(m_idCol, row);
    if (!id.isEmpty())
        m_newIds.insert(id);
}

void InPlaceEditor::forgetRowStates()
{
    m_newIds.clear();
    m_unsavedIds.clear();
    m_toldId.clear();
}

bool InPlaceEditor::removeRecord(const QString& id, int row)
{
    RecordLockInfo lock;
    if (!m_store.remove(id, lock)) {
        if (lock.folder.isEmpty())
            lock.folder = m_store.folder();
        m_store.showFolderLockMessage(lock);
        return false;
    }
    m_newIds.remove(id);
    m_unsavedIds.remove(id);
    dropRow(id, row);
    return true;
}

void InPlaceEditor::dropRow(const QString& id, int row)
{
    // The row follows the file (work between the question and the delete may have reordered rows).
    int at = row;
    if (at < 1 || at >= m_grid.rowCount() || m_grid.cell(m_idCol, at) != id)
        for (int r = 1; r < m_grid.rowCount(); ++r)
            if (m_grid.cell(m_idCol, r) == id) {
                at = r;
                break;
            }
    if (m_grid.rowCount() < 3) {
        m_grid.clearRow(1);
    } else {
        m_grid.setCurrentRow(at);
        m_grid.deleteRow(at);
    }
}
