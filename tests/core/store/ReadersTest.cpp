/*
 * Tests for the record readers: each test writes INI files into a kind folder of company "Firma"
 * under the temporary data folder, runs ReadAllInvoiceData, ReadAllCustomerData or the general
 * ReadRecords on it, and checks the grid that comes back. Row 0 of a grid holds the layout titles
 * and each later row one record, with the record's id taken from its file name. The tests also
 * check what each read leaves behind: the progress display, the worker name of a foreign lock, the
 * BLOCKED.TXT lock file and the ZError thrown on files that cannot be read.
 */
#include "support/StoreFixture.h"
#include "core/common/Error.h"
#include "core/common/Profiler.h"
#include "core/common/StringGrid.h"
#include "core/store/RecordReaders.h"

#include <QFile>
#include <QSet>

using namespace testsupport;

class ReadersTest : public StoreFixture {
protected:
    // The data folder must exist and row 0 must carry the invoice titles before any test writes a
    // record, so row 1 onward is free for records.
    ReadersTest()
    {
        makeDataFolder();
        applyLayoutTitles(grid, RecordKind::Invoice);
    }
    // Path relative to the temporary folder for a record of another kind, e.g. kindRel("Customer",
    // "4.INI") gives "data/DataBase/Firma/Customer/4.INI".
    QString kindRel(const char* kind, const QString& name) const
    {
        return QStringLiteral("data/DataBase/Firma/") + QLatin1String(kind) + QLatin1Char('/') + name;
    }
    // The absolute folder the readers take, built from the current data path, unlike kindRel's
    // relative one.
    QString kindFolder(RecordKind k) const { return recordFolder(appState().dataPath, "Firma", k); }
    // Starts at row 1 to skip the titles; a set, so the check ignores the row order and collapses
    // equal values.
    QSet<QString> column(int col) const
    {
        QSet<QString> r;
        for (int row = 1; row < grid.rowCount(); ++row)
            r << grid.cell(col, row);
        return r;
    }

    StringGrid grid;
    // Its recorded text, maximum, start count and active flag show what a read did to the progress
    // display.
    FakeProgress progress;
    QDateTime since;
    // Filled by a read that finds the folder locked, with the computer holding the lock.
    QString worker;
};

TEST_F(ReadersTest, InvoiceFileFillsEveryColumnAndShortensThePrintDates)
{
    // A UTF-8 BOM, CRLF lines and two sections; the worded PrintDate must come out as
    // "07.03.2024", while "kein Datum", the empty date and the literal <#13><#10> in Remark stay
    // as written.
    tmp.write(rel("12.INI"), "\xEF\xBB\xBF[Data]\r\nFirma=Müller GmbH\r\nName=Hans\r\nPartner=P\r\nAdressOne=Weg 1\r\n"
                             "AdressTwo=Hof\r\nCity=Ulm\r\nCountry=D\r\nEMail=h@m.de\r\nNumber=0731\r\n"
                             "Salutation=Herr\r\nNetto=100,00\r\nBrutto=119,00\r\nEKNetto=10,00\r\nEKBrutto=11,90\r\n"
                             "PayedValue=119\r\nCreateDate=01.03.2024 08:00:00\r\nPaymentDate=20.03.2024 09:00:00\r\n"
                             "Remark=R<#13><#10>S\r\nLastChanged=20.03.2024 09:00:00\r\nCustomerID=4\r\n"
                             "CalculationID=2\r\n\r\n[TEdit]\r\nOrderNumber=R20240301001\r\nPrintDate=7. März 2024\r\n"
                             "PrintDateRemI=kein Datum\r\nPrintDateRemII=\r\nRespite=14\r\nState=6\r\nDiscount=2\r\n"
                             "DiscountDays=7\r\n");
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.rowTexts(1),
              (QStringList{"R20240301001", "Müller GmbH", "Hans", "P", "Weg 1", "Hof", "Ulm", "D", "h@m.de", "0731",
                           "Herr", "100,00", "119,00", "10,00", "11,90", "119", "01.03.2024 08:00:00", "07.03.2024",
                           "20.03.2024 09:00:00", "kein Datum", "", "R<#13><#10>S", "14", "6", "20.03.2024 09:00:00",
                           "4", "2", "12", "2", "7"}));
    EXPECT_EQ(grid.rowTexts(0), layoutTitles(RecordKind::Invoice));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_EQ(progress.text, QStringLiteral("Lese Rechnungsdaten ..."));
    EXPECT_EQ(progress.max, 1);
    EXPECT_FALSE(progress.active);
}

