#include "core/common/Language.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/articles/SelectArticleForm.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/documents/OutputBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/options/GetOptionsForm.h"
#include "gui/widgets/ScreenFit.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {
// $ZOLMAR_EXIT_AFTER_START ends the run as soon as the main window has been shown and its start-up
// has run (back in the main event loop, no window of the start-up left open): the start-up
// benchmark times the program from its start to its shown main window this way.
void exitAfterStartup(const TfrmMainForm& mainForm)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, &mainForm] {
        if (mainForm.startupDone() && QThread::currentThread()->loopLevel() == 1) {
            poll->stop();
            QCoreApplication::exit(0);
        }
    });
    poll->start();
}
}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolmar64"));
    QApplication::setOrganizationName(QString());
    installGermanLanguage();  // before the first window: every window speaks German

    // The windows in their order of creation: the main window first, with its features installed
    // (its start-up runs only on its first paint, inside the event loop), then the dialog windows
    // that are created once and reused. The shared dialogs (input of one string, progress, table
    // export) also put the program's own message dialog, input, progress and busy cursor behind
    // the ports.
    const std::unique_ptr<TfrmMainForm> mainWindow = createMainWindow();
    TfrmMainForm& mainForm = *mainWindow;
    const std::unique_ptr<CommonDialogs> commonDialogs = installCommonDialogs();
    frmGetAStringFromListForm();
    frmGetOptionsForm();
    createArticlePicker(mainForm);
    createChoiceDialogs(nullptr);  // the three creation-choice windows
    printing::installOutputCommand();  // the editor's print and PDF buttons

    fitToScreen(&mainForm, mainForm.size());
    mainForm.show();
    if (qEnvironmentVariableIsSet("ZOLMAR_EXIT_AFTER_START"))
        exitAfterStartup(mainForm);
    const int code = app.exec();
    destroyChoiceDialogs();
    destroyArticlePicker();
    return code;
}
