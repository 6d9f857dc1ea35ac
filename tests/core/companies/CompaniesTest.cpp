/*
 * Tests the company list kept in the [Companies] section of the shared DEFAULTS.INI: reading it,
 * adding and archiving companies, the rules for company names, and the position stored in the
 * local DEFAULTS.INI. A TempFolder holds both files, while ScriptedMessages and ScriptedInput
 * record the texts of message boxes and input dialogs and hand out queued answers. The list that
 * is read ends with the built-in "Standard". Names that cannot serve as folder names are left out
 * with a one-time notice, and archiving only rewrites the section, leaving the company's files on
 * disk.
 */
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/companies/Companies.h"
#include "core/users/Passwords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {
class CompaniesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skipped-names notice is shown once only, so each test starts with it ready to appear
        // again.
        resetSkippedCompaniesNotice();
        sharedIni = tf.file("data/SysData/DEFAULTS.INI");
        localIni = tf.file("local/DEFAULTS.INI");
    }
    void writeShared(const QByteArray& text) { tf.write("data/SysData/DEFAULTS.INI", text); }
    QStringList companiesSection() const { return IniFile(sharedIni).readSectionValues("Companies"); }

    TempFolder tf;
    QString sharedIni, localIni;
    ScriptedMessages msgs;
    ScriptedInput input;
};
} // namespace

TEST_F(CompaniesTest, ListInKeyOrderThenStandardAndUnusableNamesStayInTheFileOnly)
{
    // Entries 2 to 5 are unusable: a path leaving its folder, a trailing dot, an empty name and a
    // name of 33 characters.
    writeShared("[Companies]\r\n1=Sued\r\n0=Nord\r\n2=../../etc\r\n3=Rand.\r\n4=\r\n5=" +
                QByteArray(33, 'x') + "\r\n6=Ost-West #1\r\n");
    const QByteArray before = tf.read("data/SysData/DEFAULTS.INI");
    const CompanyList l = readCompanyList(sharedIni);
    // The names keep the order in which the file lists them (key 1 before key 0), with "Standard"
    // appended.
    EXPECT_EQ(l.names, QStringList({"Sued", "Nord", "Ost-West #1", "Standard"}));
    EXPECT_EQ(l.skipped, 4);
    EXPECT_EQ(msgs.infos, QStringList({QString::fromUtf8(SkippedCompaniesText)}));
    // No message repeats a refused name.
    for (const QString& t : msgs.all)
        EXPECT_FALSE(t.contains("etc") || t.contains("Rand"));
    readCompanyList(sharedIni);  // told once only
    EXPECT_EQ(msgs.infos.size(), 1);
    // Reading leaves the unusable entries in the file.
    EXPECT_EQ(tf.read("data/SysData/DEFAULTS.INI"), before);
    // A missing file is the built-in company alone; a name that is no folder name never reaches a path.
    EXPECT_EQ(readCompanyList(tf.file("nowhere/DEFAULTS.INI")).names, QStringList({"Standard"}));
    EXPECT_THROW(commonSettingsFile(tf.path(), "../../etc"), std::exception);
    // The path is the data folder, which must end in a slash, then SysData, the company's folder
    // and CommonSettings.INI.
    EXPECT_EQ(commonSettingsFile("/d/", "Nord"), "/d/SysData/Nord/CommonSettings.INI");
}

