/*
 * Exercises the measuring actions against a temporary store. Each test drives newMeasurement,
 * reopen or deleteMeasurement through a list tab over a grid. A sibling-program environment
 * records how the external measuring program was called and plays back a script of its answer
 * (Action, Lines, DeleteRecord). The fixture wires the tab and the actions to itself through
 * hooks, so a test can switch the create and delete rights, pick the current customer row, queue
 * answers to questions and run code whenever the list asks for its folder. Assertions then read
 * the record INI files, the grid cells, the lock files in the measuring folder and the collected
 * messages.
 */
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/lists/ListTabs.h"
#include "core/measurements/MeasuringActions.h"
#include "support/SiblingTestEnvironment.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

using namespace measurements;
using testsupport::SiblingEnvironment;

// Lets googletest show QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Members are built in declaration order (sib from tmp, then both grids, then tab over grid, then
// actions over tab), which the constructor's initialiser list relies on.
class MeasuringActionsTest : public StoreFixture {
protected:
    MeasuringActionsTest()
        : sib(tmp), tab(lists::listSpec(lists::ListId::Measuring), grid, tabHooks()), actions(tab, actionHooks())
    {
        // Set before any folder is computed, so the measuring folder and the local path passed to
        // the program both lie under tmp.
        appState().localSysDataPath = tmp.path() + QStringLiteral("local/");
        mfolder = currentRecordFolder(RecordKind::Measuring);
        QDir().mkpath(mfolder);
        applyLayoutTitles(grid, RecordKind::Measuring);
        applyLayoutTitles(customers, RecordKind::Customer);
        // Row 1 holds the one customer; the measuring grid itself starts with two rows, the count
        // the tests find again when nothing was created or everything was deleted.
        customers.setRowCount(2);
        // The last field, "7", comes back as the measurement's customer id, and the salutation is
        // copied into the new record as well.
        customers.setRowTexts(1, {"Holzbau Ernst", "Eva Ernst", "Herr Lang", "Hauptstr. 1", "", "Kiel", "D",
                                  "eva@ernst.de", "0431 1", "Sehr geehrte Frau Ernst,", "0", "0", "", "", "7"});
        customers.setCurrentRow(1);
    }
    lists::ListTab::Hooks tabHooks()
    {
        lists::ListTab::Hooks h;
        h.afterSelection = [this](int row) { selections << row; };
        // Runs onFolder before answering, so a test can change the disk exactly when the list asks
        // for its folder, for example after the new record was written.
        h.folder = [this] {
            if (onFolder)
                onFolder();
            return currentRecordFolder(RecordKind::Measuring);
        };
        return h;
    }
    MeasuringActions::Hooks actionHooks()
    {
        MeasuringActions::Hooks h;
        // The customer line is fixed text, and it appears inside the question that
        // newMeasurement(true) asks.
        h.customerGrid = [this] { return &customers; };
        h.currentCustomerLine = [] { return QStringLiteral("Holzbau Ernst, Eva Ernst, Kiel"); };
        h.showCustomers = [this] { customersShown = true; };
        h.canCreate = [this] { return mayCreate; };
        h.canDelete = [this] { return mayDelete; };
        return h;
    }
    // A negative row means the grid's current row.
    QString cell(int col, int row = -1) const { return grid.cell(col, row < 0 ? grid.currentRow() : row); }
    QString recordValue(const QString& id, const char* section, const char* key) const
    {
        // The default marker tells a missing key apart from an empty value.
        return IniFile(mfolder + id + ".INI").readString(section, key, "<fehlt>");
    }
    // The program answers OK with one line; Wand 4 × 2,5 gives the "Wand: 10,00 m²" remark that
    // the first test checks.
    void okScript() { sib.measuringScript("Action=OK\r\nLines=1\r\nLine1=Wand|4|2,5||\r\n"); }
    // A .BLK file named after the record id is that record's lock; after each action none may be
    // left behind.
    bool lockLeft(const QString& id) const { return QFile::exists(mfolder + id + ".BLK"); }

    SiblingEnvironment sib;
    StringGrid grid, customers;
    lists::ListTab tab;
    MeasuringActions actions;
    QString mfolder;
    QList<int> selections;
    std::function<void()> onFolder;  // runs whenever the list asks for its folder
    bool customersShown = false, mayCreate = true, mayDelete = true;
};

} // namespace

