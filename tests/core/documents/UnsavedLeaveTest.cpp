#include "core/common/IniFile.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/RecordIds.h"
#include "support/StoreFixture.h"

#include <QFile>
#include <map>
#include <optional>

using namespace documents;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Invoice records of one folder, each with an editor open on it as the document editor keeps it: the
// number its record holds from the window and the number it held before the number button first drew.
class UnsavedLeaveTest : public StoreFixture {
protected:
    UnsavedLeaveTest() { makeDataFolder(); }

    struct Editor {
        QString recordNumber;
        std::optional<QString> before;
    };

    void record(const QString& id, const char* createDate, const QString& number)
    {
        QByteArray t = QByteArray("[Data]\r\nCreateDate=") + createDate + "\r\n";
        if (!number.isEmpty())
            t += "\r\n[TEdit]\r\nOrderNumber=" + number.toUtf8() + "\r\n";
        tmp.write(rel(id + ".INI"), t);
        editors[id].recordNumber = number;
    }
    QString stored(const QString& id, const char* section = "TEdit", const char* key = "OrderNumber") const
    {
        return IniFile(folder + id + ".INI").readString(section, key, "<none>");
    }
    // The number button of the editor on record `id`.
    void draw(const QString& id)
    {
        Editor& e = editors[id];
        if (!e.before)
            e.before = e.recordNumber;
        const QString n = TakeDocumentNumber(folder, id + ".INI", 1, true);
        ASSERT_FALSE(n.isEmpty());
        e.recordNumber = n;
    }
    // Another computer makes a new invoice: its record, then its number as the editor takes it.
    void newInvoice(const QString& id)
    {
        record(id, "17.05.2024 09:00:00", {});
        editors[id].recordNumber = TakeDocumentNumber(folder, id + ".INI", 1, false);
    }
    // "Abbruch" with "Ja" on the editor of record `id` (nothing went out).
    bool leave(const QString& id)
    {
        Editor& e = editors[id];
        UnsavedLeave l;
        l.recordNumber = e.recordNumber;
        l.numberBack = e.before;
        const bool done = LeaveDocumentUnsaved(folder, id + ".INI", DocKind::Invoice, l, clock.now());
        if (done)
            e.before.reset();
        return done;
    }

    std::map<QString, Editor> editors;
};

}  // namespace