TEST_F(CompaniesTest, AddTrimsRefusesAndTakesAKeyAboveTheHighest)
{
    // The highest key is 5, so an added company gets key 6, and the unusable entry 2 takes part in
    // that count.
    writeShared("[Companies]\r\n0=Nord\r\n5=Sued\r\n2=b?d/name\r\n");
    const QStringList list = {"Nord", "Sued", "Standard"};
    struct Case {
        const char* entry;
        bool refused;
    };
    // Empty or blank entries and names already in the list, compared regardless of letter case,
    // are refused with one notice each.
    for (const Case c : {Case{"", true}, Case{"   ", true}, Case{"standard", true}, Case{"NORD", true},
                         Case{"sued", true}}) {
        msgs.infos.clear();
        input.answers = {{true, QString::fromLatin1(c.entry)}};
        EXPECT_FALSE(addCompany(sharedIni, list)) << c.entry;
        EXPECT_EQ(msgs.infos.size(), 1) << c.entry;
    }
    // With no answer queued, the input counts as cancelled and nothing is written.
    EXPECT_FALSE(addCompany(sharedIni, list));  // cancelled
    EXPECT_EQ(input.captions.last(), "Eine neue Firma");
    EXPECT_EQ(input.labels.last(), "Die neue Firma:");
    EXPECT_EQ(companiesSection(), QStringList({"0=Nord", "5=Sued", "2=b?d/name"}));

    input.answers = {{true, "  West GmbH "}};
    // The entry comes back trimmed.
    EXPECT_EQ(addCompany(sharedIni, list), QString("West GmbH"));
    EXPECT_EQ(companiesSection(), QStringList({"0=Nord", "5=Sued", "2=b?d/name", "6=West GmbH"}));
    // Added on another computer meanwhile: the file is asked too.
    input.answers = {{true, "west gmbh"}};
    // "west gmbh" is not in the passed list, but the file now holds "West GmbH", so it is refused.
    EXPECT_FALSE(addCompany(sharedIni, list));
}

TEST(CompanyNames, GermanLettersAreAllowedAndEveryOtherRuleStays)
{
    struct Case {
        const char* name;
        bool usable;
    };
    for (const Case c : {Case{"Weißmüller Fassaden", true}, Case{"ÄÖÜ äöü ß", true}, Case{"Ost-West #1", true},
                         Case{"Weiß/müller", false}, Case{"Süd\\Ost", false}, Case{"..", false}, Case{".", false},
                         Case{"Müller.", false}, Case{"", false}, Case{"Café", false}, Case{"Łódź", false},
                         Case{"Gärtner\tei", false}}) {
        EXPECT_EQ(isUsableCompanyName(QString::fromUtf8(c.name)), c.usable) << c.name;
    }
    // Thirty-two characters are the limit: 32 "ß" pass, 33 "ä" do not.
    EXPECT_TRUE(isUsableCompanyName(QString(32, QChar(0xDF))));
    EXPECT_FALSE(isUsableCompanyName(QString(33, QChar(0xE4))));
    // The input of a new company's name takes them; user names and passwords keep their set.
    for (QChar ch : QString::fromUtf8("äöüÄÖÜß")) {
        // The German letters are added only to the company-name set, which starts with the
        // user-name set, so "é" or "Ł" still fail.
        EXPECT_TRUE(companyNameChars().contains(ch));
        EXPECT_FALSE(AllowedNameChars.contains(ch));
    }
    EXPECT_TRUE(companyNameChars().startsWith(AllowedNameChars));
}

TEST_F(CompaniesTest, AGermanNameIsStoredAsEnteredAndUsedAsItsFolder)
{
    writeShared("[Companies]\r\n0=Nord\r\n");
    input.answers = {{true, QString::fromUtf8("Weißmüller Fassaden")}};
    // Key 1 follows the highest key, 0.
    EXPECT_EQ(addCompany(sharedIni, {"Nord", "Standard"}), QString::fromUtf8("Weißmüller Fassaden"));
    EXPECT_EQ(input.allowed.last(), companyNameChars());
    // The name is written to the file as UTF-8 bytes.
    EXPECT_TRUE(tf.read("data/SysData/DEFAULTS.INI").contains("1=Wei\xC3\x9Fm\xC3\xBCller Fassaden\r\n"));
    EXPECT_EQ(readCompanyList(sharedIni).names, QStringList({"Nord", QString::fromUtf8("Weißmüller Fassaden"), "Standard"}));
    EXPECT_EQ(commonSettingsFile("/d/", QString::fromUtf8("Weißmüller Fassaden")),
              QString::fromUtf8("/d/SysData/Weißmüller Fassaden/CommonSettings.INI"));
    // Typed past the input's filter, a separator is still refused.
    input.answers = {{true, QString::fromUtf8("Süd/Ost")}};
    // The name rule is checked again after the input, so a slash that gets past the filter is
    // refused.
    EXPECT_FALSE(addCompany(sharedIni, {"Nord", "Standard"}));
    EXPECT_EQ(msgs.infos.last(), "Der Firmenname enthält unzulässige Zeichen!");
    EXPECT_EQ(companiesSection().size(), 2);
}

