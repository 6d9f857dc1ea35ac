#include "core/common/Formats.h"
#include "core/store/GridLayouts.h"
#include "core/store/LockFiles.h"
#include "core/store/Locks.h"
#include "core/store/OwnLocks.h"
#include "gui/dialogs/MyMessageDLGForm.h"
#include "gui/dialogs/WaitForm.h"
#include "support/MainWindowFixture.h"
#include "support/RefusingShare.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// The invoices tab is read again while another computer holds the folder lock: the store waits up to 41 tests
// of a quarter second. After a second the wait window says who holds the folder since when and how long the
// wait lasts at most; the main window draws and its timers run meanwhile; "Abbrechen" ends the wait, and the
// list, the lock and everything else stay as they were, without a word. Both clocks move only with the
// pauses, which do not really wait.
class LockWaitTest : public MainWindowFixture {
protected:
    LockWaitTest() : both(&clock, &monotonic)
    {
        setAppMonotonicClock(&monotonic);
        setAppSleeper(&both);
        ui::setWaits(&port);
    }
    ~LockWaitTest() override
    {
        ui::setWaits(nullptr);
        setAppMonotonicClock(nullptr);
        setLockSystemCalls(nullptr);
    }
    QString invoiceFolder() const { return tmp.file("data/DataBase/Standard/Invoice/"); }
    void writeInvoice()
    {
        tmp.write("data/DataBase/Standard/Invoice/5.INI",
                  "[Data]\r\nFirma=Bau GmbH\r\nName=Meier\r\nCreateDate=01.05.2024 08:00:00\r\n"
                  "LastChanged=01.05.2024 08:00:00\r\n\r\n[TEdit]\r\nOrderNumber=R20240501001\r\nState=1\r\n");
    }
    // The main window with a window over it, centred, with a frame and a title bar as the desktop draws them
    // (the headless platform draws none).
    static QImage over(QWidget* main, QWidget* window)
    {
        QImage image = main->grab().toImage();
        QPainter p(&image);
        const QPixmap content = window->grab();
        const int title = 26;
        const QRect frame((image.width() - content.width()) / 2 - 1, (image.height() - content.height() - title) / 2 - 1,
                          content.width() + 2, content.height() + title + 2);
        p.fillRect(frame, QColor(60, 60, 60));
        p.fillRect(frame.adjusted(1, 1, -1, -content.height() - 1), QColor(70, 100, 150));
        p.setPen(Qt::white);
        p.drawText(frame.adjusted(10, 1, -1, -content.height() - 1), Qt::AlignVCenter | Qt::AlignLeft,
                   window->windowTitle());
        p.drawPixmap(frame.left() + 1, frame.top() + 1 + title, content);
        return image;
    }
    FixedMonotonicClock monotonic;
    CountingSleeper both;
    WaitDialogPort port;
};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST_F(LockWaitTest, AWaitIsShownTheWindowDrawsAndAbbrechenLeavesAllAsItWas)
{
    writeInvoice();
    start();
    showTab("tshTopInVoice");
    const StringGrid& grid = form->grid(List::Invoice);
    const int rows = grid.rowCount();
    ASSERT_GT(rows, 1);
    const QDateTime since = clock.now();
    const QByteArray held = "[Worker]\r\nWorker=ANDERER\r\nBlocked=" + formatStoredFloat(dateTimeToDayNumber(since)).toUtf8() + "\r\n";
    tmp.write("data/DataBase/Standard/Invoice/BLOCKED.TXT", held);
    messages.all.clear();
    PaintCounter painted;
    form->installEventFilter(&painted);
    bool timerRan = false;
    int shownAt = 0, paintsWhenShown = 0;
    QString what, left;
    both.onSleep = [&](int call) {
        if (call == 1)
            QTimer::singleShot(0, form.get(), [&] { timerRan = true; });
        if (!port.form()->isVisible())
            return;
        if (shownAt == 0) {
            shownAt = call;
            paintsWhenShown = painted.paints;
            what = port.form()->findChild<QLabel*>("lblWaitWhat")->text();
            left = port.form()->findChild<QLabel*>("lblWaitLeft")->text();
        }
        form->update();
        if (call == shownAt + 3)
            port.form()->findChild<QPushButton*>("btnCancel")->click();
    };
    find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
    both.onSleep = nullptr;
    form->removeEventFilter(&painted);

    // Shown once the wait had lasted a second (four pauses), with who holds the folder since when and how long
    // at most; the main window drew and a timer ran meanwhile.
    EXPECT_EQ(shownAt, 5);
    EXPECT_EQ(what, "Der Rechner \"ANDERER\" blockiert den Ordner \"" + invoiceFolder() + "\" seit "
                        + formatDateTime(since) + ". Das Programm wartet, bis der Ordner wieder frei ist.");
    EXPECT_EQ(left, "Das dauert höchstens noch 10 Sekunden. Mit „Abbrechen“ geben Sie das Warten auf; dann wird "
                    "nichts getan.");
    EXPECT_TRUE(timerRan);
    EXPECT_GT(painted.paints, paintsWhenShown);
    // Given up after "Abbrechen": the window is gone, the list as it was, the other's lock untouched, not a word.
    EXPECT_EQ(both.calls, shownAt + 3);
    EXPECT_FALSE(port.form()->isVisible());
    EXPECT_EQ(form->grid(List::Invoice).rowCount(), rows);
    EXPECT_EQ(tmp.read("data/DataBase/Standard/Invoice/BLOCKED.TXT"), held);
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
    EXPECT_FALSE(ownlocks::anyLeft());
}

// The screenshots of the wait window over the main window and of the message at the close, at both sizes.
TEST_F(LockWaitTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set ZOLMAR_SCREENSHOT_DIR to write screenshots";
    writeInvoice();
    start();
    showTab("tshTopInVoice");
    tmp.write("data/DataBase/Standard/Invoice/BLOCKED.TXT",
              "[Worker]\r\nWorker=BUERO-2\r\nBlocked=" + formatStoredFloat(dateTimeToDayNumber(clock.now())).toUtf8() + "\r\n");
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800)}) {
        form->resize(size);
        QApplication::processEvents();
        const int first = both.calls;
        both.onSleep = [&](int call) {
            if (call == first + 8) {
                over(form.get(), port.form()).save(QStringLiteral("%1/lockwait_%2.png").arg(dir).arg(size.width()));
                port.form()->findChild<QPushButton*>("btnCancel")->click();
            }
        };
        find<QPushButton>("btnTopInVoiceClientClientTopRefresh")->click();
        both.onSleep = nullptr;
    }
    const QString f = invoiceFolder();
    const std::vector<ownlocks::LeftLock> left = {
        {f, f + "BLOCKED.TXT", "BUERO-1", "[Worker]\r\nWorker=BUERO-1\r\nBlocked=45429,4166666667\r\n", LeftCause::NoWrites},
        {f, f + "5.BLK", "BUERO-1", "[Worker]\r\nWorker=BUERO-1\r\nBlocked=45429,375\r\n", LeftCause::NoTurn},
    };
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800)}) {
        form->resize(size);
        QApplication::processEvents();
        TfrmMyMessageDLGForm box(form.get());
        box.prepare(QStringLiteral("Information"), leftAtCloseText(left), ui::mtInformation, ui::mbOK, false,
                    true);
        box.show();
        box.growToText();
        QApplication::processEvents();
        over(form.get(), &box).save(QStringLiteral("%1/lockclose_%2.png").arg(dir).arg(size.width()));
        box.close();
    }
}
