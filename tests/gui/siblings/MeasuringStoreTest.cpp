#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Language.h"
#include "core/store/LockHolder.h"
#include "core/store/OwnLocks.h"
#include "measuring/MeasuringProgram.h"
#include "support/ModalTestHelpers.h"
#include "support/RefusingShare.h"
#include "support/StalledWrite.h"
#include "support/StoreFixture.h"

#include "gui/dialogs/MyMessageDLGForm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

// The measuring program stores a measurement while the main program holds its record lock. A user of
// another computer may lift that lock meanwhile (it looks older than two hours to them): the store then
// writes nothing over the other computer's work. Another computer holding the record now: nothing is
// written and that computer is named. Nobody holding it: the lock is taken again with the very bytes the
// main program gives back, and a record written meanwhile is reported, not written over. The lock still
// its own: stored as ever.
class MeasuringStoreTest : public StoreFixture {
protected:
    MeasuringStoreTest()
    {
        makeDataFolder();
        measuring = appState().dataPath + QStringLiteral("DataBase/Firma/Measuring/");
        ownLock = lockFileContent(computer, clock.now().addSecs(-3 * 3600));
    }
    ~MeasuringStoreTest() override { ownlocks::noteGivenBack(measuring + QStringLiteral("7.BLK")); }

    QString remark() const { return IniFile(measuring + QStringLiteral("7.INI")).readString("Data", "Remark", ""); }
    QByteArray lockBytes() const { return tmp.read(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK")); }

    QString measuring;
    QByteArray ownLock;
    const std::vector<measuring::Line> lines{{QStringLiteral("Wand Nord"), "2,5", "5", "", ""}};
};

TEST_F(MeasuringStoreTest, NothingIsWrittenOverAnotherComputersWorkAfterALift)
{
    const QByteArray otherLock = lockText(QStringLiteral("RECHNER-B"), clock.now());
    enum class Then { Own, Taken, FreeUnchanged, FreeChanged };
    for (const Then then : {Then::Own, Then::Taken, Then::FreeUnchanged, Then::FreeChanged}) {
        SCOPED_TRACE(int(then));
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), "[Data]\r\nRemark=alt\r\n");
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), ownLock);
        QFile::remove(measuring + QStringLiteral("7/Aufmass.ini"));
        ownlocks::noteGivenBack(measuring + QStringLiteral("7.BLK"));
        measuring::adoptRecordLock(measuring, QStringLiteral("7"));

        if (then == Then::Taken)
            tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), otherLock);
        if (then == Then::FreeUnchanged || then == Then::FreeChanged)
            QFile::remove(measuring + QStringLiteral("7.BLK"));
        if (then == Then::FreeChanged) {
            IniFile b(measuring + QStringLiteral("7.INI"), IniFile::Mode::Cached);
            b.writeString("Data", "Remark", "von B");
            b.updateFile();
        }

        measuring::StoreMerge merge;
        int stored = -1;
        QString told;
        try {
            stored = measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, {}, false, &merge);
        } catch (const std::exception& e) {
            told = errorText(e);
        }
        switch (then) {
        case Then::Own:
        case Then::FreeUnchanged:
            EXPECT_EQ(stored, measuring::ExitOk);
            EXPECT_TRUE(remark().startsWith("Aufmaß mit 1 Position")) << qPrintable(remark());
            EXPECT_TRUE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), ownLock);  // the main program gives back the lock it knows
            break;
        case Then::Taken:
            EXPECT_TRUE(told.contains("\"RECHNER-B\"")) << qPrintable(told);
            EXPECT_TRUE(told.contains("nicht gespeichert")) << qPrintable(told);
            EXPECT_EQ(remark(), "alt");
            EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), otherLock);
            break;
        case Then::FreeChanged:
            EXPECT_EQ(stored, measuring::ExitRecordChanged);
            EXPECT_EQ(remark(), "von B");
            EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
            EXPECT_EQ(lockBytes(), ownLock);  // this computer holds the record again, with the main program's lock
            // The user let this program's lines replace the others'.
            EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, {}, true, &merge), measuring::ExitOk);
            EXPECT_TRUE(remark().startsWith("Aufmaß mit 1 Position")) << qPrintable(remark());
            break;
        }
        EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("BLOCKED.TXT")));
    }
}

