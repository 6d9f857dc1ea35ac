/*
 * Tests the list tabs: the fixed names, button row and navigation of each list, and a ListTab
 * working on a real record folder through hooks that write every step into a log. The fixture
 * writes invoice INI files key by key from the invoice layout columns, builds a tab with logging
 * hooks and reads back one grid column. Each test then drives refresh, filterChanged,
 * newRecordRow, rereadCurrentRecord, takeBackNewRecord, deleteCurrentRecord, dropCurrentRow or
 * withRecordLock. It checks the grid, the caption, the log, the files and the lock files left
 * behind. A folder lock is simulated by writing BLOCKED.TXT for another computer, and a record
 * lock by writing <id>.BLK.
 */
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/lists/ListTabs.h"
#include "core/store/RecordReaders.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>

#include <map>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace lists;
using namespace testsupport;

namespace {

// Records the hour-glass switches.
class CountingBusy : public ui::BusyPort {
public:
    // Registers itself as the global busy port for its lifetime and unregisters on destruction, so
    // a test owning one sees every hour-glass switch.
    CountingBusy() { ui::setBusy(this); }
    ~CountingBusy() override { ui::setBusy(nullptr); }
    // Each switch on adds one and each switch off takes one away. A depth of 0 after a call shows
    // the switches were balanced, also when the call threw.
    void setBusy(bool on) override { depth += on ? 1 : -1; }
    void processEvents() override {}
    int depth = 0;
};

// Width 7 a character, height 13.
class FakeMeasurer : public TextMeasurer {
public:
    // Fixed sizes make the column widths computed from texts predictable. For example, "Firma" is
    // 5 characters, so 35 wide.
    int textWidth(const QString& t) const override { return 7 * int(t.size()); }
    int textHeight(const QString&) const override { return 13; }
};

} // namespace

// --- The table, the button row and navigation ------------------------------------------------

TEST(ListSpecs, ButtonRowsAndControlNames)
{
    struct Case {
        ListId id;
        int buttons;
        const char* lastButton;
        const char* grid;
        const char* filter;
    };
    // Each list gives its button count, its last button and its grid and filter control names.
    // ArticlePicker uses the word "Article", so its controls share the Article list's names, and
    // Invoice spells its word "InVoice".
    const Case cases[] = {
        {ListId::Customer, 8, "btnTopCustomerClientClientTopToBill", "stgTopCustomerClientClientClientClient",
         "edtTopCustomerClientFilter"},
        {ListId::Article, 7, "btnTopArticleClientClientTopRefresh", "stgTopArticleClientClientClientClient",
         "edtTopArticleClientFilter"},
        {ListId::Calculation, 10, "btnTopCalculationClientClientTopToBill", "stgTopCalculationClientClientClientClient",
         "edtTopCalculationClientFilter"},
        {ListId::Invoice, 9, "btnTopInVoiceClientClientTopPayed", "stgTopInVoiceClientClientClientClient",
         "edtTopInVoiceClientFilter"},
        {ListId::Measuring, 8, "btnTopMeasuringClientClientTopSelect", "stgTopMeasuringClientClientClientClient",
         "edtTopMeasuringClientFilter"},
        {ListId::ArticlePicker, 8, "btnTopArticleClientClientTopOK", "stgTopArticleClientClientClientClient",
         "edtTopArticleClientFilter"},
    };
    for (const Case& c : cases) {
        const ListSpec& s = listSpec(c.id);
        // ASSERT stops the loop before back() or front() is called on a button list of the wrong
        // size.
        ASSERT_EQ(int(s.buttons.size()), c.buttons) << c.grid;
        EXPECT_EQ(s.buttonName(s.buttons.back()), c.lastButton);
        // The first button of every list is "First", named from the spec's word.
        EXPECT_EQ(s.buttonName(s.buttons.front()), QStringLiteral("btnTop%1ClientClientTopFirst").arg(s.word));
        EXPECT_EQ(s.gridName(), c.grid);
        EXPECT_EQ(s.filterEditName(), c.filter);
    }
    EXPECT_EQ(listSpec(ListId::Calculation).buttonName(ListButton::OrderConfirmation),
              "btnTopCalculationClientClientTopOrderConfirmation");
    EXPECT_EQ(listSpec(ListId::Invoice).panelName(), "pnlTopInVoiceClientClientTop");
}

