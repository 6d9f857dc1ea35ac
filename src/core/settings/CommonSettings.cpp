/*
 * Maps the program's common settings between an INI file and OptionsValues. It holds the key
 * names, the per-company folder, the design defaults, and the index schemes for address-field
 * positions and page margins. Positions are one flat array: calc fields first, two entries per
 * field (left, then top), then the bill fields in the same pattern. Margins follow a similar
 * pattern, six calc entries then six bill entries, two per page (upper, lower). readOptions and
 * writeOptions walk the same group functions, each of which calls a callback per section, key and
 * field, so both directions use identical keys.
 */
#include "core/settings/CommonSettings.h"

#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/common/TextUtils.h"
#include "core/settings/PrintLayout.h"

namespace commonsettings {

namespace {

const QString kFrames = QStringLiteral("Frames");
const QString kTEdit = QStringLiteral("TEdit");
const QString kEarnings = QStringLiteral("Earnings");
const QString kCustomerkind = QStringLiteral("Customerkind");
const QString kCalc = QStringLiteral("CalculationSettings");
const QString kPrintFrames = QStringLiteral("PrintFrames");

// Names of the address fields, used inside position keys and edit names. The two arrays below hold
// default left and top offsets in millimetres for the same field numbers.
const char* const kFieldNames[BillFieldCount] = {"Company", "Name",   "Partner", "Adress1", "Adress2", "Adress3",
                                                 "Adress4", "Date",   "Number",  "Respite", "Discount"};
const int kDefaultLeftMm[BillFieldCount] = {20, 20, 20, 20, 20, 20, 20, 165, 165, 10, 10};
const int kDefaultTopMm[BillFieldCount] = {58, 63, 68, 73, 78, 83, 88, 60, 85, 268, 272};

// Margin key stems in marginIndex order: page 0 upper and lower, then page 1, then page 2.
// marginPercentKey appends "Calc" or "Bill".
const char* const kMarginNames[6] = {"FirstPageUpper", "FirstPageLower", "SecondPageUpper",
                                     "SecondPageLower", "ThirdPageUpper", "ThirdPageLower"};

const char* const kMemoKeys[5] = {"memClientTopIICalcHelpFirstReminderText", "memClientTopIICalcHelpSecondReminderText",
                                  "memClientTopIICalcHelpDoOrderConfirmationText",
                                  "memClientTopIICalcHelpDoInvoicePayedText",
                                  "memClientTopIICalcHelpDoInvoicePrintedText"};

// Joins a key stem and a number, for example n("edtClientTopKundenart", 1) gives
// "edtClientTopKundenart1".
QString n(const char* base, int i) { return QLatin1String(base) + QString::number(i); }

}  // namespace

QString companySettingsFolder(const QString& dataPath, const QString& company)
{
    // The company name goes through checkedPathPart before it becomes a folder name below SysData;
    // the result always ends in a slash.
    return withTrailingSlash(dataPath) + QStringLiteral("SysData/") + checkedPathPart(company) + QLatin1Char('/');
}

QString settingsFileName(const QString& dataPath, const QString& company)
{
    return companySettingsFolder(dataPath, company) + QLatin1String(FileName);
}

QStringList defaultCustomerKinds()
{
    return {QStringLiteral("Standardkunde"), QStringLiteral("Firmenkunde"), QStringLiteral("Sonderstatus I"),
            QStringLiteral("Sonderstatus II")};
}

// Reads the four customer kinds from keys 1 to 4 of the Customerkind section; a missing key keeps
// its default name.
QStringList readCustomerKinds(const QString& iniFileName)
{
    const IniFile ini(iniFileName, IniFile::Mode::Cached);
    QStringList kinds = defaultCustomerKinds();
    for (int i = 0; i < 4; ++i)
        kinds[i] = ini.readString(kCustomerkind, n("edtClientTopKundenart", i + 1), kinds[i]);
    return kinds;
}

QString memoToCrLf(const QString& memoText)
{
    // CR LF is collapsed to LF first, so that the next step does not turn an existing CR LF into
    // CR CR LF. For example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
    QString t = memoText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString storedToMemo(const QString& stored)
{
    // After unescaping, CR LF and then a lone CR are both turned into LF, so the memo always uses
    // LF alone.
    QString t = UnescapeLineBreaks(stored);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString addressFieldName(int field) { return QLatin1String(kFieldNames[field]); }

// Calc positions come first, then bill positions; each field has a left entry followed by a top
// entry. For example, calc field 3 top gives 0 + 6 + 1 = 7.
int positionIndex(bool bill, int field, bool top)
{
    return (bill ? 2 * CalcFieldCount : 0) + 2 * field + (top ? 1 : 0);
}

QString positionKey(bool bill, int field, bool top)
{
    // For example, bill field 7 top gives "Side1ClientAdressValuesDateTopBill". The edit name
    // below uses a different prefix and leaves out the suffix for calc fields.
    return QStringLiteral("Side1ClientAdressValues") + addressFieldName(field) +
           (top ? QStringLiteral("Top") : QStringLiteral("Left")) + (bill ? QStringLiteral("Bill") : QStringLiteral("Calc"));
}

QString positionEditName(bool bill, int field, bool top)
{
    return QStringLiteral("edtPrintClientSide1ClientAdressValues") + addressFieldName(field) +
           (top ? QStringLiteral("Top") : QStringLiteral("Left")) + (bill ? QStringLiteral("Bill") : QString());
}

namespace {
// The parts of a position index, the reverse of positionIndex.
struct PositionSlot {
    bool bill;
    int field;
    bool top;
};

PositionSlot positionSlot(int index)
{
    // Reverses positionIndex. For the calc index 7, j is 7, so the field is 3 and the top flag is
    // true.
    const bool bill = index >= 2 * CalcFieldCount;
    const int j = bill ? index - 2 * CalcFieldCount : index;
    return {bill, j / 2, j % 2 == 1};
}
}  // namespace

QString positionKey(int index)
{
    const PositionSlot s = positionSlot(index);
    return positionKey(s.bill, s.field, s.top);
}

QString positionEditName(int index)
{
    const PositionSlot s = positionSlot(index);
    return positionEditName(s.bill, s.field, s.top);
}

std::array<double, PositionCount> defaultPositions()
{
    std::array<double, PositionCount> p{};
    for (int kind = 0; kind < 2; ++kind) {
        const bool bill = kind == 1;
        // Calc and bill fields of the same number read the same default millimetres; the calc side
        // uses only the first CalcFieldCount entries.
        for (int f = 0; f < (bill ? BillFieldCount : CalcFieldCount); ++f) {
            p[size_t(positionIndex(bill, f, false))] = pagelayout::defaultPixelsLeft(kDefaultLeftMm[f]);
            p[size_t(positionIndex(bill, f, true))] = pagelayout::defaultPixelsTop(kDefaultTopMm[f]);
        }
    }
    return p;
}

// For example, bill, page 2, lower gives 6 + 4 + 1 = 11. marginPercentKey(11) is then
// "ThirdPageLowerBill", and marginRowKey(11) is "gThirdPageLowerBill".
int marginIndex(bool bill, int page, bool lower) { return (bill ? 6 : 0) + page * 2 + (lower ? 1 : 0); }

QString marginPercentKey(int index)
{
    return QLatin1String(kMarginNames[index % 6]) + (index < 6 ? QStringLiteral("Calc") : QStringLiteral("Bill"));
}

QString marginRowKey(int index) { return QLatin1Char('g') + marginPercentKey(index); }

QString memoKey(int i) { return QLatin1String(kMemoKeys[i]); }

OptionsValues OptionsValues::designDefaults()
{
    OptionsValues v;
    v.printWithFrame = false;
    v.frameColor = QStringLiteral("clBlack");
    v.frameWidth = QStringLiteral("6");
    v.bottomCount = QStringLiteral("2");
    v.overheadMaterial = QStringLiteral("30,00");
    v.overheadEarning = QStringLiteral("25,00");
    v.overheadStrange = QStringLiteral("20,00");
    v.vat = QStringLiteral("19,00");
    v.wageRate = {QStringLiteral("37,50"), QStringLiteral("32,50"), QStringLiteral("27,50"), QStringLiteral("22,50"),
                  QStringLiteral("17,50"), QStringLiteral("12,50"), QStringLiteral("12,50"), QStringLiteral("0")};
    v.wageName = {QStringLiteral("Architekt"), QStringLiteral("Meister"), QStringLiteral("Montageleiter"),
                  QStringLiteral("Vorarbeiter"), QStringLiteral("Geselle"), QStringLiteral("Helfer"), QString(), QString()};
    const QStringList kinds = defaultCustomerKinds();
    for (int i = 0; i < 4; ++i)
        v.customerKind[size_t(i)] = kinds[i];
    v.respiteText1 = QStringLiteral("Bitte begleichen Sie den Rechnungsbetrag binnen [Tage] Tagen, vielen Dank.");
    v.discountText1 = QStringLiteral("Bei Zahlung binnen [Tage] Tagen werden [Skonto] Prozent Skonto gewährt.");
    v.respiteText2 = QStringLiteral("Bitte begleichen Sie den Rechnungsbetrag umgehend, vielen Dank.");
    v.discountText2 = QStringLiteral("Der Rechnungsbetrag ist ohne Abzug zu zahlen.");
    v.respiteText3 = QStringLiteral("Betrag dankend via Vorkasse erhalten.");
    v.defaultRespite = QStringLiteral("14");
    v.defaultDiscountPercent = QStringLiteral("2");
    v.defaultDiscountDays = QStringLiteral("5");
    v.memo[0] = QStringLiteral(
        "Sicher ist es Ihnen entfallen, die Rechnung mit der oben angegebenen Nummer zu begleichen.\n"
        "Bitte entrichten Sie den angegebenen Betrag alsbald, vielen Dank!");
    v.memo[1] = QStringLiteral(
        "Sie haben bislang nicht auf meine erste Mahnung reagiert, die Rechnung mit der oben angegebenen Nummer ist "
        "leider immer noch offen.\n"
        "Bitte bezahlen Sie umgehend, da sonst weitere Kosten auf Sie zukommen.");
    v.memo[2] = QStringLiteral(
        "\n"
        "vielen Dank für Ihren Auftrag, den ich wie angeboten ausführen werde. Bitte überweisen Sie als Anzahlung "
        "einen Betrag von 1.000,00 EUR binnen 14 Tagen auf das folgende Konto:\n"
        "\n"
        "Kontoinhaber: bitte unter „Optionen“ eintragen\n"
        "\n"
        "Bank: bitte unter „Optionen“ eintragen\n"
        "IBAN: bitte unter „Optionen“ eintragen\n"
        "\n"
        "Mit dem Eingang der Zahlung wird das Angebot zu den beiliegenden Bedingungen verbindlich.");
    v.memo[3] = QStringLiteral(
        "[Anrede]\n"
        "\n"
        "vielen Dank für Ihre Zahlung von [Betrag] EUR aus der Rechnung mit der Nummer [Nummer] vom [Datum]. Gerne "
        "sehe ich einem weiteren Auftrag entgegen und verbleibe mit den besten Wünschen\n"
        "\n"
        "\n"
        "Jonas Birkenhain");
    v.memo[4] = QStringLiteral(
        "[Anrede]\n"
        "\n"
        "vielen Dank für Ihren Auftrag. Die Lieferung wurde soeben versandtfertig und Sie können in den nächsten "
        "Tagen mit der Lieferung rechnen.\n"
        "\n"
        "\n"
        "Jonas Birkenhain");
    // Twelve percentages in marginIndex order, six calc then six bill. Each row below is derived
    // from its percentage of the raster height.
    v.marginPercent = {38, 86, 17, 92, 17, 72, 38, 92, 17, 92, 17, 66};
    for (int i = 0; i < MarginCount; ++i)
        v.marginRow[size_t(i)] = pagelayout::marginRow(pagelayout::RasterHeight, v.marginPercent[size_t(i)]);
    v.position = defaultPositions();
    return v;
}

namespace {

// The texts stored one to a key, group by group: reading and writing walk the same lists, so that
// a key is named once. `f(section, key, field)`; V is OptionsValues, const for writing.
template <class V, class F>
void frameTexts(V& v, F&& f)
{
    // The callback receives v's field by reference. readOptions overwrites it with the stored
    // value and writeOptions only reads it, since V is const there.
    f(kFrames, QStringLiteral("cbxPrintClientSide1ClientColor"), v.frameColor);
    f(kFrames, QStringLiteral("cbxPrintClientSide1ClientFrameWidth"), v.frameWidth);
}

template <class V, class F>
void rateTexts(V& v, F&& f)
{
    f(kTEdit, QStringLiteral("edtClientTopMaterialTopOverheadRate"), v.overheadMaterial);
    f(kTEdit, QStringLiteral("edtClientTopEarningTopOverheadRate"), v.overheadEarning);
    f(kTEdit, QStringLiteral("edtClientTopStrangeTopOverheadRate"), v.overheadStrange);
    f(kTEdit, QStringLiteral("edtClientBottonTotalUST"), v.vat);
    for (int i = 0; i < 3; ++i)
        f(kTEdit, n("edtUSTGesamtKostenClientEMail", i + 1), v.email[size_t(i)]);
}

template <class V, class F>
void earningTexts(V& v, F&& f)
{
    for (int i = 0; i < 8; ++i)
        f(kEarnings, n("edtClientTopLohngruppenStundensatz", i + 1), v.wageRate[size_t(i)]);
    for (int i = 0; i < 8; ++i)
        f(kEarnings, n("edtClientTopLohngruppenname", i + 1), v.wageName[size_t(i)]);
}

template <class V, class F>
void customerKindTexts(V& v, F&& f)
{
    for (int i = 0; i < 4; ++i)
        f(kCustomerkind, n("edtClientTopKundenart", i + 1), v.customerKind[size_t(i)]);
}

template <class V, class F>
void calculationTexts(V& v, F&& f)
{
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpShowRespiteText1"), v.respiteText1);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpShowDiscountText1"), v.discountText1);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpShowRespiteText2"), v.respiteText2);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpShowDiscountText2"), v.discountText2);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpShowRespiteText3"), v.respiteText3);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpDefaultRespite"), v.defaultRespite);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpDefaultDiscountPercent"), v.defaultDiscountPercent);
    f(kCalc, QStringLiteral("edtClientTopIICalcHelpDefaultDiscountDays"), v.defaultDiscountDays);
}

