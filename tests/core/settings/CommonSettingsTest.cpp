/*
 * Checks how the common options travel between an OptionsValues and the company's
 * CommonSettings.INI. writeOptions fills a cached IniFile, which updateFile then saves;
 * readOptions fills an OptionsValues from a file. The tests pin down section and key order, number
 * formats, how foreign content is kept, the one-line memo encoding, the customer kinds list and
 * how the settings path is built from a base folder and a company name.
 */
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/settings/CommonSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace commonsettings;
using testsupport::TempFolder;

namespace {

// Returns the keys of one section in file order.
QStringList keysOf(const IniFile& ini, const char* section) { return ini.readSection(QString::fromLatin1(section)); }

// Builds the names base+from through base+to inclusive, so numbered("x", 1, 3) gives x1, x2, x3.
QStringList numbered(const char* base, int from, int to)
{
    QStringList r;
    for (int i = from; i <= to; ++i)
        r << QLatin1String(base) + QString::number(i);
    return r;
}

}  // namespace

TEST(CommonSettings, NewFileGetsSectionsAndKeysInTheirOrderWithDesignDefaults)
{
    TempFolder t;
    IniFile ini(t.file("SysData/Firma/CommonSettings.INI"), IniFile::Mode::Cached);
    // Lets updateFile create the SysData/Firma folders, which do not exist yet inside the
    // temporary folder.
    ini.setCreateFolders(true);
    writeOptions(ini, OptionsValues::designDefaults());
    ini.updateFile();

    // A second IniFile reads the saved file, so the checks see what reached the disk.
    IniFile back(t.file("SysData/Firma/CommonSettings.INI"));
    EXPECT_EQ(back.readSections(), (QStringList{"TEdit", "Frames", "Earnings", "Customerkind", "CalculationSettings",
                                                "PrintFrames"}));
    EXPECT_EQ(keysOf(back, "TEdit"),
              (QStringList{"edtBottomCount", "edtClientTopMaterialTopOverheadRate", "edtClientTopEarningTopOverheadRate",
                           "edtClientTopStrangeTopOverheadRate", "edtClientBottonTotalUST"} +
               numbered("edtUSTGesamtKostenClientEMail", 1, 3)));
    EXPECT_EQ(keysOf(back, "Frames"), (QStringList{"cbxPrintClientSide1Client", "cbxPrintClientSide1ClientColor",
                                                   "cbxPrintClientSide1ClientFrameWidth"}));
    EXPECT_EQ(keysOf(back, "Earnings"),
              numbered("edtClientTopLohngruppenStundensatz", 1, 8) + numbered("edtClientTopLohngruppenname", 1, 8));
    EXPECT_EQ(keysOf(back, "Customerkind"), numbered("edtClientTopKundenart", 1, 4));
    const QString h = "edtClientTopIICalcHelp";
    EXPECT_EQ(keysOf(back, "CalculationSettings"),
              (QStringList{"ShowMaterial", "ShowRespiteText", "ShowDiscountText", h + "ShowRespiteText1",
                           h + "ShowDiscountText1", h + "ShowRespiteText2", h + "ShowDiscountText2",
                           h + "ShowRespiteText3", h + "DefaultRespite", h + "DefaultDiscountPercent",
                           h + "DefaultDiscountDays", "memClientTopIICalcHelpFirstReminderText",
                           "memClientTopIICalcHelpSecondReminderText", "memClientTopIICalcHelpDoOrderConfirmationText",
                           "memClientTopIICalcHelpDoInvoicePayedText", "memClientTopIICalcHelpDoInvoicePrintedText"}));
    const QStringList pf = keysOf(back, "PrintFrames");
    // The first 24 keys are margin keys and the next 40 are position keys.
    ASSERT_EQ(pf.size(), 24 + 40);
    // Margin keys run first, second and third page, upper before lower, for Calc, followed by the
    // same six with a g prefix; index 12 starts the Bill block and index 18 its g-prefixed copies.
    EXPECT_EQ(pf.mid(0, 7), (QStringList{"FirstPageUpperCalc", "FirstPageLowerCalc", "SecondPageUpperCalc",
                                         "SecondPageLowerCalc", "ThirdPageUpperCalc", "ThirdPageLowerCalc",
                                         "gFirstPageUpperCalc"}));
    EXPECT_EQ(pf[12], "FirstPageUpperBill");
    EXPECT_EQ(pf[18], "gFirstPageUpperBill");
    // The Calc position keys take indices 24 to 41 and the Bill position keys take indices 42 to
    // 63.
    EXPECT_EQ(pf[24], "Side1ClientAdressValuesCompanyLeftCalc");
    EXPECT_EQ(pf[25], "Side1ClientAdressValuesCompanyTopCalc");
    EXPECT_EQ(pf[41], "Side1ClientAdressValuesNumberTopCalc");
    EXPECT_EQ(pf[42], "Side1ClientAdressValuesCompanyLeftBill");
    EXPECT_EQ(pf[63], "Side1ClientAdressValuesDiscountTopBill");

    // A few design values as text.
    EXPECT_EQ(back.readString("TEdit", "edtBottomCount", ""), "2");
    // Rates are stored as text with a decimal comma.
    EXPECT_EQ(back.readString("TEdit", "edtClientBottonTotalUST", ""), "19,00");
    EXPECT_EQ(back.readString("Frames", "cbxPrintClientSide1Client", ""), "0");
    EXPECT_EQ(back.readString("Frames", "cbxPrintClientSide1ClientFrameWidth", ""), "6");
    EXPECT_EQ(back.readString("Earnings", "edtClientTopLohngruppenStundensatz8", ""), "0");
    EXPECT_EQ(back.readString("Earnings", "edtClientTopLohngruppenname5", ""), "Geselle");
    EXPECT_EQ(back.readString("CalculationSettings", "ShowMaterial", ""), "1");
    EXPECT_EQ(back.readString("CalculationSettings", h + "DefaultRespite", ""), "14");
    // These are the marginRow values on a 1748-pixel page for the design percentages; for example
    // 38 % of 1748 is 664.24, stored as 664. PrintLayoutTest checks the same numbers.
    const int rows[12] = {664, 1503, 297, 1608, 297, 1259, 664, 1608, 297, 1608, 297, 1154};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back.readInteger("PrintFrames", marginRowKey(i), -1), rows[i]) << marginRowKey(i).toStdString();
    // Positions keep their fractional pixels instead of being rounded.
    EXPECT_NEAR(back.readFloat("PrintFrames", "Side1ClientAdressValuesRespiteTopBill", 0), 1577.31986531987, 1e-9);
    EXPECT_NEAR(back.readFloat("PrintFrames", "Side1ClientAdressValuesDateLeftCalc", 0), 974.285714285714, 1e-9);
}

