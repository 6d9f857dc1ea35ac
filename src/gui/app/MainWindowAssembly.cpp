#include "gui/app/MainWindowAssembly.h"
#include "gui/articles/ArticleTabBinding.h"
#include "gui/calculations/CalculationTabBinding.h"
#include "gui/customers/CustomerTabBinding.h"
#include "gui/figures/FiguresBinding.h"
#include "gui/invoices/InvoiceTabBinding.h"
#include "gui/mails/MailsTabBinding.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/measurements/MeasuringTabBinding.h"
#include "gui/options/OptionsBinding.h"
#include "gui/users/UserRightsWiring.h"

void installFeatures(TfrmMainForm& form)
{
    bindCustomerTab(form);
    bindArticleTab(form);
    bindInvoiceTab(form);
    bindCalculationTab(form);
    bindMeasuringTab(form);
    bindMailsTab(form);
    // The overview's figures and the reports tab.
    installFigures(form);
    // The options tab's button to the "Optionen" window.
    installOptionsWindow(form);
    // Login, rights panel and the company actions.
    installUserRights(form);
}

std::unique_ptr<TfrmMainForm> createMainWindow(QWidget* parent)
{
    auto form = std::make_unique<TfrmMainForm>(parent);
    installFeatures(*form);
    return form;
}
