#pragma once
#include "common/UiPorts.h"

// The program's plain message box and hour-glass cursor behind the ui:: ports. The program's own
// message, progress and input dialogs replace the message port when they are installed.
class QtPlainMessages : public ui::MessagePort {
public:
    int messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons) override;
    int showMessage(const QString& msg) override;
    int showMessageOnce(const QString& text, bool defaultShow, bool force) override;
    void plainMessage(const QString& text) override;
};

class QtBusyCursor : public ui::BusyPort {
public:
    void setBusy(bool on) override;
    void processEvents() override;

private:
    int m_depth = 0;
};
