#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/store/LockHolder.h"
#include "core/store/OwnLocks.h"
#include "measuring/MeasuringProgram.h"
#include "support/ModalTestHelpers.h"
#include "support/RefusingShare.h"
#include "support/StoreFixture.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>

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

        ownlocks::RecordStamp changed;
        int stored = -1;
        QString told;
        try {
            stored = measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed);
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
            // The user agreed to write over it.
            ownlocks::noteRecordSeen(measuring + QStringLiteral("7.INI"), changed);
            EXPECT_EQ(measuring::storeMeasurement(measuring, QStringLiteral("7"), lines, &changed), measuring::ExitOk);
            EXPECT_TRUE(remark().startsWith("Aufmaß mit 1 Position")) << qPrintable(remark());
            break;
        }
        EXPECT_FALSE(QFile::exists(measuring + QStringLiteral("BLOCKED.TXT")));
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
