/*
 * Holds the program-wide ports as file-scope pointers, each starting at a silent default object,
 * so messages(), progress(), stringInput(), busy() and waits() always return a usable reference.
 * The set functions only swap the pointer and take no ownership, so a port that is set must
 * outlive its use or be set back. Passing null restores the default instead of leaving a null
 * port. The defaults answer as if the user declined: questions get mrCancel, the string input
 * reports a cancel, and the show functions report OK.
 */
#include "core/common/UiPorts.h"
#include "core/common/Seams.h"

#include <atomic>

namespace ui {
namespace {
class NullMessages : public MessagePort {
public:
    // mrCancel is neither mrYes nor mrNo, so ask() and askDefaultNo() return false without any
    // dialog.
    int messageDlg(const QString&, MsgKind, MsgButtons) override { return mrCancel; }
    int showMessage(const QString&) override { return mrOk; }
    int showMessageOnce(const QString&, bool, bool) override { return mrOk; }
    void plainMessage(const QString&) override {}
};
class NullProgress : public ProgressPort {
public:
    // Only the active flag is kept, so isActive() still follows the order of start() and close()
    // when no window exists.
    void start(const QString&, int, bool, bool) override { m_active = true; }
    void setMax(int) override {}
    void setPosition(int) override {}
    void stepDummy() override {}
    bool isActive() const override { return m_active; }
    void close() override { m_active = false; }

private:
    bool m_active = false;
};
class NullInput : public StringInputPort {
public:
    // False reads as a cancel, so callers stop and leave `entered` as it was.
    bool execute(const QString&, const QString&, const QString&, int, const QString&, bool, QString&) override
    {
        return false;
    }
};
class NullBusy : public BusyPort {
public:
    void setBusy(bool) override {}
    void processEvents() override {}
};
// Sleeps on appSleeper(), shows nothing, and counts every call as an action of its own.
class SleepingWaits : public WaitPort {
public:
    void begin(const WaitReason&) override {}
    bool pause(const WaitReason&, int ms) override
    {
        appSleeper().sleep(ms);
        return true;
    }
    void end() override {}
    // The atomic pre-increment makes the first call return 1 and gives concurrent callers distinct
    // numbers.
    quint64 action() override { return ++m_actions; }
    // Never gives up, so a wait loop ends only by its own condition.
    bool gaveUp() override { return false; }

private:
    std::atomic<quint64> m_actions{0};
};
SleepingWaits g_sleepingWaits;
WaitPort* g_waits = &g_sleepingWaits;
NullMessages g_nullMessages;
NullProgress g_nullProgress;
NullInput g_nullInput;
NullBusy g_nullBusy;
MessagePort* g_messages = &g_nullMessages;
ProgressPort* g_progress = &g_nullProgress;
StringInputPort* g_input = &g_nullInput;
BusyPort* g_busy = &g_nullBusy;
} // namespace

WaitPort& waits() { return *g_waits; }
// Null puts the sleeping default back, as the other setters do with their silent defaults.
void setWaits(WaitPort* p) { g_waits = p ? p : &g_sleepingWaits; }
MessagePort& messages() { return *g_messages; }
ProgressPort& progress() { return *g_progress; }
StringInputPort& stringInput() { return *g_input; }
BusyPort& busy() { return *g_busy; }
void setMessages(MessagePort* p) { g_messages = p ? p : &g_nullMessages; }
void setProgress(ProgressPort* p) { g_progress = p ? p : &g_nullProgress; }
void setStringInput(StringInputPort* p) { g_input = p ? p : &g_nullInput; }
void setBusy(BusyPort* p) { g_busy = p ? p : &g_nullBusy; }

} // namespace ui