TEST(CommonSettings, ExistingFileKeepsForeignSectionsByteForByteAndGetsMissingKeysAppended)
{
    TempFolder t;
    // The file has CRLF line ends, a foreign section whose values contain '=', ',' and ';', and a
    // [TEdit] key that the options do not know.
    const QByteArray head = "[SendMail]\r\nedtTopSendMailClientClientClientSubject=Grüße, =Angebot; 1.5\r\n"
                            "memTopSendMailClientClientClientBody=Hallo<#13><#10>Welt\r\n\r\n"
                            "[TEdit]\r\nedtClientBottonTotalUST=16,00\r\nMyOwnKey=x\r\n\r\n";
    t.write("c.ini", head);
    IniFile ini(t.file("c.ini"), IniFile::Mode::Cached);
    writeOptions(ini, OptionsValues::designDefaults());
    ini.updateFile();
    const QByteArray after = t.read("c.ini");
    // Only the known [TEdit] value changes, MyOwnKey stays in place, and the missing option keys
    // are appended after the lines the section already had.
    EXPECT_TRUE(after.startsWith("[SendMail]\r\nedtTopSendMailClientClientClientSubject=Grüße, =Angebot; 1.5\r\n"
                                 "memTopSendMailClientClientClientBody=Hallo<#13><#10>Welt\r\n\r\n"
                                 "[TEdit]\r\nedtClientBottonTotalUST=19,00\r\nMyOwnKey=x\r\nedtBottomCount=2\r\n"))
        << after.left(400).toStdString();
    IniFile back(t.file("c.ini"));
    EXPECT_EQ(back.readSections().first(), "SendMail");
    // SendMail plus the six sections that writeOptions writes.
    EXPECT_EQ(back.readSections().size(), 7);
}

