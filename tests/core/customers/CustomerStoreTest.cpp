/*
 * Tests CustomerEditor together with FolderCustomerStore on a temporary data folder, and compares
 * the INI files it writes byte for byte. A fixed clock and a CountingSleeper are installed as app
 * seams, and the destructor removes them again. Most tests read the Customer folder into the grid,
 * edit a row's values and call saveOnLeave. The lock tests put a BLOCKED.TXT file into a folder as
 * another computer would, and gridHoldsEveryRecord is checked against real folder contents.
 */
#include "core/common/Formats.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/customers/CustomerEditing.h"
#include "core/customers/CustomerFields.h"
#include "core/customers/CustomerStoreBinding.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A data folder with the customer folder of the company "Standard".
class CustomerStoreTest : public ::testing::Test {
protected:
    CustomerStoreTest() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15))), sleeper(&clock)
    {
        setAppClock(&clock);
        setAppSleeper(&sleeper);
        applyLayoutTitles(grid, RecordKind::Customer);
    }
    ~CustomerStoreTest() override
    {
        setAppClock(nullptr);
        setAppSleeper(nullptr);
    }
    // The Customer folder of the company "Standard" inside the temp folder. Its trailing slash is
    // part of the folder text that appears in the lock message.
    QString folder() const { return tmp.file("DataBase/Standard/Customer/"); }
    void read()
    {
        QDateTime since;
        QString worker;
        // The start-time and worker outputs are not checked; only the success of the read is.
        ASSERT_TRUE(ReadAllCustomerData(folder(), grid, GetLocalComputerName(), since, worker));
    }

    testsupport::TempFolder tmp;
    FixedClock clock;
    CountingSleeper sleeper;
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
    StringGrid grid;
    // The store receives its folder through a callable rather than as a fixed path.
    FolderCustomerStore store{[this] { return folder(); }};
    // Declared after grid and store, which it is built from.
    CustomerEditor editor{grid, store};
};

// A complete record in the stored format: a [Data] section, one key per field in fixed order, CRLF
// line ends and the remark in its escaped form.
const QByteArray kMeyer = "[Data]\r\nFirma=Meyer GmbH\r\nName=Anna Meyer\r\nPartner=\r\nAdressOne=Weg 2\r\n"
                          "AdressTwo=\r\nCity=Kiel\r\nCountry=\r\nEMail=anna@meyer.de\r\nNumber=\r\nSalutation=\r\n"
                          "Remark=Zeile 1<#13><#10>Zeile 2\r\nStatus=1\r\nKind=2\r\nLastChanged=01.02.2024 08:00:00\r\n";

} // namespace

// The empty list: all fields empty, the radio groups on item 0: record "1" with the keys in order.
TEST_F(CustomerStoreTest, FirstSaveOfAnEmptyListWritesRecordOne)
{
    // Only the company folder exists, so reading gives an empty list.
    tmp.write("DataBase/Standard/.keep", "");
    read();
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerStatus] = "0";
    v[ColCustomerKind] = "0";
    ASSERT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    // Every key is written in kMeyer's order, the empty ones included.
    EXPECT_EQ(tmp.read("DataBase/Standard/Customer/1.INI"),
              QByteArray("[Data]\r\nFirma=\r\nName=\r\nPartner=\r\nAdressOne=\r\nAdressTwo=\r\nCity=\r\nCountry=\r\n"
                         "EMail=\r\nNumber=\r\nSalutation=\r\nRemark=\r\nStatus=0\r\nKind=0\r\n"
                         "LastChanged=17.05.2024 10:30:15\r\n"));
    // The folder lock taken for the write was released afterwards.
    EXPECT_FALSE(tmp.exists("DataBase/Standard/Customer/BLOCKED.TXT"));
}

TEST_F(CustomerStoreTest, UnchangedRowLeavesTheFileAsItIs)
{
    tmp.write("DataBase/Standard/Customer/5.INI", kMeyer);
    read();
    QStringList v = customerRowValues(grid, 1);
    // The grid holds the remark escaped, exactly as it is in the file.
    EXPECT_EQ(v[ColCustomerRemark], "Zeile 1<#13><#10>Zeile 2");
    EXPECT_EQ(editor.saveOnLeave(v, true), CustomerEditor::SaveResult::Unchanged);
    // An unchanged row does not rewrite the file, so the bytes stay identical.
    EXPECT_EQ(tmp.read("DataBase/Standard/Customer/5.INI"), kMeyer);

    // A change rewrites the record in place, keys in their lines.
    v[ColCustomerCity] = "Lübeck";
    ASSERT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    QByteArray want = kMeyer;
    // Only the City and LastChanged lines change, and "Lübeck" is written as UTF-8.
    want.replace("City=Kiel", "City=L\xc3\xbc" "beck");
    want.replace("LastChanged=01.02.2024 08:00:00", "LastChanged=17.05.2024 10:30:15");
    EXPECT_EQ(tmp.read("DataBase/Standard/Customer/5.INI"), want);
}

