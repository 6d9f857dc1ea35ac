/*
 * Builds the table of list specs and runs the steps every list tab shares on one StringGrid,
 * reaching the window only through the tab's Hooks. listSpec indexes a table built once by
 * makeSpecs, so the order of its entries has to follow ListId. A new record goes three ways:
 * newRecordRow reserves an id by creating an empty "<id>.INI" under the folder lock,
 * createNewRecord then runs the caller's writer, and takeBackNewRecord removes only what that road
 * made when the write fails. The default reader shares the tab's RecordReadCache across refreshes,
 * and m_refreshing keeps a refresh from starting again inside itself.
 */
#include "core/lists/ListTabs.h"
#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/lists/GridSort.h"
#include "core/common/Profiler.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordReaders.h"
#include "core/store/RecordWriters.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace lists {

namespace {

using B = ListButton;

// Every button row starts with these seven; buttons() appends a list's own buttons after them, so
// the customer row has eight buttons, ending with ToBill.
const std::vector<ListButton> kNavigation{B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Refresh};

std::vector<ListButton> buttons(std::initializer_list<ListButton> extra)
{
    std::vector<ListButton> r = kNavigation;
    r.insert(r.end(), extra);
    return r;
}

std::vector<ListSpec> makeSpecs()
{
    std::vector<ListSpec> s;
    // Entries must stay in ListId order, since listSpec takes the entry at position size_t(id).
    // Fields follow ListSpec's declaration order; here hourGlass, hideGrid and emptyRowOne are all
    // true, and the list sorts ascending on Firma, Name, LastChanged.
    s.push_back({ListId::Customer, RecordKind::Customer, "Customer", "tshTopCustomer", "Customer", true, true, true,
                 QString(), GridAutoSizeFactor, {ColCustomerFirma, ColCustomerName, ColCustomerLastChanged}, false,
                 " Kunden", false, StateFilter::CustomerState, ColCustomerLastChanged, NoMatch::InsertRecord,
                 buttons({B::ToBill}), ColCustomerId, ColCustomerLastChanged});
    // Articles refresh without the hour-glass cursor and time their read in the
    // "ReadAllArticleData" profiler section.
    s.push_back({ListId::Article, RecordKind::Article, "Article", "tshTopArticle", "Article", false, true, true,
                 "ReadAllArticleData", GridAutoSizeFactor, {ColArticleName, ColArticleNetto, ColArticleLastChanged},
                 false, " Artikel", false, StateFilter::None, ColArticleLastChanged, NoMatch::InsertRecord,
                 buttons({}), ColArticleId, ColArticleLastChanged});
    // Document lists sort descending, so the highest order number comes first, and show one empty
    // row when the filter matches nothing.
    s.push_back({ListId::Calculation, RecordKind::Calculation, "Calculation", "tshTopCalculation", "Calculation", true,
                 true, true, "ReadAllCalculationData", GridAutoSizeFactor,
                 {ColCalculationOrderNumber, ColCalculationFirma, ColCalculationName, ColCalculationLastChanged}, true,
                 QStringLiteral(" Kalkulationen/Angebote/Auftragsbestätigungen"), false, StateFilter::None,
                 ColCalculationId, NoMatch::EmptyRow, buttons({B::Select, B::OrderConfirmation, B::ToBill}),
                 ColCalculationId, ColCalculationLastChanged});
    // The control word "InVoice" differs from the folder "Invoice"; captionNetSum makes
    // ListCaption append the net sum behind the count.
    s.push_back({ListId::Invoice, RecordKind::Invoice, "InVoice", "tshTopInVoice", "Invoice", true, true, true,
                 QString(), GridAutoSizeFactor,
                 {ColInvoiceOrderNumber, ColInvoiceFirma, ColInvoiceName, ColInvoiceLastChanged}, true,
                 " Rechnungen mit einem Nettowert von ", true, StateFilter::InvoiceStatus, ColInvoiceId,
                 NoMatch::EmptyRow, buttons({B::Select, B::Payed}), ColInvoiceId, ColInvoiceLastChanged});
    s.push_back({ListId::Measuring, RecordKind::Measuring, "Measuring", "tshTopMeasuring", "Measuring", true, true,
                 true, "ReadAllMeasuringData", GridAutoSizeFactor,
                 {ColMeasuringOrderNumber, ColMeasuringFirma, ColMeasuringName, ColMeasuringLastChanged}, true,
                 QStringLiteral(" Aufmaße"), false, StateFilter::None, ColMeasuringId, NoMatch::EmptyRow,
                 buttons({B::Select}), ColMeasuringId, ColMeasuringLastChanged});
    // The picker reads the article folder but has no sheet name, so it gets no caption; it keeps
    // its grid visible and row 1 filled during a refresh, and its filter is handled by its own
    // state and no-match handling.
    s.push_back({ListId::ArticlePicker, RecordKind::Article, "Article", QString(), "Article", false, false, false,
                 QString(), 1.3, {ColArticleName, ColArticleNetto, ColArticleLastChanged}, false, QString(), false,
                 StateFilter::Own, ColArticleLastChanged, NoMatch::Own, buttons({B::OK}), ColArticleId,
                 ColArticleLastChanged});
    return s;
}

} // namespace

