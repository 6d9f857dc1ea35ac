/*
 * Describes the rights: a table gives each right its INI key ending, group label and caption,
 * rightLinks fixes which right each box needs, and rightTargets lists the object names each right
 * governs and how. applyRightLinks enforces the links on a RightSet and on the panel's enabled
 * states. One process-wide RightSet, sessionRights(), holds the session's rights; the login and
 * the rights panel replace it and the Can... helpers read it.
 */
#include "core/users/UserRights.h"

namespace {

// One row per right; keyEnding completes the INI key in rightKey, group and caption are the
// panel's texts.
struct RightInfo {
    const char* keyEnding;
    const char* group;
    const char* caption;
};

// Key order = enum order.
const RightInfo kRights[RightCount] = {
    {"CustomerView", "Kunden", "Einsehen und auswählen"},
    {"CustomerCreate", "Kunden", "Anlegen und bearbeiten"},
    {"CustomerDelete", "Kunden", "Löschen"},
    {"ArticleView", "Artikel", "Einsehen und auswählen"},
    {"ArticleCreate", "Artikel", "Anlegen und bearbeiten"},
    {"ArticleDelete", "Artikel", "Löschen"},
    {"CalculationView", "Kalkulationen", "Einsehen und auswählen"},
    {"CalculationCreate", "Kalkulationen", "Anlegen und bearbeiten"},
    {"CalculationDelete", "Kalkulationen", "Löschen"},
    {"InvoiceView", "Rechnungen und Mahnungen", "Einsehen und auswählen"},
    {"InvoiceCreate", "Rechnungen und Mahnungen", "Anlegen und bearbeiten"},
    {"InvoiceDelete", "Rechnungen und Mahnungen", "Löschen"},
    {"MeasuringView", "Aufmaße", "Einsehen und auswählen"},
    {"MeasuringCreate", "Aufmaße", "Anlegen und bearbeiten"},
    {"MeasuringDelete", "Aufmaße", "Löschen"},
    {"ReportView", "Überblick und Reporte", "Einsehen und erstellen"},
    {"MailCreate", "Serienbriefe", "Einsehen und erstellen"},
    {"SettingsView", "Einstellungen", "Einsehen"},
    {"SettingsCreate", "Einstellungen", "Bearbeiten"},
    {"CompanyView", "Aktuelle Firma", "Auswählen"},
    {"CompanyCreate", "Aktuelle Firma", "Anlegen"},
    {"CompanyDelete", "Aktuelle Firma", "Löschen"},
};

// SettingsView makes each of these controls visible, SettingsCreate makes them enabled.
const char* const kSettingsControls[] = {
    "lblTopOptionsClientDataBase",      "edtTopOptionsClientDataBase",      "btnTopOptionsClientDataBase",
    "lblTopOptionsClientDataBaseLokal", "edtTopOptionsClientDataBaseLokal", "btnTopOptionsClientDataBaseLokal",
    "btnTopOptionsClientOptions",
};

} // namespace

const std::array<Right, RightCount>& allRights()
{
    // Filled once on first call with Right(0) to Right(RightCount - 1), so loops over it run in
    // enum order, matching kRights.
    static const std::array<Right, RightCount> rights = [] {
        std::array<Right, RightCount> a{};
        for (int i = 0; i < RightCount; ++i)
            a[size_t(i)] = Right(i);
        return a;
    }();
    return rights;
}

QString rightKey(Right r)
{
    // Example: Right::CustomerView gives "cbxTopOptionsClientBottomBottomCustomerView"; r must be
    // below RightCount.
    return QStringLiteral("cbxTopOptionsClientBottomBottom") + QLatin1String(kRights[int(r)].keyEnding);
}

QString rightGroupLabel(Right r) { return QString::fromUtf8(kRights[int(r)].group); }
QString rightCaption(Right r) { return QString::fromUtf8(kRights[int(r)].caption); }

