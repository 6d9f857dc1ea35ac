#include "core/common/Error.h"
#include "core/store/LockDialogs.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"
#include "support/RefusingShare.h"
#include "support/StoreFixture.h"

#include <QDir>

#include <cerrno>

// A store operation that cannot have its folder's lock tells the cause that happened: who holds the lock
// (and the lift of a stale one), also on a volume that takes no more bytes; or why a folder nobody holds
// takes nothing: it cannot be reached, it takes no writes (with the system's cause), or the company's folder
// is missing in the data folder. A folder that takes no writes is still read.
class FolderCauseTest : public StoreFixture {
protected:
    FolderCauseTest() { makeDataFolder(); }
    ~FolderCauseTest() override { setLockSystemCalls(nullptr); }

    RefusingShare share;
    const QDateTime stale = clock.now().addSecs(-3 * 3600);
};

TEST_F(FolderCauseTest, AFailedFolderLockNamesTheCauseThatHappened)
{
    enum Setup { Held, NoBytes, NoInode, ReadOnly, NoRights, DataFolderGone, CompanyFolderGone };
    const struct Case {
        const char* name;
        Setup setup;
        bool staleLockThere;  // another computer's folder lock, three hours old, stands in the folder
        QString told;         // the message (or question) the user reads
    } cases[] = {
        // On a volume full by size the taking fails at its own temporary, before the lock's name: the lock
        // there is told all the same, with the offer to lift it.
        {"full by size, a stale lock there", NoBytes, true, {}},
        {"no inode free, a stale lock there", NoInode, true, {}},
        {"held, writable", Held, true, {}},
        {"full by size", NoBytes, false, "kann zurzeit nicht geschrieben werden: " + systemErrorText(ENOSPC) + "."},
        {"no inode free", NoInode, false, "kann zurzeit nicht geschrieben werden: " + systemErrorText(ENOSPC) + "."},
        {"read-only", ReadOnly, false, "kann zurzeit nicht geschrieben werden: " + systemErrorText(EROFS) + "."},
        {"no rights", NoRights, false, "kann zurzeit nicht geschrieben werden: " + systemErrorText(EACCES) + "."},
        {"data folder gone", DataFolderGone, false, "ist nicht zu erreichen: " + systemErrorText(ENOENT) + "."},
        {"company folder gone", CompanyFolderGone, false, "fehlt der Ordner der Firma \"Firma\""},
    };
    const QString data = appState().dataPath;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        messages.all.clear();
        messages.questions.clear();
        QDir(data).removeRecursively();
        makeDataFolder();
        QDir().mkpath(folder);
        if (k.staleLockThere)
            tmp.write(rel("BLOCKED.TXT"), lockText("RECHNER-B", stale));
        share.folder = QFile::encodeName(folder);
        share.refuseBytes = k.setup == NoBytes ? ENOSPC : 0;
        share.refuseNew = k.setup == NoInode ? ENOSPC : 0;
        share.readOnly = k.setup == ReadOnly;
        share.refuseChanges = k.setup == NoRights ? EACCES : 0;
        setLockSystemCalls(&share);
        if (k.setup == DataFolderGone)
            QDir(data).removeRecursively();
        if (k.setup == CompanyFolderGone)
            QDir(data + "DataBase/Firma").removeRecursively();

        QDateTime since;
        QString worker;
        EXPECT_FALSE(AcquireFolderLock(folder, computer, since, worker));
        ShowFolderLockMessage(folder, worker, since);
        setLockSystemCalls(nullptr);

        // A missing company folder is offered to be made first (the scripted answer: "Nein").
        const int asked = k.setup == CompanyFolderGone ? 1 : 0;
        ASSERT_EQ(messages.all.size(), 1 + asked) << messages.all.join(" | ").toStdString();
        if (asked) {
            EXPECT_TRUE(messages.all[0].startsWith("Im Datenordner \"" + data + "\" gibt es keinen Ordner der Firma "
                                                   "\"Firma\". Soll er angelegt werden"))
                << messages.all[0].toStdString();
        }
        const QString m = messages.all.last();
        if (k.staleLockThere) {
            EXPECT_EQ(worker, "RECHNER-B");
            EXPECT_EQ(messages.questions.value(0), "Der Rechner \"RECHNER-B\" blockiert den Ordner \"" + folder + "\" seit "
                                                       + formatDateTime(stale) + ". Das sind mehr als fünf Minuten, eine "
                                                       "ungewöhnlich lange Zeit. Soll die Blockierung aufgehoben werden?");
        } else {
            EXPECT_EQ(worker, QString());
            EXPECT_TRUE(m.contains(k.told)) << m.toStdString();
            EXPECT_FALSE(m.contains("es fehlen Berechtigungen")) << m.toStdString();
            EXPECT_EQ(testsupport::englishSystemTextIn(m), QString());
        }
        // Nothing was made: no company folder where it is missing, no data folder where it is gone.
        if (k.setup == DataFolderGone) {
            EXPECT_FALSE(QFileInfo::exists(data));
        }
        if (k.setup == CompanyFolderGone) {
            EXPECT_FALSE(QFileInfo::exists(data + "DataBase/Firma"));
        }
        // No temporary left behind.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left, k.staleLockThere ? QStringList{"BLOCKED.TXT"} : QStringList()) << left.join(",").toStdString();
    }
}