QString listButtonWord(ListButton b)
{
    switch (b) {
    case B::First: return QStringLiteral("First");
    case B::Prior: return QStringLiteral("Prior");
    case B::Next: return QStringLiteral("Next");
    case B::Last: return QStringLiteral("Last");
    case B::Insert: return QStringLiteral("Insert");
    case B::Delete: return QStringLiteral("Delete");
    case B::Refresh: return QStringLiteral("Refresh");
    case B::ToBill: return QStringLiteral("ToBill");
    case B::Select: return QStringLiteral("Select");
    case B::OrderConfirmation: return QStringLiteral("OrderConfirmation");
    case B::Payed: return QStringLiteral("Payed");
    case B::OK: return QStringLiteral("OK");
    }
    // Reached only for a value outside the enum.
    return QString();
}

const ListSpec& listSpec(ListId id)
{
    // Built on the first call and shared afterwards; at() throws for an id past the six entries.
    static const std::vector<ListSpec> specs = makeSpecs();
    return specs.at(size_t(id));
}

std::vector<ButtonPlace> ButtonRowLayout(int panelWidth, int count)
{
    std::vector<ButtonPlace> r;
    if (count <= 0)
        return r;
    // Example: width 300 and 4 buttons give w = 75 and lefts 2, 77, 152, 227; the remainder of the
    // division stays unused, and a negative width gives buttons of width 0.
    const int w = std::max(panelWidth, 0) / count;
    for (int i = 0; i < count; ++i)
        r.push_back({i * w + 2, w});
    return r;
}

bool NavigateGrid(StringGrid& grid, Navigation nav)
{
    // Row 0 is the header, so a grid holding only the header (last = 0) has nowhere to move.
    const int last = grid.rowCount() - 1;
    if (last < 1)
        return false;
    const int cur = grid.currentRow();
    int to = cur;
    switch (nav) {
    case Navigation::First: to = 1; break;
    case Navigation::Last: to = last; break;
    // Next on the last row keeps the row and so returns false; with 5 rows, row 4 stays 4.
    case Navigation::Next: to = cur < last ? cur + 1 : cur; break;
    case Navigation::Prior: to = cur >= 2 ? cur - 1 : cur; break;
    }
    if (to == cur)
        return false;
    grid.setCurrentRow(to);
    return true;
}

QString ListCaption(const ListSpec& spec, const StringGrid& grid)
{
    if (spec.sheetName.isEmpty())
        return QString();
    // Invoices count and sum the visible rows of the netto column; 3 rows summing 1234.5 give "3"
    // + the caption words + formatAmount(1234.5).
    if (spec.captionNetSum) {
        double sum = 0;
        const int n = CountAndSumVisibleRows(grid, ColInvoiceNetto, sum);
        return QString::number(n) + spec.captionWords + formatAmount(sum);
    }
    return QString::number(CountVisibleRows(grid)) + spec.captionWords;
}

