/*
 * Builds the rights panel into the options tab and connects it and the company actions to the main
 * window through lambdas that capture raw pointers to the window, the panel and the actions. The
 * start-up's login hook and the panel's loginRequested both run LoginUser, and rightsShown applies
 * the session's rights to the window. The company actions get callbacks that reset the record
 * lists, their grids and the overview.
 */
#include "gui/users/UserRightsWiring.h"

#include "core/common/Error.h"
#include "core/common/UiPorts.h"
#include "core/companies/Companies.h"
#include "gui/companies/CompanyActions.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/users/RightsApply.h"
#include "gui/users/RightsPanel.h"
#include "gui/mainwindow/tabs/OptionsTab.h"

#include <QLayout>

namespace {
using ui::guarded;

// These are the five record lists whose grids are reset on a company switch; kindOf gives each one
// its record kind.
constexpr TfrmMainForm::List kRecordLists[] = {TfrmMainForm::List::Measuring, TfrmMainForm::List::Customer,
                                               TfrmMainForm::List::Article, TfrmMainForm::List::Calculation,
                                               TfrmMainForm::List::Invoice};
// Any list without its own case, Invoice included, maps to RecordKind::Invoice, so a list added to
// kRecordLists needs its own case here.
RecordKind kindOf(TfrmMainForm::List l)
{
    switch (l) {
    case TfrmMainForm::List::Customer: return RecordKind::Customer;
    case TfrmMainForm::List::Article: return RecordKind::Article;
    case TfrmMainForm::List::Calculation: return RecordKind::Calculation;
    case TfrmMainForm::List::Measuring: return RecordKind::Measuring;
    default: return RecordKind::Invoice;
    }
}
} // namespace

UserRightsBinding installUserRights(TfrmMainForm& form)
{
    UserRightsBinding b;
    QWidget* area = form.findChild<QWidget*>(QStringLiteral("pnlTopOptionsClientRightsArea"));
    // When the named area is missing, the options tab becomes the parent and the panel is put into
    // no layout.
    b.rightsPanel = new RightsPanel(area ? area : static_cast<QWidget*>(form.optionsTab()));
    if (area && area->layout())
        area->layout()->addWidget(b.rightsPanel);

    RightsPanel* panel = b.rightsPanel;
    TfrmMainForm* window = &form;
    form.hooks().login = [window, panel] { LoginUser(window, panel); };
    QObject::connect(panel, &RightsPanel::loginRequested, window, [window, panel] {
        guarded([&] {
            // The rights-loading state lasts only for this login: Reset's destructor clears it
            // when the block ends, also when LoginUser leaves by an exception.
            window->setRightsLoading(true);
            struct Reset {
                TfrmMainForm* w;
                ~Reset() { w->setRightsLoading(false); }
            } reset{window};
            LoginUser(window, panel);
        });
    });
    QObject::connect(panel, &RightsPanel::rightsShown, window,
                     [window] { applyRightsToWindow(window, sessionRights()); });

    b.companyActions = new CompanyActions(&form);
    CompanyActions* actions = b.companyActions;
    actions->resetRecordLists = [window] {
        window->resetAllLists();
        for (TfrmMainForm::List l : kRecordLists)
            resetGridForCompanySwitch(window->grid(l), kindOf(l));
    };
    actions->resetOverview = [window] { window->ResetOverview(true); };
    // Leaving the company list first calls tellSkippedCompaniesOnce when the window has rejected
    // companies, then hands over to the actions.
    form.hooks().companyExit = [window, actions] {
        if (!window->rejectedCompanies().isEmpty())
            tellSkippedCompaniesOnce();
        actions->companyListLeft();
    };
    return b;
}