TEST_F(CompaniesTest, ArchiveRewritesInOrderAndKeepsEveryFile)
{
    // The keys are out of order, and the [PWD] section must survive the rewrite.
    writeShared("[Companies]\r\n3=Nord\r\n1=Sued\r\n7=b/ad\r\n9=West\r\n[PWD]\r\nA=41\r\n");
    tf.write("data/DataBase/Nord/Customer/1.INI", "[Data]\r\nName=X\r\n");
    tf.write("data/SysData/Nord/CommonSettings.INI", "[Customerkind]\r\n");
    tf.write("local/DEFAULTS.INI", "[Common]\r\nLastCompany=2\r\n");

    // "Standard" is refused before any question is asked.
    EXPECT_FALSE(archiveCompany(sharedIni, localIni, "Standard"));
    EXPECT_EQ(msgs.infos, QStringList({"Diese Firma kann nicht archiviert werden!"}));
    EXPECT_TRUE(msgs.questions.isEmpty());

    // An empty queue, a No to the second question or an Ok to the first all stop the archive; only
    // Yes to both goes on.
    for (std::deque<int> answers : {std::deque<int>{}, std::deque<int>{ui::mrYes, ui::mrNo},
                                    std::deque<int>{ui::mrOk, ui::mrYes}}) {
        msgs.answers = answers;
        EXPECT_FALSE(archiveCompany(sharedIni, localIni, "Nord"));
    }
    EXPECT_EQ(companiesSection(), QStringList({"3=Nord", "1=Sued", "7=b/ad", "9=West"}));

    msgs.questions.clear();
    msgs.answers = {ui::mrYes, ui::mrYes};
    const auto list = archiveCompany(sharedIni, localIni, "Nord");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList({"Sued", "West", "Standard"}));
    EXPECT_EQ(msgs.questions.first(), "Die Daten zur Firma Nord wirklich archivieren?");
    EXPECT_EQ(msgs.questions.last(),
              QString::fromUtf8("Die Daten zur Firma Nord werden archiviert. Sie können diese später durch Neuanlage "
                                "einer Firma mit gleichem Namen wieder zugänglich machen. Fortfahren?"));
    // Nord is dropped and the remaining entries, the unusable one included, get keys 0, 1, 2 in
    // file order.
    EXPECT_EQ(companiesSection(), QStringList({"0=Sued", "1=b/ad", "2=West"}));
    EXPECT_EQ(IniFile(sharedIni).readString("PWD", "A", ""), "41");
    // The stored position 2 is set back to 0.
    EXPECT_EQ(IniFile(localIni).readInteger("Common", "LastCompany", -1), 0);
    EXPECT_TRUE(tf.exists("data/DataBase/Nord/Customer/1.INI"));
    EXPECT_TRUE(tf.exists("data/SysData/Nord/CommonSettings.INI"));

    // Adding the same name again makes it visible again, under a new key.
    input.answers = {{true, "Nord"}};
    // The name was dropped only from the list, so it can be added again and then shows up after
    // the stored ones, before "Standard".
    EXPECT_EQ(addCompany(sharedIni, *list), QString("Nord"));
    EXPECT_EQ(readCompanyList(sharedIni).names, QStringList({"Sued", "West", "Nord", "Standard"}));

    // The only stored company.
    writeShared("[Companies]\r\n0=Nord\r\n");
    msgs.answers = {ui::mrYes, ui::mrYes};
    // Archiving the last entry leaves just "Standard" and an empty section.
    EXPECT_EQ(archiveCompany(sharedIni, localIni, "Nord"), QStringList({"Standard"}));
    EXPECT_TRUE(companiesSection().isEmpty());
}

