/*
 * Carries out the measurement tab's actions: creating a measurement record for the customer
 * selected in the customer grid, reopening one in the external measuring program, and deleting one
 * along with its data folder. Each action checks the current row and the optional rights hooks,
 * then does its record work inside m_tab.withRecordLock, so the record stays held while the
 * program runs or the user answers. Hooks let callers replace the customer grid, the rights, the
 * company and the program start; unset hooks fall back to appState() and the sibling program.
 * RemoveMeasurementDataFolder is the free function that deleteMeasurement calls once the record
 * file is gone.
 */
#include "core/measurements/MeasuringActions.h"

#include "core/common/AppState.h"
#include "core/common/Formats.h"
#include "core/common/SafePath.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/lists/GridFilter.h"
#include "core/lists/ListTabs.h"
#include "core/siblings/SiblingPrograms.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace measurements {

namespace {

const QString NoCreateRight = QStringLiteral("Ihnen fehlt das Recht, Aufmaße zu erstellen oder zu bearbeiten.");
const QString NoDeleteRight = QStringLiteral("Ihnen fehlt das Recht, Aufmaße zu löschen.");

// A row counts as a record when any cell from the order number column through the last-changed
// column holds non-blank text. Row 0 and out-of-range rows never count. The loop relies on those
// columns being numbered contiguously in the grid layout.
bool rowHasRecord(const StringGrid& g, int row)
{
    if (row < 1 || row >= g.rowCount())
        return false;
    for (int c = ColMeasuringOrderNumber; c <= ColMeasuringLastChanged; ++c)
        if (!g.cell(c, row).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

DataFolderRemoval RemoveMeasurementDataFolder(const QString& measurementFolder, const QString& id)
{
    // Checks run in this order: an empty base folder or an id failing isSafePathPart is refused
    // before the disk is touched, and a missing path is NoFolder. Only after that must the id be
    // all digits, so a non-digit id with no folder returns NoFolder, not Refused. The path is
    // plain concatenation, so measurementFolder is expected to end with a separator; without one,
    // the parent check below refuses.
    if (measurementFolder.isEmpty() || !isSafePathPart(id))
        return DataFolderRemoval::Refused;
    const QString path = measurementFolder + id;
    const QFileInfo fi(path);
    // isSymLink is tested too, because exists() follows links and is false for a link whose target
    // is gone.
    if (!fi.exists() && !fi.isSymLink())
        return DataFolderRemoval::NoFolder;
    if (!siblings::isDigitsOnly(id))
        return DataFolderRemoval::Refused;
    namespace fs = std::filesystem;
    // QFile::encodeName gives the local 8-bit file name, so std::filesystem sees the same path as
    // Qt.
    const fs::path p(QFile::encodeName(path).toStdString());
    std::error_code ec;
    if (fi.isSymLink()) {
        // A link in the data folder's place goes as a link; what it points to stays.
        return fs::remove(p, ec) && !ec ? DataFolderRemoval::Removed : DataFolderRemoval::Failed;
    }
    if (!fi.isDir())
        return DataFolderRemoval::Refused;
    // The folder must really be a child of the measurement folder.
    if (QFileInfo(fi.canonicalFilePath()).path() != QFileInfo(measurementFolder).canonicalFilePath())
        return DataFolderRemoval::Refused;
    // remove_all deletes links inside as links and never follows them.
    fs::remove_all(p, ec);
    // remove_all reports through ec instead of throwing. The exists check afterwards catches
    // anything left behind, so Removed means the path is really gone.
    return ec || QFileInfo::exists(path) ? DataFolderRemoval::Failed : DataFolderRemoval::Removed;
}

MeasuringActions::MeasuringActions(lists::ListTab& tab, Hooks hooks) : m_tab(tab), m_hooks(std::move(hooks)) {}

bool MeasuringActions::run(const QString& id)
{
    // Builds the hand-over list and either passes all of it to the runMeasuring hook, or starts
    // the program itself under a busy cursor with args[1] to args[3] (measurement folder, local
    // company folder, id). The result is whether the program run succeeded.
    const AppState& s = appState();
    const QString company = m_hooks.company ? m_hooks.company() : s.currentCompany;
    const QStringList args = siblings::MeasuringHandOver(s.dataPath, s.localSysDataPath, company, id);
    if (m_hooks.runMeasuring)
        return m_hooks.runMeasuring(args);
    ui::BusyCursor busy;
    return siblings::RunMeasuringProgram(siblings::siblingProgram(siblings::MeasuringProgramName), args[1], args[2],
                                         args[3]);
}

void MeasuringActions::newMeasurement(bool ask)
{
    // The customer comes from the current row of the customer grid. Without the hook, or with no
    // valid row, custId stays empty and the user is sent to the customers tab instead.
    StringGrid* customers = m_hooks.customerGrid ? m_hooks.customerGrid() : nullptr;
    const int custRow = customers ? customers->currentRow() : -1;
    const QString custId =
        customers && custRow >= 1 && custRow < customers->rowCount() ? customers->cell(ColCustomerId, custRow) : QString();
    if (custId.isEmpty()) {
        ui::messages().showMessage(QStringLiteral("Es wurde noch kein Kunde ausgewählt!"));
        if (m_hooks.showCustomers)
            m_hooks.showCustomers();
        return;
    }
    if (!allowed(m_hooks.canCreate)) {
        ui::messages().showMessage(NoCreateRight);
        return;
    }
    if (ask) {
        const QString line = m_hooks.currentCustomerLine ? m_hooks.currentCustomerLine() : appState().currentCustomerLine;
        if (!ui::messages().ask(QStringLiteral("Soll mit dem aktuellen Kunden (") + line
                                + QStringLiteral(") ein Aufmaß erstellt werden?")))
            return;
    }
    // Ten consecutive address columns starting at ColCustomerFirma are copied for the writer
    // lambda below. customers is non-null here, because custId is non-empty only when it was.
    QString address[10];
    for (int i = 0; i < 10; ++i)
        address[i] = customers->cell(ColCustomerFirma + i, custRow);

    // The number is drawn and written under one folder lock, so that no other computer takes it too.
    const QString id = m_tab.createNewRecord(
        QStringLiteral("Das neue Aufmaß wurde nicht angelegt."),
        [&](const QString& newId, const QString& folder, QDateTime& since, QString& worker) {
            // createNewRecord supplies the new id and the folder, and the writer fills since and
            // worker. The order number reported through number is discarded here.
            QString number;
            return WriteMeasuringRecord(QString(), newId, folder, GetLocalComputerName(), custId, address[0],
                                        address[1], address[2], address[3], address[4], address[5], address[6],
                                        address[7], address[8], address[9], formatDateTime(appClock().now()), since,
                                        worker, &number);
        });
    // An empty id means no record was created, and nothing further happens.
    if (id.isEmpty())
        return;
    const bool locked = m_tab.withRecordLock(id, [&] {
        // The program runs while the record is locked, and then the row is reread. A row left
        // without data is dropped; otherwise afterSelection refreshes whatever depends on the
        // selection.
        run(id);
        if (!m_tab.rereadCurrentRecord())
            return;
        if (!rowHasRecord(m_tab.grid(), m_tab.grid().currentRow())) {
            // The measuring program left the record empty or removed it.
            m_tab.dropCurrentRow();
            return;
        }
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(m_tab.grid().currentRow());
    });
    if (!locked) {
        // The record is written; the row shows it as it is.
        m_tab.rereadCurrentRecord();
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(m_tab.grid().currentRow());
    }
}

void MeasuringActions::reopen()
{
    // An empty row falls through to newMeasurement without asking. For an existing record, a
    // successful run rewrites it from the grid's own cells with a fresh last-changed time. A
    // failed run skips the write but still rereads the row. A write blocked by a folder lock shows
    // the lock message and skips the reread.
    StringGrid& g = m_tab.grid();
    const int row = g.currentRow();
    if (!rowHasRecord(g, row)) {
        newMeasurement(false);
        return;
    }
    if (!allowed(m_hooks.canCreate)) {
        ui::messages().showMessage(NoCreateRight);
        return;
    }
    const QString id = g.cell(ColMeasuringId, row);
    m_tab.withRecordLock(id, [&] {
        if (run(id)) {
            const QString folder = m_tab.folder();
            QDateTime since;
            QString worker;
            auto c = [&](int col) { return g.cell(col, row); };
            if (!WriteMeasuringRecord(c(ColMeasuringOrderNumber), id, folder, GetLocalComputerName(),
                                      c(ColMeasuringCustomerID), c(ColMeasuringFirma), c(ColMeasuringName),
                                      c(ColMeasuringPartner), c(ColMeasuringAdressOne), c(ColMeasuringAdressTwo),
                                      c(ColMeasuringCity), c(ColMeasuringCountry), c(ColMeasuringEMail),
                                      c(ColMeasuringNumber), c(ColMeasuringSalutation),
                                      formatDateTime(appClock().now()), since, worker)) {
                ShowFolderLockMessage(folder, worker, since);
                return;
            }
        }
        m_tab.rereadCurrentRecord();
        if (m_tab.hooks().afterSelection)
            m_tab.hooks().afterSelection(g.currentRow());
    });
}

void MeasuringActions::deleteMeasurement()
{
    // Hidden rows (height 0) and rows without an id are ignored silently. The record file is
    // deleted first, and only then the data folder. The row is dropped even when the folder
    // removal is Failed or Refused, after a warning; NoFolder counts as complete.
    StringGrid& g = m_tab.grid();
    const int row = g.currentRow();
    if (row < 1 || row >= g.rowCount())
        return;
    const QString id = g.cell(ColMeasuringId, row);
    if (id.isEmpty() || g.rowHeight(row) == 0)
        return;
    if (!allowed(m_hooks.canDelete)) {
        ui::messages().showMessage(NoDeleteRight);
        return;
    }
    // Asked under the record lock: an answer is never dropped because another computer holds the record.
    m_tab.withRecordLock(id, [&] {
        if (!ui::messages().ask(QStringLiteral("Soll das Aufmaß wirklich gelöscht werden?")))
            return;
        const QString folder = m_tab.folder();
        QDateTime since;
        QString worker;
        if (!DeleteRecordFile(id, folder, GetLocalComputerName(), since, worker)) {
            ShowFolderLockMessage(folder, worker, since);
            return;
        }
        const DataFolderRemoval r = RemoveMeasurementDataFolder(folder, id);
        if (r == DataFolderRemoval::Failed || r == DataFolderRemoval::Refused)
            ui::messages().showMessage(QStringLiteral("Das Aufmaß konnte nicht komplett gelöscht werden!"));
        m_tab.dropCurrentRow();
    });
}

} // namespace measurements
