#pragma once
#include "core/common/UiPorts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

namespace Ui {
class TfrmProgressForm;
}
class QTimer;

// The shared progress window of long work on the GUI thread. It shows itself only when the work
// lasts longer than 750 ms. While a piece of work runs, the windows that were open when it started
// (the main window, an editor) take no user input, so a second operation cannot start in the
// middle of the first; windows opened during the work (questions, errors) are not held.
class TfrmProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressForm(QWidget* parent = nullptr);
    ~TfrmProgressForm() override;

    void Start(const QString& text, int max, bool enableCancel, bool reverse = false);
    // New maximum; the percentage bar goes back to 0.
    void SetMax(int value);
    // Shows the percentage of a position and lets the GUI process pending events (one call in ten
    // also moves the activity bar). The bars take every value; they paint, and pending events are
    // processed, at most 25 times a second.
    void SetPosition(int position);
    // Moves the activity bar one step and lets the GUI process pending events (as SetPosition, at
    // most 25 times a second).
    void StepDummy();
    // True while the show delay runs or the window is visible.
    bool IsActive() const;
    // Ends a piece of work: both timers off, the window hidden, the other windows free again.
    void Close();

    // The two timers' handlers, callable so that tests need not wait.
    void timTimerTimer();
    void timShowDelayedTimer();
    bool isShowDelayRunning() const;

    int percentShown() const;
    int activityPosition() const { return m_dummyPosition; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public slots:
    void reject() override;

private:
    void FormClose();
    void moveActivityBar();
    // True when a frame is due (FrameMs since the last one); the bars paint only then.
    bool beginFrame();
    void paintBars(bool on);
    void holdOtherWindows(bool on);
    bool isHeldWindow(const QWidget* w) const;

    std::unique_ptr<Ui::TfrmProgressForm> m_ui;
    QTimer* m_timTimer;
    QTimer* m_timShowDelayed;
    int m_max = 0;
    QDateTime m_startTime;
    int m_dummyPosition = 0;
    bool m_reverse = false;
    bool m_holding = false;
    static constexpr int FrameMs = 40;
    QElapsedTimer m_lastFrame;
    QList<QPointer<QWidget>> m_heldWindows;
};

// The progress port of the program.
class ProgressDialogPort : public ui::ProgressPort {
public:
    explicit ProgressDialogPort(TfrmProgressForm* form) : m_form(form) {}
    void start(const QString& text, int max, bool enableCancel, bool reverse) override;
    void setMax(int value) override { m_form->SetMax(value); }
    void setPosition(int position) override { m_form->SetPosition(position); }
    void stepDummy() override { m_form->StepDummy(); }
    bool isActive() const override { return m_form->IsActive(); }
    void close() override { m_form->Close(); }

private:
    TfrmProgressForm* m_form;
};