TEST_F(ReadersTest, OnlyRecordFilesAreReadAndAFullReadEmptiesRowOne)
{
    // Stale texts in row 1 and extra rows, which a full read must replace.
    grid.setRowCount(5);
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setCell(c, 1, "alt");
    // Only "7.INI" and "12.INI" count: a lowercase extension, another extension, a backup suffix,
    // a hidden dot file and a directory named like a record are all skipped.
    for (const char* name : {"7.INI", "12.INI", "13.ini", "Vorlage.txt", "3.INI.bak", ".1.INI", "8.INI/inner"})
        tmp.write(rel(name), "[Data]\r\nFirma=x\r\n");
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(column(ColInvoiceId), (QSet<QString>{"7", "12"}));
    EXPECT_EQ(column(ColInvoiceFirma), (QSet<QString>{"x"}));
    // With no TEdit section the order number is empty.
    EXPECT_EQ(column(ColInvoiceOrderNumber), (QSet<QString>{""}));

    // An empty kind folder leaves two rows with an empty row 1: not loaded.
    for (const char* name : {"7.INI", "12.INI"})
        QFile::remove(tmp.file(rel(name)));
    grid.setRowCount(4);
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setCell(c, 1, "alt");
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    // An empty folder leaves exactly two rows with row 1 blank, the shape gridNotLoaded
    // recognises.
    EXPECT_TRUE(gridNotLoaded(grid));
    EXPECT_EQ(grid.rowTexts(1), QStringList(grid.colCount(), QString()));
}

TEST_F(ReadersTest, MissingKeysGiveTheLayoutDefaults)
{
    struct Case {
        RecordKind kind;
        const char* folderName;
        QStringList row;
    };
    // Each file holds only Firma, so every other column shows its layout default, mostly empty or
    // "0", with the id "3" in the last column.
    const Case cases[] = {
        {RecordKind::Customer, "Customer", {"F", "", "", "", "", "", "", "", "", "", "0", "0", "", "0", "3"}},
        {RecordKind::Article, "Article", {"", "", "", "", "", "0", "3"}},
        {RecordKind::Calculation, "Calculation", {"", "F", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "3"}},
        {RecordKind::Measuring, "Measuring", {"", "F", "", "", "", "", "", "", "", "", "", "", "", "", "", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderName);
        tmp.write(kindRel(c.folderName, "3.INI"), "[Data]\r\nFirma=F\r\n");
        StringGrid g;
        applyLayoutTitles(g, c.kind);
        ASSERT_TRUE(ReadRecords(c.kind, kindFolder(c.kind), g, computer, since, worker));
        ASSERT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.rowTexts(1), c.row);
    }
    // The progress text is that of the last kind read, Measuring.
    EXPECT_EQ(progress.text, QStringLiteral("Lese Aufmaßdaten ..."));
}

TEST_F(ReadersTest, OneFileIsReadIntoItsRowOnly)
{
    grid.setRowCount(5);
    for (int r = 1; r < 5; ++r)
        grid.setCell(ColInvoiceFirma, r, QStringLiteral("alt %1").arg(r));
    tmp.write(rel("5.INI"), "[Data]\r\nFirma=neu\r\n\r\n[TEdit]\r\nState=2\r\n");
    tmp.write(rel("6.INI"), "[Data]\r\nFirma=andere\r\n");
    // A read of one named file into row 3 rewrites only that row, takes the id from the name and
    // keeps the row count.
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker, "5.INI", 3));
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.cell(ColInvoiceFirma, 3), "neu");
    EXPECT_EQ(grid.cell(ColInvoiceState, 3), "2");
    EXPECT_EQ(grid.cell(ColInvoiceId, 3), "5");
    for (int r : {1, 2, 4})
        EXPECT_EQ(grid.cell(ColInvoiceFirma, r), QStringLiteral("alt %1").arg(r));

    // A file that vanished gives a row of defaults with its id.
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker, "77.INI", 2));
    EXPECT_EQ(grid.cell(ColInvoiceFirma, 2), "");
    EXPECT_EQ(grid.cell(ColInvoiceId, 2), "77");
}

