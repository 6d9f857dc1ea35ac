/*
 * Tests CustomerEditor against an in-memory FakeStore and scripted message boxes, with the app
 * clock fixed so that save stamps are predictable. The fixture fills a StringGrid with customers
 * from row 1 on, below the layout titles. Each test moves the current row, edits a copy of that
 * row's values and calls saveOnLeave or deleteCurrent. The outcome is checked through the returned
 * enum, the calls and files the fake store recorded, the messages shown and the grid itself.
 * saveOnLeave updates the value list it is given in place, so a test can reuse the same list
 * across several leaves.
 */
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/customers/CustomerEditing.h"
#include "core/customers/CustomerFields.h"
#include "core/store/GridLayouts.h"
#include "support/TestSupport.h"
#include "support/CustomerFakes.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace customerfakes;

namespace {


class CustomerEditorTest : public ::testing::Test {
protected:
    // The fixed clock is installed as the app clock before anything reads the time. The mail check
    // is replaced by a plain '@' test, so the mail cases do not depend on the real validator.
    CustomerEditorTest() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15)))
    {
        setAppClock(&clock);
        applyLayoutTitles(grid, RecordKind::Customer);
        editor.isValidMailAddress = [](const QString& a) { return a.contains('@'); };
    }
    // Resets the app clock, so no later test sees this fixture's clock after it is destroyed.
    ~CustomerEditorTest() override { setAppClock(nullptr); }

    // Rows with ids; every other column filled from the id.
    void fillRows(std::initializer_list<const char*> ids)
    {
        // One more row than ids, because the customers start in row 1.
        grid.setRowCount(int(ids.size()) + 1);
        int r = 1;
        for (const char* id : ids) {
            for (int c = 0; c < ColCustomerStatus; ++c)
                grid.setCell(c, r, QString("%1-%2").arg(id).arg(c));
            grid.setCell(ColCustomerEMail, r, QString("k%1@firma.de").arg(id));
            grid.setCell(ColCustomerStatus, r, "0");
            grid.setCell(ColCustomerKind, r, "1");
            // The remark is kept in its escaped cell form, with CR and LF written as <#13><#10>.
            grid.setCell(ColCustomerRemark, r, "a<#13><#10>b");
            grid.setCell(ColCustomerLastChanged, r, "01.02.2024 08:00:00");
            grid.setCell(ColCustomerId, r, id);
            ++r;
        }
    }

    FixedClock clock;
    testsupport::ScriptedMessages messages;
    StringGrid grid;
    FakeStore store;
    // Declared after grid and store, which it is built from; members are constructed in
    // declaration order.
    CustomerEditor editor{grid, store};
};

} // namespace

TEST_F(CustomerEditorTest, LeavingWithNothingChangedWritesNothing)
{
    fillRows({"3", "8"});
    grid.setCurrentRow(2);
    QStringList v = customerRowValues(grid, 2);
    // The second argument true says the mail edit is being left. The address contains '@', so even
    // that check stays silent.
    EXPECT_EQ(editor.saveOnLeave(v, true), CustomerEditor::SaveResult::Unchanged);
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(CustomerEditorTest, AChangedKindWritesTheWholeRecordWithANewStamp)
{
    fillRows({"3", "8"});
    grid.setCurrentRow(2);
    QStringList v = customerRowValues(grid, 2);
    // Only Kind differs from the stored row, yet the whole record is written.
    v[ColCustomerKind] = "2";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    EXPECT_EQ(store.calls, QStringList{"write 8"});
    // saveOnLeave stamped the caller's list in place with the fixed clock, in the form
    // day.month.year hours:minutes:seconds.
    EXPECT_EQ(v[ColCustomerLastChanged], "17.05.2024 10:30:15");
    EXPECT_EQ(store.files["8"], v);
    // The grid row takes the stamped values as well, and an existing record keeps its id 8.
    EXPECT_EQ(customerRowValues(grid, 2), v);
    EXPECT_EQ(grid.cell(ColCustomerId, 2), "8");
}

// The empty list: leaving a field with all fields empty writes record "1" with Status and Kind "0".
TEST_F(CustomerEditorTest, FirstCustomerOfAnEmptyListBecomesRecordOne)
{
    // No rows were filled, so every value of row 1 is empty except the two set below.
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerStatus] = "0";
    v[ColCustomerKind] = "0";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    // With no known records the new id starts at 1. A new record goes through writeNew, not write.
    EXPECT_EQ(store.calls, QStringList{"writeNew 1"});
    EXPECT_EQ(grid.cell(ColCustomerId, 1), "1");
    EXPECT_EQ(store.files["1"][ColCustomerStatus], "0");
}