// A store after a lift is a merge: the lines with their summary are one part, every other key of the record
// stays as the other computer left it, and a question comes only where both changed the lines. "Changed"
// is judged by the bytes: a rewrite of the same size in the same second (a file system with one-second
// times) is seen as well.
TEST_F(MeasuringStoreTest, AStoreAfterALiftMergesIntoWhatAnotherComputerWrote)
{
    const QString record = measuring + QStringLiteral("7.INI");
    const std::vector<measuring::Line> read{{QStringLiteral("Wand Süd"), "1", "1", "", ""}};
    enum class B { Address, Lines, SameSizeSameSecond };
    struct Case {
        const char* name;
        B b;
        bool aChanged;  // A changed the lines (else OK with the lines as read)
        int stored;
        const char* remark;  // the record's remark afterwards (nullptr: B's)
        const char* firma;
        const char* told;    // a part of the sentence for the user
    };
    const Case cases[] = {
        {"B changed the address, A the lines", B::Address, true, measuring::ExitOk, "Aufmaß mit 1 Position", "Firma B",
         "Ihre Aufmaßzeilen wurden daneben gespeichert."},
        {"B changed the lines, A did not", B::Lines, false, measuring::ExitOk, nullptr, "Firma A",
         "an den Aufmaßzeilen nichts geändert"},
        {"both changed the lines", B::Lines, true, measuring::ExitRecordChanged, nullptr, "Firma A", ""},
        {"B rewrote the remark, same size, same second", B::SameSizeSameSecond, true, measuring::ExitRecordChanged,
         nullptr, "Firma A", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QByteArray original = "[Data]\r\nFirma=Firma A\r\nRemark=alt1\r\nLastChanged=01.05.2024 08:00:00\r\n";
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), original);
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), ownLock);
        measuring::saveLines(measuring + QStringLiteral("7/"), read);
        ownlocks::noteGivenBack(measuring + QStringLiteral("7.BLK"));
        measuring::adoptRecordLock(measuring, QStringLiteral("7"));
        const QFileInfo before(record);

        // B lifts the lock and writes.
        QFile::remove(measuring + QStringLiteral("7.BLK"));
        switch (k.b) {
        case B::Address: {
            IniFile b(record, IniFile::Mode::Cached);
            b.writeString("Data", "Firma", "Firma B");
            b.updateFile();
            break;
        }
        case B::Lines: {
            measuring::saveLines(measuring + QStringLiteral("7/"), lines);
            IniFile b(record, IniFile::Mode::Cached);
            b.writeString("Data", "Remark", "von B");
            b.updateFile();
            break;
        }
        case B::SameSizeSameSecond: {
            // The same size, and the file's times set back to those it had: only the bytes tell.
            QByteArray bytes = original;
            bytes.replace("alt1", "alt2");
            QFile f(record);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(bytes);
            f.setFileTime(before.lastModified(), QFileDevice::FileModificationTime);
            f.close();
            measuring::saveLines(measuring + QStringLiteral("7/"), lines);
            break;
        }
        }
        const QByteArray bBytes = tmp.read(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"));

        measuring::StoreMerge merge;
        const std::vector<measuring::Line> aLines =
            k.aChanged ? std::vector<measuring::Line>{{QStringLiteral("Decke"), "3", "4", "", ""}} : read;
        EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), aLines, read, false, &merge), k.stored);
        const IniFile stored(record);
        EXPECT_EQ(stored.readString("Data", "Firma", ""), k.firma);
        if (k.remark)
            EXPECT_TRUE(stored.readString("Data", "Remark", "").startsWith(k.remark)) << qPrintable(stored.readString("Data", "Remark", ""));
        else
            EXPECT_EQ(tmp.read(QStringLiteral("data/DataBase/Firma/Measuring/7.INI")), bBytes);
        EXPECT_TRUE(merge.told.contains(QString::fromUtf8(k.told))) << qPrintable(merge.told);
        if (k.stored == measuring::ExitRecordChanged) {
            EXPECT_EQ(measuring::loadLines(measuring + QStringLiteral("7/")), lines);  // B's lines stay
            const QString question = measuring::linesCollisionQuestion(measuring, QStringLiteral("7"), merge);
            EXPECT_TRUE(question.contains("(zuletzt am 01.05.2024 08:00:00)")) << qPrintable(question);
            if (const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
                // The question as the measuring program shows it (in its language), for a look at it on the screen.
                installGermanLanguage();
                TfrmMyMessageDLGForm box;
                box.prepare(QStringLiteral("Frage"), question, ui::mtConfirmation, ui::mbYes | ui::mbNo | ui::mbDefaultNo,
                            false, true);
                box.show();
                for (int i = 0; i < 10; ++i)
                    QApplication::processEvents();
                box.grab().save(dir + "/measuring_lines_collision.png");
                if (QScreen* screen = box.screen())
                    screen->grabWindow(0).save(dir + "/measuring_lines_collision_screen.png");
            }
            // "Ja": this program's lines replace the others'.
            EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), aLines, read, true, &merge), measuring::ExitOk);
            EXPECT_EQ(measuring::loadLines(measuring + QStringLiteral("7/")), aLines);
        }
    }
}