const QString kBottomCount = QStringLiteral("edtBottomCount");
const QString kPrintWithFrame = QStringLiteral("cbxPrintClientSide1Client");
const QString kShowMaterial = QStringLiteral("ShowMaterial");
const QString kShowRespiteText = QStringLiteral("ShowRespiteText");
const QString kShowDiscountText = QStringLiteral("ShowDiscountText");

}  // namespace

void readOptions(const IniFile& ini, OptionsValues& v)
{
    auto str = [&](const QString& section, const QString& key, QString& field) {
        field = ini.readString(section, key, field);
    };
    // Each read passes v's current value as the fallback, so a missing key leaves the field
    // unchanged.
    v.printWithFrame = ini.readBool(kFrames, kPrintWithFrame, v.printWithFrame);
    frameTexts(v, str);

    str(kTEdit, kBottomCount, v.bottomCount);
    rateTexts(v, str);

    earningTexts(v, str);

    customerKindTexts(v, str);

    // These three flags fall back to true, not to the value already in v.
    v.showMaterial = ini.readBool(kCalc, kShowMaterial, true);
    v.showRespiteText = ini.readBool(kCalc, kShowRespiteText, true);
    v.showDiscountText = ini.readBool(kCalc, kShowDiscountText, true);
    calculationTexts(v, str);
    for (int i = 0; i < 5; ++i)
        v.memo[size_t(i)] = storedToMemo(ini.readString(kCalc, memoKey(i), memoToCrLf(v.memo[size_t(i)])));

    for (int i = 0; i < MarginCount; ++i)
        v.marginPercent[size_t(i)] = ini.readInteger(kPrintFrames, marginPercentKey(i), v.marginPercent[size_t(i)]);

    // Positions are reset to the design defaults before reading, so a missing position key gives
    // its default rather than v's earlier value.
    v.position = defaultPositions();
    for (int i = 0; i < PositionCount; ++i)
        v.position[size_t(i)] = ini.readFloat(kPrintFrames, positionKey(i), v.position[size_t(i)]);
}

