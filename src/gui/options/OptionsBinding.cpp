/*
 * Sets the main window's options hook to open the one options window for the current company.
 */
#include "gui/options/OptionsBinding.h"
#include "core/common/AppState.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/options/GetOptionsForm.h"

void installOptionsWindow(TfrmMainForm& form)
{
    form.hooks().openOptions = [] { frmGetOptionsForm().executeForCompany(appState().currentCompany); };
}