TEST(CommonSettings, ReadingUsesTheControlsAsDefaultsExceptShowFlagsAndPositions)
{
    TempFolder t;
    // Plain LF line ends; one position uses a decimal point and another a decimal comma.
    t.write("c.ini", "[TEdit]\nedtClientBottonTotalUST=7,00\n[PrintFrames]\nFirstPageUpperCalc=40\n"
                     "Side1ClientAdressValuesCompanyLeftCalc=100.5\nSide1ClientAdressValuesCompanyTopBill=200,25\n");
    OptionsValues v = OptionsValues::designDefaults();
    v.overheadMaterial = "11,00";  // what the control held before
    v.showMaterial = v.showRespiteText = v.showDiscountText = false;
    v.position.fill(1.0);
    const IniFile ini(t.file("c.ini"));
    // Keys in the file win. A missing key keeps what v held, except the three show flags and the
    // positions, which return to their design values. So overheadMaterial stays at 11,00 while the
    // flags come back as true.
    readOptions(ini, v);
    EXPECT_EQ(v.vat, "7,00");
    EXPECT_EQ(v.overheadMaterial, "11,00");
    EXPECT_TRUE(v.showMaterial && v.showRespiteText && v.showDiscountText);
    EXPECT_EQ(v.marginPercent[0], 40);
    // The lower margin key is absent, so it keeps the 86 that v held from designDefaults.
    EXPECT_EQ(v.marginPercent[1], 86);
    EXPECT_DOUBLE_EQ(v.position[size_t(positionIndex(false, 0, false))], 100.5);   // "." accepted
    EXPECT_DOUBLE_EQ(v.position[size_t(positionIndex(true, 0, true))], 200.25);    // "," accepted
    // The absent Bill left position falls back to defaultPositions() and not to the 1.0 placed in
    // v.
    EXPECT_DOUBLE_EQ(v.position[size_t(positionIndex(false, 0, true))], defaultPositions()[1]);
}

TEST(CommonSettings, MemoIsStoredOnOneLineAndReadBackAsLines)
{
    TempFolder t;
    OptionsValues v = OptionsValues::designDefaults();
    v.memo[0] = "Erste Zeile\nZweite Zeile";
    // A leading and a trailing newline must survive the round trip as well.
    v.memo[2] = "\nnach Leerzeile\n";
    {
        IniFile ini(t.file("c.ini"), IniFile::Mode::Cached);
        writeOptions(ini, v);
        ini.updateFile();
    }
    // Each line break is stored as the literal text <#13><#10>, which keeps the memo on one line.
    EXPECT_TRUE(t.read("c.ini").contains("\r\nmemClientTopIICalcHelpFirstReminderText=Erste Zeile<#13><#10>Zweite Zeile\r\n"));
    OptionsValues r = OptionsValues::designDefaults();
    r.memo[0] = r.memo[2] = "anders";
    readOptions(IniFile(t.file("c.ini")), r);
    EXPECT_EQ(r.memo[0], "Erste Zeile\nZweite Zeile");
    EXPECT_EQ(r.memo[2], "\nnach Leerzeile\n");
    // A lone <#13> or a lone <#10> also turns into one newline.
    EXPECT_EQ(storedToMemo("a<#13>b<#10>c"), "a\nb\nc");
    EXPECT_EQ(memoToCrLf("a\nb"), "a\r\nb");
}

TEST(CommonSettings, CustomerKindsHaveDefaultsAndFollowTheFile)
{
    TempFolder t;
    // A settings file that does not exist gives the defaults instead of an error.
    EXPECT_EQ(readCustomerKinds(t.file("SysData/X/CommonSettings.INI")), defaultCustomerKinds());
    t.write("c.ini", "[Customerkind]\nedtClientTopKundenart2=Handel\n");
    // Only the kind present in the file replaces its default; kinds 1, 3 and 4 keep theirs.
    EXPECT_EQ(readCustomerKinds(t.file("c.ini")),
              (QStringList{"Standardkunde", "Handel", "Sonderstatus I", "Sonderstatus II"}));
    QDir().mkpath(t.file("dir.ini"));  // a folder where the file should be
    // Unlike a missing file, a folder in place of the file is an error.
    EXPECT_THROW(readCustomerKinds(t.file("dir.ini")), ZError);
}

TEST(CommonSettings, FileNameLiesInTheCompanysSettingsFolder)
{
    // The base folder is joined as given; companySettingsFolder adds the slash the base lacks and
    // ends its result with one.
    EXPECT_EQ(settingsFileName("/data/", "Meier"), "/data/SysData/Meier/CommonSettings.INI");
    EXPECT_EQ(companySettingsFolder("/data", "Meier"), "/data/SysData/Meier/");
    // Company names that would climb out of SysData or create nested folders are refused.
    EXPECT_THROW(settingsFileName("/data/", ".."), ZError);
    EXPECT_THROW(settingsFileName("/data/", "a/b"), ZError);
}
