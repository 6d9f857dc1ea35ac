/*
 * Tests the progress window with a fixed clock and a fixed random source, installed in SetUp and
 * removed in TearDown, so each test decides the shown time and whether the activity bar moves.
 * Timers are never waited for: calling timShowDelayedTimer or timTimerTimer directly stands for
 * one tick of that timer. Start arms the show delay, SetPosition and StepDummy drive the bars, and
 * Close, cancel, Escape or the close box end the work. Tests rely on TearDown's Close so that work
 * left running does not reach the next test.
 */
#include "support/ModalTestHelpers.h"
#include "core/common/Seams.h"
#include "gui/dialogs/ProgressForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Returns the same value on every call; 0.5 leaves the activity bar still in
// PercentageAndActivityBar, while 0.95 makes it move.
class FixedRandom : public RandomSource {
public:
    double next() override { return value; }
    double value = 0.5;
};

class ProgressDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        setAppRandom(&random);
    }
    // Close runs while the fixed clock and random source are still installed; only then are the
    // seams set back to nullptr.
    void TearDown() override
    {
        form.Close();
        setAppClock(nullptr);
        setAppRandom(nullptr);
    }
    QPushButton* cancel() { return form.findChild<QPushButton*>("btnCancel"); }
    // The clock starts at a fixed moment, and advanceMs moves it, so the elapsed time label is
    // exact.
    FixedClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0))};
    FixedRandom random;
    TfrmProgressForm form;
};

// Sends a real press and release pair to the widget's centre instead of calling click(), so the
// click goes through input handling, which the progress window is expected to block.
void click(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}
} // namespace

TEST_F(ProgressDialog, ShownOnlyAfterTheDelay)
{
    form.Start("Lese Rechnungen...", 10, true);
    EXPECT_TRUE(form.IsActive());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.isShowDelayRunning());
    EXPECT_EQ(form.findChild<QLabel*>("lblTopActionToDo")->text(), "Lese Rechnungen...");
    EXPECT_EQ(form.findChild<QLabel*>("lblClientZeit")->text(), "00:00:00");
    // Stands for the 750 ms show delay running out.
    form.timShowDelayedTimer();  // 750 ms have passed
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isShowDelayRunning());
    EXPECT_TRUE(form.IsActive());
    EXPECT_EQ(form.windowTitle(), "Fortschritt");

    // 62 000 ms is 1 minute 2 seconds, shown as 00:01:02 after the next clock tick.
    clock.advanceMs(62'000);
    form.timTimerTimer();
    EXPECT_EQ(form.findChild<QLabel*>("lblClientZeit")->text(), "00:01:02");

    // A new start while shown stays visible and begins anew.
    form.SetPosition(5);
    form.Start("Drucke Seiten...", 4, false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.percentShown(), 0);
    EXPECT_EQ(form.findChild<QLabel*>("lblClientZeit")->text(), "00:00:00");

    form.Close();
    EXPECT_FALSE(form.IsActive());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProgressDialog, WorkEndingWithinTheDelayIsNeverShown)
{
    form.Start("Lese Kunden...", 3, true);
    for (int i = 1; i <= 3; ++i)
        form.SetPosition(i);
    form.Close();
    EXPECT_FALSE(form.isShowDelayRunning());
    // This call stands for a tick of the delay that was already due when Close ran; it must not
    // bring the window up.
    form.timShowDelayedTimer();  // a late tick of the delay
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsActive());
}

TEST_F(ProgressDialog, PercentageAndActivityBar)
{
    form.Start("x", 8, true);
    form.SetPosition(1);
    // 1 of 8 is 12.5 and shows 12; 3 of 8 is 37.5 and shows 38.
    EXPECT_EQ(form.percentShown(), 12);
    form.SetPosition(3);
    EXPECT_EQ(form.percentShown(), 38);
    form.SetMax(10);
    EXPECT_EQ(form.percentShown(), 0);
    form.SetPosition(25);
    EXPECT_EQ(form.percentShown(), 50);
    // A maximum of 0 gives no percentage, so any position shows 0.
    form.SetMax(0);
    form.SetPosition(7);
    EXPECT_EQ(form.percentShown(), 0);
    // The fourth argument turns the bar around to show what is left: position 1 of 4 shows 75.
    form.Start("x", 4, true, true);
    form.SetPosition(1);
    EXPECT_EQ(form.percentShown(), 75);

    // About one position in ten moves the activity bar: here the chance says yes.
    EXPECT_EQ(form.activityPosition(), 0);
    random.value = 0.95;
    form.SetPosition(2);
    EXPECT_EQ(form.activityPosition(), 1);
    // Each StepDummy moves the activity bar one step: 99 steps take it from 1 to 100, and the next
    // one wraps it back to 1.
    for (int i = 0; i < 99; ++i)
        form.StepDummy();
    EXPECT_EQ(form.activityPosition(), 100);
    EXPECT_EQ(form.findChild<QProgressBar*>("pbaClientDummy")->value(), 100);
    form.StepDummy();
    EXPECT_EQ(form.activityPosition(), 1);
}