// --- ListTab ----------------------------------------------------------------------------------

ListTab::ListTab(const ListSpec& spec, StringGrid& grid, Hooks hooks)
    : m_spec(spec), m_grid(grid), m_readCache(std::make_unique<RecordReadCache>()), m_hooks(std::move(hooks))
{
    // Without a reader hook the store's reader is used with this list's kind and this tab's own
    // read cache; the cache lives exactly as long as the tab that owns it.
    if (!m_hooks.reader) {
        const RecordKind kind = m_spec.kind;
        RecordReadCache* cache = m_readCache.get();
        m_hooks.reader = [kind, cache](const QString& folder, StringGrid& g, const QString& computer, QDateTime& since,
                                       QString& worker, const QString& fileName, int row) {
            return ReadRecords(kind, folder, g, computer, since, worker, fileName, row, cache);
        };
    }
}

ListTab::~ListTab() = default;

QString ListTab::folder() const
{
    if (m_hooks.folder)
        return m_hooks.folder();
    return recordFolder(appState().dataPath, appState().currentCompany, m_spec.kindFolder);
}

void ListTab::afterSelection(int row)
{
    if (m_hooks.afterSelection)
        m_hooks.afterSelection(row);
}

void ListTab::updateCaption()
{
    if (m_hooks.setCaption && !m_spec.sheetName.isEmpty())
        m_hooks.setCaption(ListCaption(m_spec, m_grid));
}

void ListTab::refresh()
{
    // A hook run below (clearFilter runs filterChanged, afterSelection shows a row) may ask for a
    // refresh again; that inner request is ignored.
    if (m_refreshing)
        return;
    // Whatever happens below: the grid is shown again, the cursor is back, the next refresh may run.
    struct Done {
        ListTab& t;
        ~Done()
        {
            if (t.m_spec.hideGrid && t.m_hooks.setGridVisible)
                t.m_hooks.setGridVisible(true);
            t.m_refreshing = false;
        }
    };
    m_refreshing = true;
    std::optional<ui::BusyCursor> cursor;
    if (m_spec.hourGlass)
        cursor.emplace();
    Done done{*this};

    if (m_spec.hideGrid && m_hooks.setGridVisible)
        m_hooks.setGridVisible(false);
    if (m_grid.rowCount() > 1)
        m_grid.setCurrentRow(1);
    if (m_hooks.clearFilter)
        m_hooks.clearFilter();
    if (m_hooks.resetStateFilter)
        m_hooks.resetStateFilter();
    // Nothing filters the list any more: no row stays hidden, whether the read below succeeds or not.
    {
        // A hidden row is shown again by giving it back the default row height.
        GridUpdate update(m_grid);  // one reset for the view, and none when no row was hidden
        for (int r = 1; r < m_grid.rowCount(); ++r)
            if (m_grid.isRowHidden(r))
                m_grid.setRowHeight(r, m_grid.defaultRowHeight());
    }
    if (m_spec.emptyRowOne && m_grid.rowCount() > 1)
        m_grid.clearRow(1);

    const QString dir = folder();
    {
        std::optional<ProfilerSection> timing;
        if (!m_spec.timingSection.isEmpty())
            timing.emplace(m_spec.timingSection);
        QDateTime since;
        QString worker;
        // An empty file name reads the whole folder from row 1; afterRead hears the result before
        // any message is shown.
        const bool read = m_hooks.reader(dir, m_grid, GetLocalComputerName(), since, worker, QString(), 1);
        if (m_hooks.afterRead)
            m_hooks.afterRead(read);
        if (!read)
            ShowFolderReadMessage(dir, worker, since);
    }
    if (m_hooks.measurer)
        AutoSizeGridColumns(*m_hooks.measurer, m_grid, false, false, 2147483646, m_spec.autoSizeFactor);
    // Sorts rows 1 .. last; the header row never moves.
    SortGrid(m_grid, 1, m_grid.rowCount() - 1, m_spec.sortColumns, m_spec.descending);
    // The sort takes the current row along with its record; a refreshed list starts at its top.
    if (m_grid.rowCount() > 1)
        m_grid.setCurrentRow(1);
    // Runs for row 1 even when only the header is left.
    afterSelection(1);
    updateCaption();
}

