#include "support/StoreFixture.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/AtomicFile.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordLockBracket.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <tuple>
#include <functional>
#include <optional>

class WritersTest : public StoreFixture {
protected:
    WritersTest() { makeDataFolder(); }
    QByteArray file(const QString& id) const { return tmp.read(rel(id + ".INI")); }
    QDateTime since;
    QString worker;
};

namespace {
QByteArray lines(std::initializer_list<const char*> ls)
{
    QByteArray r;
    for (const char* l : ls)
        r += QByteArray(l) + "\r\n";
    return r;
}
const char* const kAddress[] = {"Firma=F", "Name=N", "Partner=P", "AdressOne=A1", "AdressTwo=A2",
                                "City=C", "Country=L", "EMail=E", "Number=T", "Salutation=S"};
QByteArray withAddress(std::initializer_list<const char*> before, std::initializer_list<const char*> after)
{
    QByteArray r = lines(before);
    for (const char* a : kAddress)
        r += QByteArray(a) + "\r\n";
    return r + lines(after);
}
} // namespace

TEST_F(WritersTest, EachWriterWritesItsKeysInOrder)
{
    ASSERT_TRUE(CreateCalculationRecord("1", folder, computer, "7", "F", "N", "P", "A1", "A2", "C", "L", "E", "T", "S",
                                        since, worker));
    EXPECT_EQ(file("1"), withAddress({"[Data]", "CreateDate=17.05.2024 10:00:00"}, {"CustomerID=7"}));

    ASSERT_TRUE(CreateInvoiceRecord("2", folder, computer, "7", "3", "F", "N", "P", "A1", "A2", "C", "L", "E", "T",
                                    "S", since, worker));
    EXPECT_EQ(file("2"),
              withAddress({"[Data]", "CreateDate=17.05.2024 10:00:00"}, {"CustomerID=7", "CalculationID=3"}));

    ASSERT_TRUE(WriteMeasuringRecord("M20240517001", "3", folder, computer, "7", "F", "N", "P", "A1", "A2", "C", "L",
                                     "E", "T", "S", "17.05.2024 10:00:00", since, worker));
    EXPECT_EQ(file("3"), withAddress({"[Data]", "CreateDate=17.05.2024 10:00:00"},
                                     {"CustomerID=7", "LastChanged=17.05.2024 10:00:00", "", "[TEdit]",
                                      "OrderNumber=M20240517001"}));

    ASSERT_TRUE(WriteCustomerRecord("F", "N", "P", "A1", "A2", "C", "L", "E", "T", "S", "1", "2",
                                    "Zeile 1<#13><#10>Zeile 2", "17.05.2024 09:00:00", "4", folder, computer, since,
                                    worker));
    EXPECT_EQ(file("4"), withAddress({"[Data]"}, {"Remark=Zeile 1<#13><#10>Zeile 2", "Status=1", "Kind=2",
                                                  "LastChanged=17.05.2024 09:00:00"}));

    ASSERT_TRUE(WriteArticleRecord("Schraube<#13><#10>verzinkt", "1,00", "19", "1,19", "R", "17.05.2024 09:00:00", "5",
                                   folder, computer, since, worker));
    EXPECT_EQ(file("5"), lines({"[Data]", "Name=Schraube<#13><#10>verzinkt", "Netto=1,00", "UST=19", "Brutto=1,19",
                                "Remark=R", "LastChanged=17.05.2024 09:00:00"}));
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

TEST_F(WritersTest, CreateKeepsAnExistingCreateDateAndOverwritesTheAddress)
{
    tmp.write(rel("1.INI"), lines({"[Data]", "CreateDate=01.02.2023 08:00:00", "Firma=Alt", "Netto=10,00", "",
                                   "[TEdit]", "OrderNumber=A20230201001"}));
    ASSERT_TRUE(CreateCalculationRecord("1", folder, computer, "7", "F", "N", "P", "A1", "A2", "C", "L", "E", "T", "S",
                                        since, worker));
    IniFile ini(folder + "1.INI");
    EXPECT_EQ(ini.readString("Data", "CreateDate", ""), "01.02.2023 08:00:00");
    EXPECT_EQ(ini.readString("Data", "Firma", ""), "F");
    EXPECT_EQ(ini.readString("Data", "Netto", ""), "10,00");
    EXPECT_EQ(ini.readString("TEdit", "OrderNumber", ""), "A20230201001");
}

TEST_F(WritersTest, LineBreaksInValuesCannotAddSectionsOrKeys)
{
    ASSERT_TRUE(WriteArticleRecord("x\r\n[Evil]\r\nNetto=0", "1,00", "19", "1,19", "a\nb", "t", "6", folder, computer,
                                   since, worker));
    IniFile ini(folder + "6.INI");
    EXPECT_EQ(ini.readSections(), QStringList{"Data"});
    EXPECT_EQ(ini.readString("Data", "Name", ""), "x<#13><#10>[Evil]<#13><#10>Netto=0");
    EXPECT_EQ(ini.readString("Data", "Netto", ""), "1,00");
    EXPECT_EQ(ini.readString("Data", "Remark", ""), "a<#10>b");
}

TEST_F(WritersTest, PaymentOrsTheBitsAndSetsThePaymentDateOnce)
{
    struct Case {
        const char* before;  // [TEdit] lines, nullptr: no "State" at all
        const char* state;
    };
    for (const Case c : {Case{"State=2", "6"}, Case{nullptr, "4"}, Case{"State=abc", "4"}, Case{"State=38", "38"}}) {
        SCOPED_TRACE(c.state);
        tmp.write(rel("9.INI"), c.before ? lines({"[Data]", "Netto=100,00", "", "[TEdit]", c.before})
                                         : lines({"[Data]", "Netto=100,00"}));
        QString newState;
        ASSERT_TRUE(WriteInvoicePayment("9", folder, computer, "17.05.2024 10:00:00", "119,00", 4, newState, since,
                                        worker));
        EXPECT_EQ(newState, c.state);
        IniFile ini(folder + "9.INI");
        EXPECT_EQ(ini.readString("TEdit", "State", ""), c.state);
        EXPECT_EQ(ini.readString("Data", "PayedValue", ""), "119,00");
        EXPECT_EQ(ini.readString("Data", "PaymentDate", ""), "17.05.2024 10:00:00");
    }
    // A later payment changes the amount and the change time but keeps the payment date.
    QString newState;
    ASSERT_TRUE(WriteInvoicePayment("9", folder, computer, "20.05.2024 11:00:00", "50", 4, newState, since, worker));
    IniFile ini(folder + "9.INI");
    EXPECT_EQ(ini.readString("Data", "PayedValue", ""), "50");
    EXPECT_EQ(ini.readString("Data", "LastChanged", ""), "20.05.2024 11:00:00");
    EXPECT_EQ(ini.readString("Data", "PaymentDate", ""), "17.05.2024 10:00:00");
    EXPECT_EQ(ini.readSection("Data"), (QStringList{"Netto", "LastChanged", "PayedValue", "PaymentDate"}));

    // Bits without the paid bit set no payment date.
    tmp.write(rel("10.INI"), lines({"[TEdit]", "State=2"}));
    ASSERT_TRUE(WriteInvoicePayment("10", folder, computer, "t", "1", 8, newState, since, worker));
    EXPECT_EQ(newState, "10");
    EXPECT_FALSE(IniFile(folder + "10.INI").valueExists("Data", "PaymentDate"));
}

TEST_F(WritersTest, DeleteTreatsAMissingFileAsDoneAndAnUndeletableOneAsError)
{
    EXPECT_TRUE(DeleteRecordFile("41", folder, computer, since, worker));
    tmp.write(rel("42.INI"), "[Data]\r\n");
    EXPECT_TRUE(DeleteRecordFile("42", folder, computer, since, worker));
    EXPECT_FALSE(tmp.exists(rel("42.INI")));
    tmp.write(rel("43.INI/inner"), "x");  // a folder where the file is expected
    EXPECT_THROW(DeleteRecordFile("43", folder, computer, since, worker), ZError);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
}

TEST_F(WritersTest, LockedFolderWritesNothingAndErrorsGiveTheLockBack)
{
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    EXPECT_FALSE(WriteArticleRecord("n", "1", "19", "1,19", "", "t", "1", folder, computer, since, worker));
    EXPECT_EQ(worker, "OTHERPC");
    EXPECT_FALSE(tmp.exists(rel("1.INI")));
    QString newState;
    EXPECT_FALSE(WriteInvoicePayment("1", folder, computer, "t", "1", 4, newState, since, worker));
    EXPECT_FALSE(DeleteRecordFile("1", folder, computer, since, worker));
    EXPECT_TRUE(tmp.exists(rel("BLOCKED.TXT")));
    QFile::remove(tmp.file(rel("BLOCKED.TXT")));

    tmp.write(rel("2.INI/inner"), "x");  // the record cannot be read or written
    EXPECT_THROW(WriteCustomerRecord("F", "N", "P", "A1", "A2", "C", "L", "E", "T", "S", "0", "0", "", "t", "2", folder,
                                     computer, since, worker),
                 ZError);
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));
    EXPECT_THROW(WriteArticleRecord("n", "1", "19", "1,19", "", "t", "../x", folder, computer, since, worker), ZError);
}