QStringList rightGroupLabels()
{
    // Labels in first-appearance order with duplicates dropped, so the three Kunden rights give
    // one "Kunden".
    QStringList labels;
    for (Right r : allRights())
        if (!labels.contains(rightGroupLabel(r)))
            labels << rightGroupLabel(r);
    return labels;
}

const std::vector<RightLink>& rightLinks()
{
    // Each pair reads: the second right may be on only while the first is. Rights that are no
    // link's target, each View right, ReportView and MailCreate, are never disabled by
    // applyRightLinks.
    static const std::vector<RightLink> links = {
        {Right::CustomerView, Right::CustomerCreate},       {Right::CustomerCreate, Right::CustomerDelete},
        {Right::ArticleView, Right::ArticleCreate},         {Right::ArticleCreate, Right::ArticleDelete},
        {Right::CalculationView, Right::CalculationCreate}, {Right::CalculationCreate, Right::CalculationDelete},
        {Right::InvoiceView, Right::InvoiceCreate},         {Right::InvoiceCreate, Right::InvoiceDelete},
        {Right::MeasuringView, Right::MeasuringCreate},     {Right::MeasuringCreate, Right::MeasuringDelete},
        {Right::SettingsView, Right::SettingsCreate},       {Right::CompanyView, Right::CompanyCreate},
        {Right::CompanyCreate, Right::CompanyDelete},
    };
    return links;
}

std::vector<Right> applyRightLinks(RightSet& checked, std::array<bool, RightCount>& enabled)
{
    // All boxes start enabled; only a link's target can be disabled below.
    enabled.fill(true);
    std::vector<Right> switchedOff;
    // One pass in list order suffices because each chain lists View→Create before Create→Delete,
    // so a Create switched off here is already off at its Delete link. Example: ArticleView off
    // with ArticleCreate and ArticleDelete on returns [ArticleCreate, ArticleDelete] and disables
    // both boxes.
    for (const RightLink& l : rightLinks()) {
        if (checked.has(l.from)) {
            enabled[size_t(l.to)] = true;
        } else {
            if (checked.has(l.to)) {
                checked.set(l.to, false);
                switchedOff.push_back(l.to);
            }
            enabled[size_t(l.to)] = false;
        }
    }
    return switchedOff;
}

