/*
 * Keeps the company list of section "Companies" of the shared ini file, adds and archives entries,
 * remembers the list position in the local ini file and reads a company's customer kinds.
 * readCompanyList filters the stored names through the start-up name rule and appends "Standard"
 * last. addCompany returns the name it stored, and archiveCompany returns a list rebuilt by
 * readCompanyList from the rewritten file. Questions, input and errors go through ui::messages()
 * and ui::stringInput(), so tests can script them. The notice about skipped names is shown at most
 * once per run, guarded by a file-scope flag that tests can clear.
 */
#include "core/companies/Companies.h"

#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/settings/CommonSettings.h"
#include "core/users/Passwords.h"
#include "core/startup/StartupLogic.h"
#include "core/users/UsersStore.h"

const char* const StandardCompany = "Standard";
const char* const SkippedCompaniesText =
    "Einige Firmen der Firmenliste haben Namen mit unzulässigen Zeichen; sie werden nicht angezeigt.";

namespace companytext {
const char* const CannotArchive = "Diese Firma kann nicht archiviert werden!";
const char* const NameEmpty = "Bitte geben Sie einen Namen für die Firma ein!";
QString archiveQuestion1(const QString& name)
{
    return QStringLiteral("Die Daten zur Firma ") + name + QStringLiteral(" wirklich archivieren?");
}
QString archiveQuestion2(const QString& name)
{
    return QStringLiteral("Die Daten zur Firma ") + name +
           QStringLiteral(" werden archiviert. Sie können diese später durch") +
           QStringLiteral(" Neuanlage einer Firma mit gleichem Namen wieder") +
           QStringLiteral(" zugänglich machen. Fortfahren?");
}
QString alreadyExists(const QString& name)
{
    return QStringLiteral("Eine Firma mit dem Namen \"%1\" gibt es bereits!").arg(name);
}
QString currentCompanyLabel(const QString& name) { return QStringLiteral("Aktuelle Firma: ") + name; }
} // namespace companytext

namespace {
const QString kCompanies = QStringLiteral("Companies");
// Set only by tellSkippedCompaniesOnce and cleared only by resetSkippedCompaniesNotice.
bool g_skippedTold = false;

// Shows a caught error as a plain message, so a file error ends the routine without being thrown
// further.
void showError(const std::exception& e) { ui::messages().plainMessage(errorText(e)); }
} // namespace

bool isUsableCompanyName(const QString& name) { return startup::isAllowedCompanyName(name); }

// The input restricts typing to this set; addCompany still checks the typed name with
// isUsableCompanyName afterwards.
QString companyNameChars() { return AllowedNameChars + QStringLiteral("äöüÄÖÜß"); }

void resetSkippedCompaniesNotice() { g_skippedTold = false; }

void tellSkippedCompaniesOnce()
{
    if (g_skippedTold)
        return;
    g_skippedTold = true;
    ui::messages().showMessage(QString::fromUtf8(SkippedCompaniesText));
}

CompanyList readCompanyList(const QString& sharedIni, bool tellOnce)
{
    IniFile ini(sharedIni);
    CompanyList list;
    // The values, not the keys, are the names. A missing or empty value fails the name rule and is
    // only counted in `skipped`.
    for (const QString& key : ini.readSection(kCompanies)) {
        const QString name = ini.readString(kCompanies, key, QString());
        if (isUsableCompanyName(name))
            list.names << name;
        else
            ++list.skipped;
    }
    list.names << QString::fromLatin1(StandardCompany);
    // With `tellOnce` false, no notice is shown, but `skipped` is still returned for the caller.
    if (list.skipped > 0 && tellOnce)
        tellSkippedCompaniesOnce();
    return list;
}

