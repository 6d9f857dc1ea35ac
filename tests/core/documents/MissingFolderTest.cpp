#include "core/common/StringGrid.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/GridLayouts.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordReaders.h"
#include "core/store/RecordWriters.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace documents;

// A share that dropped: the data folder stays as an empty mount point, or (as measured) the company's
// folder or "DataBase" is renamed away beside it. The program's work goes on, and no lock and no write
// makes the company's folders anew: a company's folder is made when the company is taken up, a record
// folder only inside a company's folder that is there.
class MissingFolderTest : public StoreFixture {};

TEST_F(MissingFolderTest, NoLockOrWriteMakesTheFoldersOfACompanyWhoseFolderIsGone)
{
    const char* const away[] = {"data/DataBase/Firma", "data/DataBase"};
    QDateTime since;
    QString worker;
    const auto grid = [] {
        StringGrid g;
        applyLayoutTitles(g, RecordKind::Invoice);
        return g;
    };
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"a folder lock", [&] { FolderLock lock(folder, computer); }},
        {"the store's wait for the folder lock",
         [&] {
             if (AcquireFolderLock(folder, computer, since, worker))
                 UnlockFolder(folder);
         }},
        {"a taking test of the folder lock", [&] { TryLockFolder(folder, computer, true, since, worker); }},
        {"a record lock", [&] { LockRecordFile(folder, computer, "5", since, worker); }},
        {"a list tab's record-lock bracket", [&] { RecordLockBracket lock(appState().dataPath, "Invoice", folder, "5"); }},
        {"reading the list",
         [&] {
             StringGrid g = grid();
             ReadAllInvoiceData(folder, g, computer, since, worker);
         }},
        {"a new record's id", [&] { ClaimNewRecordId(grid(), ColInvoiceId, folder); }},
        {"a new invoice record",
         [&] {
             CreateInvoiceRecord("6", folder, computer, "1", "", "Bau GmbH", "", "", "", "", "", "", "", "", "", since,
                                 worker);
         }},
        {"a payment",
         [&] {
             QString state;
             WriteInvoicePayment("5", folder, computer, "17.05.2024 10:00:00", "119,00", InvoiceStatePayed, state,
                                 since, worker);
         }},
        {"a document number", [&] { TakeDocumentNumber(folder, "5.INI", 1, true); }},
        {"the editor's save",
         [&] {
             RecordFields f;
             SaveDocumentRecord(folder, "5.INI", f, ControlSnapshot(), clock.now());
         }},
        {"leaving a document that went out",
         [&] {
             UnsavedLeave leave;
             leave.wentOut.emplace();
             LeaveDocumentUnsaved(folder, "5.INI", DocKind::Invoice, leave, clock.now());
         }},
        {"deleting a record", [&] { DeleteRecordFile("5", folder, computer, since, worker); }},
    };
    for (const char* gone : away) {
        for (const auto& [name, road] : roads) {
            SCOPED_TRACE(std::string(gone) + " renamed away, " + name);
            QDir(tmp.file("data")).removeRecursively();
            makeDataFolder();
            tmp.write(rel("5.INI"), "[TEdit]\r\nOrderNumber=R20240501001\r\n");
            ASSERT_TRUE(QDir().rename(tmp.file(gone), tmp.file(gone) + ".weg"));
            try {
                road();
            } catch (const std::exception&) {
                // Not reached, not written: as it should be.
            }
            EXPECT_FALSE(QFileInfo::exists(tmp.file(gone)));
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
    }
}