// A record or settings file of the data folder that is a link to a place outside it is not written
// through: the write is refused with a clear message and the place outside stays as it was. A link
// that stays inside the data folder is written through as before.
TEST_F(WritersTest, LinkOutOfTheDataFolderIsRefused)
{
    tmp.write("aussen/ziel.ini", "[Data]\r\nx=1\r\n");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(tmp.file("aussen/ziel.ini"), folder + "5.INI"));
    QString state;
    try {
        WriteInvoicePayment("5", folder, computer, "17.05.2024 10:00:00", "10,00", 4, state, since, worker);
        ADD_FAILURE() << "written through the link";
    } catch (const ZError& e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("außerhalb des Datenordners"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(folder + "5.INI")) << e.text().toStdString();
    }
    EXPECT_EQ(tmp.read("aussen/ziel.ini"), "[Data]\r\nx=1\r\n");
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    // The company's settings file, linked outside, the same.
    tmp.write("aussen/settings.ini", "[TEdit]\r\n");
    QDir().mkpath(appState().dataPath + "SysData/Firma");
    const QString settings = appState().dataPath + "SysData/Firma/CommonSettings.INI";
    ASSERT_TRUE(QFile::link(tmp.file("aussen/settings.ini"), settings));
    IniFile ini(settings);
    EXPECT_THROW(ini.writeString("TEdit", "edtBottomCount", "3"), ZError);
    EXPECT_EQ(tmp.read("aussen/settings.ini"), "[TEdit]\r\n");
    // The editor's one-pass record save refuses it the same way.
    IniRewrite record(folder + "5.INI");
    record.writeString("Data", "x", "2");
    EXPECT_THROW(record.updateFile(), ZError);
    EXPECT_EQ(tmp.read("aussen/ziel.ini"), "[Data]\r\nx=1\r\n");

    // Inside the data folder a link is written through; outside the data folder nothing changes.
    tmp.write("data/DataBase/Firma/echt.ini", "[Data]\r\n");
    ASSERT_TRUE(QFile::link(tmp.file("data/DataBase/Firma/echt.ini"), folder + "6.INI"));
    ASSERT_TRUE(WriteInvoicePayment("6", folder, computer, "17.05.2024 10:00:00", "10,00", 4, state, since, worker));
    EXPECT_TRUE(QFileInfo(folder + "6.INI").isSymLink());
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/echt.ini").contains("PayedValue=10,00"));
    ASSERT_TRUE(QFile::link(tmp.file("aussen/ziel.ini"), tmp.file("lokal.ini")));
    IniFile local(tmp.file("lokal.ini"));
    local.writeString("Data", "y", "2");
    EXPECT_TRUE(tmp.read("aussen/ziel.ini").contains("y=2"));
}

