#pragma once
#include "core/common/UiPorts.h"

#include <QDialog>
#include <QObject>

#include <atomic>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window of a wait of the lock code that lasts longer than about a second: what is waited for, how
// long at most, and "Abbrechen". Shown without its own event loop, modal to the whole program, so that the
// program's windows draw and its timers run while the wait goes on, but no other action can start meanwhile.
class TfrmWaitForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWaitForm(QWidget* parent = nullptr);

    // What is waited for, and how much of the wait is left at most (of `longestMs`).
    void showState(const QString& what, qint64 leftMs, qint64 longestMs);
    // Whether "Abbrechen" was pressed (or the window closed) since the last take.
    bool takeCancel();

    // "1 Minute und 5 Sekunden", "45 Sekunden", "1 Sekunde" (rounded up to whole seconds).
    static QString durationText(qint64 ms);

protected:
    void reject() override;

private:
    QLabel* m_what;
    QLabel* m_left;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

// The program's waits behind ui::waits(): a wait on the window's thread shows TfrmWaitForm once it has lasted
// WaitWindowAfterMs on the monotonic clock, lets the program's events run at every pause (before the window is
// up: all but the user's input) and ends when the user presses "Abbrechen". The pauses themselves sleep on
// appSleeper(). A wait on another thread only sleeps. One action of the user lasts from one click or key
// (outside the wait window) to the next.
class WaitDialogPort : public QObject, public ui::WaitPort {
public:
    static constexpr qint64 WaitWindowAfterMs = 1000;

    WaitDialogPort();
    ~WaitDialogPort() override;

    void begin(const ui::WaitReason& reason) override;
    bool pause(const ui::WaitReason& reason, int ms) override;
    void end() override;
    quint64 action() override { return m_actions.load(); }
    bool gaveUp() override { return m_gaveUp && m_gaveUpAction == m_actions.load(); }

    TfrmWaitForm* form() { return &m_form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Running {
        ui::WaitReason reason;
        qint64 startMs = 0;
    };
    bool onWindowThread() const;

    TfrmWaitForm m_form;
    std::vector<Running> m_running;  // nested waits (a timer's work during a wait), the innermost last
    std::atomic<quint64> m_actions{1};
    bool m_gaveUp = false;
    quint64 m_gaveUpAction = 0;
};
