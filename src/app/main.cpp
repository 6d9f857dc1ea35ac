#include "dialogs/ChoiceDialogs.h"
#include "dialogs/CommonDialogs.h"
#include "mainwindow/MainForm.h"
#include "options/GetOptionsForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolmar64"));
    QApplication::setOrganizationName(QString());

    // The program's own message, input and progress dialogs behind the ports, from the first
    // message of the start-up on. Declared before the main window, so it outlives it.
    const std::unique_ptr<CommonDialogs> commonDialogs = installCommonDialogs();

    // The windows in their order of creation: the main window, then the dialog windows that are
    // created once and reused (TfrmGetAStringForm, TfrmProgressForm and TfrmSaveToForm come with
    // the common dialogs above; TfrmGetAStringFromListForm, TfrmGetOptionsForm,
    // TfrmSelectArticleForm and the three creation-choice windows join here).
    TfrmMainForm mainForm;
    frmGetAStringFromListForm();
    frmGetOptionsForm();
    createChoiceDialogs(nullptr);  // the three creation-choice windows

    mainForm.show();
    const int code = app.exec();
    destroyChoiceDialogs();
    return code;
}
