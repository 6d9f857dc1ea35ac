#pragma once

class TfrmMainForm;
class RightsPanel;
class CompanyActions;

// Binds login, rights and companies to the main window: the rights panel goes onto the options
// tab, the start-up's login hook runs the login and applies the rights, hiding the rights panel
// logs in again, and the company list with its two buttons gets its actions (leaving the list is
// the start-up's company hook too).
struct UserRightsBinding {
    RightsPanel* rightsPanel = nullptr;
    CompanyActions* companyActions = nullptr;
};
UserRightsBinding installUserRights(TfrmMainForm& form);
