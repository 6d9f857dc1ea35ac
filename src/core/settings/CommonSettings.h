#pragma once
#include <QString>
#include <QStringList>
#include <array>

class IniFile;

// The company settings file "CommonSettings.INI": print layout, address positions, page frame,
// business defaults, wage groups, customer kinds and standard texts. The options window is its one
// editor apart from section "SendMail", which the serial mails write; that section and every other
// key this code does not own are left exactly as they stand in the file.
namespace commonsettings {

inline constexpr const char* FileName = "CommonSettings.INI";

// DataPath + "SysData/" + company + "/". Throws ZError for a company name that is no safe path part.
QString companySettingsFolder(const QString& dataPath, const QString& company);
// DataPath + "SysData/" + company + "/CommonSettings.INI".
QString settingsFileName(const QString& dataPath, const QString& company);

// The four customer kinds of a company, with their defaults for a missing file or key.
// Throws ZError when the file exists but cannot be read.
QStringList readCustomerKinds(const QString& iniFileName);
QStringList defaultCustomerKinds();

// Memo texts: the file holds one line with "<#13><#10>" between the lines; a memo shows lines.
// Lines (LF) -> CR LF text for writing (IniFile escapes CR and LF on writing).
QString memoToCrLf(const QString& memoText);
// Stored value -> memo lines (LF only): "<#13>" becomes CR, then "<#10>" LF, then CR LF one LF.
QString storedToMemo(const QString& stored);

// Address fields in the order of the positions (each Left, then Top): 9 for calculations, 11 for
// invoices (the last two only on the invoice's last page).
inline constexpr int CalcFieldCount = 9;
inline constexpr int BillFieldCount = 11;
inline constexpr int PositionCount = 2 * (CalcFieldCount + BillFieldCount);  // 40
QString addressFieldName(int field);                 // "Company" .. "Discount"
// Index into the 40 positions; bill = false for calculations.
int positionIndex(bool bill, int field, bool top);
// The key of a position, e.g. "Side1ClientAdressValuesCompanyLeftCalc".
QString positionKey(bool bill, int field, bool top);
// The position edit's name, e.g. "edtPrintClientSide1ClientAdressValuesCompanyLeftBill".
QString positionEditName(bool bill, int field, bool top);
// The key and the edit's name of a position given by its index.
QString positionKey(int index);
QString positionEditName(int index);
// The fixed default positions in raster pixels (the same for both kinds).
std::array<double, PositionCount> defaultPositions();

// Margin percents and rows: index page * 2 + (lower ? 1 : 0) for calculations (0..5), + 6 for invoices.
inline constexpr int MarginCount = 12;
int marginIndex(bool bill, int page, bool lower);  // page 0..2
QString marginPercentKey(int index);                  // "FirstPageUpperCalc" ..
QString marginRowKey(int index);                      // "gFirstPageUpperCalc" ..

// Everything the options window edits, in the form its controls hold it.
struct OptionsValues {
    // "Frames"
    bool printWithFrame = false;
    QString frameColor;        // the colour's name ("clBlack")
    QString frameWidth;        // "1".."16"; anything else stands for no selection
    // "TEdit"
    QString bottomCount;
    QString overheadMaterial, overheadEarning, overheadStrange, vat;
    std::array<QString, 3> email;
    // "Earnings"
    std::array<QString, 8> wageRate, wageName;
    // "Customerkind"
    std::array<QString, 4> customerKind;
    // "CalculationSettings"
    bool showMaterial = true, showRespiteText = true, showDiscountText = true;
    QString respiteText1, discountText1, respiteText2, discountText2, respiteText3;
    QString defaultRespite, defaultDiscountPercent, defaultDiscountDays;
    // First reminder, second reminder, order confirmation, thank-you mail, mail after printing:
    // as lines (LF), the way the memos show them.
    std::array<QString, 5> memo;
    // "PrintFrames"
    std::array<int, MarginCount> marginPercent{};
    std::array<int, MarginCount> marginRow{};
    std::array<double, PositionCount> position{};

    // The one table of defaults of the company settings: what the options window shows for a key
    // the company's file lacks, and what the launcher, the editor, the mails and the company switch
    // use for it. The file itself receives only what the user saves.
    static OptionsValues designDefaults();
};

// Memo keys in the order of `OptionsValues::memo`.
QString memoKey(int i);

// Reads every key with the value in `v` as its default ("ShowMaterial", "ShowRespiteText",
// "ShowDiscountText" default to true; the positions to `defaultPositions()`). The margin rows are
// not read: they are computed from the percents.
void readOptions(const IniFile& ini, OptionsValues& v);
// Writes the keys in the order a new file receives them: "TEdit" (copies), "Frames", "Earnings",
// "Customerkind", "CalculationSettings", "PrintFrames", then the rest of "TEdit".
void writeOptions(IniFile& ini, const OptionsValues& v);

}  // namespace commonsettings
