#include "support/StoreFixture.h"
#include "core/common/StringGrid.h"
#include "core/common/IniFile.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"

#include <QDir>

class IdsTest : public StoreFixture {
protected:
    void record(const QString& id, const char* createDate, const char* number) const
    {
        QByteArray t = "[Data]\r\n";
        if (createDate)
            t += QByteArray("CreateDate=") + createDate + "\r\n";
        if (number)
            t += QByteArray("\r\n[TEdit]\r\nOrderNumber=") + number + "\r\n";
        tmp.write(rel(id + ".INI"), t);
    }
};

TEST_F(IdsTest, NextGridNumberTable)
{
    struct Case {
        QStringList ids;  // rows 1..
        const char* next;
    };
    const Case cases[] = {
        {{""}, "1"},
        {{"5"}, "6"},
        {{"1", "2", "3"}, "4"},
        {{"3", "9"}, "10"},
        {{"1", "2", "x"}, "4"},
        {{"0"}, "1"},
        {{"x", "y", "z", "", ""}, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.join(QLatin1Char(',')).toStdString());
        StringGrid g(3, int(c.ids.size()) + 1);
        for (int r = 0; r < c.ids.size(); ++r)
            g.setCell(2, r + 1, c.ids[r]);
        if (c.ids.size() > 2)
            g.setRowHeight(2, 0);  // hidden rows count too
        EXPECT_EQ(GetNextGridNumber(g, 2), c.next);
    }
}

TEST_F(IdsTest, NewIdsSkipFilesThatExist)
{
    StringGrid g(1, 3);
    g.setCell(0, 1, "1");
    g.setCell(0, 2, "2");
    EXPECT_EQ(GetNextRecordId(g, 0, folder), "3");
    tmp.write(rel("3.INI"), "");
    tmp.write(rel("4.INI"), "");
    EXPECT_EQ(GetNextRecordId(g, 0, folder), "5");
}

TEST_F(IdsTest, NextDocumentNumberTable)
{
    // Today is 17.05.2024.
    struct File {
        const char* createDate;
        const char* number;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        int kind;
        const char* next;
    };
    const Case cases[] = {
        {"empty folder", {}, 1, "R20240517001"},
        {"gaps are not filled", {{"17.05.2024 08:00:00", "A20240517001"}, {"17.05.2024 09:00:00", "A20240517003"}}, 0,
         "A20240517004"},
        {"unnumbered files count", {{"17.05.2024 08:00:00", nullptr}, {"17.05.2024 09:00:00", nullptr}}, 0,
         "A20240517003"},
        {"yesterday's file numbered today", {{"16.05.2024 08:00:00", "A20240517005"}}, 0, "A20240517006"},
        {"today's file with an old number", {{"17.05.2024 08:00:00", "A20240302007"}}, 0, "A20240517008"},
        {"old files do not count", {{"16.05.2024 08:00:00", "A20240516009"}, {"16.05.2024", nullptr}}, 2,
         "M20240517001"},
        {"kind without letter", {}, 3, "20240517001"},
        {"free text does not spoil the day",
         {{"17.05.2024 08:00:00", "A20240517002"}, {"17.05.2024 09:00:00", "Angebot Meier"},
          {"17.05.2024 09:00:00", "A202405171000"}, {"16.05.2024 09:00:00", "A2024O517009"}},
         0, "A20240517003"},
        {"files without a creation date are skipped", {{nullptr, "A20240517004"}, {"kein Datum", "A20240517005"}},
         0, "A20240517001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder t;
        const QString f = t.path();
        int id = 0;
        for (const File& file : c.files) {
            QByteArray text = "[Data]\r\n";
            if (file.createDate)
                text += QByteArray("CreateDate=") + file.createDate + "\r\n";
            if (file.number)
                text += QByteArray("\r\n[TEdit]\r\nOrderNumber=") + file.number + "\r\n";
            t.write(QStringLiteral("%1.INI").arg(++id), text);
        }
        EXPECT_EQ(GetNextDocumentNumber(f, QString(), c.kind), c.next);
    }
}

TEST_F(IdsTest, TheNumberedRecordItselfIsLeftOut)
{
    record("1", "17.05.2024 08:00:00", "R20240517001");
    record("2", "17.05.2024 08:30:00", "R20240517002");
    EXPECT_EQ(GetNextDocumentNumber(folder, "2.INI", 1), "R20240517002");
    EXPECT_EQ(GetNextDocumentNumber(folder, QString(), 1), "R20240517003");
    EXPECT_EQ(CollectTodaysCounters(folder, QString(), QDate(2024, 5, 17)), (QStringList{"001", "002"}));
}

TEST_F(IdsTest, PadLeftTable)
{
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("2024", '0', 4), "2024");
    EXPECT_EQ(PadLeft("1000", '0', 3), "1000");
    EXPECT_EQ(PadLeft("", 'x', 2), "xx");
}

// A claimed id is a record file of its own at once (with its creation time), so that another computer
// claiming at the same moment gets the next id; the creating writer keeps that time.
TEST_F(IdsTest, ClaimedIdsAreRecordsOfTheirOwn)
{
    makeDataFolder();
    QDir().mkpath(folder);
    StringGrid stale(1, 2);  // a list that knows nothing of the records
    record("1", "01.05.2024 08:00:00", nullptr);
    const QString a = ClaimNewRecordId(stale, 0, folder);
    const QString b = ClaimNewRecordId(stale, 0, folder);
    EXPECT_EQ(a, "2");
    EXPECT_EQ(b, "3");
    EXPECT_EQ(tmp.read(rel("2.INI")), "[Data]\r\nCreateDate=" + formatDateTime(clock.now()).toUtf8() + "\r\n");
    QDateTime since;
    QString worker;
    ASSERT_TRUE(CreateInvoiceRecord(a, folder, computer, "4", "9", "F", "N", "", "", "", "", "", "", "", "", since,
                                    worker));
    IniFile ini(folder + "2.INI");
    EXPECT_EQ(ini.readString("Data", "CreateDate", ""), formatDateTime(clock.now()));
    EXPECT_EQ(ini.readString("Data", "CustomerID", ""), "4");
}

// Numbering under the folder lock: a record keeps the number it has, a new one gets the day's next,
// and a locked folder gives no number.
TEST_F(IdsTest, NumberRecordGivesEachRecordOneNumber)
{
    makeDataFolder();
    record("1", "17.05.2024 08:00:00", "R20240517004");
    record("2", "17.05.2024 09:00:00", nullptr);
    QString number;
    QDateTime since;
    QString worker;
    ASSERT_TRUE(NumberRecord(folder, computer, "2", 1, number, since, worker));
    EXPECT_EQ(number, "R20240517005");
    EXPECT_EQ(IniFile(folder + "2.INI").readString("TEdit", "OrderNumber", ""), "R20240517005");
    ASSERT_TRUE(NumberRecord(folder, computer, "1", 1, number, since, worker));
    EXPECT_EQ(number, "R20240517004");
    EXPECT_FALSE(tmp.exists(rel("BLOCKED.TXT")));

    record("3", "17.05.2024 09:30:00", nullptr);
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    EXPECT_FALSE(NumberRecord(folder, computer, "3", 1, number, since, worker));
    EXPECT_EQ(worker, "OTHERPC");
    EXPECT_FALSE(IniFile(folder + "3.INI").valueExists("TEdit", "OrderNumber"));
}
