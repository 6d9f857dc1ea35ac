/*
 * Tests how launcher and editor settings are read from a company's CommonSettings.INI through
 * IniFile, which paths launchPaths builds from a DocumentEditorRequest, and the initial payment
 * texts and the header read from a record file. Each test writes its files in a TempFolder with CR
 * LF line ends. A missing file or a missing key gives the default values that the tests list.
 */
#include "core/common/DateUtils.h"
#include "core/common/IniFile.h"
#include "core/documents/EditorSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace documents;
using testsupport::TempFolder;

namespace {
// Turns each LF into CR LF, so the written files have Windows line ends.
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }
}  // namespace

TEST(LauncherSettingsTest, MissingFileGivesTheDefaults)
{
    TempFolder tmp;
    IniFile ini(tmp.file("none/CommonSettings.INI"));
    // With the flag false the keys ending in "Calc" are read, and with true the keys ending in
    // "Bill", as the second test shows; the default page rows differ between the two.
    const LauncherSettings calc = readLauncherSettings(ini, false);
    EXPECT_FALSE(calc.notConfigured);
    EXPECT_EQ(calc.pageRows, (std::array<int, 6>{664, 1503, 297, 1608, 297, 1259}));
    EXPECT_EQ(readLauncherSettings(ini, true).pageRows, (std::array<int, 6>{664, 1608, 297, 1608, 297, 1154}));
    // Only a sample of the 22 positions is checked, and as doubles within 1e-9.
    EXPECT_NEAR(calc.positions[0], 118.095238095238, 1e-9);
    EXPECT_NEAR(calc.positions[1], 341.360269360269, 1e-9);
    EXPECT_NEAR(calc.positions[15], 353.131313131313, 1e-9);
    EXPECT_NEAR(calc.positions[18], 59.0476190476191, 1e-9);
    EXPECT_NEAR(calc.positions[21], 1600.86195286195, 1e-9);
    // The eight wage groups as the options window shows them.
    EXPECT_EQ(calc.wageNames, (QStringList{"Architekt", "Meister", "Montageleiter", "Vorarbeiter", "Geselle", "Helfer",
                                           "", ""}));
    EXPECT_EQ(calc.wageRates, (QStringList{"37,50", "32,50", "27,50", "22,50", "17,50", "12,50", "12,50", "0"}));
}

TEST(LauncherSettingsTest, ReadsTheFamilysKeysAndRefusesAStoredZero)
{
    TempFolder tmp;
    tmp.write("CommonSettings.INI", crlf("[PrintFrames]\n"
                                         "gFirstPageUpperBill=0\n"
                                         "gFirstPageUpperCalc=700\n"
                                         "gThirdPageLowerCalc=1200\n"
                                         "Side1ClientAdressValuesCompanyLeftCalc=100,5\n"
                                         "Side1ClientAdressValuesDiscountTopCalc=1500\n"
                                         "[Earnings]\n"
                                         "edtClientTopLohngruppenname1=Meister\n"
                                         "edtClientTopLohngruppenStundensatz1=55,00\n"
                                         "edtClientTopLohngruppenname6=Azubi\n"
                                         "edtClientTopLohngruppenname7=Sieben\n"));
    IniFile ini(tmp.file("CommonSettings.INI"));
    // The flag-on read finds gFirstPageUpperBill=0 and marks the settings as not configured
    // instead of using the zero.
    EXPECT_TRUE(readLauncherSettings(ini, true).notConfigured);
    const LauncherSettings s = readLauncherSettings(ini, false);
    EXPECT_FALSE(s.notConfigured);
    // The Calc keys in the file replace the defaults of the first and last page rows.
    EXPECT_EQ(s.pageRows[0], 700);
    EXPECT_EQ(s.pageRows[5], 1200);
    // "100,5" is written with a decimal comma and reads as 100.5.
    EXPECT_DOUBLE_EQ(s.positions[0], 100.5);
    EXPECT_DOUBLE_EQ(s.positions[21], 1500);
    // All eight groups; each key the file lacks has its default.
    EXPECT_EQ(s.wageNames, (QStringList{"Meister", "Meister", "Montageleiter", "Vorarbeiter", "Geselle", "Azubi",
                                        "Sieben", ""}));
    // The file holds only the first rate, so the other seven rates keep their defaults. Names 6
    // and 7 come from the file, and name 8 stays empty.
    EXPECT_EQ(s.wageRates, (QStringList{"55,00", "32,50", "27,50", "22,50", "17,50", "12,50", "12,50", "0"}));
}