TEST_F(ReadersTest, CancelledReadKeepsTheRowsReadSoFar)
{
    for (int i = 1; i <= 100; ++i)
        tmp.write(rel(QStringLiteral("%1.INI").arg(i)), "[Data]\r\nFirma=x\r\n");
    // Cancelling after 25 of 100 positions keeps the 25 rows read, plus the title row makes 26,
    // and still reports the maximum of 100.
    progress.cancelAfterPositions = 25;
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    EXPECT_EQ(grid.rowCount(), 26);
    EXPECT_EQ(progress.max, 100);
    EXPECT_EQ(column(ColInvoiceFirma), (QSet<QString>{"x"}));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

TEST_F(ReadersTest, LockedFolderLeavesTheGridAndErrorsGiveEverythingBack)
{
    grid.setRowCount(4);
    grid.setCell(ColInvoiceFirma, 1, "alt");
    // A lock of another computer with the current time makes the read refuse: it returns false,
    // names the holder, leaves the grid as it was and never starts the progress.
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    EXPECT_FALSE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    EXPECT_EQ(worker, "OTHERPC");
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(ColInvoiceFirma, 1), "alt");
    EXPECT_EQ(progress.starts, 0);
    QFile::remove(tmp.file(rel("BLOCKED.TXT")));

    // A directory in place of a record file makes the read throw, yet the progress is closed and
    // no lock file stays.
    tmp.write(rel("9.INI/inner"), "x");  // a file that cannot be read
    EXPECT_THROW(ReadAllInvoiceData(folder, grid, computer, since, worker, "9.INI", 1), ZError);
    EXPECT_FALSE(progress.active);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    // A name that climbs out of the folder is refused with the same error.
    EXPECT_THROW(ReadAllInvoiceData(folder, grid, computer, since, worker, "../x.INI", 1), ZError);
}

// Many files are read on several threads, but the rows stand in the listing's order; a file that cannot
// be read stops the read there with an error, keeping the rows before it and giving everything back.
TEST_F(ReadersTest, ManyFilesKeepTheListingOrderAndAnUnreadableFileStopsTheRead)
{
    for (int i = 1; i <= 300; ++i)
        tmp.write(rel(QStringLiteral("%1.INI").arg(i)), "[Data]\r\nFirma=F" + QByteArray::number(i) + "\r\n");
    // Rows follow the listing's order, not the numeric one, so each row is compared with the name
    // at its listing index.
    const QStringList names = recordFileNames(folder);
    ASSERT_TRUE(ReadAllInvoiceData(folder, grid, computer, since, worker));
    ASSERT_EQ(grid.rowCount(), 301);
    for (int r = 1; r <= 300; ++r) {
        const QString id = names[r - 1].section('.', 0, 0);
        ASSERT_EQ(grid.cell(ColInvoiceId, r), id) << r;
        ASSERT_EQ(grid.cell(ColInvoiceFirma, r), "F" + id) << r;
    }

    // A file too large to be a record (sparse: it takes no room on the disk).
    const int bad = 200;
    QFile big(tmp.file(rel(names[bad])));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    // Grown to 1100 MiB without data, so it is sparse. With bad = 200 the grid then keeps 202
    // rows, and row 200 still shows the file listed just before the bad one.
    ASSERT_TRUE(big.resize(qint64(1100) * 1024 * 1024));
    big.close();
    EXPECT_THROW(ReadAllInvoiceData(folder, grid, computer, since, worker), ZError);
    EXPECT_EQ(grid.rowCount(), bad + 2);
    EXPECT_EQ(grid.cell(ColInvoiceFirma, bad), "F" + names[bad - 1].section('.', 0, 0));
    EXPECT_FALSE(progress.active);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

// Line ends of every kind and bytes that are not UTF-8 read into the list as the INI class reads them.
TEST_F(ReadersTest, CrOnlyLineEndsAndForeignBytesFillTheRow)
{
    // CR-only line ends and the lone byte 0xFC, which is not valid UTF-8; the expectation decodes
    // the same bytes with QString::fromUtf8, and the missing Status still gives "0".
    tmp.write(kindRel("Customer", "4.INI"), "[Data]\rFirma=M\xFCller\rCity=Ulm\r");
    StringGrid g;
    ASSERT_TRUE(ReadAllCustomerData(kindFolder(RecordKind::Customer), g, computer, since, worker));
    EXPECT_EQ(g.cell(ColCustomerFirma, 1), QString::fromUtf8("M\xFCller"));
    EXPECT_EQ(g.cell(ColCustomerCity, 1), "Ulm");
    EXPECT_EQ(g.cell(ColCustomerStatus, 1), "0");
    EXPECT_EQ(g.cell(ColCustomerId, 1), "4");
}

TEST_F(ReadersTest, CustomerReaderTimesItsSections)
{
    // Debug mode lets the profiler record; resetting before and after keeps other tests' sections
    // out of this report and this test's out of theirs.
    appState().debugMode = true;
    ProfilerReset();
    tmp.write(kindRel("Customer", "1.INI"), "[Data]\r\n");
    StringGrid g;
    ASSERT_TRUE(ReadAllCustomerData(kindFolder(RecordKind::Customer), g, computer, since, worker));
    QString report;
    ProfilerReport(report);
    for (const char* s : {"InReadAllCustomerData :", "ReadAllCustomerData1 :", "ReadData :"})
        EXPECT_TRUE(report.contains(QLatin1String(s))) << s;
    ProfilerReset();
}