// A number given back never makes two records share one: the previous number goes back only while
// no other record holds it, whatever the other computers numbered between the draw and the "Abbruch".
TEST_F(UnsavedLeaveTest, AGivenBackNumberIsNeverHeldTwice)
{
    struct Step {
        const char* id;
        char op;  // 'd' the number button, 'n' another computer's new invoice, 'l' left without saving
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> start;  // id, number (created today)
        std::vector<Step> steps;
        std::map<QString, QString> end;                        // id -> number afterwards
        int refused;                                           // "trägt inzwischen ein anderes Dokument"
    };
    const Case cases[] = {
        {"nobody numbered meanwhile: the old number goes back",
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         {{"4", 'd'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         0},
        {"a gap below: the button draws 003, another computer's new invoice takes 004",
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         {{"4", 'd'}, {"5", 'n'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517003"}, {"5", "R20240517004"}},
         1},
        {"a wider gap: the new invoice takes a number below the old one, which goes back",
         {{"1", "R20240517001"}, {"4", "R20240517005"}},
         {{"4", 'd'}, {"5", 'n'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"4", "R20240517005"}, {"5", "R20240517003"}},
         0},
        {"another computer's button draws the old number, then gives its own back",
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         {{"4", 'd'}, {"2", 'd'}, {"4", 'l'}, {"2", 'l'}},
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517003"}},
         1},
        {"both leave in the other order",
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         {{"4", 'd'}, {"2", 'd'}, {"2", 'l'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"2", "R20240517002"}, {"4", "R20240517004"}},
         0},
        {"drawn twice, others numbering between the draws",
         {{"1", "R20240517001"}, {"4", "R20240517002"}},
         {{"4", 'd'}, {"5", 'n'}, {"4", 'd'}, {"6", 'n'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"4", "R20240517002"}, {"5", "R20240517003"}, {"6", "R20240517005"}},
         0},
        {"a number of another day goes back: today's numbering never makes it",
         {{"1", "R20240517001"}, {"4", "R20240516007"}},
         {{"4", 'd'}, {"5", 'n'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"4", "R20240516007"}, {"5", "R20240517003"}},
         0},
        {"a record without a number gets none back",
         {{"1", "R20240517001"}, {"4", ""}},
         {{"4", 'd'}, {"5", 'n'}, {"4", 'l'}},
         {{"1", "R20240517001"}, {"4", "<none>"}, {"5", "R20240517003"}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + f);
        editors.clear();
        messages.infos.clear();
        for (const auto& [id, number] : c.start)
            record(id, "17.05.2024 08:00:00", number);
        for (const Step& s : c.steps) {
            if (s.op == 'd')
                draw(s.id);
            else if (s.op == 'n')
                newInvoice(s.id);
            else
                EXPECT_TRUE(leave(s.id));
        }
        std::map<QString, QString> numbers;
        QSet<QString> seen;
        for (const auto& [id, editor] : editors) {
            numbers[id] = stored(id);
            if (numbers[id] != "<none>") {
                EXPECT_FALSE(seen.contains(numbers[id])) << "two records hold " << numbers[id].toStdString();
            }
            seen << numbers[id];
        }
        EXPECT_EQ(numbers, c.end);
        EXPECT_EQ(messages.infos.size(), c.refused) << messages.infos.join('|').toStdString();
    }
}

TEST_F(UnsavedLeaveTest, TheUserIsToldWhichNumberTheDocumentKeeps)
{
    record("1", "17.05.2024 08:00:00", "R20240517001");
    record("2", "17.05.2024 08:00:00", "R20240517002");
    record("4", "17.05.2024 08:00:00", "R20240517004");
    draw("4");
    newInvoice("5");
    ASSERT_TRUE(leave("4"));
    EXPECT_EQ(messages.infos, QStringList{"Die Nummer „R20240517004“ trägt inzwischen ein anderes Dokument und wird "
                                          "deshalb nicht zurückgegeben. Dieses Dokument behält die Nummer „R20240517003“."});
}

// Without the folder lock nothing is written (the lock message); a record file that cannot be read is
// an error for the caller.
TEST_F(UnsavedLeaveTest, ABusyFolderWritesNothing)
{
    record("4", "17.05.2024 08:00:00", "R20240517001");
    draw("4");
    const QByteArray before = tmp.read(rel("4.INI"));
    tmp.write(rel("BLOCKED.TXT"), lockText("ANDERER", clock.now()));
    EXPECT_FALSE(leave("4"));
    EXPECT_EQ(tmp.read(rel("4.INI")), before);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Der Rechner \"ANDERER\" blockiert den Ordner"));
    // Given back, the leave does what it was asked.
    QFile::remove(folder + "BLOCKED.TXT");
    EXPECT_TRUE(leave("4"));
    EXPECT_EQ(stored("4"), "R20240517001");
}

// A document that went out is kept with what went out: its number (the one printed, also when another
// was drawn after it), the printed mark (a reminder's own bit too), the print date, the payment target
// and "LastChanged"; nothing else of the window is written.
TEST_F(UnsavedLeaveTest, ADocumentThatWentOutKeepsItsNumberAndThePrintedMark)
{
    struct Case {
        const char* name;
        DocKind kind;
        const char* storedState;  // nullptr: none stored
        int editorState;
        const char* printDateKey;
        int state;
    };
    const Case cases[] = {
        {"new invoice", DocKind::Invoice, nullptr, 1, "PrintDate", 3},
        {"invoice with a stored state", DocKind::Invoice, "5", 1, "PrintDate", 7},
        {"first reminder", DocKind::FirstReminder, "3", 11, "PrintDateRemI", 11},
        {"second reminder", DocKind::SecondReminder, "11", 27, "PrintDateRemII", 27},
        {"offer", DocKind::Calculation, nullptr, 1, "PrintDate", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray t = "[Data]\r\nCreateDate=17.05.2024 08:00:00\r\nNetto=0,00\r\n\r\n[TEdit]\r\nOrderNumber=R20240517001\r\n";
        if (c.storedState)
            t += QByteArray("State=") + c.storedState + "\r\n";
        tmp.write(rel("4.INI"), t);
        UnsavedLeave l;
        l.recordNumber = "R20240517001";
        l.numberBack = "R20240517001";
        l.output = true;
        l.printDate = "17. Mai 2024";
        l.respite = 21;
        l.state = c.editorState;
        ASSERT_TRUE(LeaveDocumentUnsaved(folder, "4.INI", c.kind, l, clock.now()));
        EXPECT_EQ(stored("4"), "R20240517001");
        EXPECT_EQ(stored("4", "TEdit", "State"), QString::number(c.state));
        EXPECT_EQ(stored("4", "TEdit", c.printDateKey), "17. Mai 2024");
        EXPECT_EQ(stored("4", "TEdit", "Respite"), "21");
        EXPECT_EQ(stored("4", "Data", "LastChanged"), "17.05.2024 10:00:00");
        EXPECT_EQ(stored("4", "Data", "Netto"), "0,00");
        EXPECT_EQ(stored("4", "Data", "CreateDate"), "17.05.2024 08:00:00");
    }

    // Printed as 002, then the button drew 003: the record holds the printed number again, and the
    // drawn one is free.
    record("1", "17.05.2024 08:00:00", "R20240517001");
    record("4", "17.05.2024 08:00:00", "R20240517003");
    UnsavedLeave l;
    l.recordNumber = "R20240517003";
    l.numberBack = "R20240517002";
    l.output = true;
    ASSERT_TRUE(LeaveDocumentUnsaved(folder, "4.INI", DocKind::Invoice, l, clock.now()));
    EXPECT_EQ(stored("4"), "R20240517002");
    EXPECT_EQ(GetNextDocumentNumber(folder, "9.INI", 1), "R20240517003");
}

TEST(KeptDocumentQuestion, SaysWhatWentOutAndThatTheDocumentIsKept)
{
    EXPECT_EQ(keptDocumentQuestion(true, false, "R20240517001"),
              "Das Dokument wurde bereits gedruckt. Es bleibt deshalb mit der Nummer „R20240517001“ erhalten und "
              "wird als gedruckt vermerkt; Ihre übrigen Änderungen werden nicht gespeichert.\r\n\r\n"
              "Soll der Dialog ohne Speichern verlassen werden?");
    EXPECT_TRUE(keptDocumentQuestion(false, true, "A1").startsWith("Das Dokument wurde bereits als PDF-Datei erstellt. "));
    EXPECT_TRUE(keptDocumentQuestion(true, true, "").startsWith(
        "Das Dokument wurde bereits gedruckt und als PDF-Datei erstellt. Es bleibt deshalb erhalten und wird"));
}
