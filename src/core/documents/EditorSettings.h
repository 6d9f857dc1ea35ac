#pragma once
#include "core/documents/DocumentKind.h"
#include "core/documents/EditorRequest.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class IniFile;

// What the document editor reads from the company's "CommonSettings.INI" and from the document's own
// record before the window is shown: the launcher's part (page rows, address positions, wage groups)
// and the editor's part (texts, defaults, frame, rates).
namespace documents {

constexpr int PageRasterWidth = 1240;
constexpr int PageRasterHeight = 1748;
constexpr int PageRowCount = 6;   // gFirstPageUpper .. gThirdPageLower
constexpr int PositionCount = 22; // Left, Top for Company .. Discount
constexpr int WageGroupCount = 8; // the wage groups the options window keeps, all handed to the editor

// "Der Ausdruck ist noch nicht konfiguriert ..." shown when the first page's upper row is stored as 0.
QString notConfiguredMessage();

// The launcher's values of one company and layout family.
struct LauncherSettings {
    std::array<int, PageRowCount> pageRows{};
    std::array<double, PositionCount> positions{};
    QStringList wageNames;  // WageGroupCount items
    QStringList wageRates;  // same index
    bool notConfigured = false;  // gFirstPageUpper stored as 0: the editor must not open
};
// Page-row defaults of the family.
std::array<int, PageRowCount> defaultPageRows(bool bill);
// What the launcher uses for a company without a settings file: the defaults of the company
// settings (page rows, positions, the eight wage groups with their names and rates).
LauncherSettings defaultLauncherSettings(bool bill);
// Position defaults (raster pixels).
std::array<double, PositionCount> defaultPositions();
// Key of a page row, e.g. "gFirstPageUpperCalc".
QString pageRowKey(int index, bool bill);
// Key of a position, e.g. "Side1ClientAdressValuesCompanyLeftCalc".
QString positionKey(int index, bool bill);
// Reads section "PrintFrames" and "Earnings". A missing file or key gives the defaults of the company
// settings (`defaultLauncherSettings`); reading stops
// with notConfigured after the page rows when gFirstPageUpper is 0. Throws ZError when the file
// exists but cannot be read.
LauncherSettings readLauncherSettings(const IniFile& ini, bool bill);

// Where the editor loads from and saves to.
struct LaunchPaths {
    QString settingsFile;  // DataRoot + "SysData/" + company + "/CommonSettings.INI"
    QString pictureFolder; // DataRoot + "SysData/" + company + "/"
    QString loadFolder, loadFile, saveFolder, saveFile;
};
// Builds the paths for a request and a company. The company must be an allowed company name and the
// ids plain decimal numbers; otherwise ZError with a German message and no path at all.
LaunchPaths launchPaths(const DocumentEditorRequest& request, const QString& company);

// The editor's reading of the company settings; a missing key gives the default that the options
// window shows for it.
struct EditorSettings {
    bool showMaterial = true;
    QString respiteText1, respiteText2, respiteText3;
    QString discountText1, discountText2;
    QString defaultRespite, defaultDiscountPercent, defaultDiscountDays;
    bool showRespiteText = true, showDiscountText = true;  // forced false for reminders
    QString kindText;  // real line breaks (CR LF)
    QString extraMail1, extraMail2, extraMail3;
    bool printWithFrames = false;
    QString frameColorName;
    unsigned frameColor = ColorNone;
    int frameWidth = 6;
    QString bottomCount;
    QString overheadMaterial, overheadEarning, overheadStrange, vat;
};
EditorSettings defaultEditorSettings(DocKind kind);
EditorSettings readEditorSettings(const IniFile& ini, DocKind kind);

// Texts of the closing panel's payment target and discount edits at set-up.
struct PaymentTexts {
    QString target, discount, discountDays;
};
PaymentTexts initialPaymentTexts(const EditorSettings& s, int respite, int discount, int discountDays);

// Values of the record read over the settings (each read defaults to the value given).
struct RecordHeader {
    bool showMaterial = true;
    QString overheadMaterial, overheadEarning, overheadStrange, vat;
    QString orderNumber;
    QString printDate;  // the kind's print date; today's long date when empty
};
RecordHeader readRecordHeader(const IniFile& record, DocKind kind, const RecordHeader& current, const QDate& today);

}  // namespace documents
