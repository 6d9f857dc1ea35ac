/*
 * Reads what the document editor needs before its window opens: the launcher's page rows, address
 * positions and wage groups; the editor's texts, payment defaults, frame and rates; and the header
 * values of the record itself. Each reader starts from the matching defaults function, which is
 * built from the options window's design defaults, and replaces a field only with what the file
 * gives for its key. A missing key therefore keeps the default. launchPaths checks the company
 * name and the record ids before it builds the picture, settings, load and save locations.
 * initialPaymentTexts turns the request's payment numbers into edit texts.
 */
#include "core/documents/EditorSettings.h"
#include "core/documents/RecordSections.h"

#include "core/common/DateUtils.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/TextUtils.h"
#include "core/settings/CommonSettings.h"
#include "core/startup/StartupLogic.h"

#include <QRegularExpression>

namespace documents {

namespace {
// Stored escapes back to real line breaks.
QString unescaped(const QString& stored) { return UnescapeLineBreaks(stored); }

// Only one to eighteen ASCII digits pass, so an id built into a file path can hold no slash, dot,
// letter or space; "12a" and "-3" fail.
bool isRecordId(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(id).hasMatch();
}
}  // namespace

QString notConfiguredMessage()
{
    return QStringLiteral("Der Ausdruck ist noch nicht konfiguriert oder es kann nicht auf die Konfiguration "
                          "zugegriffen werden!");
}

// Rows follow PageRowCount order (page one, following pages, last page, upper then lower). The two
// families differ only in page one's lower row and the last page's lower row: 1608 and 1154 for
// bills against 1503 and 1259.
std::array<int, PageRowCount> defaultPageRows(bool bill)
{
    if (bill)
        return {664, 1608, 297, 1608, 297, 1154};
    return {664, 1503, 297, 1608, 297, 1259};
}

std::array<double, PositionCount> defaultPositions()
{
    // The options window's defaults of the invoice family hold all eleven fields; calculations use the
    // same values.
    const auto all = commonsettings::defaultPositions();
    std::array<double, PositionCount> p{};
    // Flat index i is field i/2, with even i the left value and odd i the top value. So i=0 is the
    // first field's left, i=5 is field index 2's top, and i=21 is the eleventh field's top.
    for (int i = 0; i < PositionCount; ++i)
        p[size_t(i)] = all[size_t(commonsettings::positionIndex(true, i / 2, i % 2 == 1))];
    return p;
}

// Bill rows come six keys after the calculation rows in the common row key table, so index 2 of a
// bill reads row key 8 and index 2 of a calculation reads row key 2.
QString pageRowKey(int index, bool bill) { return commonsettings::marginRowKey((bill ? 6 : 0) + index); }

// Uses the same split as defaultPositions, so index 5 names field index 2's top key for the chosen
// family.
QString positionKey(int index, bool bill) { return commonsettings::positionKey(bill, index / 2, index % 2 == 1); }

LauncherSettings defaultLauncherSettings(bool bill)
{
    const auto options = commonsettings::OptionsValues::designDefaults();
    LauncherSettings s;
    s.pageRows = defaultPageRows(bill);
    s.positions = defaultPositions();
    // Rates and names are appended in one loop, so index i of both lists is the same group. Each
    // list holds WageGroupCount items, which readLauncherSettings needs when it assigns by index.
    for (int i = 0; i < WageGroupCount; ++i) {
        s.wageRates << options.wageRate[size_t(i)];
        s.wageNames << options.wageName[size_t(i)];
    }
    return s;
}

LauncherSettings readLauncherSettings(const IniFile& ini, bool bill)
{
    LauncherSettings s = defaultLauncherSettings(bill);
    for (int i = 0; i < PageRowCount; ++i)
        s.pageRows[size_t(i)] = ini.readInteger(section::PrintFrames, pageRowKey(i, bill), s.pageRows[size_t(i)]);
    // Only the first page's upper row is tested, after all six rows are read. The positions and
    // wage groups then stay at their defaults, and notConfigured tells the caller not to open the
    // editor.
    if (s.pageRows[0] == 0) {
        s.notConfigured = true;
        return s;
    }
    for (int i = 0; i < PositionCount; ++i)
        s.positions[size_t(i)] = ini.readFloat(section::PrintFrames, positionKey(i, bill), s.positions[size_t(i)]);
    // Keys count from 1: group index 0 reads "...Stundensatz1" and "...Lohngruppenname1". A
    // missing key keeps the options default for that group.
    for (int i = 0; i < WageGroupCount; ++i) {
        s.wageRates[i] = ini.readString(section::Earnings, QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(i + 1),
                                        s.wageRates[i]);
        s.wageNames[i] = ini.readString(section::Earnings, QStringLiteral("edtClientTopLohngruppenname%1").arg(i + 1),
                                        s.wageNames[i]);
    }
    return s;
}

LaunchPaths launchPaths(const DocumentEditorRequest& r, const QString& company)
{
    // Both checks run before any path is built, so a bad company name or id throws ZError and the
    // caller gets no paths at all.
    if (!startup::isAllowedCompanyName(company))
        throw ZError(QStringLiteral("Der Firmenname \"%1\" ist als Ordnername nicht zulässig.").arg(company));
    // The source id is checked only when the request loads from an offer or an invoice. The
    // message names the target id when that one fails, and otherwise the source id: target "12a"
    // names "12a", and target "12" with source "x7" names "x7".
    if (!isRecordId(r.targetId) || ((r.fromOffer || r.fromInvoice) && !isRecordId(r.sourceId)))
        throw ZError(QStringLiteral("Die Belegnummer \"%1\" ist ungültig.")
                         .arg(isRecordId(r.targetId) ? r.sourceId : r.targetId));
    const QString root = withTrailingSlash(r.dataRoot);
    LaunchPaths p;
    p.pictureFolder = root + QStringLiteral("SysData/") + checkedPathPart(company) + QLatin1Char('/');
    p.settingsFile = p.pictureFolder + QString::fromLatin1(commonsettings::FileName);
    const QString base = root + QStringLiteral("DataBase/") + company + QLatin1Char('/');
    // Invoices and reminders save under "Invoice/". Calculations and order confirmations save
    // under "Calculation/".
    const QString own = base + (r.isInvoiceKind ? QStringLiteral("Invoice/") : QStringLiteral("Calculation/"));
    p.saveFolder = own;
    p.saveFile = r.targetId + QStringLiteral(".INI");
    // When both source flags are set, fromOffer wins. A new document from offer 7 loads
    // "Calculation/7.INI" and saves under its own folder with the target id.
    if (r.fromOffer) {
        p.loadFolder = base + QStringLiteral("Calculation/");
        p.loadFile = r.sourceId + QStringLiteral(".INI");
    } else if (r.fromInvoice) {
        p.loadFolder = base + QStringLiteral("Invoice/");
        p.loadFile = r.sourceId + QStringLiteral(".INI");
    } else {
        // An edited record loads the same file it will be saved to.
        p.loadFolder = own;
        p.loadFile = p.saveFile;
    }
    return p;
}

EditorSettings defaultEditorSettings(DocKind kind)
{
    // Every value a company's file may lack is the options window's default.
    const auto options = commonsettings::OptionsValues::designDefaults();
    EditorSettings s;
    s.showMaterial = options.showMaterial;
    s.respiteText1 = options.respiteText1;
    s.respiteText2 = options.respiteText2;
    s.respiteText3 = options.respiteText3;
    s.discountText1 = options.discountText1;
    s.discountText2 = options.discountText2;
    s.defaultRespite = options.defaultRespite;
    s.defaultDiscountPercent = options.defaultDiscountPercent;
    s.defaultDiscountDays = options.defaultDiscountDays;
    s.kindText = defaultKindText(kind);
    s.extraMail1 = options.email[0];
    s.extraMail2 = options.email[1];
    s.extraMail3 = options.email[2];
    s.printWithFrames = options.printWithFrame;
    s.frameColorName = options.frameColor;
    // The colour value is derived from the name so that the two always agree.
    s.frameColor = frameColorValue(s.frameColorName);
    // QString::toInt gives 0 for a text that is no whole number.
    s.frameWidth = options.frameWidth.toInt();
    s.bottomCount = options.bottomCount;
    s.overheadMaterial = options.overheadMaterial;
    s.overheadEarning = options.overheadEarning;
    s.overheadStrange = options.overheadStrange;
    s.vat = options.vat;
    return s;
}

EditorSettings readEditorSettings(const IniFile& ini, DocKind kind)
{
    EditorSettings s = defaultEditorSettings(kind);
    // The company's default for the switch. The document's own switch is read later by
    // readRecordHeader, over this value.
    s.showMaterial = ini.readBool(section::CalculationSettings, QStringLiteral("ShowMaterial"), s.showMaterial);
    // Each call passes the field's current default as the fallback, so a missing key leaves the
    // field as defaultEditorSettings set it.
    auto text = [&](const char* key, QString& into) { into = ini.readString(section::CalculationSettings, QString::fromLatin1(key), into); };
    text("edtClientTopIICalcHelpShowRespiteText1", s.respiteText1);
    text("edtClientTopIICalcHelpShowRespiteText2", s.respiteText2);
    text("edtClientTopIICalcHelpShowRespiteText3", s.respiteText3);
    text("edtClientTopIICalcHelpShowDiscountText1", s.discountText1);
    text("edtClientTopIICalcHelpShowDiscountText2", s.discountText2);
    text("edtClientTopIICalcHelpDefaultRespite", s.defaultRespite);
    text("edtClientTopIICalcHelpDefaultDiscountPercent", s.defaultDiscountPercent);
    text("edtClientTopIICalcHelpDefaultDiscountDays", s.defaultDiscountDays);
    // Reminders never show the respite or discount text, whatever the file says. For the other
    // kinds a missing key means shown.
    const bool reminder = kind == DocKind::FirstReminder || kind == DocKind::SecondReminder;
    s.showRespiteText = ini.readBool(section::CalculationSettings, QStringLiteral("ShowRespiteText"), true) && !reminder;
    s.showDiscountText = ini.readBool(section::CalculationSettings, QStringLiteral("ShowDiscountText"), true) && !reminder;
    // The file stores the text with line-break escapes. The default is escaped before it is handed
    // over, so a missing key unescapes back to the same real line breaks.
    s.kindText = unescaped(ini.readString(section::CalculationSettings, kindTextKey(kind), EscapeLineBreaks(s.kindText)));
    s.extraMail1 = ini.readString(section::TEdit, QStringLiteral("edtUSTGesamtKostenClientEMail1"), s.extraMail1);
    s.extraMail2 = ini.readString(section::TEdit, QStringLiteral("edtUSTGesamtKostenClientEMail2"), s.extraMail2);
    s.extraMail3 = ini.readString(section::TEdit, QStringLiteral("edtUSTGesamtKostenClientEMail3"), s.extraMail3);
    s.printWithFrames = ini.readBool(section::Frames, QStringLiteral("cbxPrintClientSide1Client"), s.printWithFrames);
    s.frameColorName = ini.readString(section::Frames, QStringLiteral("cbxPrintClientSide1ClientColor"), s.frameColorName);
    s.frameColor = frameColorValue(s.frameColorName);
    bool ok = false;
    const int defaultWidth = s.frameWidth;
    // The width is read as text and trimmed. A text that is no whole number, such as "6px", keeps
    // the default width instead of becoming 0. The default is written with QString::number so that
    // a missing key parses back to it.
    const int width = ini.readString(section::Frames, QStringLiteral("cbxPrintClientSide1ClientFrameWidth"),
                                     QString::number(defaultWidth))
                          .trimmed()
                          .toInt(&ok);
    s.frameWidth = ok ? width : defaultWidth;
    s.bottomCount = ini.readString(section::TEdit, QStringLiteral("edtBottomCount"), s.bottomCount);
    s.overheadMaterial = ini.readString(section::TEdit, QStringLiteral("edtClientTopMaterialTopOverheadRate"), s.overheadMaterial);
    s.overheadEarning = ini.readString(section::TEdit, QStringLiteral("edtClientTopEarningTopOverheadRate"), s.overheadEarning);
    s.overheadStrange = ini.readString(section::TEdit, QStringLiteral("edtClientTopStrangeTopOverheadRate"), s.overheadStrange);
    s.vat = ini.readString(section::TEdit, QStringLiteral("edtClientBottonTotalUST"), s.vat);
    return s;
}

// A respite below 0 gives the company's default target text. A discount below 0 replaces both the
// percent and the days with the company defaults. Respite 14, discount 2 and days 5 give "14", "2"
// and "5".
PaymentTexts initialPaymentTexts(const EditorSettings& s, int respite, int discount, int discountDays)
{
    PaymentTexts t;
    t.target = respite < 0 ? s.defaultRespite : QString::number(respite);
    if (discount < 0) {
        t.discount = s.defaultDiscountPercent;
        t.discountDays = s.defaultDiscountDays;
    } else {
        t.discount = QString::number(discount);
        t.discountDays = QString::number(discountDays);
    }
    return t;
}

RecordHeader readRecordHeader(const IniFile& record, DocKind kind, const RecordHeader& current, const QDate& today)
{
    // Starts from the current values, so a key the record lacks keeps the settings value it was
    // given.
    RecordHeader h = current;
    h.showMaterial = record.readBool(section::CalculationSettings, QStringLiteral("ShowMaterial"), current.showMaterial);
    h.overheadMaterial = record.readString(section::TEdit, QStringLiteral("edtClientTopMaterialTopOverheadRate"), h.overheadMaterial);
    h.overheadEarning = record.readString(section::TEdit, QStringLiteral("edtClientTopEarningTopOverheadRate"), h.overheadEarning);
    h.overheadStrange = record.readString(section::TEdit, QStringLiteral("edtClientTopStrangeTopOverheadRate"), h.overheadStrange);
    h.vat = record.readString(section::TEdit, QStringLiteral("edtClientBottonTotalUST"), h.vat);
    h.orderNumber = record.readString(section::TEdit, QStringLiteral("OrderNumber"), h.orderNumber);
    // The print-date key depends on the kind. An empty result, whether the key is missing or holds
    // no text, becomes today's long date.
    h.printDate = record.readString(section::TEdit, printDateKey(kind), h.printDate);
    if (h.printDate.isEmpty())
        h.printDate = DateToLongText(today);
    return h;
}

}  // namespace documents
