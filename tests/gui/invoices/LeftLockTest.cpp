#include "core/store/GridLayouts.h"
#include "core/store/LockFiles.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "gui/documents/DoCalculationForm.h"
#include "gui/documents/DocumentLauncher.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"
#include "support/RefusingShare.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

// Record 5 of "Rechnungen", opened with the list's button: the number button draws, the folder stops
// taking writes, and the editor is left with "Abbruch" -> Ja (-> Ja to leaving anyway). The record lock
// cannot be given back: the user is told once that the record stays blocked in this computer's name
// and why, and is not held up a second time. Once the folder takes writes again, the program gives the
// lock back itself: with its next work in the folder (a list read, the invoice opened again), at the
// latest when its main window closes. The user is never locked out by their own lock.
class LeftLockTest : public MainWindowFixture {
protected:
    ~LeftLockTest() override
    {
        setLockSystemCalls(nullptr);
        setDocumentEditorRunner({});
    }

    QString invoiceFolder() const { return tmp.file("data/DataBase/Standard/Invoice/"); }
    void openInvoice5()
    {
        showTab("tshTopInVoice");
        const StringGrid& g = form->grid(List::Invoice);
        int row = -1;
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColInvoiceId, r) == "5")
                row = r;
        ASSERT_GT(row, 0);
        selectRow("stgTopInVoiceClientClientClientClient", row);
        find<QPushButton>("btnTopInVoiceClientClientTopSelect")->click();
    }
};

} // namespace

TEST_F(LeftLockTest, ALockThatCouldNotBeGivenBackIsGivenBackByTheProgramLater)
{
    enum Later { ListRead, OpenedAgain, WindowClosed };
    struct Case {
        const char* name;
        bool readOnly;
        Later later;
        int waits;  // the pauses of the give-back: one wait at most
    };
    const Case cases[] = {
        {"read-only, then the list read again", true, ListRead, 0},
        {"read-only, then the invoice opened again", true, OpenedAgain, 0},
        {"read-only, then the main window closed", true, WindowClosed, 0},
        {"removal refused, then the list read again", false, ListRead, FolderLockTests - 1},
        {"removal refused, then the invoice opened again", false, OpenedAgain, FolderLockTests - 1},
        {"removal refused, then the main window closed", false, WindowClosed, FolderLockTests - 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        form.reset();
        QFile::remove(invoiceFolder() + "5.BLK");  // a row before left it (the program before this one did)
        tmp.write("data/DataBase/Standard/Invoice/5.INI",
                  "[Data]\r\nFirma=Bau GmbH\r\nName=Meier\r\nCreateDate=01.05.2024 08:00:00\r\n"
                  "LastChanged=01.05.2024 08:00:00\r\n\r\n[TEdit]\r\nOrderNumber=R20240501001\r\nState=1\r\n");
        start();
        messages.infos.clear();
        messages.questions.clear();
        RefusingShare share;
        share.folder = QFile::encodeName(invoiceFolder());
        share.lock = share.folder + "5.BLK";
        share.readOnly = k.readOnly;
        int edited = 0;
        setDocumentEditorRunner([&](TfrmDoCalculationForm& e) {
            ++edited;
            e.control<QPushButton>("btnClientTopOrderNumber")->click();
            setLockSystemCalls(&share);
            sleeper.calls = 0;
            messages.answers = {ui::mrYes, ui::mrYes};  // leave without saving; leave anyway
            whenModal([&](QWidget*) {
                e.control<QPushButton>("btnBottomCancel")->click();
                if (e.isVisible())
                    e.done(0);  // trapped: the checks below tell
            });
            return e.runModal();
        });
        openInvoice5();
        ASSERT_EQ(edited, 1);
        EXPECT_EQ(sleeper.calls, k.waits);
        EXPECT_TRUE(tmp.exists("data/DataBase/Standard/Invoice/5.BLK"));
        QStringList aboutTheLock;
        for (const QString& t : messages.infos)
            if (t.contains("5.BLK"))
                aboutTheLock << t;
        EXPECT_EQ(aboutTheLock.size(), 1) << messages.infos.join('|').toStdString();
        const QString told = aboutTheLock.value(0);
        EXPECT_TRUE(told.startsWith("Die Blockierung der Datei \"" + invoiceFolder() + "5.BLK\" konnte "
                                               "nicht aufgehoben werden: In den Ordner \"" + invoiceFolder()
                                               + "\" kann zurzeit nicht geschrieben werden"))
            << told.toStdString();
        EXPECT_TRUE(told.contains("bleibt deshalb im Namen dieses Rechners \"" + GetLocalComputerName()
                                             + "\" blockiert, bis"))
            << told.toStdString();

        // The folder takes writes again.
        setLockSystemCalls(nullptr);
        messages.infos.clear();
        setDocumentEditorRunner([&](TfrmDoCalculationForm&) {
            ++edited;
            return int(TfrmDoCalculationForm::ResultNoSave);
        });
        switch (k.later) {
        case ListRead:
            find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
            break;
        case OpenedAgain:
            openInvoice5();
            EXPECT_EQ(edited, 2);  // not "Der Rechner ... blockiert die Datei ..."
            break;
        case WindowClosed:
            form->close();
            break;
        }
        EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Invoice/5.BLK"));
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
        setDocumentEditorRunner({});
    }
}

// The folder still takes no writes when the main window closes: the user is told which locks stay blocked and
// until when at most, and the list stays in the local settings; the next start gives them back.
TEST_F(LeftLockTest, AtTheCloseTheUserIsToldWhatStaysAndTheNextStartGivesItBack)
{
    start();
    const QString lock = invoiceFolder() + "5.BLK";
    const QByteArray mine = "[Worker]\r\nWorker=" + GetLocalComputerName().toUtf8() + "\r\nBlocked=45429,4375\r\n";
    tmp.write("data/DataBase/Standard/Invoice/5.BLK", mine);
    RefusingShare share;
    share.folder = QFile::encodeName(invoiceFolder());
    share.readOnly = true;
    setLockSystemCalls(&share);
    ownlocks::noteLeft({invoiceFolder(), lock, GetLocalComputerName(), mine, LeftCause::NoWrites});
    messages.infos.clear();
    form->close();
    setLockSystemCalls(nullptr);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Beim Beenden konnten diese Blockierungen nicht aufgehoben werden:\n\n"
                                             "Die Datei \"" + lock + "\" bleibt im Namen des Rechners \""
                                             + GetLocalComputerName() + "\" blockiert, längstens bis 17.05.2024 12:30:00."))
        << messages.infos[0].toStdString();
    const QString kept = appState().localSysDataPath + "LeftLocks.INI";
    ASSERT_TRUE(QFile::exists(kept));
    const QByteArray list = tmp.read(QDir(tmp.path()).relativeFilePath(kept));

    // The next run knows only its local settings.
    form.reset();
    ownlocks::noteLeftDone(lock);
    tmp.write(QDir(tmp.path()).relativeFilePath(kept), list);
    start();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(ownlocks::anyLeft());
}