TEST_F(CompaniesTest, FailedWritesChangeNothingAndTellTheUser)
{
    // A folder where the shared file is expected.
    tf.write("data/SysData/DEFAULTS.INI/x", "");
    input.answers = {{true, "Nord"}};
    EXPECT_FALSE(addCompany(sharedIni, {"Standard"}));
    msgs.answers = {ui::mrYes, ui::mrYes};
    EXPECT_FALSE(archiveCompany(sharedIni, localIni, "Nord"));
    // Both the failed add and the failed archive showed one plain message each.
    EXPECT_EQ(msgs.plain.size(), 2);
    // Local file a folder: the position cannot be stored, the user is told.
    tf.write("local/DEFAULTS.INI/x", "");
    // The position cannot be written, which adds a third message.
    storeCompanyPosition(localIni, 3);
    EXPECT_EQ(msgs.plain.size(), 3);
}

TEST_F(CompaniesTest, CustomerKindsWithDefaults)
{
    const QStringList defaults = {"Standardkunde", "Firmenkunde", "Sonderstatus I", "Sonderstatus II"};
    // An absent file gives the four built-in kinds.
    EXPECT_EQ(readCustomerKinds(tf.file("none/CommonSettings.INI")), defaults);
    tf.write("data/SysData/Nord/CommonSettings.INI",
             "[Customerkind]\r\nedtClientTopKundenart2=Großkunde\r\nedtClientTopKundenart4=Behörde\r\n");
    // Keys 2 and 4 replace the second and fourth kinds; the other two keep their built-in names.
    EXPECT_EQ(readCustomerKinds(commonSettingsFile(tf.file("data/"), "Nord")),
              QStringList({"Standardkunde", QString::fromUtf8("Großkunde"), "Sonderstatus I",
                           QString::fromUtf8("Behörde")}));
    EXPECT_TRUE(msgs.all.isEmpty());
    tf.write("data/SysData/Bad/CommonSettings.INI/x", "");
    // A file that cannot be read gives the built-in kinds and one plain message.
    EXPECT_EQ(readCustomerKinds(commonSettingsFile(tf.file("data/"), "Bad")), defaults);
    EXPECT_EQ(msgs.plain.size(), 1);
}

TEST_F(CompaniesTest, StoredPosition)
{
    storeCompanyPosition(localIni, 2);
    EXPECT_EQ(IniFile(localIni).readInteger("Common", "LastCompany", -1), 2);
}

// At the next start the list holds A, B, C, D and then "Standard", so "Standard" at 2 moves to 4,
// C at 3 to 2 and D at 4 to 3, while -1 and 5 stay as they are.
TEST(CompanyPosition, CountsAsTheNextStartListsTheCompanies)
{
    // Running list: the stored companies, "Standard", then the ones added in this run.
    const QStringList list = {"A", "B", "Standard", "C", "D"};
    const struct {
        int index, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 3}, {-1, -1}, {5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(companyPositionAtNextStart(list, c.index), c.expected) << c.index;
    EXPECT_EQ(companyPositionAtNextStart({"Standard"}, 0), 0);
}

TEST(CompanySwitchGrid, CutToTwoRowsAndEmptiedUpToTheIdColumn)
{
    for (RecordKind kind : {RecordKind::Customer, RecordKind::Invoice}) {
        const int cols = kind == RecordKind::Invoice ? int(InvoiceColCount) : int(CustomerColCount);
        StringGrid g(cols, 5);
        for (int r = 1; r < 5; ++r)
            for (int c = 0; c < cols; ++c)
                g.setCell(c, r, QString("v%1").arg(c));
        for (int c = 0; c < cols; ++c)
            g.setColWidth(c, 200);
        // The grid is cut to a header and one row; from column 0 up to the id column, row 1 is
        // emptied and the widths go back to the default.
        resetGridForCompanySwitch(g, kind);
        EXPECT_EQ(g.rowCount(), 2);
        for (int c = 0; c <= idColumn(kind); ++c) {
            EXPECT_TRUE(g.cell(c, 1).isEmpty());
            EXPECT_EQ(g.colWidth(c), g.defaultColWidth());
        }
        // Columns after the id column keep their cells and widths, as the invoice discount columns
        // show.
        if (kind == RecordKind::Invoice) {
            EXPECT_EQ(g.cell(ColInvoiceDiscount, 1), QString("v%1").arg(int(ColInvoiceDiscount)));
            EXPECT_EQ(g.colWidth(ColInvoiceDiscountDays), 200);
        }
    }
}