TEST(ListSpecs, ButtonRowLayoutSharesThePanelWidth)
{
    struct Case {
        int width, count, buttonWidth;
        std::vector<int> lefts;
    };
    // The expected numbers give each button the panel width divided by the count, rounded down and
    // never below 0 (1000/9 gives 111, 800/7 gives 114, -4/2 gives 0). The lefts start at 2 and
    // step by that width, so with width 0 every button sits at 2.
    const Case cases[] = {
        {1000, 9, 111, {2, 113, 224, 335, 446, 557, 668, 779, 890}},
        {5, 9, 0, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {800, 7, 114, {2, 116, 230, 344, 458, 572, 686}},
        {-4, 2, 0, {2, 2}},
    };
    for (const Case& c : cases) {
        const auto places = ButtonRowLayout(c.width, c.count);
        ASSERT_EQ(places.size(), c.lefts.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].left, c.lefts[i]) << c.width << " / " << i;
            EXPECT_EQ(places[i].width, c.buttonWidth);
        }
    }
    // No buttons yield no places.
    EXPECT_TRUE(ButtonRowLayout(100, 0).empty());
}

TEST(ListSpecs, NavigationStopsAtBothEnds)
{
    // Row 0 holds titles, so g has record rows 1 to 3, and `empty` has just row 1.
    StringGrid g(2, 4);
    StringGrid empty(2, 2);
    std::vector<int> shown;
    ListTab tab(listSpec(ListId::Article), g, {});
    // Only real moves reach afterSelection. Prior on row 1 and Next on row 3 record nothing, which
    // gives 2, 3, 2, 1 for the six calls.
    tab.hooks().afterSelection = [&](int r) { shown.push_back(r); };
    g.setCurrentRow(1);
    tab.navigate(Navigation::Prior);
    tab.navigate(Navigation::Next);
    tab.navigate(Navigation::Last);
    tab.navigate(Navigation::Next);
    tab.navigate(Navigation::Prior);
    tab.navigate(Navigation::First);
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 2, 1}));
    for (Navigation n : {Navigation::First, Navigation::Last, Navigation::Next, Navigation::Prior}) {
        // With a single record row every direction keeps row 1.
        NavigateGrid(empty, n);
        EXPECT_EQ(empty.currentRow(), 1);
    }
}

// --- One list on a real record folder ---------------------------------------------------------

class ListTabTest : public StoreFixture {
protected:
    // Every test's grid starts with the invoice titles in row 0.
    ListTabTest() { applyLayoutTitles(grid, RecordKind::Invoice); }