std::vector<RightTarget> rightTargets(Right r)
{
    using G = Governs;
    // Each right maps to pairs of how it governs and an object name; a value outside these cases
    // gets no targets.
    switch (r) {
    case Right::CustomerView: return {{G::TabVisible, "tshTopCustomer"}};
    case Right::CustomerCreate:
        return {{G::Enabled, "btnTopCustomerClientClientTopInsert"},
                {G::PanelEditors, "pnlTopCustomerClientRightClient"}};
    case Right::CustomerDelete: return {{G::Enabled, "btnTopCustomerClientClientTopDelete"}};
    case Right::ArticleView: return {{G::TabVisible, "tshTopArticle"}};
    case Right::ArticleCreate:
        return {{G::Enabled, "btnTopArticleClientClientTopInsert"},
                {G::PanelEditors, "pnlTopArticleClientRightClient"}};
    case Right::ArticleDelete: return {{G::Enabled, "btnTopArticleClientClientTopDelete"}};
    case Right::CalculationView:
        return {{G::TabVisible, "tshTopCalculation"}, {G::Enabled, "btnTopCustomerClientViewCalculations"}};
    case Right::CalculationCreate:
        return {{G::Enabled, "btnTopCalculationClientClientTopInsert"},
                {G::Enabled, "btnTopCalculationClientClientTopSelect"},
                {G::Enabled, "btnTopCalculationClientClientTopOrderConfirmation"}};
    case Right::CalculationDelete: return {{G::Enabled, "btnTopCalculationClientClientTopDelete"}};
    case Right::InvoiceView:
        return {{G::TabVisible, "tshTopInVoice"},
                {G::TabVisible, "tshTopReminder"},
                {G::Enabled, "btnTopCustomerClientViewInvoices"}};
    case Right::InvoiceCreate:
        return {{G::Enabled, "btnTopInVoiceClientClientTopInsert"},
                {G::Enabled, "btnTopInVoiceClientClientTopSelect"},
                {G::Enabled, "btnTopInVoiceClientClientTopPayed"},
                {G::Enabled, "btnTopCurrentReminderClientClientTopSelect"},
                {G::Enabled, "btnTopCurrentReminderClientClientTopPayed"},
                {G::Enabled, "btnTopFirstReminderClientClientTopSelect"},
                {G::Enabled, "btnTopFirstReminderClientClientTopPayed"},
                {G::Enabled, "btnTopSecondReminderClientClientTopSelect"},
                {G::Enabled, "btnTopSecondReminderClientClientTopPayed"},
                {G::Enabled, "btnTopCalculationClientClientTopToBill"}};
    case Right::InvoiceDelete: return {{G::Enabled, "btnTopInVoiceClientClientTopDelete"}};
    case Right::MeasuringView: return {{G::TabVisible, "tshTopMeasuring"}};
    case Right::MeasuringCreate:
        return {{G::Enabled, "btnTopMeasuringClientClientTopInsert"},
                {G::Enabled, "btnTopMeasuringClientClientTopSelect"},
                {G::Enabled, "btnTopCustomerClientViewMeasuring"}};
    case Right::MeasuringDelete: return {{G::Enabled, "btnTopMeasuringClientClientTopDelete"}};
    case Right::ReportView: return {{G::TabVisible, "tshTopReports"}, {G::Visible, "pnlClientClient"}};
    case Right::MailCreate: return {{G::TabVisible, "tshTopMails"}};
    case Right::SettingsView: {
        std::vector<RightTarget> t;
        for (const char* n : kSettingsControls)
            t.push_back({G::Visible, n});
        return t;
    }
    case Right::SettingsCreate: {
        std::vector<RightTarget> t;
        for (const char* n : kSettingsControls)
            t.push_back({G::Enabled, n});
        return t;
    }
    case Right::CompanyView: return {{G::Enabled, "cbxTopOverviewClientCompany"}};
    case Right::CompanyCreate: return {{G::Enabled, "btnTopOverviewClientCompany"}};
    case Right::CompanyDelete: return {{G::Enabled, "btnTopOverviewClientCompanyDel"}};
    }
    return {};
}

// Unlike rightTargets, this depends on three rights at once, and any one of them suffices.
bool customerToBillAllowed(const RightSet& s)
{
    return s.has(Right::CalculationCreate) || s.has(Right::InvoiceCreate) || s.has(Right::MeasuringCreate);
}

// Every governed name once, in order of first use; CustomerToBillButton is appended last, outside
// the duplicate check.
QStringList allGovernedObjectNames()
{
    QStringList names;
    for (Right r : allRights())
        for (const RightTarget& t : rightTargets(r))
            if (!names.contains(QLatin1String(t.objectName)))
                names << QLatin1String(t.objectName);
    names << QLatin1String(CustomerToBillButton);
    return names;
}

// A function-local static created on first use and shared by the whole process: the login, the
// rights editor and every hasRight call see the same set.
RightSet& sessionRights()
{
    // Everybody works with all rights until a login says otherwise.
    static RightSet rights = RightSet::all(true);
    return rights;
}

// Reads the session set at call time, so the result follows a later login or a tab shown in the
// rights panel.
bool hasRight(Right r) { return sessionRights().has(r); }

bool CanViewCustomer() { return hasRight(Right::CustomerView); }
bool CanViewCalculation() { return hasRight(Right::CalculationView); }
bool CanViewInvoice() { return hasRight(Right::InvoiceView); }
bool CanCreateCalculation() { return hasRight(Right::CalculationCreate); }
bool CanCreateInvoice() { return hasRight(Right::InvoiceCreate); }
bool CanCreateMeasuring() { return hasRight(Right::MeasuringCreate); }
