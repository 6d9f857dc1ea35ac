#include "support/StoreFixture.h"
#include "core/common/StringGrid.h"
#include "core/common/IniFile.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"

#include <QDir>
#include <QFile>
#include <QSet>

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
        // Ids outside 0..2^53-1 count as no id, so the next id cannot overflow.
        {{"3", "9223372036854775807"}, "4"},
        {{"-9223372036854775808", "2"}, "3"},
        {{"9007199254740990"}, "9007199254740991"},
        {{"9007199254740991"}, "1"},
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
          {"17.05.2024 09:00:00", "A2024051712345678901"}, {"17.05.2024 09:00:00", "A20240517 99"},
          {"16.05.2024 09:00:00", "A2024O517009"}},
         0, "A20240517003"},
        {"the 1000th of a day", {{"17.05.2024 08:00:00", "R20240517998"}, {"17.05.2024 08:00:00", "R20240517999"}},
         1, "R202405171000"},
        {"numbers go on past 1000 (by value, not as texts)",
         {{"17.05.2024 08:00:00", "R20240517999"}, {"17.05.2024 08:00:00", "R202405171000"},
          {"16.05.2024 08:00:00", "R202405171001"}, {"17.05.2024 08:00:00", "R20240517007"}},
         1, "R202405171002"},
        {"and on past 9999", {{"17.05.2024 08:00:00", "M2024051709999"}}, 2, "M2024051710000"},
        {"the largest counter of nine digits", {{"17.05.2024 08:00:00", "M20240517999999998"}}, 2,
         "M20240517999999999"},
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

// The day's numbers stay unique past the 999th: each numbering under the folder lock takes the next.
TEST_F(IdsTest, NumberingGoesOnPastTheThousandthOfADay)
{
    makeDataFolder();
    record("1", "17.05.2024 08:00:00", "R20240517998");
    QSet<QString> seen{"R20240517998"};
    QStringList numbers;
    for (int id = 2; id <= 6; ++id) {
        record(QString::number(id), "17.05.2024 09:00:00", nullptr);
        QString number;
        QDateTime since;
        QString worker;
        ASSERT_TRUE(NumberRecord(folder, computer, QString::number(id), 1, number, since, worker));
        EXPECT_FALSE(seen.contains(number)) << number.toStdString();
        seen << number;
        numbers << number;
    }
    EXPECT_EQ(numbers, QStringList({"R20240517999", "R202405171000", "R202405171001", "R202405171002",
                                    "R202405171003"}));
    EXPECT_EQ(CollectTodaysCounters(folder, QString(), QDate(2024, 5, 17)).mid(0, 3),
              QStringList({"998", "999", "1000"}));

    // At the last counter that reads back as one, no further number is made (it would be given again
    // and again): the numbering stops with its error instead.
    record("7", "17.05.2024 10:00:00", "R20240517999999999");
    record("8", "17.05.2024 10:00:00", nullptr);
    EXPECT_EQ(GetNextDocumentNumber(folder, "8.INI", 1), "");
    QString number, worker;
    QDateTime since;
    EXPECT_THROW(NumberRecord(folder, computer, "8", 1, number, since, worker), ZError);
}

// The number button on a document whose number went out draws above that number, so that the number
// on paper is never freed for another document; a document that never went out is renumbered as
// before, its own number left out.
TEST_F(IdsTest, ADrawForADocumentThatWentOutStaysAboveItsNumber)
{
    makeDataFolder();
    record("1", "17.05.2024 08:00:00", "R20240517001");
    const auto write4 = [&](const char* state) {
        tmp.write(rel("4.INI"), QByteArray("[Data]\r\nCreateDate=17.05.2024 08:00:00\r\n[TEdit]\r\nOrderNumber="
                                           "R20240517004\r\nState=") + state + "\r\n");
    };
    write4("1");
    EXPECT_EQ(TakeDocumentNumber(folder, "4.INI", 1, true), "R20240517002");
    write4("1");
    EXPECT_EQ(TakeDocumentNumber(folder, "4.INI", 1, true, true), "R20240517005");  // went out in the editor
    write4("3");
    EXPECT_EQ(TakeDocumentNumber(folder, "4.INI", 1, true), "R20240517005");  // marked printed
    write4("x");
    EXPECT_EQ(TakeDocumentNumber(folder, "4.INI", 1, true), "R20240517002");
    // Opening a document that has its number takes no new one, printed or not.
    write4("3");
    EXPECT_EQ(TakeDocumentNumber(folder, "4.INI", 1, false), "R20240517004");
}

// The editor's way to a number: under the folder lock or not at all. A locked folder gives the
// folder-lock message, no number and no change to the record.
TEST_F(IdsTest, TakeDocumentNumberNeverMakesANumberWithoutTheLock)
{
    makeDataFolder();
    record("1", "17.05.2024 08:00:00", "R20240517004");
    record("2", "17.05.2024 09:00:00", nullptr);
    EXPECT_EQ(TakeDocumentNumber(folder, "2.INI", 1, false), "R20240517005");
    EXPECT_EQ(TakeDocumentNumber(folder, "2.INI", 1, false), "R20240517005");
    EXPECT_EQ(IniFile(folder + "2.INI").readString("TEdit", "OrderNumber", ""), "R20240517005");
    // The number button draws a new one, also for a record that has one, and writes it at once.
    EXPECT_EQ(TakeDocumentNumber(folder, "1.INI", 1, true), "R20240517006");
    EXPECT_EQ(IniFile(folder + "1.INI").readString("TEdit", "OrderNumber", ""), "R20240517006");
    // No record file yet: computed under the lock, nothing created.
    EXPECT_EQ(TakeDocumentNumber(folder, "9.INI", 1, false), "R20240517007");
    EXPECT_FALSE(tmp.exists(rel("9.INI")));
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();

    record("3", "17.05.2024 09:30:00", nullptr);
    tmp.write(rel("BLOCKED.TXT"), lockText("OTHERPC", clock.now()));
    EXPECT_EQ(TakeDocumentNumber(folder, "3.INI", 1, false), "");
    EXPECT_EQ(TakeDocumentNumber(folder, "9.INI", 1, false), "");
    EXPECT_FALSE(IniFile(folder + "3.INI").valueExists("TEdit", "OrderNumber"));
    ASSERT_EQ(messages.all.size(), 2) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.all[0].contains("OTHERPC")) << messages.all[0].toStdString();
    // Once the lock is given back, trying again gives the number.
    QFile::remove(folder + "BLOCKED.TXT");
    EXPECT_EQ(TakeDocumentNumber(folder, "3.INI", 1, false), "R20240517007");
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