    // Writes each given cell under the section and key that the invoice layout assigns to that
    // column. The file is written once, by updateFile, after all values are cached.
    void writeInvoice(const QString& id, const std::map<int, QString>& cells)
    {
        QDir().mkpath(folder);
        int n = 0;
        const LayoutColumn* cols = layoutColumns(RecordKind::Invoice, n);
        IniFile ini(folder + id + QStringLiteral(".INI"), IniFile::Mode::Cached);
        for (const auto& [c, v] : cells)
            ini.writeString(QString::fromUtf8(cols[c].section), QString::fromUtf8(cols[c].key), v);
        ini.updateFile();
    }
    void invoice(const QString& id, const QString& number, const QString& firma, const QString& netto, int state)
    {
        writeInvoice(id, {{ColInvoiceOrderNumber, number},
                          {ColInvoiceFirma, firma},
                          {ColInvoiceNetto, netto},
                          {ColInvoiceState, QString::number(state)}});
    }
    QStringList column(int col) const
    {
        QStringList r;
        // Row 0 is the title row, so only record rows are collected, top to bottom.
        for (int row = 1; row < grid.rowCount(); ++row)
            r << grid.cell(col, row);
        return r;
    }
    // A tab whose hooks write what happens into `log`.
    ListTab makeTab(ListId id = ListId::Invoice)
    {
        ListTab::Hooks h;
        h.filterText = [this] { return filter; };
        h.clearFilter = [this] { log << "clearFilter"; };
        h.resetStateFilter = [this] { log << "resetState"; };
        h.setGridVisible = [this](bool on) { log << (on ? "show" : "hide"); };
        h.setCaption = [this](const QString& c) { caption = c; log << "caption"; };
        h.afterSelection = [this](int row) { log << QStringLiteral("select %1").arg(row); };
        h.insertRecord = [this] { log << "insert"; };
        h.measurer = &measurer;
        h.reader = [this](const QString& f, StringGrid& g, const QString& computer, QDateTime& since, QString& worker,
                          const QString& fileName, int row) {
            log << (fileName.isEmpty() ? QStringLiteral("read") : QStringLiteral("read ") + fileName);
            if (onRead)
                onRead();
            return ReadRecords(RecordKind::Invoice, f, g, computer, since, worker, fileName, row);
        };
        return ListTab(listSpec(id), grid, h);
    }

    StringGrid grid;
    FakeMeasurer measurer;
    FakeProgress progress;
    CountingBusy busy;
    QStringList log;
    QString caption;
    QString filter;
    std::function<void()> onRead;
};

// Order number R20240301001 sorts first, so the rows run newest number first.
TEST_F(ListTabTest, RefreshReadsSizesSortsAndCountsInItsOrder)
{
    invoice("1", "R20240101001", "Alpha", "1.000,00", InvoiceStatePrinted);
    invoice("2", "R20240301001", "Beta", "234,50", InvoiceStatePrinted | InvoiceStatePayed);
    invoice("3", "R20240201001", "Gamma", "99,00", InvoiceStatePrinted | InvoiceStateCancelled);
    ListTab tab = makeTab();
    // Starts the Firma column narrower than its texts, so the check below shows the refresh
    // widened it.
    grid.setColWidth(ColInvoiceFirma, 1);
    tab.refresh();
    // The grid stays hidden and the filter and state boxes are emptied before the read. The first
    // row is selected and the caption set before the grid shows again.
    EXPECT_EQ(log, QStringList({"hide", "clearFilter", "resetState", "read", "select 1", "caption", "show"}));
    EXPECT_EQ(column(ColInvoiceOrderNumber), QStringList({"R20240301001", "R20240201001", "R20240101001"}));
    EXPECT_EQ(grid.currentRow(), 1);
    // The widest text is 5 characters, 35 wide: round(1.04 * 35) = 36, plus 8 gives 44.
    EXPECT_EQ(grid.colWidth(ColInvoiceFirma), 44);  // round(1.04 * 35) + 8 for "Firma" (title) / "Gamma"
    // The cancelled invoice Gamma is neither counted nor summed: 1000,00 + 234,50 = 1234,50,
    // written without a thousands separator.
    EXPECT_EQ(caption, "2 Rechnungen mit einem Nettowert von 1234,50");
    EXPECT_EQ(busy.depth, 0);
    EXPECT_FALSE(tab.refreshing());
}