TEST_F(MeasuringActionsTest, TwoNewMeasurementsGetNumbersAddressAndTheProgramsArguments)
{
    okScript();
    // With true, each call asks whether to use the current customer, and both questions get Yes.
    messages.answers = {ui::mrYes, ui::mrYes};
    actions.newMeasurement(true);
    actions.newMeasurement(true);
    ASSERT_EQ(messages.questions.size(), 2);
    EXPECT_EQ(messages.questions[0], "Soll mit dem aktuellen Kunden (Holzbau Ernst, Eva Ernst, Kiel) ein Aufmaß erstellt werden?");
    // The first record fills the empty row 1 and the second adds row 2; the two order numbers
    // differ only in their running suffix, 001 then 002.
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(cell(ColMeasuringOrderNumber, 1), "M20240517001");
    EXPECT_EQ(cell(ColMeasuringOrderNumber, 2), "M20240517002");
    EXPECT_EQ(cell(ColMeasuringId, 1), "1");
    EXPECT_EQ(cell(ColMeasuringId, 2), "2");
    EXPECT_EQ(cell(ColMeasuringFirma, 2), "Holzbau Ernst");
    EXPECT_EQ(cell(ColMeasuringSalutation, 2), "Sehr geehrte Frau Ernst,");
    EXPECT_EQ(cell(ColMeasuringCustomerID, 2), "7");
    EXPECT_EQ(cell(ColMeasuringCreateDate, 2), "17.05.2024 10:00:00");
    EXPECT_TRUE(cell(ColMeasuringRemark, 2).contains("Wand: 10,00 m²")) << cell(ColMeasuringRemark, 2).toStdString();
    const QString local = appState().localSysDataPath + "Firma/";
    // Each call passes the measuring folder, the local company folder and the record id,
    // tab-separated as the sibling environment records them.
    EXPECT_EQ(sib.measuringCalls(), QStringList({"DOMEASURING\t" + mfolder + "\t" + local + "\t1",
                                                 "DOMEASURING\t" + mfolder + "\t" + local + "\t2"}));
    // The record lock is held only while the program runs.
    EXPECT_FALSE(lockLeft("1"));
    EXPECT_FALSE(lockLeft("2"));
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.all.join('|').toStdString();
}

// Another computer holds the folder lock right after the new record was made, and numbers a
// measurement of its own before giving the lock back: the new measurement's number is drawn under the
// lock it then gets, so the two never share a number.
TEST_F(MeasuringActionsTest, NumberIsDrawnUnderTheFolderLockSoNoOtherComputerHasItToo)
{
    okScript();
    bool planted = false, numbered = false;
    // Fires once, on the first folder request after 1.INI exists, and plants a fresh foreign
    // folder lock stamped with the current clock.
    onFolder = [&] {
        if (planted || !QFile::exists(mfolder + "1.INI"))
            return;
        planted = true;
        tmp.write("data/DataBase/Firma/Measuring/BLOCKED.TXT", lockText("ANDERER", clock.now()));
    };
    // When the lock wait finds that file, the other computer's record 50 takes suffix 001 and the
    // lock is removed, so the wait ends.
    setLockFoundHook([&](const QString& path) {
        if (numbered || !path.endsWith("BLOCKED.TXT"))
            return;
        numbered = true;
        tmp.write("data/DataBase/Firma/Measuring/50.INI",
                  "[Data]\r\nCreateDate=17.05.2024 09:59:00\r\n[TEdit]\r\nOrderNumber=M20240517001\r\n");
        QFile::remove(mfolder + "BLOCKED.TXT");
    });
    // The guard clears the lock hook even when an ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { setLockFoundHook({}); });
    actions.newMeasurement(false);
    ASSERT_TRUE(planted && numbered);
    // Drawn under the lock, the new record skips past record 50's number.
    EXPECT_EQ(recordValue("1", "TEdit", "OrderNumber"), "M20240517002");
    EXPECT_EQ(cell(ColMeasuringOrderNumber, 1), "M20240517002");
}

TEST_F(MeasuringActionsTest, NoCustomerNoConsentOrNoRightStartsNothing)
{
    // An empty customer id counts as no customer: an info message appears and the customer list is
    // shown.
    customers.setCell(ColCustomerId, 1, "");
    actions.newMeasurement(true);
    EXPECT_EQ(messages.infos, QStringList({"Es wurde noch kein Kunde ausgewählt!"}));
    EXPECT_TRUE(customersShown);

    customers.setCell(ColCustomerId, 1, "7");
    // First the question is answered No; then the create right is taken away, so neither a plain
    // newMeasurement nor reopen on the empty row may create anything.
    messages.answers = {ui::mrNo};
    actions.newMeasurement(true);
    mayCreate = false;
    actions.newMeasurement(false);
    actions.reopen();  // an empty row would start a new one
    EXPECT_TRUE(sib.measuringCalls().isEmpty());
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(QDir(mfolder).entryList({"*.INI"}).isEmpty());
}