// A list that could not be read shows no customers; record "1" may still exist and is not overwritten.
TEST_F(CustomerEditorTest, NewRecordIdIsRaisedWhileItsFileExists)
{
    // The store already holds files 1 and 2 although the grid lists no customer, as after a failed
    // read.
    store.files["1"] = QStringList{"alt"};
    store.files["2"] = QStringList{"alt"};
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerFirma] = "Neu";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    // The new id is raised past every existing file: 1 and 2 are taken, so the record gets 3.
    EXPECT_EQ(grid.cell(ColCustomerId, 1), "3");
    EXPECT_EQ(store.files["1"], QStringList{"alt"});
    EXPECT_EQ(store.files["3"][ColCustomerFirma], "Neu");

    // An inserted row whose id another computer has taken since the list was read.
    grid.setRowCount(3);
    grid.setCurrentRow(2);
    grid.setCell(ColCustomerId, 2, "4");
    // Marks the current row as a new record, so its first save creates a file instead of updating
    // one.
    editor.noteNewCurrentRow();
    store.files["4"] = QStringList{"fremd"};
    v = customerRowValues(grid, 2);
    v[ColCustomerName] = "Zweiter";
    // Id 4 is taken by the file added after noteNewCurrentRow, so the save moves on to 5 and
    // leaves the file of 4 alone.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    EXPECT_EQ(grid.cell(ColCustomerId, 2), "5");
    EXPECT_EQ(store.files["4"], QStringList{"fremd"});
    // Written once, the row is an existing record: later saves update it in place.
    v[ColCustomerName] = "Zweite";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    EXPECT_EQ(store.calls.last(), "write 5");
}

TEST_F(CustomerEditorTest, WithoutAnIdOnALaterRowNothingIsWritten)
{
    // The empty entry gives row 2 an empty id.
    fillRows({"3", ""});
    grid.setCurrentRow(2);
    const QStringList before = customerRowValues(grid, 2);
    QStringList v = before;
    v[ColCustomerCity] = "Ulm";
    // A row without an id is not treated as a new record. The save returns NoId and shows one
    // info.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::NoId);
    EXPECT_EQ(messages.infos, QStringList{"Interner Fehler - Keine ID gefunden!!"});
    EXPECT_TRUE(store.calls.isEmpty());
    // The grid row keeps its old values, so the edit is not put into the grid.
    EXPECT_EQ(customerRowValues(grid, 2), before);
}

// A save that met the folder lock keeps the values in the row and is tried again at the next leave.
TEST_F(CustomerEditorTest, AFailedSaveIsWrittenAgainAtTheNextLeave)
{
    fillRows({"3"});
    // While locked, the fake refuses every write.
    store.locked = true;
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerCity] = "Ulm";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::NotSaved);
    // The fake records each lock message as the folder and the worker joined by '|'.
    EXPECT_EQ(store.lockMessages, QStringList{"/daten/DataBase/Standard/Customer/|PC2"});
    EXPECT_EQ(grid.cell(ColCustomerCity, 1), "Ulm");
    // The id stays marked unsaved. This mark forces a write at the next leave even when nothing
    // has changed.
    EXPECT_TRUE(editor.isUnsaved("3"));
    // Not stored, so no new "Letzte Änderung"; and leaving the next field says it no more.
    EXPECT_EQ(v[ColCustomerLastChanged], "01.02.2024 08:00:00");
    EXPECT_EQ(grid.cell(ColCustomerLastChanged, 1), "01.02.2024 08:00:00");
    v[ColCustomerCountry] = "Deutschland";
    // The second attempt also meets the lock and returns NotSaved, but no second lock message is
    // shown.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::NotSaved);
    EXPECT_EQ(store.lockMessages.size(), 1);

    store.locked = false;
    QStringList same = customerRowValues(grid, 1);
    // These values equal the grid row, so only the unsaved mark makes this leave write.
    EXPECT_EQ(editor.saveOnLeave(same, false), CustomerEditor::SaveResult::Saved);
    EXPECT_EQ(store.files["3"][ColCustomerCity], "Ulm");
    EXPECT_FALSE(editor.isUnsaved("3"));
    same = customerRowValues(grid, 1);
    EXPECT_EQ(editor.saveOnLeave(same, false), CustomerEditor::SaveResult::Unchanged);
    // Three writes in all: the two refused attempts and the one that succeeded. The last leave
    // wrote nothing.
    EXPECT_EQ(store.calls, (QStringList{"write 3", "write 3", "write 3"}));
    // Only the successful write stamped the row.
    EXPECT_EQ(grid.cell(ColCustomerLastChanged, 1), "17.05.2024 10:30:15");
}

