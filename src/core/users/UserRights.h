#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The 22 rights of a user, their keys in the shared "DEFAULTS.INI" (which are also the object names
// of the rights check boxes), what each right governs in the main window, and the rights of the
// session that runs now.

enum class Right : int {
    CustomerView = 0, CustomerCreate, CustomerDelete,
    ArticleView, ArticleCreate, ArticleDelete,
    CalculationView, CalculationCreate, CalculationDelete,
    InvoiceView, InvoiceCreate, InvoiceDelete,
    MeasuringView, MeasuringCreate, MeasuringDelete,
    ReportView, MailCreate,
    SettingsView, SettingsCreate,
    CompanyView, CompanyCreate, CompanyDelete,
};
constexpr int RightCount = 22;

// Every right in key order (the order in which they are read, written and applied).
const std::array<Right, RightCount>& allRights();
// "cbxTopOptionsClientBottomBottomCustomerView" ...
QString rightKey(Right r);
// Group label ("Kunden") and check box caption ("Einsehen und auswählen") on the rights panel.
QString rightGroupLabel(Right r);
QString rightCaption(Right r);
// The group labels in the order of the panel.
QStringList rightGroupLabels();

// A set of the 22 rights.
class RightSet {
public:
    RightSet() { m_on.fill(false); }
    static RightSet all(bool on)
    {
        RightSet s;
        s.m_on.fill(on);
        return s;
    }
    bool has(Right r) const { return m_on[size_t(r)]; }
    void set(Right r, bool on) { m_on[size_t(r)] = on; }
    bool operator==(const RightSet& o) const { return m_on == o.m_on; }
    bool operator!=(const RightSet& o) const { return m_on != o.m_on; }

private:
    std::array<bool, RightCount> m_on;
};

// The dependency links between rights: `from` gates `to` (a right that needs another).
struct RightLink {
    Right from;
    Right to;
};
const std::vector<RightLink>& rightLinks();

// Applies the dependency links in their order to `checked`: where the gating right is off, the
// gated one is switched off and not enabled; where it is on, the gated one is enabled.
// `enabled` gets the enabled state of every right (rights without a gate are enabled).
// Returns the rights that were switched off, in the order it happened.
std::vector<Right> applyRightLinks(RightSet& checked, std::array<bool, RightCount>& enabled);

// What a right governs in the main window (controls found by object name).
enum class Governs { TabVisible, Enabled, PanelEditors, Visible };
struct RightTarget {
    Governs how;
    const char* objectName;
};
// The controls one right governs, in the order they are applied.
std::vector<RightTarget> rightTargets(Right r);
// The new-document button of the customers tab follows CalculationCreate or InvoiceCreate or
// MeasuringCreate.
constexpr const char* CustomerToBillButton = "btnTopCustomerClientClientTopToBill";
bool customerToBillAllowed(const RightSet& s);
// Every control name that a right governs (for the window's check that all exist).
QStringList allGovernedObjectNames();

// The rights of the session that runs now: set by the login and by the rights panel (which shows
// and edits them), asked wherever an action runs.
RightSet& sessionRights();
bool hasRight(Right r);

bool CanViewCustomer();
bool CanViewCalculation();
bool CanViewInvoice();
bool CanCreateCalculation();
bool CanCreateInvoice();
bool CanCreateMeasuring();