void writeOptions(IniFile& ini, const OptionsValues& v)
{
    auto str = [&](const QString& section, const QString& key, const QString& value) {
        ini.writeString(section, key, value);
    };
    str(kTEdit, kBottomCount, v.bottomCount);

    ini.writeBool(kFrames, kPrintWithFrame, v.printWithFrame);
    frameTexts(v, str);

    earningTexts(v, str);

    customerKindTexts(v, str);

    ini.writeBool(kCalc, kShowMaterial, v.showMaterial);
    ini.writeBool(kCalc, kShowRespiteText, v.showRespiteText);
    ini.writeBool(kCalc, kShowDiscountText, v.showDiscountText);
    calculationTexts(v, str);
    for (int i = 0; i < 5; ++i)
        ini.writeString(kCalc, memoKey(i), memoToCrLf(v.memo[size_t(i)]));  // IniFile stores CR LF as <#13><#10>

    // For each of the two kinds, all six percentages are written first and then the six row
    // values, both indexed kind * 6 + i as in marginIndex.
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 0; i < 6; ++i)
            ini.writeInteger(kPrintFrames, marginPercentKey(kind * 6 + i), v.marginPercent[size_t(kind * 6 + i)]);
        for (int i = 0; i < 6; ++i)
            ini.writeInteger(kPrintFrames, marginRowKey(kind * 6 + i), v.marginRow[size_t(kind * 6 + i)]);
    }
    for (int i = 0; i < PositionCount; ++i)
        ini.writeFloat(kPrintFrames, positionKey(i), v.position[size_t(i)]);

    rateTexts(v, str);
}

}  // namespace commonsettings