TEST_F(ListTabTest, EmptyFolderGivesTwoRowsAndAZeroCaption)
{
    QDir().mkpath(folder);
    ListTab tab = makeTab();
    tab.refresh();
    // An empty read still leaves the title row plus one empty record row.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(caption, "0 Rechnungen mit einem Nettowert von 0,00");

    StringGrid calc;
    applyLayoutTitles(calc, RecordKind::Calculation);
    QString calcCaption;
    // A tab whose only hooks are the caption and the folder must still refresh. The calculation
    // caption has no net value part.
    ListTab::Hooks h;
    h.setCaption = [&](const QString& c) { calcCaption = c; };
    h.folder = [this] { return folder; };
    ListTab calcTab(listSpec(ListId::Calculation), calc, h);
    calcTab.refresh();
    EXPECT_EQ(calcCaption, "0 Kalkulationen/Angebote/Auftragsbestätigungen");
}

TEST_F(ListTabTest, LockedFolderIsReportedAndTheGridComesBack)
{
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    ListTab tab = makeTab();
    tab.refresh();
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("\"OTHERPC\" blockiert den Ordner")) << messages.infos[0].toStdString();
    // Even when the locked folder stops the read, the grid is shown again.
    EXPECT_EQ(log.last(), "show");
}

TEST_F(ListTabTest, RefreshDoesNotNestAndGivesEverythingBackOnAnError)
{
    invoice("1", "R20240101001", "Alpha", "1,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    // The inner refresh runs while the outer one is reading and must return without reading, so
    // "read" appears once.
    onRead = [&] { tab.refresh(); };  // a second refresh while the first reads: ignored
    tab.refresh();
    EXPECT_EQ(log.count("read"), 1);

    log.clear();
    onRead = [] { throw ZError("Lesefehler"); };
    // The reader's exception leaves refresh, but the grid is shown again, the hour-glass depth is
    // back to 0 and the refreshing flag is cleared. Without that, the next refresh below would be
    // ignored.
    EXPECT_THROW(tab.refresh(), ZError);
    EXPECT_EQ(log.last(), "show");
    EXPECT_EQ(busy.depth, 0);
    EXPECT_FALSE(tab.refreshing());
    onRead = nullptr;
    log.clear();
    tab.refresh();  // the next refresh runs again
    EXPECT_EQ(log.count("read"), 1);
}

TEST_F(ListTabTest, FilterChangeWithoutMatchShowsOneEmptyRowOrInsertsARecord)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240102001", "Beta", "20,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    log.clear();

    filter = "beta";
    // A filter change only filters the rows already read. No hide, read or show is logged, just
    // the selection and the caption.
    tab.filterChanged();
    EXPECT_EQ(log, QStringList({"select 1", "caption"}));
    EXPECT_EQ(caption, "1 Rechnungen mit einem Nettowert von 20,00");

    // Runs twice: the empty row for "no match" is appended by the first pass and reused by the
    // second, so the count stays 4, with rows 1 and 2 hidden and row 3 shown at default height.
    for (int pass = 0; pass < 2; ++pass) {
        filter = "nichts";
        tab.filterChanged();
        ASSERT_EQ(grid.rowCount(), 4) << "one empty row is appended once";
        EXPECT_EQ(grid.currentRow(), 3);
        EXPECT_EQ(grid.rowHeight(3), grid.defaultRowHeight());
        EXPECT_TRUE(grid.isRowHidden(1));
        EXPECT_EQ(caption, "0 Rechnungen mit einem Nettowert von 0,00");
    }

    StringGrid customers;
    applyLayoutTitles(customers, RecordKind::Customer);
    customers.setRowTexts(1, {"Meier"});
    bool inserted = false;
    ListTab::Hooks h;
    h.filterText = [] { return QStringLiteral("nichts"); };
    h.insertRecord = [&] { inserted = true; };
    // For the customer list the same "no match" calls insertRecord instead of showing an empty
    // row.
    ListTab customerTab(listSpec(ListId::Customer), customers, h);
    customerTab.filterChanged();
    EXPECT_TRUE(inserted);
}