// A folder that can be read but takes no writes is read without its lock, each record whole, and the user
// reads once (for the company's folder, until a lock is had there again) why nothing can be changed there.
TEST_F(FolderCauseTest, AFolderThatTakesNoWritesIsReadAndToldOnce)
{
    tmp.write(rel("1.INI"), "[TEdit]\r\nOrderNumber=R1\r\n[Data]\r\nNetto=10,00\r\n");
    tmp.write(rel("2.INI"), "[TEdit]\r\nOrderNumber=R2\r\n[Data]\r\nNetto=20,00\r\n");
    const QString calculations = currentRecordFolder(RecordKind::Calculation);
    tmp.write("data/DataBase/Firma/Calculation/1.INI", "[TEdit]\r\nOrderNumber=A1\r\n");
    share.folder = QFile::encodeName(appState().dataPath);
    share.readOnly = true;
    setLockSystemCalls(&share);

    StringGrid invoices, calcs;
    QDateTime since;
    QString worker;
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(ReadAllInvoiceData(folder, invoices, computer, since, worker));
        EXPECT_TRUE(ReadAllCalculationData(calculations, calcs, computer, since, worker));
    }
    EXPECT_EQ(invoices.rowCount(), 3);
    EXPECT_EQ(calcs.rowCount(), 2);
    EXPECT_EQ(calcs.cell(ColCalculationOrderNumber, 1), "A1");
    ASSERT_EQ(messages.all.size(), 1) << messages.all.join(" | ").toStdString();
    EXPECT_EQ(messages.all[0], "In den Ordner \"" + folder + "\" kann zurzeit nicht geschrieben werden: "
                                   + systemErrorText(EROFS) + ". Die Liste zeigt, was dort gespeichert ist, aber nichts "
                                   "kann dort zurzeit neu angelegt, geändert oder gelöscht werden.");

    // Writable again and read-only once more: told again.
    setLockSystemCalls(nullptr);
    EXPECT_TRUE(ReadAllInvoiceData(folder, invoices, computer, since, worker));
    setLockSystemCalls(&share);
    EXPECT_TRUE(ReadAllCalculationData(calculations, calcs, computer, since, worker));
    EXPECT_EQ(messages.all.size(), 2);

    // A folder that cannot be listed is not read: the read fails as ever.
    setLockSystemCalls(nullptr);
    QDir(appState().dataPath).removeRecursively();
    EXPECT_FALSE(ReadAllInvoiceData(folder, invoices, computer, since, worker));
}
