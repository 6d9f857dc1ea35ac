#pragma once
#include "core/store/GridLayouts.h"

#include <QString>
#include <QStringList>
#include <optional>

class StringGrid;

// Companies: the list of section "Companies" of the shared "DEFAULTS.INI", adding, archiving, the
// position remembered in the local file and the customer kinds of a company's settings.

extern const char* const StandardCompany;  // "Standard", built in, never stored

// A company name from the file or from the user is used only when it is made of the allowed name
// characters, 1 to 32 of them (the start-up's rule); so it is always a safe folder name.
bool isUsableCompanyName(const QString& name);
// The characters the input of a new company's name accepts: those of user names and the German
// letters ä ö ü Ä Ö Ü ß (user names and passwords keep their own set).
QString companyNameChars();

struct CompanyList {
    QStringList names;     // the usable stored names in key order, then "Standard"
    int skipped = 0;       // stored names left out because of their characters
};

// Reads the company list. Throws ZError when the file cannot be read. When names were left out,
// the user is told once per run (`tellOnce`), the names themselves are shown nowhere.
CompanyList readCompanyList(const QString& sharedIni, bool tellOnce = true);
extern const char* const SkippedCompaniesText;
// Tells the user that names were left out, once per run.
void tellSkippedCompaniesOnce();
// Forget that the user was told (tests).
void resetSkippedCompaniesNotice();

// Adding a company: asks for the name ("Eine neue Firma"), refuses an empty name, "Standard" and a
// name already stored or listed (letter case ignored), and stores it under a key above the highest
// numeric key. Returns the added name, or nothing when cancelled, refused or failed (errors are
// shown as plain messages, and nothing changes).
std::optional<QString> addCompany(const QString& sharedIni, const QStringList& currentList);

// Archiving the current company: "Standard" cannot be archived; two questions; section
// "Companies" is rewritten under "0", "1", ... without the company (other entries, also those not
// shown, keep their order); "LastCompany" := 0. No file or folder is deleted. Returns the new list
// (usable names, then "Standard") or nothing when refused, declined or failed.
std::optional<QStringList> archiveCompany(const QString& sharedIni, const QString& localIni,
                                          const QString& company);

// Leaving the company list: "LastCompany" := position (errors shown, not thrown).
void storeCompanyPosition(const QString& localIni, int position);
// The position that the entry `index` of the running list will have at the next start, where the
// list is built in file order with "Standard" last: a company added in this run stands behind
// "Standard" now and before it then. An index outside the list is returned unchanged.
int companyPositionAtNextStart(const QStringList& list, int index);

// The four customer kinds of a company (section "Customerkind" of its "CommonSettings.INI"),
// defaults for missing keys and for a missing file; a read error is shown and gives the defaults.
QString commonSettingsFile(const QString& dataPath, const QString& company);
QStringList readCustomerKinds(const QString& commonSettingsIni);
QStringList defaultCustomerKinds();

// A company switch brings a record grid back to "not loaded": 2 rows; in row 1 the columns from 0
// to the id column are emptied and get the default width (in the invoice layout the two columns
// behind the id column keep content and width).
void resetGridForCompanySwitch(StringGrid& grid, RecordKind kind);

// The detail fields a company switch empties, by object name.
QStringList companySwitchClearedFields();

namespace companytext {
extern const char* const CannotArchive;
extern const char* const NameEmpty;
QString archiveQuestion1(const QString& name);
QString archiveQuestion2(const QString& name);
QString alreadyExists(const QString& name);
QString currentCompanyLabel(const QString& name);
} // namespace companytext