TEST_F(MeasuringActionsTest, NewIdSkipsAStaleDataFolderAndAnEmptiedRecordLosesItsRow)
{
    // A data folder named 1 with no record file still makes id 1 taken.
    QDir().mkpath(mfolder + "1");
    tmp.write("data/DataBase/Firma/Measuring/1/Aufmass.ini", "[Lines]\r\nCount=1\r\n");
    // The program cancels and asks for the record to be deleted.
    sib.measuringScript("Action=Cancel\r\nDeleteRecord=1\r\n");
    actions.newMeasurement(false);
    // The fourth tab-separated field of the first call is the id, here 2.
    EXPECT_EQ(sib.measuringCalls().value(0).section('\t', 3), "2");
    // The program removed the record: the row goes again.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(cell(ColMeasuringId, 1).isEmpty());
    EXPECT_FALSE(lockLeft("2"));
}

TEST_F(MeasuringActionsTest, ReopenWritesTheRowBackOnlyWhenTheProgramSucceeded)
{
    okScript();
    actions.newMeasurement(false);
    ASSERT_EQ(cell(ColMeasuringId), "1");
    // The LastChanged written at creation is the baseline for the reopens that follow.
    const QString created = recordValue("1", "Data", "LastChanged");

    // Exit 1: nothing is written back, the row is read again.
    clock.set(QDateTime(QDate(2024, 5, 18), QTime(9, 30)));
    sib.measuringScript("Action=Cancel\r\n");
    actions.reopen();
    EXPECT_EQ(recordValue("1", "Data", "LastChanged"), created);
    // A killed program leaves the record just as a cancelled one does.
    sib.measuringScript("Action=Kill\r\n");
    actions.reopen();
    EXPECT_EQ(recordValue("1", "Data", "LastChanged"), created);

    // Exit 0: LastChanged now, the program's remark kept and shown.
    sib.measuringScript("Action=OK\r\nLines=2\r\nLine1=Boden|3|3||\r\nLine2=Sockel|12||| \r\n");
    actions.reopen();
    EXPECT_EQ(recordValue("1", "Data", "LastChanged"), "18.05.2024 09:30:00");
    EXPECT_EQ(cell(ColMeasuringLastChanged), "18.05.2024 09:30:00");
    EXPECT_TRUE(cell(ColMeasuringRemark).contains("Boden: 9,00 m²"));
    // The rewrite keeps the order number and the create date made on creation.
    EXPECT_EQ(cell(ColMeasuringOrderNumber), "M20240517001");
    EXPECT_EQ(cell(ColMeasuringCreateDate), "17.05.2024 10:00:00");
    // One call for the creation and three for the reopens.
    EXPECT_EQ(sib.measuringCalls().size(), 4);
    EXPECT_FALSE(lockLeft("1"));
}

TEST_F(MeasuringActionsTest, ReopenOnAnEmptyRowStartsANewMeasurementWithoutAsking)
{
    okScript();
    // The current row is the empty row 1, so reopen creates a record without asking about the
    // customer.
    actions.reopen();
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(cell(ColMeasuringOrderNumber), "M20240517001");
}

TEST_F(MeasuringActionsTest, MissingProgramGivesItsErrorAndTheLockBack)
{
    // No program exists there; the error must name the program's expected path inside that folder.
    siblings::setSiblingFolder(tmp.path() + "nirgends");
    try {
        actions.newMeasurement(false);
        FAIL() << "no error";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains(tmp.path() + "nirgends/Zolmar64Measuring")) << e.text().toStdString();
    }
    // The thrown error still gives the record lock back.
    EXPECT_FALSE(lockLeft("1"));
    // The record is written and stays.
    EXPECT_EQ(recordValue("1", "TEdit", "OrderNumber"), "M20240517001");
}

TEST_F(MeasuringActionsTest, ALockedNewRecordStaysWrittenAndShownButIsNotOpened)
{
    // Another computer holds a lock of the id the new measurement gets.
    tmp.write("data/DataBase/Firma/Measuring/1.BLK", lockText("ANDERER", clock.now()));
    okScript();
    actions.newMeasurement(false);
    // The program is not started and the foreign lock file keeps its content.
    EXPECT_TRUE(sib.measuringCalls().isEmpty());
    EXPECT_EQ(recordValue("1", "TEdit", "OrderNumber"), "M20240517001");
    EXPECT_EQ(cell(ColMeasuringOrderNumber), "M20240517001");
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Measuring/1.BLK"), lockText("ANDERER", clock.now()));
    EXPECT_FALSE(messages.all.isEmpty());  // the record-lock message
}