// The writers that run while a list tab holds the record's lock (a payment, a measurement after the
// measuring program, the editor's document number, the deletion of a new document left without saving)
// write only while that lock is still this program's.
// A user of another computer may have lifted it meanwhile: when that computer holds the record now, or
// the record was written since, nothing is written and the error says why; when the lock is merely gone,
// it is taken again in this computer's name and the write goes on.
TEST_F(WritersTest, AWriterUnderARecordLockWritesOnlyWhileTheLockIsItsOwn)
{
    enum Situation { Own, Taken, GoneUnchanged, GoneChanged };
    struct Road {
        const char* name;
        std::function<void()> write;
        const char* key;  // a key of section "TEdit" or "Data" that the write sets; none: it deletes the record
    };
    const Road roads[] = {
        {"a payment",
         [&] {
             QString state;
             WriteInvoicePayment("5", folder, computer, "17.05.2024 12:00:00", "119,00", InvoiceStatePayed, state,
                                 since, worker);
         },
         "PayedValue"},
        {"a measurement",
         [&] {
             WriteMeasuringRecord("M20240517001", "5", folder, computer, "1", "F", "N", "P", "A1", "A2", "C", "L", "E",
                                  "T", "S", "17.05.2024 12:00:00", since, worker);
         },
         "Firma"},
        {"a document number", [&] { TakeDocumentNumber(folder, "5.INI", 1, true); }, "OrderNumber"},
        {"the deletion of the record (a new document left without saving)",
         [&] { DeleteRecordFile("5", folder, computer, since, worker); }, nullptr},
    };
    const QByteArray before = "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\n\r\n[TEdit]\r\nState=3\r\n";
    const QByteArray byB = "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\nRemark=von B\r\n\r\n[TEdit]\r\nState=7\r\n";
    const QDateTime bTook = clock.now().addSecs(3 * 3600);
    for (const Road& road : roads) {
        for (const Situation s : {Own, Taken, GoneUnchanged, GoneChanged}) {
            SCOPED_TRACE(std::string(road.name) + ", situation " + std::to_string(int(s)));
            QFile::remove(folder + "5.BLK");
            tmp.write(rel("5.INI"), before);
            std::optional<RecordLockBracket> lock;
            lock.emplace(appState().dataPath, "Invoice", folder, "5");
            ASSERT_TRUE(lock->held());
            const QByteArray own = tmp.read(rel("5.BLK"));
            if (s != Own)
                QFile::remove(folder + "5.BLK");  // lifted by B's user
            if (s == Taken)
                tmp.write(rel("5.BLK"), lockText("RECHNER-B", bTook));
            if (s == Taken || s == GoneChanged)
                ASSERT_TRUE(writeFileAtomically(folder + "5.INI", byB));
            const QByteArray found = tmp.read(rel("5.INI"));
            const QString notDone = road.key ? " Die Änderung wird deshalb nicht gespeichert."
                                             : " Die Datei wird deshalb nicht gelöscht.";
            QString error;
            try {
                road.write();
            } catch (const ZError& e) {
                error = errorText(e);
            }
            switch (s) {
            case Own:
            case GoneUnchanged: {
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                if (road.key) {
                    const IniFile ini(folder + "5.INI");
                    EXPECT_TRUE(ini.valueExists("Data", road.key) || ini.valueExists("TEdit", road.key));
                } else {
                    EXPECT_FALSE(tmp.exists(rel("5.INI")));
                }
                // Its own lock, or taken again in this computer's name.
                EXPECT_EQ(tmp.read(rel("5.BLK")), s == Own ? own : lockText(computer, clock.now()));
                break;
            }
            case Taken:
                EXPECT_EQ(error, "Der Rechner \"RECHNER-B\" blockiert die Datei \"" + folder + "5.BLK\" seit "
                                     + formatDateTime(bTook) + ": die Blockierung dieses Rechners wurde inzwischen "
                                     "aufgehoben." + notDone);
                EXPECT_EQ(tmp.read(rel("5.INI")), found);
                EXPECT_EQ(tmp.read(rel("5.BLK")), lockText("RECHNER-B", bTook));
                break;
            case GoneChanged:
                EXPECT_EQ(error, "Die Blockierung der Datei \"" + folder + "5.BLK\" wurde inzwischen aufgehoben, und "
                                 "die Datei \"" + folder + "5.INI\" wurde seitdem geändert, wohl auf einem anderen "
                                 "Rechner." + notDone);
                EXPECT_EQ(tmp.read(rel("5.INI")), found);
                break;
            }
            // The bracket gives back what this computer holds, and leaves B's lock alone.
            lock.reset();
            EXPECT_EQ(tmp.exists(rel("5.BLK")), s == Taken);
            QFile::remove(folder + "5.BLK");
        }
    }
}

