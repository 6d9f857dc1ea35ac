#include "app/AppPorts.h"
#include "dialogs/ChoiceDialogs.h"
#include "mainwindow/MainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolmar64"));
    QApplication::setOrganizationName(QString());

    QtPlainMessages messages;
    QtBusyCursor busy;
    ui::setMessages(&messages);
    ui::setBusy(&busy);

    // The windows in their order of creation. The dialog windows follow the main window as they
    // come: TfrmGetAStringForm, TfrmGetAStringFromListForm, TfrmProgressForm, TfrmSaveToForm,
    // TfrmGetOptionsForm, TfrmSelectArticleForm, TfrmSelectCalculationInvoiceCreation,
    // TfrmSelectCalculationCreation, TfrmSelectInvoiceCreation. Each is created once here and
    // installed behind its port (ui::setStringInput, ui::setProgress, ...).
    TfrmMainForm mainForm;
    // <- dialog windows here
    createChoiceDialogs(nullptr);  // TfrmGetAStringFromListForm and the three creation choices

    mainForm.show();
    const int code = app.exec();
    destroyChoiceDialogs();

    ui::setMessages(nullptr);
    ui::setBusy(nullptr);
    return code;
}