// A new row whose first save met the folder lock was never stored: it is not shown as a customer (its row
// goes), and the user reads so in the one window of the lock's message.
TEST_F(CustomerEditorTest, ANewRowWhoseFirstSaveFailedGoesAgain)
{
    fillRows({"3"});
    grid.setRowCount(3);
    grid.setCurrentRow(2);
    grid.setCell(ColCustomerId, 2, "4");
    // Row 2 is marked as a new record with id 4, as an inserted row would be.
    editor.noteNewCurrentRow();
    store.locked = true;
    QStringList v = customerRowValues(grid, 2);
    v[ColCustomerFirma] = "Neu";
    // A failed first save of a new row reports NotCreated rather than NotSaved.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::NotCreated);
    EXPECT_EQ(store.calls, QStringList{"writeNew 4"});
    // The row was removed, leaving customer 3 in row 1.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(ColCustomerId, 1), "3");
    // Id 4 is no longer marked new, so nothing later treats it as pending.
    EXPECT_FALSE(editor.isNewRecord("4"));
    // The explanation is placed in front of the lock message, so no separate info box is needed.
    EXPECT_EQ(store.lockMessages, QStringList{"Der neue Kunde wurde nicht angelegt. Die Eingaben sind nicht "
                                              "gespeichert.|/daten/DataBase/Standard/Customer/|PC2"});
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(CustomerEditorTest, MailAddressIsCheckedOnlyWhenTheMailEditIsLeft)
{
    fillRows({"3"});
    QStringList v = customerRowValues(grid, 1);
    // The blanks around the address are kept. The '@' check would fail, but false as the second
    // argument skips it.
    v[ColCustomerEMail] = " kein-at ";
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    EXPECT_TRUE(messages.infos.isEmpty());
    v[ColCustomerEMail] = " noch-kein-at ";
    // Leaving the mail edit checks the address and shows one info, and the record is still saved.
    EXPECT_EQ(editor.saveOnLeave(v, true), CustomerEditor::SaveResult::Saved);
    EXPECT_EQ(messages.infos, QStringList{"Die E-Mail-Adresse scheint ungültig zu sein!"});
    EXPECT_EQ(store.files["3"][ColCustomerEMail], " noch-kein-at ");  // stored as typed
    // Unchanged, but the address is still checked when its edit is left; blanks alone are not.
    EXPECT_EQ(editor.saveOnLeave(v, true), CustomerEditor::SaveResult::Unchanged);
    EXPECT_EQ(messages.infos.size(), 2);
    v[ColCustomerEMail] = "   ";
    editor.saveOnLeave(v, true);
    EXPECT_EQ(messages.infos.size(), 2);
}

TEST_F(CustomerEditorTest, DeleteDoesNothingWithoutIdOnAHiddenRowOrWithoutConsent)
{
    FakeLinks links;
    // Row 2 has no id, and row 3 holds customer 9.
    fillRows({"3", "", "9"});
    grid.setCurrentRow(2);
    // Without an id there is nothing to delete, and no question is asked.
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Nothing);
    grid.setCurrentRow(3);
    // A row height of 0 hides row 3, and a hidden row is not deleted either.
    grid.setRowHeight(3, 0);
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Nothing);
    EXPECT_TRUE(messages.questions.isEmpty());
    grid.setRowHeight(3, grid.defaultRowHeight());
    // The scripted answer refuses the confirmation.
    messages.answers = {ui::mrNo};
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Nothing);
    EXPECT_EQ(messages.questions, QStringList{"Soll der Kunde wirklich gelöscht werden?"});
    // The linked lists are loaded only after the user agrees, so a refusal never loads them.
    EXPECT_EQ(links.loads, 0);
    EXPECT_TRUE(store.calls.isEmpty());
}