TEST(LauncherSettingsTest, PathsPerSourceAndCheckedParts)
{
    DocumentEditorRequest r;
    r.dataRoot = "/d/";
    r.targetId = "12";
    r.sourceId = "7";
    // Without fromOffer or fromInvoice, the record is loaded from and saved into the company's
    // Calculation folder under the target id, and the settings file sits in SysData under the
    // company's name.
    LaunchPaths p = launchPaths(r, "Firma");
    EXPECT_EQ(p.settingsFile, "/d/SysData/Firma/CommonSettings.INI");
    EXPECT_EQ(p.loadFolder, "/d/DataBase/Firma/Calculation/");
    EXPECT_EQ(p.loadFile, "12.INI");
    EXPECT_EQ(p.saveFolder, p.loadFolder);

    // An invoice made from an offer loads the source id from Calculation and saves under the
    // target id in Invoice.
    r.isInvoiceKind = true;
    r.fromOffer = true;
    p = launchPaths(r, "Firma");
    EXPECT_EQ(p.loadFolder + p.loadFile, "/d/DataBase/Firma/Calculation/7.INI");
    EXPECT_EQ(p.saveFolder + p.saveFile, "/d/DataBase/Firma/Invoice/12.INI");

    r.isInvoiceKind = false;
    r.fromOffer = false;
    // The reverse case loads the source from Invoice and saves the target into Calculation.
    r.fromInvoice = true;
    p = launchPaths(r, "Firma");
    EXPECT_EQ(p.loadFolder + p.loadFile, "/d/DataBase/Firma/Invoice/7.INI");
    EXPECT_EQ(p.saveFolder + p.saveFile, "/d/DataBase/Firma/Calculation/12.INI");

    // A company name of ".." or one holding a slash throws, and so does a source id with a path
    // part while the source is in use.
    EXPECT_THROW(launchPaths(r, ".."), std::exception);
    EXPECT_THROW(launchPaths(r, "a/b"), std::exception);
    r.sourceId = "../7";
    EXPECT_THROW(launchPaths(r, "Firma"), std::exception);
    r.fromInvoice = false;  // the source is not used: only the target is checked
    EXPECT_NO_THROW(launchPaths(r, "Firma"));
    // An empty target id is refused as well.
    r.targetId = "";
    EXPECT_THROW(launchPaths(r, "Firma"), std::exception);
}

TEST(EditorSettingsTest, DefaultsWithoutAFile)
{
    TempFolder tmp;
    IniFile ini(tmp.file("CommonSettings.INI"));
    // With no file at all, the Invoice-kind settings are the built-in defaults checked below.
    const EditorSettings s = readEditorSettings(ini, DocKind::Invoice);
    EXPECT_TRUE(s.showMaterial);
    EXPECT_EQ(s.respiteText1, "Bitte begleichen Sie den Rechnungsbetrag binnen [Tage] Tagen, vielen Dank.");
    EXPECT_EQ(s.discountText1, "Bei Zahlung binnen [Tage] Tagen werden [Skonto] Prozent Skonto gewährt.");
    // The options window's defaults.
    EXPECT_EQ(s.defaultDiscountPercent, "2");
    EXPECT_EQ(s.defaultDiscountDays, "5");
    EXPECT_EQ(s.defaultRespite, "14");
    EXPECT_EQ(s.overheadMaterial, "30,00");
    EXPECT_EQ(s.overheadEarning, "25,00");
    EXPECT_EQ(s.overheadStrange, "20,00");
    EXPECT_EQ(s.vat, "19,00");
    EXPECT_EQ(s.bottomCount, "2");
    EXPECT_FALSE(s.printWithFrames);
    EXPECT_EQ(s.frameColorName, "clBlack");
    EXPECT_EQ(s.frameWidth, 6);
    EXPECT_TRUE(s.showRespiteText);
    // Only the start of the default kind text is checked.
    EXPECT_TRUE(s.kindText.startsWith("Sie haben bislang nicht"));
}