TEST_F(ListTabTest, FilterUsesTheStateFilterAndFilterColumn)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240102001", "Alphabet", "20,00", InvoiceStatePrinted | InvoiceStateFirstReminder);
    ListTab tab = makeTab();
    tab.refresh();
    // Only Alphabet has a reminder bit, so the caption counts its 20,00.
    tab.hooks().stateFilter = [](GridFilter& f) { f.statusMask = InvoiceStateFirstReminder | InvoiceStateSecondReminder; };
    tab.filterChanged();
    EXPECT_EQ(caption, "1 Rechnungen mit einem Nettowert von 20,00");
    tab.hooks().stateFilter = nullptr;
    filter = "alpha";
    // FilterColumn is global and reset right after. Alphabet also contains "alpha", yet only
    // Alpha's 10,00 is expected, so the filter column does not match it here.
    FilterColumn = ColInvoiceFirma;
    tab.filterChanged();
    FilterColumn = -1;
    EXPECT_EQ(caption, "1 Rechnungen mit einem Nettowert von 10,00");
}

// A refresh empties the filter and the state boxes: every record shows and is counted again, also
// the one that stood hidden at the top of the list (a whole read starts with fresh rows), and also
// when the folder lock is not had (the old rows show, since nothing filters them any more).
TEST_F(ListTabTest, RefreshShowsEveryRowThatTheStateFilterHid)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240102001", "Beta", "20,00", InvoiceStatePrinted);
    invoice("3", "R20240103001", "Gamma", "30,00", InvoiceStatePrinted | InvoiceStatePayed);
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "folder locked" : "folder free");
        // Each pass starts without the folder lock, since the second pass leaves one behind.
        QFile::remove(folder + QStringLiteral("BLOCKED.TXT"));
        ListTab tab = makeTab();
        tab.refresh();
        ASSERT_EQ(grid.cell(ColInvoiceFirma, 1), "Gamma");
        // Payed ticked and inverted: the paid invoice at the top is filtered out.
        tab.hooks().stateFilter = [](GridFilter& f) { f.statusMask = InvoiceStatePayed; f.invert = true; };
        tab.filterChanged();
        ASSERT_TRUE(grid.isRowHidden(1));
        ASSERT_EQ(caption, "2 Rechnungen mit einem Nettowert von 30,00");

        // The state box reset used by refresh now clears the state filter, as the form would.
        tab.hooks().resetStateFilter = [&tab] { tab.hooks().stateFilter = nullptr; };
        if (locked)
            tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
        // When locked, the read is refused after row 1 was emptied. Beta and Alpha in rows 2 and 3
        // stay, are shown unfiltered and are counted: 2 at 30,00, against 3 at 60,00 after a real
        // read.
        tab.refresh();
        for (int row = 1; row < grid.rowCount(); ++row)
            EXPECT_FALSE(grid.isRowHidden(row)) << "row " << row << " " << grid.cell(ColInvoiceFirma, row).toStdString();
        // Not read: row 1 was emptied for the read as always, the other old rows show and count.
        EXPECT_EQ(caption, locked ? "2 Rechnungen mit einem Nettowert von 30,00"
                                  : "3 Rechnungen mit einem Nettowert von 60,00");
    }
}

TEST_F(ListTabTest, NewRecordRowSkipsIdsWhoseFileExistsAndCreatesTheFile)
{
    invoice("3", "R20240101000", "Null", "10,00", InvoiceStatePrinted);
    invoice("4", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    // Written by another computer since the list was read.
    invoice("5", "R20240101002", "Fremd", "1,00", InvoiceStatePrinted);
    invoice("6", "R20240101003", "Fremd", "1,00", InvoiceStatePrinted);
    // Ids 5 and 6 were written after the read, so they are not in the grid. Only the file check
    // skips them, giving 7.
    const QString id = tab.newRecordRow();
    EXPECT_EQ(id, "7");
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.cell(ColInvoiceId, 3), "7");
    // The id is claimed by creating its file, and the folder lock taken for that is given back.
    EXPECT_TRUE(tmp.exists(rel("7.INI")));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    // The new row is still empty: a second new record reuses it and keeps its id... whose file now
    // exists, so the id moves on.
    EXPECT_EQ(tab.newRecordRow(), "8");
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(ColInvoiceId, 3), "8");
}