TEST_F(MeasuringActionsTest, DeleteRemovesRecordAndDataFolderButNeverThroughALink)
{
    okScript();
    actions.newMeasurement(false);
    actions.newMeasurement(false);
    actions.newMeasurement(false);
    ASSERT_EQ(grid.rowCount(), 4);
    // Outside the measurement folder: must survive.
    tmp.write("aussen/wichtig.txt", "bleibt");
    // Links inside data folder 2 point at a folder and a file outside the measuring folder;
    // deleting must remove the links but not their targets.
    QFile::link(tmp.file("aussen"), mfolder + "2/verweis");
    QFile::link(tmp.file("aussen/wichtig.txt"), mfolder + "2/datei-verweis");
    // Record 3 has no data folder at all, and its deletion must still succeed.
    QDir(mfolder + "3").removeRecursively();

    const struct {
        int row;
        const char* id;
    } rows[] = {{1, "1"}, {1, "2"}, {1, "3"}};
    for (const auto& r : rows) {
        grid.setCurrentRow(r.row);
        ASSERT_EQ(cell(ColMeasuringId), r.id);
        messages.answers = {ui::mrYes};
        actions.deleteMeasurement();
        EXPECT_FALSE(QFile::exists(mfolder + QString(r.id) + ".INI")) << r.id;
        EXPECT_FALSE(QFileInfo::exists(mfolder + QString(r.id))) << r.id;
        EXPECT_FALSE(lockLeft(r.id));
    }
    EXPECT_EQ(tmp.read("aussen/wichtig.txt"), "bleibt");
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.all.join('|').toStdString();
    // Back to the starting two rows.
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(MeasuringActionsTest, DeleteAsksAndHonoursRightsAndForeignLocks)
{
    okScript();
    actions.newMeasurement(false);
    // The No answer cancels the first deletion; with the right taken away, the second does not
    // delete either.
    messages.answers = {ui::mrNo};
    actions.deleteMeasurement();
    mayDelete = false;
    actions.deleteMeasurement();
    EXPECT_TRUE(QFile::exists(mfolder + "1.INI"));
    mayDelete = true;
    // Another computer works on the record: its lock message, nothing deleted.
    tmp.write("data/DataBase/Firma/Measuring/1.BLK", lockText("ANDERER", clock.now()));
    // Yes confirms the deletion, and No is queued for the lock message that follows.
    messages.answers = {ui::mrYes, ui::mrNo};
    actions.deleteMeasurement();
    EXPECT_TRUE(QFile::exists(mfolder + "1.INI"));
    EXPECT_TRUE(QFileInfo(mfolder + "1").isDir());
}

// Ids that are not digits, "..", and the empty id are refused; an absent folder gives NoFolder; a
// link named 6 counts as Removed while its outside target survives.
TEST(MeasurementDataFolder, RemovalIsOnlyForDigitIdsAndOnlyInsideTheFolder)
{
    testsupport::TempFolder tmp;
    const QString m = tmp.file("Measuring/");
    tmp.write("Measuring/abc/x.txt", "x");
    tmp.write("Measuring/5/x.txt", "x");
    tmp.write("ziel/y.txt", "y");
    QFile::link(tmp.file("ziel"), m + "6");
    EXPECT_EQ(RemoveMeasurementDataFolder(m, "abc"), DataFolderRemoval::Refused);
    EXPECT_EQ(RemoveMeasurementDataFolder(m, ".."), DataFolderRemoval::Refused);
    EXPECT_EQ(RemoveMeasurementDataFolder(m, ""), DataFolderRemoval::Refused);
    EXPECT_EQ(RemoveMeasurementDataFolder(m, "4"), DataFolderRemoval::NoFolder);
    EXPECT_EQ(RemoveMeasurementDataFolder(m, "5"), DataFolderRemoval::Removed);
    EXPECT_EQ(RemoveMeasurementDataFolder(m, "6"), DataFolderRemoval::Removed);
    EXPECT_TRUE(tmp.exists("Measuring/abc/x.txt"));
    EXPECT_TRUE(tmp.exists("ziel/y.txt"));
}
