#include "core/common/Language.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/articles/SelectArticleForm.h"
#include "gui/dialogs/ChoiceDialogs.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/documents/OutputBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/ScreenFit.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

namespace {
// The processor time (user and system) this process has used so far, in milliseconds.
double processorMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// $ZOLMAR_EXIT_AFTER_START ends the run as soon as the main window has been shown and its start-up
// has run (back in the main event loop, no window of the start-up left open): the start-up
// benchmark times the program from its start to its shown main window this way. The file named by
// $ZOLMAR_STARTUP_CPU_FILE then receives the processor time used up to `main` (loading the program
// and its libraries) and up to that moment, in milliseconds.
void exitAfterStartup(const TfrmMainForm& mainForm, double atMain)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, &mainForm, atMain] {
        if (mainForm.startupDone() && QThread::currentThread()->loopLevel() == 1) {
            poll->stop();
            QFile report(qEnvironmentVariable("ZOLMAR_STARTUP_CPU_FILE"));
            if (!report.fileName().isEmpty() && report.open(QIODevice::WriteOnly))
                report.write(QByteArray::number(atMain, 'f', 3) + ' ' + QByteArray::number(processorMs(), 'f', 3) + '\n');
            QCoreApplication::exit(0);
        }
    });
    poll->start();
}
}  // namespace

int main(int argc, char* argv[])
{
    const double atMain = processorMs();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolmar64"));
    QApplication::setOrganizationName(QString());
    installGermanLanguage();  // before the first window: every window speaks German

    // The main window first, with its features installed (its start-up runs only on its first
    // paint, inside the event loop), then the shared dialogs (input of one string, progress), which
    // also put the program's own message dialog, input, progress and busy cursor behind the ports.
    // The other dialog windows are created once and reused, each when it is first opened: the
    // choice from a list, the options window (alone a sixth of the start-up's own work), the article
    // picker, the three creation-choice windows and the table export, which nothing opens. Made at
    // the start or at their first use, they are the same windows to the user; most starts open few.
    const std::unique_ptr<TfrmMainForm> mainWindow = createMainWindow();
    TfrmMainForm& mainForm = *mainWindow;
    const std::unique_ptr<CommonDialogs> commonDialogs = installCommonDialogs();
    installArticlePicker(mainForm);
    printing::installOutputCommand();  // the editor's print and PDF buttons

    fitToScreen(&mainForm, mainForm.size());
    mainForm.show();
    if (qEnvironmentVariableIsSet("ZOLMAR_EXIT_AFTER_START"))
        exitAfterStartup(mainForm, atMain);
    const int code = app.exec();
    destroyChoiceDialogs();
    destroyArticlePicker();
    return code;
}
