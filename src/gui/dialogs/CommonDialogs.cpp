/*
 * Creates the shared dialogs once and plugs them into the ui ports. Impl builds the string-input
 * and progress windows and the port objects that wrap them. The constructor registers every port
 * with ui:: and records itself in g_dialogs, so the free accessors can find the windows. The
 * destructor undoes both before the windows are destroyed.
 */
#include "gui/dialogs/CommonDialogs.h"
#include "core/common/UiPorts.h"
#include "gui/dialogs/GetAStringForm.h"
#include "gui/dialogs/MyMessageDLGForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SaveToForm.h"
#include "gui/dialogs/WaitForm.h"

#include <QApplication>
#include <QCursor>

namespace {
// The hour-glass for long work; nested uses keep it until the outermost ends.
class BusyCursorPort : public ui::BusyPort {
public:
    ~BusyCursorPort() override
    {
        // Cursors still pushed when the port goes are removed, so no hour-glass outlives it.
        while (m_depth > 0) {
            QApplication::restoreOverrideCursor();
            --m_depth;
        }
    }
    void setBusy(bool on) override
    {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++m_depth;
        } else if (m_depth > 0) {
            QApplication::restoreOverrideCursor();
            --m_depth;
        }
    }
    // User input is left out, so clicks and keys are not handled in the middle of the busy work.
    void processEvents() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    int m_depth = 0;
};

CommonDialogs* g_dialogs = nullptr;
} // namespace

struct CommonDialogs::Impl {
    std::unique_ptr<TfrmGetAStringForm> getAString = std::make_unique<TfrmGetAStringForm>();
    std::unique_ptr<TfrmProgressForm> progress = std::make_unique<TfrmProgressForm>();
    std::unique_ptr<TfrmSaveToForm> saveTo;  // made when first asked for: the program never opens it
    MessageDialogPort messagePort;
    // Members are built in declaration order, so the windows exist before the ports that take
    // their pointers.
    StringInputDialogPort inputPort{getAString.get()};
    ProgressDialogPort progressPort{progress.get()};
    BusyCursorPort busyPort;
    WaitDialogPort waitPort;
};

CommonDialogs::CommonDialogs() : d(std::make_unique<Impl>())
{
    ui::setMessages(&d->messagePort);
    ui::setStringInput(&d->inputPort);
    ui::setProgress(&d->progressPort);
    ui::setBusy(&d->busyPort);
    ui::setWaits(&d->waitPort);
    g_dialogs = this;
}

CommonDialogs::~CommonDialogs()
{
    // g_dialogs is only cleared while it still points at this object.
    if (g_dialogs == this)
        g_dialogs = nullptr;
    ui::setMessages(nullptr);
    ui::setStringInput(nullptr);
    ui::setProgress(nullptr);
    ui::setBusy(nullptr);
    ui::setWaits(nullptr);
    // The progress window is closed here, while Impl and its window still exist.
    d->progress->Close();
}

TfrmGetAStringForm* CommonDialogs::getAStringForm() const { return d->getAString.get(); }
TfrmProgressForm* CommonDialogs::progressForm() const { return d->progress.get(); }
TfrmSaveToForm* CommonDialogs::saveToForm() const
{
    if (!d->saveTo)
        d->saveTo = std::make_unique<TfrmSaveToForm>();
    return d->saveTo.get();
}
TfrmWaitForm* CommonDialogs::waitForm() const { return d->waitPort.form(); }

std::unique_ptr<CommonDialogs> installCommonDialogs()
{
    return std::make_unique<CommonDialogs>();
}

// Each accessor returns null while no CommonDialogs is installed.
TfrmGetAStringForm* frmGetAStringForm() { return g_dialogs ? g_dialogs->getAStringForm() : nullptr; }
TfrmProgressForm* frmProgressForm() { return g_dialogs ? g_dialogs->progressForm() : nullptr; }
TfrmSaveToForm* frmSaveToForm() { return g_dialogs ? g_dialogs->saveToForm() : nullptr; }