// Referenced from any list, also from a hidden row or a cancelled invoice: not deleted.
TEST_F(CustomerEditorTest, DeleteRefusedWhileAnotherRecordRefersToTheCustomer)
{
    FakeLinks links;
    fillRows({"3", "9"});
    grid.setCurrentRow(2);
    struct Case {
        StringGrid* g;
        int col;
    };
    // One case for each list that can refer to a customer. The three reminder grids use the
    // invoice's customer column.
    const Case cases[] = {{&links.calc, ColCalculationCustomerID}, {&links.inv, ColInvoiceCustomerID},
                          {&links.rem1, ColInvoiceCustomerID},    {&links.rem2, ColInvoiceCustomerID},
                          {&links.rem3, ColInvoiceCustomerID},    {&links.meas, ColMeasuringCustomerID}};
    for (const Case& c : cases) {
        c.g->setRowCount(3);
        // The reference sits in hidden row 2 and still counts.
        c.g->setCell(c.col, 2, "9");
        c.g->setRowHeight(2, 0);
        if (c.g == &links.inv)
            c.g->setCell(ColInvoiceState, 2, "34");  // printed and cancelled
        // Each case needs a fresh Yes, because the question is asked before the links are checked.
        messages.answers = {ui::mrYes};
        EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Linked);
        EXPECT_EQ(messages.infos.last(),
                  "Der Kunde ist mit anderen Datensätzen verknüpft und kann nicht gelöscht werden!");
        c.g->setCell(c.col, 2, "19");  // another customer
    }
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(grid.rowCount(), 3);

    // No list refers to 9 any more, since "19" does not match "9", so this delete goes through.
    messages.answers = {ui::mrYes};
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Deleted);
    EXPECT_EQ(store.calls, QStringList{"remove 9"});
    // The row of customer 9 is removed, and customer 3 stays in row 1.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(ColCustomerId, 1), "3");
}

// A list that could not be read completely might hide a reference: the delete is refused.
TEST_F(CustomerEditorTest, DeleteRefusedWhenALinkedListCouldNotBeRead)
{
    FakeLinks links;
    links.incompleteFolder = "/daten/DataBase/Standard/Invoice/";
    fillRows({"3", "9"});
    messages.answers = {ui::mrYes};
    // The user agreed, yet Incomplete comes back and nothing is removed.
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Incomplete);
    // The folder that could not be read is reported through the lock message, here with the worker
    // PC3 from the fake.
    EXPECT_EQ(store.lockMessages, QStringList{"/daten/DataBase/Standard/Invoice/|PC3"});
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST_F(CustomerEditorTest, DeleteThatMeetsTheFolderLockKeepsTheRow)
{
    FakeLinks links;
    fillRows({"3", "9"});
    // The file of record 3 exists before the delete and must still exist after the refused remove.
    store.files["3"] = QStringList{"x"};
    store.locked = true;
    messages.answers = {ui::mrYes};
    // The locked store refuses the remove; the editor reports NotDeleted and keeps the row.
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::NotDeleted);
    EXPECT_EQ(store.lockMessages.size(), 1);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_TRUE(store.files.contains("3"));
}

// The only customer: one empty row 1 stays.
TEST_F(CustomerEditorTest, DeletingTheOnlyCustomerLeavesAnEmptyRowOne)
{
    FakeLinks links;
    fillRows({"3"});
    messages.answers = {ui::mrYes};
    // Only one customer is in the list, so removing its row would leave no row to edit.
    EXPECT_EQ(editor.deleteCurrent(links), CustomerEditor::DeleteResult::Deleted);
    EXPECT_EQ(grid.rowCount(), 2);
    // Every cell of row 1, the id included, is empty, so joining them gives an empty string.
    EXPECT_EQ(grid.rowTexts(1).join(""), QString());
}