// A list that could not be read is empty: its first new customer must not overwrite record "1".
TEST_F(CustomerStoreTest, NewRecordNeverOverwritesAnExistingFile)
{
    // No read() here: the grid is empty, as after a failed read, while files 1 and 2 exist.
    tmp.write("DataBase/Standard/Customer/1.INI", kMeyer);
    tmp.write("DataBase/Standard/Customer/2.INI", kMeyer);
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerFirma] = "Neu";
    ASSERT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    // Ids 1 and 2 are taken, so the new record gets id 3.
    EXPECT_EQ(grid.cell(ColCustomerId, 1), "3");
    EXPECT_EQ(tmp.read("DataBase/Standard/Customer/1.INI"), kMeyer);
    EXPECT_TRUE(tmp.read("DataBase/Standard/Customer/3.INI").startsWith("[Data]\r\nFirma=Neu\r\n"));
}

TEST_F(CustomerStoreTest, LockedFolderShowsTheMessageAndTheNextLeaveWritesAgain)
{
    tmp.write("DataBase/Standard/Customer/5.INI", kMeyer);
    read();
    // Another computer holds the folder since a minute.
    tmp.write("DataBase/Standard/Customer/BLOCKED.TXT", "[Worker]\r\nWorker=PC2\r\nBlocked=" +
                                                            formatStoredFloat(dateTimeToDayNumber(clock.now().addSecs(-60))).toUtf8() + "\r\n");
    QStringList v = customerRowValues(grid, 1);
    v[ColCustomerName] = "Anna Schulz";
    // The lock file names PC2 and a time one minute before the fixed clock, stored as a day
    // number, so the lock holds and nothing is written.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::NotSaved);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Der Rechner \"PC2\" blockiert den Ordner \"" + folder() + "\""));
    EXPECT_EQ(tmp.read("DataBase/Standard/Customer/5.INI"), kMeyer);
    // The edited value stays in the grid for the next attempt.
    EXPECT_EQ(grid.cell(ColCustomerName, 1), "Anna Schulz");

    QFile::remove(tmp.file("DataBase/Standard/Customer/BLOCKED.TXT"));
    v = customerRowValues(grid, 1);
    // The lock file is gone, so this leave writes the edit that was kept.
    EXPECT_EQ(editor.saveOnLeave(v, false), CustomerEditor::SaveResult::Saved);
    EXPECT_TRUE(tmp.read("DataBase/Standard/Customer/5.INI").contains("Name=Anna Schulz\r\n"));
}

TEST_F(CustomerStoreTest, DeleteRemovesTheFile)
{
    tmp.write("DataBase/Standard/Customer/5.INI", kMeyer);
    tmp.write("DataBase/Standard/Customer/6.INI", kMeyer);
    CustomerLockInfo lock;
    // The remove reports success and deletes only the file of record 5.
    EXPECT_TRUE(store.remove("5", lock));
    EXPECT_FALSE(tmp.exists("DataBase/Standard/Customer/5.INI"));
    EXPECT_TRUE(tmp.exists("DataBase/Standard/Customer/6.INI"));
}

TEST_F(CustomerStoreTest, GridHoldsEveryRecordOfItsFolder)
{
    const QString inv = tmp.file("DataBase/Standard/Invoice/");
    StringGrid g;
    applyLayoutTitles(g, RecordKind::Invoice);
    CustomerLockInfo lock;
    tmp.write("DataBase/Standard/Customer/1.INI", kMeyer);
    // The Invoice folder does not exist but its company folder does, and an empty grid then counts
    // as complete.
    EXPECT_TRUE(gridHoldsEveryRecord(g, ColInvoiceId, inv, lock));  // no invoice was ever written
    // A folder whose parent folders are missing fails the check, and that folder is reported in
    // lock.folder.
    EXPECT_FALSE(gridHoldsEveryRecord(g, ColInvoiceId, tmp.file("Fehlt/DataBase/Standard/Invoice/"), lock));
    EXPECT_EQ(lock.folder, tmp.file("Fehlt/DataBase/Standard/Invoice/"));

    tmp.write("DataBase/Standard/Invoice/1.INI", "[Data]\r\n");
    tmp.write("DataBase/Standard/Invoice/2.INI", "[Data]\r\n");
    tmp.write("DataBase/Standard/Invoice/notiz.txt", "");
    // The final check passes with ids 1 and 2 alone. So of these files only 1.INI and 2.INI count
    // as records, while the text file, the lower-case 4.ini and the dotted .5.INI do not.
    tmp.write("DataBase/Standard/Invoice/4.ini", "");  // no record file for the readers either
    tmp.write("DataBase/Standard/Invoice/.5.INI", "");
    g.setCell(ColInvoiceId, 1, "1");
    tmp.write("DataBase/Standard/Invoice/BLOCKED.TXT", "[Worker]\r\nWorker=PC7\r\nBlocked=45000,5\r\n");
    // Record 2 is missing from the grid, so the check fails and the worker named in BLOCKED.TXT is
    // reported.
    EXPECT_FALSE(gridHoldsEveryRecord(g, ColInvoiceId, inv, lock));
    EXPECT_EQ(lock.worker, "PC7");
    g.setRowCount(3);
    g.setCell(ColInvoiceId, 2, "2");
    // With ids 1 and 2 the grid holds every record, and the lock file alone does not make the
    // check fail.
    EXPECT_TRUE(gridHoldsEveryRecord(g, ColInvoiceId, inv, lock));
}