void ListTab::navigate(Navigation nav)
{
    if (NavigateGrid(m_grid, nav))
        afterSelection(m_grid.currentRow());
}

void ListTab::filterChanged()
{
    GridFilter f;
    f.text = m_hooks.filterText ? m_hooks.filterText() : QString();
    f.lastCol = m_spec.filterLastCol;
    f.filterCol = FilterColumn;
    // The status and customer columns come from the list's kind; articles filter on text alone.
    switch (m_spec.kind) {
    case RecordKind::Customer: f.statusCol = ColCustomerStatus; break;
    case RecordKind::Invoice: f.statusCol = ColInvoiceState; f.customerCol = ColInvoiceCustomerID; break;
    case RecordKind::Calculation: f.customerCol = ColCalculationCustomerID; break;
    case RecordKind::Measuring: f.customerCol = ColMeasuringCustomerID; break;
    case RecordKind::Article: break;
    }
    if (m_hooks.stateFilter)
        m_hooks.stateFilter(f);
    // Set after the hook, so any customer id the hook gave is replaced by 0.
    f.customerId = 0;
    int first = 0;
    if (FilterGridRows(m_grid, f, first)) {
        afterSelection(first);
    } else if (m_spec.noMatch == NoMatch::InsertRecord) {
        if (m_hooks.insertRecord)
            m_hooks.insertRecord();
    } else if (m_spec.noMatch == NoMatch::EmptyRow) {
        // A new empty row is added only when the last row holds an id or there is no data row; the
        // after-selection handler runs only when ReuseEmptyRow found a row.
        if (RowHasText(m_grid, m_grid.rowCount() - 1, m_spec.idCol) || m_grid.rowCount() == 1)
            m_grid.setRowCount(m_grid.rowCount() + 1);
        if (ReuseEmptyRow(m_grid, m_spec.idCol) >= 0)
            afterSelection(m_grid.currentRow());
    }
    updateCaption();
}