TEST_F(ListTabTest, NewRecordRowReusesTheEmptyRowThatTheFilterShowed)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    filter = "nichts";
    tab.filterChanged();
    ASSERT_EQ(grid.rowCount(), 3);
    ASSERT_TRUE(grid.cell(ColInvoiceId, 2).isEmpty());
    // With rows 0 to 2 the id starts at 3. No 3.INI exists, so the empty row shown by the filter
    // takes it.
    EXPECT_EQ(tab.newRecordRow(), "3");  // at least the row count
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(ColInvoiceId, 2), "3");
}

TEST_F(ListTabTest, NewRecordRowOnALockedFolderDropsTheRowAndWritesNothing)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240101002", "Beta", "10,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    log.clear();
    // Under another's folder lock no id is given. The appended row is removed again, selection
    // falls back to row 2, and one message is shown.
    EXPECT_EQ(tab.newRecordRow(), "");
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(column(ColInvoiceId), QStringList({"2", "1"}));
    EXPECT_EQ(log.last(), "select 2");
    EXPECT_FALSE(tmp.exists(rel("3.INI")));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("blockiert den Ordner"));
}

// A new record that its road could not complete goes again under the folder lock, but only what the
// road made: a file still empty or holding exactly what the road wrote, and an empty data folder of its
// id. A file holding anything else is another's work: it stays, and its row shows it.
TEST_F(ListTabTest, TakingBackANewRecordRemovesOnlyWhatItsRoadMade)
{
    // The content the creating step wrote; a file is taken back only if it is empty or holds
    // exactly these bytes.
    const QByteArray created = "[Data]\r\nCreateDate=17.05.2024 10:00:00\r\nFirma=Neu\r\n";
    const struct {
        const char* what;
        QByteArray inFile;    // the file's bytes at the take-back
        bool emptyDataFolder; // a data folder of the id, empty (else: none, or one holding a file)
        bool dataFolderWithFile;
        bool folderLocked;    // another computer holds the folder lock
        bool fileGoes;
    } cases[] = {
        {"still empty", "", false, false, false, true},
        {"the creation data only", created, true, false, false, true},
        {"another computer's record", "[Data]\r\nFirma=Fremd\r\n[TEdit]\r\nOrderNumber=R1\r\n", false, false,
         false, false},
        {"the creation data and more", created + "Netto=5,00\r\n", false, false, false, false},
        {"a data folder holding a file", created, false, true, false, true},
        {"folder locked", "", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh data folder, invoice 1 and a grid cut back to one empty
        // record row, so that newRecordRow gives id 2 every time.
        QDir(tmp.file("data")).removeRecursively();
        invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
        grid.setRowCount(2);
        grid.clearRow(1);
        messages.infos.clear();
        ListTab tab = makeTab();
        tab.refresh();
        const QString id = tab.newRecordRow();
        ASSERT_EQ(id, "2");
        // Replaces the file newRecordRow created with this case's content before the take-back.
        tmp.write(rel("2.INI"), c.inFile);
        if (c.emptyDataFolder)
            QDir().mkpath(tmp.file(rel("2")));
        if (c.dataFolderWithFile)
            tmp.write(rel("2/Aufmass.ini"), "[Lines]\r\nCount=1\r\n");
        if (c.folderLocked)
            tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));

        // The result is false only when the folder lock cannot be had. No case shows a message,
        // the locked one included.
        EXPECT_EQ(tab.takeBackNewRecord(id, created, 0), !c.folderLocked);
        EXPECT_EQ(tmp.exists(rel("2.INI")), !c.fileGoes);
        if (!c.fileGoes) {
            EXPECT_EQ(tmp.read(rel("2.INI")), c.inFile);
        }
        // An empty data folder of the id is removed; one holding a file stays, even when the
        // record file goes.
        EXPECT_EQ(tmp.exists(rel("2")), c.dataFolderWithFile);
        // When the file goes, and also under the folder lock, the new row leaves the grid. A kept
        // file is read into its row instead, so the row shows that record's data.
        if (c.fileGoes || c.folderLocked) {
            EXPECT_EQ(column(ColInvoiceId), QStringList{"1"});
            EXPECT_EQ(caption, "1 Rechnungen mit einem Nettowert von 10,00");
        } else {
            EXPECT_EQ(column(ColInvoiceId), QStringList({"1", "2"}));
            EXPECT_FALSE(grid.cell(ColInvoiceFirma, 2).isEmpty());  // read again: the record as it is
        }
        EXPECT_TRUE(tmp.exists(rel("BLOCKED.TXT")) == c.folderLocked);
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
    }
}

