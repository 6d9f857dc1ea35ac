#pragma once
#include "core/lists/GridFilter.h"
#include "core/store/GridLayouts.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class RecordReadCache;
class StringGrid;

// What every list tab shares: refresh, navigation, the button row, the filter change, the new
// record row, re-reading one record, dropping a row and the record-lock bracket. One table holds
// the values in which the lists differ; ListTab runs the steps on one list's grid and reaches the
// window only through its Hooks, so the whole behaviour is tested without a window.
namespace lists {

enum class ListId { Customer, Article, Calculation, Invoice, Measuring, ArticlePicker };
constexpr int ListIdCount = 6;

enum class ListButton { First, Prior, Next, Last, Insert, Delete, Refresh, ToBill, Select, OrderConfirmation, Payed, OK };
// The button's word in its name and handler: "First", ..., "OrderConfirmation", "Payed", "OK".
QString listButtonWord(ListButton b);

// What a list does when its filter shows no row.
enum class NoMatch {
    InsertRecord,  // customers and articles: a new record
    EmptyRow,      // document lists: one empty row is shown
    Own            // the article picker filters on its own
};

// The state filter that the tab passes to the grid filter.
enum class StateFilter { None, CustomerState, InvoiceStatus, Own };

struct ListSpec {
    ListId id;
    RecordKind kind;
    QString word;          // in control names: "Customer", "Article", "Calculation", "InVoice", "Measuring"
    QString sheetName;     // tab sheet whose caption counts the list; empty: no caption
    QString kindFolder;    // "Customer", "Article", "Calculation", "Invoice", "Measuring"
    bool hourGlass;        // hour-glass cursor during the refresh
    bool hideGrid;         // grid hidden during the refresh
    bool emptyRowOne;      // row 1 emptied before reading
    QString timingSection; // profiler section around the read; empty: none
    double autoSizeFactor;
    std::vector<int> sortColumns;
    bool descending;
    QString captionWords;  // behind the count; the invoices add the net sum
    bool captionNetSum;
    StateFilter stateFilter;
    int filterLastCol;     // last column of the filter's trailing-row test
    NoMatch noMatch;
    std::vector<ListButton> buttons;  // the button row, left to right
    int idCol;
    int lastChangedCol;

    QString gridName() const { return QStringLiteral("stgTop%1ClientClientClientClient").arg(word); }
    QString filterEditName() const { return QStringLiteral("edtTop%1ClientFilter").arg(word); }
    QString panelName() const { return QStringLiteral("pnlTop%1ClientClientTop").arg(word); }
    QString buttonName(ListButton b) const
    {
        return QStringLiteral("btnTop%1ClientClientTop%2").arg(word, listButtonWord(b));
    }
};

// The table of the lists.
const ListSpec& listSpec(ListId id);

// --- Steps without state ------------------------------------------------------------------

// Places of the buttons of a button row: w = panel width div count; button i at i * w + 2, width w.
struct ButtonPlace {
    int left;
    int width;
};
std::vector<ButtonPlace> ButtonRowLayout(int panelWidth, int count);

enum class Navigation { First, Prior, Next, Last };
// Moves the grid's current row; true when it changed. Prior stops at row 1, Next at the last row.
bool NavigateGrid(StringGrid& grid, Navigation nav);

// The tab caption after a refresh or filter change: the count and the list's words (the invoices:
// cancelled rows left out, and the net sum of the counted rows with two decimals). Empty for a list
// without caption.
QString ListCaption(const ListSpec& spec, const StringGrid& grid);

// --- One list tab --------------------------------------------------------------------------

class ListTab {
public:
    // The window's side. Unset hooks do nothing.
    struct Hooks {
        std::function<QString()> filterText;
        // Empties the filter edit; when it held text this runs filterChanged() once.
        std::function<void()> clearFilter;
        // The further reset of the refresh (customer state "Alle", invoice status boxes unchecked).
        std::function<void()> resetStateFilter;
        // Right after the reader ran, with its result (false: the folder lock was not obtained and
        // the grid still holds its old rows).
        std::function<void(bool)> afterRead;
        // Fills the status test of the filter (mask, mode, invert) from the tab's state controls;
        // the status and customer columns are already set from the list's kind.
        std::function<void(GridFilter&)> stateFilter;
        std::function<void(bool)> setGridVisible;
        std::function<void(const QString&)> setCaption;
        // The tab's after-selection handler: shows the current row in the detail panel.
        std::function<void(int)> afterSelection;
        // The tab's insert handler (customers and articles when the filter shows nothing).
        std::function<void()> insertRecord;
        // The record folder of the list (unset: the current company's kind folder).
        std::function<QString()> folder;
        // Reads the whole folder (empty file name) or one record file into `row`. Unset: the store, with
        // what this list's last full read found (RecordReadCache), so that a refresh opens again only
        // the records that may have changed.
        std::function<bool(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                           QString& worker, const QString& fileName, int row)>
            reader;
        // Measures texts for the column auto-size; nullptr: the columns keep their widths.
        const TextMeasurer* measurer = nullptr;
    };

