#include "gui/dialogs/ProgressForm.h"
#include "core/dialogs/ProgressLogic.h"
#include "core/common/Seams.h"
#include "ui_ProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

TfrmProgressForm::TfrmProgressForm(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmProgressForm>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Shown without waiting, but on top of any window that runs modally (an editor printing its
    // pages), so that its cancel button can be reached.
    setWindowModality(Qt::ApplicationModal);
    m_timTimer = new QTimer(this);
    m_timTimer->setObjectName(QStringLiteral("timTimer"));
    m_timTimer->setInterval(1000);
    m_timShowDelayed = new QTimer(this);
    m_timShowDelayed->setObjectName(QStringLiteral("timShowDelayed"));
    m_timShowDelayed->setInterval(750);
    m_timShowDelayed->setSingleShot(true);
    connect(m_timTimer, &QTimer::timeout, this, &TfrmProgressForm::timTimerTimer);
    connect(m_timShowDelayed, &QTimer::timeout, this, &TfrmProgressForm::timShowDelayedTimer);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TfrmProgressForm::Close);
    setFixedSize(572, 183);
}

TfrmProgressForm::~TfrmProgressForm()
{
    holdOtherWindows(false);
}

void TfrmProgressForm::Start(const QString& text, int max, bool enableCancel, bool reverse)
{
    m_ui->lblTopActionToDo->setText(text);
    m_max = max;
    m_ui->pbaClient->setValue(0);
    m_ui->pbaClientDummy->setValue(0);
    m_startTime = appClock().now();
    m_timTimer->start();
    m_dummyPosition = 0;
    m_reverse = reverse;
    m_lastFrame.invalidate();
    paintBars(true);
    timTimerTimer();
    m_timShowDelayed->start();
    m_ui->btnCancel->setEnabled(enableCancel);
    holdOtherWindows(true);
    QCoreApplication::processEvents();
}

void TfrmProgressForm::SetMax(int value)
{
    m_max = value;
    m_ui->pbaClient->setValue(0);
}

void TfrmProgressForm::SetPosition(int position)
{
    const bool frame = beginFrame();
    m_ui->pbaClient->setValue(ProgressPercent(m_max, position, m_reverse));
    if (appRandom().next() > 0.9)
        moveActivityBar();
    if (frame)
        QCoreApplication::processEvents();
}

void TfrmProgressForm::StepDummy()
{
    const bool frame = beginFrame();
    moveActivityBar();
    if (frame)
        QCoreApplication::processEvents();
}

void TfrmProgressForm::moveActivityBar()
{
    m_dummyPosition = NextActivityPosition(m_dummyPosition);
    m_ui->pbaClientDummy->setValue(m_dummyPosition);
}

bool TfrmProgressForm::beginFrame()
{
    // A work of thousands of steps would otherwise paint the bars at every step: the bars always
    // take their exact values, but they paint, and the window handles its events, at most once in
    // FrameMs.
    const bool due = !m_lastFrame.isValid() || m_lastFrame.elapsed() >= FrameMs;
    if (due)
        m_lastFrame.start();
    paintBars(due);
    return due;
}

void TfrmProgressForm::paintBars(bool on)
{
    // Enabling the updates again repaints a bar that changed meanwhile.
    m_ui->pbaClient->setUpdatesEnabled(on);
    m_ui->pbaClientDummy->setUpdatesEnabled(on);
}

bool TfrmProgressForm::IsActive() const
{
    return m_timShowDelayed->isActive() || isVisible();
}

bool TfrmProgressForm::isShowDelayRunning() const
{
    return m_timShowDelayed->isActive();
}

int TfrmProgressForm::percentShown() const
{
    return m_ui->pbaClient->value();
}

void TfrmProgressForm::timTimerTimer()
{
    paintBars(true);  // the values of the last steps show at least once a second
    m_ui->lblClientZeit->setText(ElapsedTimeText(m_startTime.msecsTo(appClock().now())));
    // A visible progress window without the focus takes it, unless a question or an error opened
    // during the work is waiting for an answer.
    if (isVisible() && !isActiveWindow()) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this) {
            raise();
            activateWindow();
        }
    }
}

void TfrmProgressForm::timShowDelayedTimer()
{
    if (!m_timShowDelayed->isActive() && !m_timTimer->isActive())
        return;  // closed meanwhile
    m_timShowDelayed->stop();
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void TfrmProgressForm::FormClose()
{
    paintBars(true);
    m_timTimer->stop();
    m_timShowDelayed->stop();
    holdOtherWindows(false);
}

void TfrmProgressForm::Close()
{
    FormClose();
    hide();
}

void TfrmProgressForm::closeEvent(QCloseEvent* e)
{
    // Cancel button, title bar or a caller's close: the work ends at its next test of IsActive.
    FormClose();
    e->accept();
}

void TfrmProgressForm::reject()
{
    // Escape presses the cancel button only while it is enabled.
    if (m_ui->btnCancel->isEnabled())
        Close();
}

void TfrmProgressForm::holdOtherWindows(bool on)
{
    if (on == m_holding) {
        if (on) {
            // A new start while running: hold windows opened since as well.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && !m_heldWindows.contains(w))
                    m_heldWindows.append(w);
        }
        return;
    }
    m_holding = on;
    if (on) {
        m_heldWindows.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                m_heldWindows.append(w);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        m_heldWindows.clear();
    }
}

bool TfrmProgressForm::isHeldWindow(const QWidget* w) const
{
    const QWidget* win = w->window();
    for (const QPointer<QWidget>& p : m_heldWindows)
        if (p.data() == win)
            return true;
    return false;
}

bool TfrmProgressForm::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::Close: {
        const auto* w = qobject_cast<const QWidget*>(watched);
        if (w ? isHeldWindow(w) : e->type() == QEvent::Shortcut) {
            if (e->type() == QEvent::ShortcutOverride)
                e->accept();  // keeps shortcuts from firing; the key press itself is held too
            else
                e->ignore();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

void ProgressDialogPort::start(const QString& text, int max, bool enableCancel, bool reverse)
{
    m_form->Start(text, max, enableCancel, reverse);
}