TEST_F(ProgressDialog, ThousandsOfStepsPaintAtMost25TimesASecondAndCountExactly)
{
    // Counts the paints of both bars.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } paints;
    auto* bar = form.findChild<QProgressBar*>("pbaClient");
    auto* activity = form.findChild<QProgressBar*>("pbaClientDummy");
    bar->installEventFilter(&paints);
    activity->installEventFilter(&paints);

    const int steps = 12345;
    form.Start("Lese Rechnungen...", steps, true);
    form.timShowDelayedTimer();
    QApplication::processEvents();
    // At 0.95 every one of the 12345 steps also moves the activity bar.
    random.value = 0.95;  // every step also moves the activity bar
    paints.count = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 1; i <= steps; ++i) {
        form.SetPosition(i);
        if (i == 6000) {
            // 6000 of 12345 is 48.6 %, shown as 49, even if this value was never painted.
            EXPECT_EQ(form.percentShown(), 49);  // every value is taken, painted or not
        }
    }
    const qint64 ms = elapsed.elapsed();
    // Two bars, one frame in 40 ms, the first at once.
    EXPECT_LE(paints.count, 2 * (ms / 40 + 2)) << ms << " ms";
    EXPECT_EQ(form.percentShown(), 100);
    // 12345 moves from 0, wrapping after 100: the 100th move reaches 100, the 101st reaches 1, so
    // 12345 reaches 12344 mod 100 + 1 = 45.
    EXPECT_EQ(form.activityPosition(), 45);
    EXPECT_EQ(activity->value(), 45);

}

TEST_F(ProgressDialog, CancelEscapeAndTheCloseBox)
{
    form.Start("x", 10, true);
    form.timShowDelayedTimer();
    cancel()->click();
    EXPECT_FALSE(form.IsActive());

    // Cancel may be pressed before the window shows.
    form.Start("x", 10, true);
    cancel()->click();
    EXPECT_FALSE(form.IsActive());

    // Escape presses the enabled cancel button.
    form.Start("x", 10, true);
    form.timShowDelayedTimer();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_FALSE(form.IsActive());

    // With the button disabled Escape does nothing, the close box still ends the work.
    form.Start("x", 10, false);
    form.timShowDelayedTimer();
    EXPECT_TRUE(cancel()->isVisible());
    EXPECT_FALSE(cancel()->isEnabled());
    QApplication::sendEvent(&form, &esc);
    EXPECT_TRUE(form.IsActive());
    form.close();
    EXPECT_FALSE(form.IsActive());
}

TEST_F(ProgressDialog, OtherWindowsTakeNoInputWhileTheWorkRuns)
{
    QWidget mainWindow;
    auto* button = new QPushButton("Aktualisieren", &mainWindow);
    button->resize(120, 30);
    mainWindow.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    click(button);
    EXPECT_EQ(clicks, 1);

    form.Start("Lese Rechnungen...", 10, true);
    // Input is already blocked while the show delay runs, not only once the window is visible.
    click(button);  // before the window shows
    form.timShowDelayedTimer();
    click(button);  // while it is shown
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(button, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(button, &spaceUp);
    EXPECT_EQ(clicks, 1);
    // The main window cannot be closed in the middle of the work.
    EXPECT_FALSE(mainWindow.close());
    EXPECT_TRUE(mainWindow.isVisible());
    // The progress window itself still reacts.
    click(cancel());
    EXPECT_FALSE(form.IsActive());

    click(button);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ProgressDialog, ThePortFollowsTheCallersProtocol)
{
    ProgressDialogPort port(&form);
    // The caller starts with a maximum of 0 and sets the real one afterwards; the loop checks
    // isActive before each step, so a cancel during step 2 ends the loop after two steps.
    port.start("Lese Artikel...", 0, true, false);
    port.setMax(4);
    int steps = 0;
    for (int i = 1; i <= 4 && port.isActive(); ++i) {
        port.setPosition(i);
        ++steps;
        if (i == 2)
            cancel()->click();
    }
    EXPECT_EQ(steps, 2);
    port.close();
    EXPECT_FALSE(port.isActive());
}

TEST_F(ProgressDialog, ReachableAboveAWindowThatRunsModally)
{
    QDialog editor;
    bool checked = false;
    // The progress window started from inside the editor's exec becomes the active modal widget
    // above it, and its Close hands modality back to the editor.
    whenModal([&](QWidget* w) {
        form.Start("Drucke Seiten...", 3, true);
        form.timShowDelayedTimer();
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        form.Close();
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        checked = true;
        w->close();
    });
    editor.exec();
    EXPECT_TRUE(checked);
}