    ListTab(const ListSpec& spec, StringGrid& grid, Hooks hooks);
    ~ListTab();
    ListTab(const ListTab&) = delete;
    ListTab& operator=(const ListTab&) = delete;

    const ListSpec& spec() const { return m_spec; }
    StringGrid& grid() { return m_grid; }
    Hooks& hooks() { return m_hooks; }
    QString folder() const;

    // Reads the whole list again, sizes, sorts, selects row 1 and sets the caption. The filter and the
    // state filter are emptied, so every row shows again (also the old rows when the read could not
    // lock the folder). A refresh that is asked for while one runs is ignored. Errors pass on after the grid is shown again and the
    // cursor is back.
    void refresh();
    bool refreshing() const { return m_refreshing; }

    // First, Prior, Next, Last; the after-selection handler runs when the row changed.
    void navigate(Navigation nav);

    // The filter edit's change (and the invoice status boxes' click).
    void filterChanged();

    // The new record row of a document list, before its record file is written (a list that was never
    // read is refreshed first, so the new row joins the records already there): the row gets the
    // next id, raised while a record file (or a data folder) of that id exists, and "<id>.INI" is created (empty) under
    // the same folder lock, so no other computer can take the id. Returns the id; an empty text when
    // the road ends (no id, or the folder lock not had: the message is shown and the row dropped).
    QString newRecordRow();

    // A new record of this list: its row and reserved file (newRecordRow), then `write` fills the file of
    // `id` in `folder` (false when the folder lock was not had: its holder in `worker` and `since`). A
    // record that cannot be written whole is not left behind: when newRecordRow or `write` throws, the
    // record is taken back (takeBackNewRecord) and the user reads `notCreated` and why. When the folder lock was not had, its
    // message is shown, the row keeps its id and the file that only reserved the id goes again, so that the
    // next refresh shows no empty record. Returns the id when the record was written, else an empty text.
    QString createNewRecord(const QString& notCreated,
                            const std::function<bool(const QString& id, const QString& folder, QDateTime& since,
                                                     QString& worker)>& write);

    // Takes back a new record that a road of this list made and could not complete (its first write
    // failed, or nothing was kept of it): under the folder lock (`lockTests` tests of it; -1: the store's
    // usual wait) the record file goes while it is still empty or holds exactly `created`, what the road
    // wrote into it, and so does an empty data folder of the id. The record's row is dropped and the
    // caption follows, unless the file holds anything else: that is another's work, it stays, and its
    // row is read again. False when the folder lock was not had: the file stays, the row goes.
    bool takeBackNewRecord(const QString& id, const QByteArray& created = QByteArray(), int lockTests = -1);

    // Re-reads the current row's record from its file (after the editor, measuring or a payment).
    // The caption follows.
    bool rereadCurrentRecord();
    // Re-reads the record of row `row` from its file into that row (also after a change made from
    // another list of the same records). The caption follows. False when the row holds no record or
    // the folder lock could not be had (the message has been shown).
    bool rereadRecord(int row);
    // The row holding record `id`, or -1.
    int rowOfRecord(const QString& id) const;

    // Drops the current row (after a failed new record or a delete): with fewer than three rows row 1
    // is emptied instead. The caption follows; the after-selection handler runs for the current row.
    void dropCurrentRow();

    // The record-lock bracket around `work`: test, take, work, give back on every path. False when
    // the lock could not be had (the lock message was shown; `work` did not run). An error of `work`
    // passes on after the lock is given back.
    bool withRecordLock(const QString& id, const std::function<void()>& work);

    // Deletes record `id` (the current row's) under its record lock and drops the current row; the
    // folder-lock message when the folder lock could not be had for the delete. `question` (when given)
    // is asked under the record lock, so that an answer is never dropped because another computer holds
    // the record; "Nein" deletes nothing.
    void deleteCurrentRecord(const QString& id, const QString& question = QString());

    // Sets the tab caption from the grid as it is. Every step that adds, re-reads or drops a row
    // runs it, so the count follows each new, saved and deleted record without a refresh.
    void updateCaption();

private:
    void afterSelection(int row);

    const ListSpec& m_spec;
    StringGrid& m_grid;
    std::unique_ptr<RecordReadCache> m_readCache;  // for the store's reader
    Hooks m_hooks;
    bool m_refreshing = false;
};

} // namespace lists