std::optional<QString> addCompany(const QString& sharedIni, const QStringList& currentList)
{
    QString entered;
    // Typing is limited to MaxNameLength characters from companyNameChars(). A cancel, or the
    // silent default input port, returns nothing.
    if (!ui::stringInput().execute(QStringLiteral("Eine neue Firma"), QStringLiteral("Die neue Firma:"), QString(),
                                   MaxNameLength, companyNameChars(), false, entered))
        return std::nullopt;
    // All checks below run on the trimmed name, and that same trimmed text is what gets stored.
    const QString name = trimName(entered);
    if (name.isEmpty()) {
        ui::messages().showMessage(QString::fromUtf8(companytext::NameEmpty));
        return std::nullopt;
    }
    if (!isUsableCompanyName(name)) {
        ui::messages().showMessage(QStringLiteral("Der Firmenname enthält unzulässige Zeichen!"));
        return std::nullopt;
    }
    // Letter case is ignored: "standard", or "ACME" while "Acme" is listed, is refused.
    if (name.compare(QLatin1String(StandardCompany), Qt::CaseInsensitive) == 0 ||
        currentList.contains(name, Qt::CaseInsensitive)) {
        ui::messages().showMessage(companytext::alreadyExists(name));
        return std::nullopt;
    }
    try {
        IniFile ini(sharedIni);
        int highest = -1;
        // The file is searched again because currentList holds only usable names and the file may
        // have changed since it was read. Keys that are not numbers are ignored when finding the
        // highest key. Example: keys "0", "1", "5" and "x" give 5, so the new key is "6"; an empty
        // section gives "0".
        for (const QString& key : ini.readSection(kCompanies)) {
            if (ini.readString(kCompanies, key, QString()).compare(name, Qt::CaseInsensitive) == 0) {
                ui::messages().showMessage(companytext::alreadyExists(name));
                return std::nullopt;
            }
            bool ok = false;
            const int k = key.toInt(&ok);
            if (ok && k > highest)
                highest = k;
        }
        prepareSharedFile(ini);
        ini.writeString(kCompanies, QString::number(highest + 1), name);
    } catch (const std::exception& e) {
        showError(e);
        return std::nullopt;
    }
    return name;
}

std::optional<QStringList> archiveCompany(const QString& sharedIni, const QString& localIni, const QString& company)
{
    // Compared exactly, with letter case, unlike the case-insensitive check in addCompany.
    if (company == QLatin1String(StandardCompany)) {
        ui::messages().showMessage(QString::fromUtf8(companytext::CannotArchive));
        return std::nullopt;
    }
    // Both questions come before the file is opened, so a "Nein" to either leaves everything
    // unchanged.
    if (!ui::messages().ask(companytext::archiveQuestion1(company)))
        return std::nullopt;
    if (!ui::messages().ask(companytext::archiveQuestion2(company)))
        return std::nullopt;

    QStringList list;
    try {
        // The key deletes and writes below are followed by updateFile() at the end.
        IniFile ini(sharedIni, IniFile::Mode::Cached);
        QStringList kept;
        // Every key is deleted, and every other value, including unusable names that are not
        // shown, is rewritten under 0 .. n-1 in the old order. Only an exact match is dropped.
        // Example: "0"=A, "3"=B, "7"=C with B archived gives "0"=A, "1"=C.
        for (const QString& key : ini.readSection(kCompanies)) {
            const QString value = ini.readString(kCompanies, key, QString());
            if (value != company)
                kept << value;
            ini.deleteKey(kCompanies, key);
        }
        for (int i = 0; i < kept.size(); ++i)
            ini.writeString(kCompanies, QString::number(i), kept[i]);
        ini.updateFile();
        // The result is read back from the file, so it matches what the next start will list; this
        // read may show the skipped-names notice.
        list = readCompanyList(sharedIni).names;
    } catch (const std::exception& e) {
        showError(e);
        return std::nullopt;
    }
    // Reached only after a successful rewrite; position 0 selects the first listed company.
    storeCompanyPosition(localIni, 0);
    return list;
}

void storeCompanyPosition(const QString& localIni, int position)
{
    try {
        IniFile local(localIni);
        // Lets the first write create the local file's folder when it does not exist yet.
        local.setCreateFolders(true);
        local.writeInteger(QStringLiteral("Common"), QStringLiteral("LastCompany"), position);
    } catch (const std::exception& e) {
        showError(e);
    }
}

int companyPositionAtNextStart(const QStringList& list, int index)
{
    // Checks run in this order: range, then "Standard", then counting the entries before `index`.
    if (index < 0 || index >= list.size())
        return index;
    const QString standard = QLatin1String(StandardCompany);
    // Example: list [A, Standard, N], with N added in this run. Index 1 ("Standard") gives 2,
    // because at the next start the file order is A, N and then "Standard". Index 2 (N) gives 1,
    // since only A stands before it.
    if (list[index] == standard)
        return int(list.size()) - 1;
    int position = 0;
    for (int i = 0; i < index; ++i)
        if (list[i] != standard)
            ++position;
    return position;
}