QString ListTab::newRecordRow()
{
    // A list that was never read is read first: the new row joins the records already there, and
    // the caption counts them all.
    if (gridNotLoaded(m_grid))
        refresh();
    const int idCol = m_spec.idCol;
    // Only a first guess; the number is tested again against the folder under the lock below.
    QString id = GetNextGridNumber(m_grid, idCol);
    int cur = m_grid.currentRow();
    // A current row that already has a LastChanged holds a stored record, so the new record goes
    // into a row appended at the end; an empty current row is reused instead.
    if (cur < 1 || RowHasText(m_grid, cur, m_spec.lastChangedCol)) {
        m_grid.setRowCount(m_grid.rowCount() + 1);
        cur = m_grid.rowCount() - 1;
        m_grid.setCurrentRow(cur);
        m_grid.setCell(idCol, cur, id);
    } else {
        ReuseEmptyRow(m_grid, m_spec.lastChangedCol);
        cur = m_grid.currentRow();
        // A reused row without an id gets the next number; one that carries an id keeps it.
        if (m_grid.cell(idCol, cur).isEmpty())
            m_grid.setCell(idCol, cur, id);
    }
    // Only row 1 falls back to id "1"; an empty id on another row ends the road with the row
    // dropped.
    if (m_grid.cell(idCol, cur).isEmpty()) {
        if (cur != 1) {
            ui::messages().showMessage(QStringLiteral("Interner Fehler - Keine ID gefunden!!"));
            dropCurrentRow();
            return QString();
        }
        m_grid.setCell(idCol, cur, QStringLiteral("1"));
    }

    // The id is tested and its file created under one folder lock.
    const QString dir = folder();
    // The lock is given back when it leaves scope, also when the create below throws.
    FolderLock lock(dir, GetLocalComputerName());
    if (!lock.held()) {
        ShowFolderLockMessage(dir, lock.worker(), lock.since());
        dropCurrentRow();
        return QString();
    }
    bool ok = false;
    // The number before the first "." counts: "12.3" gives 12; text that is no number, or lies
    // outside 1 .. MaxRecordId, takes the next grid number.
    qint64 n = m_grid.cell(idCol, cur).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || n < 1 || n > MaxRecordId)
        n = GetNextGridNumber(m_grid, idCol).toLongLong();
    id = QString::number(n);
    // An id is taken while its record file exists, and also while something of its name (the data
    // folder of a measurement) is still there, so a new record never inherits old data.
    auto taken = [&](const QString& candidate) {
        const QFileInfo data(dir + candidate);
        return QFileInfo::exists(dir + candidate + QStringLiteral(".INI")) || data.exists() || data.isSymLink();
    };
    // Example: with 12.INI and a folder "13" present, a start at 12 ends at 14.
    while (taken(id))
        id = QString::number(++n);
    m_grid.setCell(idCol, cur, id);
    const QString file = dir + checkedPathPart(id) + QStringLiteral(".INI");
    int fd;
    // O_EXCL fails on an existing file, so the reservation never truncates a record; a call cut
    // short by a signal is tried again.
    do
        fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // errno is kept before dropCurrentRow, whose calls may change it.
        const int err = errno;
        dropCurrentRow();
        throw ZError(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2").arg(file, systemErrorText(err)));
    }
    ::close(fd);
    return id;
}

QString ListTab::createNewRecord(const QString& notCreated,
                                 const std::function<bool(const QString& id, const QString& folder, QDateTime& since,
                                                          QString& worker)>& write)
{
    const auto notMade = [&](const std::exception& e) {
        ui::messages().showMessage(notCreated + QLatin1Char(' ') + errorText(e));
        return QString();
    };
    QString id;
    try {
        id = newRecordRow();
    } catch (const std::exception& e) {
        // newRecordRow drops its row before it throws, so only the message is left to show.
        return notMade(e);  // the row is dropped, no file was made
    }
    // An empty id means newRecordRow already told the user and dropped the row.
    if (id.isEmpty())
        return id;
    const QString dir = folder();
    QDateTime since;
    QString worker;
    bool written = false;
    try {
        written = write(id, dir, since, worker);
    } catch (const std::exception& e) {
        // With no `created` bytes, takeBackNewRecord removes the file only while it is still
        // empty.
        takeBackNewRecord(id);
        return notMade(e);
    }
    if (!written) {
        ShowFolderLockMessage(dir, worker, since, notCreated);
        // The reserving file goes only while it is still zero bytes long; this runs without the
        // folder lock.
        const QFileInfo file(dir + checkedPathPart(id) + QStringLiteral(".INI"));
        if (file.isFile() && file.size() == 0)
            QFile::remove(file.filePath());
        return QString();
    }
    return id;
}