// The caption follows every add, save and delete of its list, without a refresh.
TEST_F(ListTabTest, CaptionFollowsNewSavedAndDeletedRecords)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    ASSERT_EQ(caption, "1 Rechnungen mit einem Nettowert von 10,00");

    const QString id = tab.newRecordRow();  // a new invoice, saved by the editor
    ASSERT_EQ(id, "2");
    // Stands in for the editor's save of the new record; rereading the current row then counts it.
    invoice(id, "R20240101002", "Beta", "20,00", InvoiceStatePrinted);
    ASSERT_TRUE(tab.rereadCurrentRecord());
    EXPECT_EQ(caption, "2 Rechnungen mit einem Nettowert von 30,00");

    invoice(id, "R20240101002", "Beta", "25,50", InvoiceStatePrinted);  // saved again
    ASSERT_TRUE(tab.rereadCurrentRecord());
    EXPECT_EQ(caption, "2 Rechnungen mit einem Nettowert von 35,50");

    // Deleting removes the file and subtracts the record from the caption without a refresh.
    tab.deleteCurrentRecord(id);
    EXPECT_FALSE(tmp.exists(rel("2.INI")));
    EXPECT_EQ(caption, "1 Rechnungen mit einem Nettowert von 10,00");

    caption.clear();
    // With one record left, deleting it empties row 1 instead of removing it, and the caption
    // falls to 0.
    tab.deleteCurrentRecord(grid.cell(ColInvoiceId, grid.currentRow()));  // the last one: row 1 emptied
    EXPECT_EQ(caption, "0 Rechnungen mit einem Nettowert von 0,00");
}

// A record added to a list that was never read (the invoices tab not shown yet, a new invoice from
// the customers tab) joins the records already there: the caption counts them all.
TEST_F(ListTabTest, NewRecordInAListNeverReadCountsTheRecordsThere)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240101002", "Beta", "20,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    // The grid was never read, yet newRecordRow skips ids 1 and 2 because their files exist.
    ASSERT_TRUE(gridNotLoaded(grid));
    const QString id = tab.newRecordRow();
    EXPECT_EQ(id, "3");
    invoice(id, "R20240101003", "Gamma", "30,00", InvoiceStatePrinted);
    ASSERT_TRUE(tab.rereadCurrentRecord());
    EXPECT_EQ(caption, "3 Rechnungen mit einem Nettowert von 60,00");
    // Title row, the two records already in the folder and the new one: the never-read list was
    // read in along with the new record.
    EXPECT_EQ(grid.rowCount(), 4);
}

