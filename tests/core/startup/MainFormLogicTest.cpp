/*
 * Tests the main form's plain helpers. These are the thousands grouping of kilobyte counts, the
 * reading of the mail texts from a company's common settings file with the given defaults kept for
 * keys that are not there, and the maker page address.
 */
#include "core/startup/MainFormLogic.h"

#include "core/common/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(MainFormLogic, KiloBytesWithThousandsDots)
{
    EXPECT_EQ(mainform::formatKiloBytes(0), "0 KB");
    // Values are rounded to the nearest whole number: 999.4 gives 999, and 16315872.5 rounds up to
    // 16315873, grouped with dots.
    EXPECT_EQ(mainform::formatKiloBytes(999.4), "999 KB");
    EXPECT_EQ(mainform::formatKiloBytes(1000), "1.000 KB");
    EXPECT_EQ(mainform::formatKiloBytes(16315872.5), "16.315.873 KB");
}

TEST(MainFormLogic, MailTextsTurnEscapesIntoLineBreaksAndKeepWhatIsMissing)
{
    TempFolder tmp;
    tmp.write("SysData/Standard/CommonSettings.INI",
              "[SendMail]\r\nedtTopSendMailClientClientClientSubject=Neues Jahr\r\n"
              "memTopSendMailClientClientClientBody=Zeile 1<#13><#10>Zeile 2<#10>Zeile 3\r\n");
    const QString file = mainform::commonSettingsFile(tmp.path(), "Standard");
    const mainform::MailTexts t = mainform::readMailTexts(file, {"alt", "test@example.de", "alter Text"});
    EXPECT_EQ(t.subject, "Neues Jahr");
    EXPECT_EQ(t.testMail, "test@example.de");
    // Both the escaped CR LF and a lone escaped LF become a single newline.
    EXPECT_EQ(t.body, "Zeile 1\nZeile 2\nZeile 3");

    // A folder in place of the settings file makes reading throw instead of returning the
    // defaults.
    tmp.write("SysData/Kaputt/CommonSettings.INI/x", "");  // a folder where the file should be
    EXPECT_THROW(mainform::readMailTexts(mainform::commonSettingsFile(tmp.path(), "Kaputt"), {}), ZError);
    // ".." is refused as a company, so the path cannot leave SysData.
    EXPECT_THROW(mainform::commonSettingsFile(tmp.path(), ".."), ZError);
}

TEST(MainFormLogic, MakerPageCarriesTheProgramName)
{
    // The program name is appended to the given address as its query.
    EXPECT_EQ(mainform::makerPageUrl("https://www.pelworth-software.de"), "https://www.pelworth-software.de?Zolmar64");
}