// Whether the record was written since this program read it is judged by its bytes. On a file system that
// keeps times to the second, an atomic rewrite of the same size within that second gets the old file's
// inode back and looks the same to stat (device, inode, size, both times): the payment must see it all the
// same. The test makes such a file system (a loop-mounted ext2 image with one-second times) where it can.
TEST_F(WritersTest, ARewriteOfTheSameSizeInTheSameSecondIsSeen)
{
    const QString image = tmp.file("one-second.img");
    const QString disk = appState().dataPath + "DataBase/Firma/Disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4 * 1024 * 1024));
    }
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!run("mkfs.ext2", {"-q", "-I", "128", "-F", image}) || !run("mount", {"-o", "loop", image, disk}))
        GTEST_SKIP() << "no loop-mounted ext2 image can be made here";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute("umount", {"-l", at}); }
    } unmount{disk};
    const QString dir = disk + "/";
    const QString record = dir + "5.INI";
    const auto look = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return std::tuple(st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec);
    };
    bool lookedTheSame = false;
    std::optional<RecordLockBracket> lock;
    for (int attempt = 0; attempt < 20 && !lookedTheSame; ++attempt) {
        lock.reset();
        QFile::remove(dir + "5.BLK");
        ASSERT_TRUE(writeFileAtomically(record, "[TEdit]\r\nState=3\r\n"));
        lock.emplace(appState().dataPath, "Invoice", dir, "5");
        ASSERT_TRUE(lock->held());
        const auto before = look(record);
        QFile::remove(dir + "5.BLK");  // lifted by B's user; B works and gives the record back
        ASSERT_TRUE(writeFileAtomically(record, "[TEdit]\r\nState=5\r\n"));
        ASSERT_TRUE(writeFileAtomically(record, "[TEdit]\r\nState=7\r\n"));
        lookedTheSame = look(record) == before;  // else a second turned over meanwhile: once more
    }
    EXPECT_TRUE(lookedTheSame);
    QString error;
    try {
        QString state;
        WriteInvoicePayment("5", dir, computer, "17.05.2024 12:00:00", "50,00", InvoiceStatePayed, state, since, worker);
    } catch (const ZError& e) {
        error = errorText(e);
    }
    EXPECT_TRUE(error.contains("wurde seitdem geändert")) << error.toStdString();
    EXPECT_EQ(IniFile(record).readString("TEdit", "State", ""), "7");
    lock.reset();
}