TEST_F(ListTabTest, RereadReplacesOnlyTheCurrentRow)
{
    invoice("1", "R20240101001", "Alpha", "10,00", InvoiceStatePrinted);
    invoice("2", "R20240102001", "Beta", "20,00", InvoiceStatePrinted);
    ListTab tab = makeTab();
    tab.refresh();
    // Sorting decides where id 2 sits, so the test finds its row; 3 - row is the other record row.
    const int row = grid.cell(ColInvoiceId, 1) == "2" ? 1 : 2;
    grid.setCurrentRow(row);
    invoice("2", "R20240102001", "Beta neu", "25,00", InvoiceStatePrinted | InvoiceStatePayed);
    EXPECT_TRUE(tab.rereadCurrentRecord());
    EXPECT_EQ(grid.cell(ColInvoiceFirma, row), "Beta neu");
    EXPECT_EQ(grid.cell(ColInvoiceFirma, 3 - row), "Alpha");
    // Only the one record's file is read, and the caption is updated after it.
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"read 2.INI", "caption"}));

    // A folder lock held by another makes the reread fail with one message.
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    EXPECT_FALSE(tab.rereadCurrentRecord());
    EXPECT_EQ(messages.infos.size(), 1);
}

TEST_F(ListTabTest, DropRowEmptiesTheLastRecordRowOrDeletesTheCurrentOne)
{
    ListTab tab = makeTab();
    grid.setRowCount(4);
    // The grid is filled by hand without a read; only the id column matters for dropping.
    for (int r = 1; r < 4; ++r)
        grid.setCell(ColInvoiceId, r, QString::number(r));
    grid.setCurrentRow(2);
    // The current row 2 is deleted, and selection stays on row 2, which now holds id 3.
    tab.dropCurrentRow();
    EXPECT_EQ(column(ColInvoiceId), QStringList({"1", "3"}));
    EXPECT_EQ(log.last(), "select 2");
    tab.dropCurrentRow();
    EXPECT_EQ(grid.rowCount(), 2);
    // Only one record row is left: it is emptied instead of deleted, so the grid keeps its title
    // row and one empty row.
    tab.dropCurrentRow();
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(ColInvoiceId, 1), "");
}

TEST_F(ListTabTest, RecordLockBracketGivesTheLockBackOnEveryPath)
{
    QDir().mkpath(folder);
    ListTab tab = makeTab();
    bool ran = false;
    // The record lock file exists only while the work runs and is gone once withRecordLock returns
    // true.
    EXPECT_TRUE(tab.withRecordLock("5", [&] {
        ran = true;
        EXPECT_TRUE(tmp.exists(rel("5.BLK")));
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));

    // A throwing work still has its record lock removed, and no folder lock is left behind.
    EXPECT_THROW(tab.withRecordLock("5", [] { throw ZError("Fehler beim Speichern"); }), ZError);
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    // Held by another computer: the work does not run, the lock stays.
    tmp.write(rel("5.BLK"), lockText("OTHERPC", clock.now()));
    ran = false;
    // Another computer's record lock is left in place; the work is skipped and one "blocks the
    // file" message appears.
    EXPECT_FALSE(tab.withRecordLock("5", [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(tmp.exists(rel("5.BLK")));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("blockiert die Datei")) << messages.infos[0].toStdString();

    // The folder locked by another while the work ran: our own record lock is given back all the same,
    // and the other's folder lock stays.
    ASSERT_TRUE(QFile::remove(folder + "5.BLK"));
    // The work creates another's folder lock. The call still succeeds without a message, removes
    // only its own 5.BLK and leaves BLOCKED.TXT byte for byte.
    EXPECT_TRUE(tab.withRecordLock("5", [&] { tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now())); }));
    EXPECT_EQ(messages.infos.size(), 1);
    EXPECT_FALSE(tmp.exists(rel("5.BLK")));
    EXPECT_EQ(tmp.read(rel("BLOCKED.TXT")), lockText("OTHERPC", clock.now()));

    // The folder locked: the work does not run either.
    EXPECT_FALSE(tab.withRecordLock("6", [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(tmp.exists(rel("6.BLK")));
    EXPECT_EQ(messages.infos.size(), 2);
}