QString commonSettingsFile(const QString& dataPath, const QString& company)
{
    // `dataPath` is joined directly, so it must end with a separator; the company name passes
    // through checkedPathPart before it becomes a folder name.
    return dataPath + QStringLiteral("SysData/") + checkedPathPart(company) + QStringLiteral("/CommonSettings.INI");
}

QStringList defaultCustomerKinds() { return commonsettings::defaultCustomerKinds(); }

QStringList readCustomerKinds(const QString& commonSettingsIni)
{
    // Starts from the defaults so that missing keys keep them. The loop writes kinds[0..3], so the
    // defaults must hold at least four entries; the keys are "edtClientTopKundenart1" to
    // "edtClientTopKundenart4".
    QStringList kinds = defaultCustomerKinds();
    try {
        IniFile ini(commonSettingsIni);
        for (int i = 0; i < 4; ++i)
            kinds[i] = ini.readString(QStringLiteral("Customerkind"),
                                      QStringLiteral("edtClientTopKundenart%1").arg(i + 1), kinds[i]);
    } catch (const std::exception& e) {
        showError(e);
        // On a read error every kind goes back to its default, and values already read are
        // dropped.
        return defaultCustomerKinds();
    }
    return kinds;
}

void resetGridForCompanySwitch(StringGrid& grid, RecordKind kind)
{
    GridUpdate update(grid);
    grid.setRowCount(2);
    // The clamp keeps a grid with fewer columns than the layout from being written past its last
    // column. Columns behind the id column are left as they are.
    const int last = std::min(idColumn(kind), grid.colCount() - 1);
    for (int c = 0; c <= last; ++c) {
        grid.setCell(c, 1, QString());
        grid.setColWidth(c, grid.defaultColWidth());
    }
}

QStringList companySwitchClearedFields()
{
    // Object names of the detail widgets of the four tabs, grouped as calculations, invoices,
    // customers and articles.
    return {
        // calculations
        "edtTopCalculationClientLastChange", "memTopCalculationClientRemark", "edtTopCalculationClientName",
        "edtTopCalculationClientPartner", "edtTopCalculationClientAdress0", "edtTopCalculationClientCity",
        "edtTopCalculationClientCountry", "edtTopCalculationClientCompany", "edtTopCalculationClientAdress1",
        "edtTopCalculationClientBrutto", "edtTopCalculationClientCreated", "edtTopCalculationClientCNumber",
        "edtTopCalculationClientNetto", "edtTopCalculationClientEMail", "edtTopCalculationClientFilter",
        // invoices
        "edtTopInVoiceClientLastChange", "memTopInVoiceClientRemark", "edtTopInVoiceClientName",
        "edtTopInVoiceClientPartner", "edtTopInVoiceClientAdress0", "edtTopInVoiceClientCity",
        "edtTopInVoiceClientCountry", "edtTopInVoiceClientCompany", "edtTopInVoiceClientAdress1",
        "edtTopInVoiceClientBrutto", "edtTopInVoiceClientCreated", "edtTopInVoiceClientCNumber",
        "edtTopInVoiceClientNetto", "edtTopInvoiceClientRespite", "edtTopInvoiceClientEMail",
        "edtTopInVoiceClientFilter",
        // customers
        "edtTopCustomerClientName", "edtTopCustomerClientPartner", "edtTopCustomerClientAdress0",
        "edtTopCustomerClientCity", "edtTopCustomerClientCountry", "edtTopCustomerClientEMail",
        "edtTopCustomerClientNumber", "edtTopCustomerClientSalutation", "edtTopCustomerClientCompany",
        "edtTopCustomerClientAdress1", "edtTopCustomerClientLastChange", "memTopCustomerClientRemark",
        "edtTopCustomerClientFilter",
        // articles
        "edtTopArticleClientLastChange", "memTopArticleClientRemark", "memTopArticleClientName",
        "edtTopArticleClientNetto", "edtTopArticleClientUST", "edtTopArticleClientBrutto",
        "edtTopArticleClientFilter",
    };
}