bool ListTab::takeBackNewRecord(const QString& id, const QByteArray& created, int lockTests)
{
    const QString dir = folder();
    const QString file = dir + checkedPathPart(id) + QStringLiteral(".INI");
    bool locked = false;
    bool kept = false;  // a file that holds another's work
    {
        // -1 uses the store's usual number of lock tests.
        FolderLock lock(dir, GetLocalComputerName(), lockTests < 0 ? FolderLockTests : lockTests);
        locked = lock.held();
        // Only what this road made goes: a file still empty or holding just what the road wrote into it.
        const QFileInfo fi(file);
        if (locked && (fi.exists() || fi.isSymLink())) {
            kept = true;
            QFile f(file);
            // Symbolic links and anything that is not a plain file are always kept.
            if (fi.isFile() && !fi.isSymLink() && f.open(QIODevice::ReadOnly)) {
                // One byte more than `created` is read, so a longer file never compares equal:
                // with 10 created bytes, a 12-byte file yields 11 bytes and is kept.
                const QByteArray now = f.read(created.size() + 1);
                f.close();
                // A file whose removal fails also counts as kept.
                kept = !(now.isEmpty() || now == created) || !removeFileGuarded(file);
            }
        }
        // A data folder of the id (a measurement's) that holds nothing was made on this road, if at all.
        const QFileInfo data(dir + id);
        if (locked && !kept && data.isDir() && !data.isSymLink())
            ::rmdir(QFile::encodeName(dir + id).constData());
    }
    // The row is looked up by id after the lock was given back; when the lock was not had, kept
    // stays false and the row is dropped while the file stays.
    const int row = rowOfRecord(id);
    if (row >= 1)
        m_grid.setCurrentRow(row);
    if (kept) {
        if (row >= 1)
            rereadRecord(row);
    } else if (row >= 1) {
        dropCurrentRow();
    } else {
        updateCaption();
    }
    return locked;
}

bool ListTab::rereadCurrentRecord()
{
    return rereadRecord(m_grid.currentRow());
}

int ListTab::rowOfRecord(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        if (m_grid.cell(m_spec.idCol, r) == id)
            return r;
    return -1;
}

bool ListTab::rereadRecord(int row)
{
    if (row < 1 || row >= m_grid.rowCount())
        return false;
    const QString id = m_grid.cell(m_spec.idCol, row);
    if (id.isEmpty())
        return false;
    const QString dir = folder();
    QDateTime since;
    QString worker;
    // The record's file name with a row reads just that record into that row.
    if (!m_hooks.reader(dir, m_grid, GetLocalComputerName(), since, worker, checkedPathPart(id) + QStringLiteral(".INI"),
                        row)) {
        ShowFolderReadMessage(dir, worker, since);
        return false;
    }
    updateCaption();
    return true;
}

void ListTab::dropCurrentRow()
{
    // With only the header and one data row, row 1 is emptied rather than deleted; with only the
    // header, nothing changes.
    if (m_grid.rowCount() < 3) {
        if (m_grid.rowCount() == 2)
            m_grid.clearRow(1);
    } else if (m_grid.currentRow() >= 1) {
        m_grid.deleteRow(m_grid.currentRow());
    }
    updateCaption();
    // Runs even when no row was dropped, so the detail panel follows the grid.
    afterSelection(m_grid.currentRow());
}

bool ListTab::withRecordLock(const QString& id, const std::function<void()>& work)
{
    const QString dir = folder();
    RecordLockBracket bracket(appState().dataPath, m_spec.kindFolder, dir, id);
    if (!bracket.held())
        return false;
    auto giveBack = [&] {
        // An error from giving the lock back is only shown, so it never replaces an error thrown
        // by `work`.
        try {
            // A lock that could not be given back (the folder takes no writes) is the program's to give back
            // later; the user has been told so, once.
            bracket.release();
        } catch (const std::exception& e) {
            ui::messages().plainMessage(errorText(e));
        }
    };
    try {
        work();
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
    return true;
}

void ListTab::deleteCurrentRecord(const QString& id, const QString& question)
{
    // The result is not used; when the record lock is not had, nothing is asked or deleted.
    withRecordLock(id, [&] {
        // Asked under the record lock; declining leaves the lambda, and the lock is still given
        // back.
        if (!question.isEmpty() && !ui::messages().ask(question))
            return;
        const QString dir = folder();
        QDateTime since;
        QString worker;
        // When the delete fails, the row stays and the holder of the folder lock is shown.
        if (DeleteRecordFile(id, dir, GetLocalComputerName(), since, worker))
            dropCurrentRow();
        else
            ShowFolderLockMessage(dir, worker, since);
    });
}

} // namespace lists