// "OK" in the measuring window on a folder that takes the lines nowhere: the window stays, and the user
// reads in the program's own message dialog (as every message of the main program) that the lines were not
// stored and why: the folder's cause, or the holder of its lock with the offer to lift a stale one.
TEST_F(MeasuringStoreTest, TheWindowsRefusalNamesItsCauseInTheProgramsMessageDialog)
{
    const struct Case {
        const char* name;
        bool readOnly;
        bool staleLock;
        QString told;
    } cases[] = {
        {"read-only", true, false,
         "Die Aufmaßzeilen wurden nicht gespeichert. In den Ordner \"" + measuring
             + "\" kann zurzeit nicht geschrieben werden: " + systemErrorText(EROFS) + "."},
        {"a stale folder lock", false, true,
         "Die Aufmaßzeilen wurden nicht gespeichert. Der Rechner \"RECHNER-B\" blockiert den Ordner \"" + measuring
             + "\" seit " + formatDateTime(clock.now().addSecs(-3600)) + ". Das sind mehr als fünf Minuten, eine "
             + "ungewöhnlich lange Zeit. Soll die Blockierung aufgehoben werden?"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        messages.all.clear();
        tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), "[TEdit]\r\nOrderNumber=M1\r\n[Data]\r\nRemark=alt\r\n");
        QFile::remove(measuring + QStringLiteral("BLOCKED.TXT"));
        if (k.staleLock)
            tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/BLOCKED.TXT"),
                      lockText(QStringLiteral("RECHNER-B"), clock.now().addSecs(-3600)));
        RefusingShare share;
        share.folder = QFile::encodeName(measuring);
        share.readOnly = k.readOnly;
        setLockSystemCalls(&share);

        int oks = 0;
        QStringList otherBoxes;  // windows of another style
        std::function<void()> drive = [&] {
            whenModal([&](QWidget* w) {
                if (w->objectName() != QLatin1String("frmMeasuring")) {
                    otherBoxes << w->windowTitle();
                    static_cast<QDialog*>(w)->reject();
                    drive();
                } else if (oks++ == 0) {
                    w->findChild<QPushButton*>(QStringLiteral("btnMeasuringOK"))->click();
                    drive();
                } else {
                    static_cast<QDialog*>(w)->reject();
                }
            });
        };
        drive();
        EXPECT_EQ(measuring::runMeasuringWindow(measuring, QStringLiteral("7")), measuring::ExitCancel);
        setLockSystemCalls(nullptr);

        EXPECT_EQ(oks, 2);  // the window stayed after "OK"
        EXPECT_EQ(otherBoxes, QStringList());
        EXPECT_EQ(messages.all, QStringList{k.told});
        EXPECT_EQ(remark(), "alt");
    }
}

// The store stands still right before its first write takes effect (a laptop suspended with the window's "OK"
// just pressed) for 5 min 20 s. Meanwhile the user of another computer lifts the folder lock (older than five
// minutes) and the main program's record lock (taken three hours ago), takes the record and writes its remark.
// The store then writes nothing, neither the lines nor the remark, and says why (its window stays open); its
// next "OK" finds the lines changed by both since and asks first.
TEST_F(MeasuringStoreTest, AStoreThatStallsBeforeItsWriteWritesNothingOverAnotherComputersWork)
{
    tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.INI"), "[Data]\r\nRemark=alt\r\n");
    tmp.write(QStringLiteral("data/DataBase/Firma/Measuring/7.BLK"), ownLock);
    measuring::adoptRecordLock(measuring, QStringLiteral("7"));
    testsupport::WriteStall stall(clock, monotonic);
    stall.stallMs = 5 * 60 * 1000 + 20000;
    bool otherWrote = false;
    stall.meanwhile = [&] {
        otherWrote = testsupport::anotherComputerWrites(QStringLiteral("RECHNER-B"), measuring,
                                                        QStringLiteral("Measuring"), QStringLiteral("7"),
                                                        {{QStringLiteral("Remark"), QStringLiteral("von B")}}, 0,
                                                        clock, messages);
    };
    stall.guard(measuring);
    QString told;
    measuring::StoreMerge merge;
    try {
        measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, {}, false, &merge);
    } catch (const std::exception& e) {
        told = errorText(e);
    }
    stall.stopGuarding();
    ASSERT_TRUE(otherWrote);
    EXPECT_TRUE(told.contains("kann nicht geschrieben werden")) << qPrintable(told);
    EXPECT_TRUE(told.contains("inzwischen aufgehoben")) << qPrintable(told);
    EXPECT_EQ(remark(), "von B");
    EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("7/Aufmass.ini")));
    // Both changed the lines (the other its summary): a question first.
    EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, {}, false, &merge),
              measuring::ExitRecordChanged);
    EXPECT_EQ(remark(), "von B");
}