TEST(EditorSettingsTest, ReadsTheCompanysValuesAndRemindersHidePaymentTexts)
{
    TempFolder tmp;
    tmp.write("CommonSettings.INI",
              crlf("[CalculationSettings]\n"
                   "ShowMaterial=0\n"
                   "edtClientTopIICalcHelpDefaultDiscountPercent=2\n"
                   "memClientTopIICalcHelpFirstReminderText=Zeile 1<#13><#10>Zeile 2\n"
                   "[Frames]\n"
                   "cbxPrintClientSide1Client=1\n"
                   "cbxPrintClientSide1ClientColor=clRed\n"
                   "cbxPrintClientSide1ClientFrameWidth=breit\n"
                   "[TEdit]\n"
                   "edtClientTopMaterialTopOverheadRate=30,00\n"
                   "edtUSTGesamtKostenClientEMail2=b@x.de\n"));
    IniFile ini(tmp.file("CommonSettings.INI"));
    // For a first reminder the kind text is read from memClientTopIICalcHelpFirstReminderText,
    // with each <#13><#10> turned into CR LF, and the respite and discount texts are hidden.
    const EditorSettings s = readEditorSettings(ini, DocKind::FirstReminder);
    EXPECT_FALSE(s.showMaterial);
    EXPECT_EQ(s.defaultDiscountPercent, "2");
    EXPECT_EQ(s.kindText, "Zeile 1\r\nZeile 2");
    EXPECT_FALSE(s.showRespiteText);
    EXPECT_FALSE(s.showDiscountText);
    EXPECT_TRUE(s.printWithFrames);
    // The colour name clRed is read as the number 0x0000FF.
    EXPECT_EQ(s.frameColor, 0x0000FFu);
    // A width that is not a number ("breit") falls back to the default 6.
    EXPECT_EQ(s.frameWidth, 6);
    EXPECT_EQ(s.overheadMaterial, "30,00");
    // Keys of the [TEdit] section are read too, such as the second extra mail address.
    EXPECT_EQ(s.extraMail2, "b@x.de");
    // The same file read for an invoice shows the respite text again, so only the document kind
    // hides it.
    EXPECT_TRUE(readEditorSettings(ini, DocKind::Invoice).showRespiteText);
}

TEST(EditorSettingsTest, PaymentTextsAndRecordHeader)
{
    // defaultEditorSettings gives the same defaults without any file.
    EditorSettings s = defaultEditorSettings(DocKind::Invoice);
    // With -1 for both target and discount, all three values come from the settings (14, 2, 5),
    // and the 9 does not show. With 30, 0 and 10, each value is taken as given, the zero discount
    // included.
    PaymentTexts t = initialPaymentTexts(s, -1, -1, 9);
    EXPECT_EQ(std::tuple(t.target, t.discount, t.discountDays), std::tuple(QString("14"), QString("2"), QString("5")));
    t = initialPaymentTexts(s, 30, 0, 10);
    EXPECT_EQ(std::tuple(t.target, t.discount, t.discountDays), std::tuple(QString("30"), QString("0"), QString("10")));

    TempFolder tmp;
    tmp.write("1.INI", crlf("[TEdit]\nOrderNumber=R20240517001\nPrintDate=1. Mai 2024\nPrintDateRemI=\n"
                            "edtClientBottonTotalUST=7,00\n[CalculationSettings]\nShowMaterial=0\n"));
    IniFile rec(tmp.file("1.INI"));
    RecordHeader current;
    current.vat = "19,00";
    current.overheadMaterial = "35,00";
    const QDate today(2024, 5, 17);
    // The record's own vat (7,00) and ShowMaterial=0 win over the current values. overheadMaterial
    // is absent from the record, so it keeps the current 35,00.
    RecordHeader h = readRecordHeader(rec, DocKind::Invoice, current, today);
    EXPECT_FALSE(h.showMaterial);
    EXPECT_EQ(h.vat, "7,00");
    EXPECT_EQ(h.overheadMaterial, "35,00");
    EXPECT_EQ(h.orderNumber, "R20240517001");
    EXPECT_EQ(h.printDate, "1. Mai 2024");
    // A first reminder reads its date from PrintDateRemI instead of PrintDate, and with that key
    // empty falls back to today's date as long text.
    h = readRecordHeader(rec, DocKind::FirstReminder, current, today);
    EXPECT_EQ(h.printDate, DateToLongText(today));  // its own key is empty
}
