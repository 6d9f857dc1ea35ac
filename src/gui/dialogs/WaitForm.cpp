/*
 * The wait window and the port behind ui::waits. The port keeps a stack of running waits, each
 * with its start on the monotonic clock. On the window's thread, pause updates the innermost wait
 * and shows the window once the wait has lasted WaitWindowAfterMs. It then sleeps, processes
 * events, and turns a pressed "Abbrechen" into a false return. An application-wide filter counts
 * clicks and keys outside the wait window as actions. gaveUp stays true only until the next such
 * action.
 */
#include "gui/dialogs/WaitForm.h"
#include "core/common/Seams.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TfrmWaitForm::TfrmWaitForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWaitForm"));
    setWindowTitle(QStringLiteral("Bitte warten"));
    // The window is application modal but is shown with show() from pause, not exec(), so the
    // caller's loop keeps control.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    m_what = new QLabel(this);
    m_what->setObjectName(QStringLiteral("lblWaitWhat"));
    m_what->setWordWrap(true);
    m_what->setMinimumWidth(440);
    m_left = new QLabel(this);
    m_left->setObjectName(QStringLiteral("lblWaitLeft"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbaWait"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(13);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setMinimumWidth(140);
    // The button only sets the flag. pause reads it through takeCancel.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addWidget(m_what);
    layout->addWidget(m_left);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
}

// For example, 65001 ms becomes 66 s, "1 Minute und 6 Sekunden". 120000 ms gives "2 Minuten", 1 ms
// gives "1 Sekunde", and 0 or a negative value gives "0 Sekunden".
QString TfrmWaitForm::durationText(qint64 ms)
{
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    const qint64 minutes = seconds / 60, rest = seconds % 60;
    const auto part = [](qint64 n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
    };
    if (minutes == 0)
        return part(rest, "Sekunde", "Sekunden");
    if (rest == 0)
        return part(minutes, "Minute", "Minuten");
    return part(minutes, "Minute", "Minuten") + QStringLiteral(" und ") + part(rest, "Sekunde", "Sekunden");
}

void TfrmWaitForm::showState(const QString& what, qint64 leftMs, qint64 longestMs)
{
    m_what->setText(what);
    m_left->setText(QStringLiteral("Das dauert höchstens noch ") + durationText(leftMs)
                    + QStringLiteral(". Mit „Abbrechen“ geben Sie das Warten auf; dann wird nichts getan."));
    // The bar counts in 100 ms steps. With longestMs 5000 and leftMs 2000 the range is 0 to 50 and
    // the value 30. An overrun wait (negative leftMs) clamps at 50, and a longest under 100 ms
    // gives range 0 to 1.
    m_bar->setRange(0, int(std::max<qint64>(longestMs / 100, 1)));
    m_bar->setValue(int(std::clamp<qint64>((longestMs - leftMs) / 100, 0, longestMs / 100)));
    adjustSize();
}

// The flag is returned and cleared in one step, so each press is reported once.
bool TfrmWaitForm::takeCancel() { return std::exchange(m_cancelled, false); }

// Escape and the close button only set the flag. The window stays up until end hides it.
void TfrmWaitForm::reject() { m_cancelled = true; }

// A filter on the application object sees the events of every object, which is how actions are
// counted.
WaitDialogPort::WaitDialogPort() { qApp->installEventFilter(this); }

WaitDialogPort::~WaitDialogPort()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// The window's thread is the thread the port object lives on.
bool WaitDialogPort::onWindowThread() const { return QThread::currentThread() == thread(); }

void WaitDialogPort::begin(const ui::WaitReason& reason)
{
    if (!onWindowThread())
        return;
    m_running.push_back({reason, appMonotonicClock().elapsedMs()});
}

bool WaitDialogPort::pause(const ui::WaitReason& reason, int ms)
{
    // Without a begun wait, or off the window's thread, a pause only sleeps and never gives up.
    if (!onWindowThread() || m_running.empty()) {
        appSleeper().sleep(ms);
        return true;
    }
    Running& r = m_running.back();
    // The newest reason replaces the old one, so the window shows what the innermost wait waits
    // for now.
    r.reason = reason;
    const qint64 elapsed = appMonotonicClock().elapsedMs() - r.startMs;
    // Once up, the window is updated on every pause. For example, with longestMs 10000 and 1200 ms
    // elapsed it reads "9 Sekunden".
    if (m_form.isVisible() || elapsed >= WaitWindowAfterMs) {
        m_form.showState(reason.what, reason.longestMs - elapsed, reason.longestMs);
        if (!m_form.isVisible()) {
            // A flag left from an earlier wait is dropped before the window appears.
            m_form.takeCancel();
            m_form.show();
            m_form.raise();
        }
    }
    appSleeper().sleep(ms);
    // The program's windows draw and its timers run; the user's input reaches only the wait window (modal),
    // and none before it is up.
    QCoreApplication::processEvents(m_form.isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
    if (!m_form.takeCancel())
        return true;
    m_gaveUp = true;
    // The action number at giving up is kept, so gaveUp() holds only until a click or key outside
    // the window moves m_actions on.
    m_gaveUpAction = m_actions.load();
    return false;
}

void WaitDialogPort::end()
{
    if (!onWindowThread() || m_running.empty())
        return;
    // Only the innermost wait is ended. The window is hidden only when the outermost one ends.
    m_running.pop_back();
    if (m_running.empty())
        m_form.hide();
}

bool WaitDialogPort::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // Presses inside the wait window, such as the cancel click, are not counted as actions,
        // and objects that are not widgets are ignored.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() != &m_form)
            ++m_actions;
        break;
    default:
        break;
    }
    // The filter only counts and never consumes an event.
    return QObject::eventFilter(watched, event);
}
