#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/documents/DocumentRecord.h"
#include "core/store/RecordIds.h"
#include "support/StoreFixture.h"

#include <QDir>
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
        const bool done = LeaveDocumentUnsaved(folder, id + ".INI", DocKind::Invoice, l, clock.now()).kind
                          == LeaveOutcome::Done;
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

// The document as the editor had it when it went out: an address, one material row, the totals, the
// number and the print date, the payment target and the state of the window's boxes.
WentOutRecord wentOutDocument(const QString& number, int state)
{
    WentOutRecord r;
    r.fields.firma = "Schreinerei Holz";
    r.fields.name = "Anna Holz";
    r.fields.customerId = "3";
    r.fields.state = state;
    r.fields.respite = 21;
    const std::pair<const char*, const char*> edits[] = {
        {"edtClientTopOrderNumber", nullptr},          {"edtClientTopOrderPrintDate", "17. Mai 2024"},
        {"edtClientTopCommonTopInvoiceTarget", "21"},  {"edtClientBottonTotal", "200,00"},
        {"edtClientBottonTotalUST", "19"},             {"edtClientBottonTotalKomplett", "238,00"},
        {"edtClientTopMaterialPosition1", "1"},        {"edtClientMaterialCount1", "1"},
        {"edtClientTopPurchasePrice1", "200,00"},
    };
    for (const auto& [name, text] : edits)
        r.controls.append({name, ControlKind::Edit, {}, text ? QString(text) : number});
    r.controls.append({"memClientTopMaterial1", ControlKind::Memo, {}, "Tischplatte Eiche"});
    r.controls.append({"pnlClientTopMaterial1", ControlKind::Panel, groupNames(RowGroup::Material).groupPanel, {}});
    return r;
}

// A document that went out is stored as it went out: the record then holds what the save would have
// written at that moment (rows, texts, totals, address, number, dates, payment target), with the printed
// mark and a reminder's own bit; what the record held before is replaced, its creation date kept.
TEST_F(UnsavedLeaveTest, ADocumentThatWentOutIsStoredAsItWentOut)
{
    struct Case {
        const char* name;
        DocKind kind;
        int editorState;
        int state;
    };
    const Case cases[] = {
        {"invoice", DocKind::Invoice, 1, 3},
        {"invoice with the paid box ticked", DocKind::Invoice, 5, 7},
        {"first reminder", DocKind::FirstReminder, 11, 11},
        {"second reminder", DocKind::SecondReminder, 27, 27},
        {"offer", DocKind::Calculation, 1, 3},
    };
    const QByteArray before = "[Data]\r\nCreateDate=17.05.2024 08:00:00\r\nNetto=0,00\r\nBrutto=0,00\r\nCalculationID=9\r\n"
                              "\r\n[TEdit]\r\nOrderNumber=R20240517001\r\nState=1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes the save writes for the same document with the mark of what went out.
        tmp.write(rel("8.INI"), before);
        RecordFields expected = wentOutDocument("R20240517001", c.editorState).fields;
        expected.docKind = c.kind;
        expected.state |= outputStateBits(c.kind);
        writeDocumentRecord(folder + "8.INI", expected, wentOutDocument("R20240517001", 0).controls, clock.now());

        tmp.write(rel("4.INI"), before);
        UnsavedLeave l;
        l.recordNumber = "R20240517001";
        l.wentOut = wentOutDocument("R20240517001", c.editorState);
        ASSERT_EQ(LeaveDocumentUnsaved(folder, "4.INI", c.kind, l, clock.now()).kind, LeaveOutcome::Done);
        EXPECT_EQ(tmp.read(rel("4.INI")), tmp.read(rel("8.INI")));
        EXPECT_EQ(stored("4", "TEdit", "State"), QString::number(c.state));
        EXPECT_EQ(stored("4", "Data", "Netto"), "200,00");
        EXPECT_EQ(stored("4", "Data", "Brutto"), "238,00");
        EXPECT_EQ(stored("4", "TMemo", "memClientTopMaterial1"), "Tischplatte Eiche");
        EXPECT_EQ(stored("4", "TEdit", "Respite"), "21");
        EXPECT_EQ(stored("4", "Data", "CreateDate"), "17.05.2024 08:00:00");
        EXPECT_EQ(stored("4", "Data", "CalculationID"), "9");
        EXPECT_TRUE(messages.infos.isEmpty());
    }

    // Printed as 002, then the button drew 003: the record holds the printed number again, and the
    // drawn one is free.
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + f);
    record("1", "17.05.2024 08:00:00", "R20240517001");
    record("4", "17.05.2024 08:00:00", "R20240517003");
    UnsavedLeave l;
    l.recordNumber = "R20240517003";
    l.wentOut = wentOutDocument("R20240517002", 1);
    ASSERT_EQ(LeaveDocumentUnsaved(folder, "4.INI", DocKind::Invoice, l, clock.now()).kind, LeaveOutcome::Done);
    EXPECT_EQ(stored("4"), "R20240517002");
    EXPECT_EQ(GetNextDocumentNumber(folder, "9.INI", 1), "R20240517003");
}

// A folder that takes no writes (gone, a file in its place, a disk too full for the lock or for the
// record) ends in NotStored with the reason and nothing else: no message (the editor asks whether to
// leave anyway), the record as it was, no lock left behind. A folder that another computer holds is
// no such case: its lock message, and the leave can be tried again.
TEST_F(UnsavedLeaveTest, AFolderThatTakesNoWritesIsReportedNotStored)
{
    enum Fault { FolderIsAFile, DataFolderGone, NoRoomForTheLock, NoRoomForTheRecord };
    struct Case {
        const char* name;
        Fault fault;
        bool wentOut;
        const char* reason;  // the start of it
        int cause;           // the error number whose German text it names
    };
    const Case cases[] = {
        {"a file where the folder was, a document that went out", FolderIsAFile, true, "Der Ordner \"", ENOTDIR},
        {"a file where the folder was, a drawn number", FolderIsAFile, false, "Der Ordner \"", ENOTDIR},
        {"the data folder gone", DataFolderGone, true, "Der Ordner \"", ENOENT},
        {"no room for the lock", NoRoomForTheLock, true, "In den Ordner \"", EFBIG},
        {"no room for the lock, a drawn number", NoRoomForTheLock, false, "In den Ordner \"", EFBIG},
        {"no room for the record", NoRoomForTheRecord, true, "Die Datei \"", EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder other;
        appState().dataPath = other.path() + "data/";
        other.write("data/marker", "x");
        const QString f = currentRecordFolder(RecordKind::Invoice);
        other.write("data/DataBase/Firma/Invoice/4.INI", "[TEdit]\r\nOrderNumber=R20240517002\r\n");
        const QByteArray before = other.read("data/DataBase/Firma/Invoice/4.INI");
        UnsavedLeave l;
        l.recordNumber = "R20240517002";
        if (c.wentOut)
            l.wentOut = wentOutDocument("R20240517002", 1);
        else
            l.numberBack = "R20240517001";
        std::optional<testsupport::FileSizeLimit> full;
        QString lockedFolder = f;
        switch (c.fault) {
        case FolderIsAFile:
            QDir(f).removeRecursively();
            other.write("data/DataBase/Firma/Invoice", "kein Ordner");
            break;
        case DataFolderGone:
            QDir(other.path() + "data").removeRecursively();
            break;
        case NoRoomForTheLock:
            full.emplace(8);
            break;
        case NoRoomForTheRecord:
            full.emplace(400);
            break;
        }
        const LeaveOutcome o = LeaveDocumentUnsaved(f, "4.INI", DocKind::Invoice, l, clock.now());
        full.reset();
        EXPECT_EQ(o.kind, LeaveOutcome::NotStored);
        EXPECT_TRUE(o.reason.startsWith(c.reason)) << o.reason.toStdString();
        EXPECT_TRUE(o.reason.contains(systemErrorText(c.cause))) << o.reason.toStdString();
        EXPECT_TRUE(o.reason.contains(c.fault == NoRoomForTheRecord ? QString("4.INI") : lockedFolder))
            << o.reason.toStdString();
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
        if (c.fault == NoRoomForTheLock || c.fault == NoRoomForTheRecord) {
            EXPECT_EQ(other.read("data/DataBase/Firma/Invoice/4.INI"), before);
            EXPECT_FALSE(QFile::exists(f + "BLOCKED.TXT"));
        }
    }

    // Another computer's folder lock: its message, nothing written, and "Busy".
    tmp.write(rel("4.INI"), "[TEdit]\r\nOrderNumber=R20240517002\r\n");
    tmp.write(rel("BLOCKED.TXT"), lockText("ANDERER", clock.now()));
    UnsavedLeave l;
    l.recordNumber = "R20240517002";
    l.wentOut = wentOutDocument("R20240517002", 1);
    EXPECT_EQ(LeaveDocumentUnsaved(folder, "4.INI", DocKind::Invoice, l, clock.now()).kind, LeaveOutcome::Busy);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Der Rechner \"ANDERER\" blockiert den Ordner"));
    EXPECT_EQ(stored("4", "Data", "Netto"), "<none>");
}

// A number held by a record that cannot be read is not given back, and the user is told that file's
// name and that it cannot be read (not that another document holds the number).
TEST_F(UnsavedLeaveTest, ARecordThatCannotBeReadIsNamedAsUnreadable)
{
    record("1", "17.05.2024 08:00:00", "R20240517001");
    record("4", "17.05.2024 08:00:00", "R20240517003");
    draw("4");
    // A file too large to be a record: it cannot be read, so its number is unknown.
    QFile big(folder + "7.INI");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(1) << 30));
    big.close();
    ASSERT_TRUE(leave("4"));
    EXPECT_EQ(stored("4"), "R20240517002");
    EXPECT_EQ(messages.infos, QStringList{"Die Datei „" + folder + "7.INI“ kann nicht gelesen werden; ob sie die Nummer "
                                          "„R20240517003“ trägt, ist deshalb nicht zu erkennen. Die Nummer wird nicht "
                                          "zurückgegeben, dieses Dokument behält die Nummer „R20240517002“."});
    // And no number is drawn while it cannot be read: it may hold the next one.
    try {
        TakeDocumentNumber(folder, "4.INI", 1, true);
        ADD_FAILURE() << "a number was drawn";
    } catch (const ZError& e) {
        EXPECT_EQ(errorText(e), "Die Datei „" + folder + "7.INI“ kann nicht gelesen werden. Solange sie nicht gelesen "
                                "werden kann, wird in diesem Ordner keine neue Nummer vergeben, denn sie könnte die "
                                "nächste Nummer tragen.");
    }
    EXPECT_EQ(stored("4"), "R20240517002");
}

TEST(LeaveQuestions, SayWhatIsKeptAndWhatCouldNotBeStored)
{
    EXPECT_EQ(keptDocumentQuestion(DocKind::Invoice, true, true, false, "R20240517001"),
              "Das Dokument wurde bereits gedruckt. Es bleibt deshalb so erhalten, wie es zuletzt gedruckt wurde, mit "
              "der Nummer „R20240517001“, seinen Positionen und Beträgen, und wird als gedruckt vermerkt. Was Sie "
              "danach geändert haben, wird nicht gespeichert.\r\n\r\nSoll der Dialog ohne Speichern verlassen werden?");
    EXPECT_TRUE(keptDocumentQuestion(DocKind::Invoice, false, true, true, "").startsWith(
        "Das Dokument wurde bereits gedruckt und als PDF-Datei erstellt. Es bleibt deshalb so erhalten, wie es "
        "zuletzt als PDF-Datei erstellt wurde, mit seinen Positionen und Beträgen, und wird"));
    // The marks the record gets (outputStateBits): a reminder's own besides the printed one.
    const std::pair<DocKind, const char*> marks[] = {
        {DocKind::Calculation, "und wird als gedruckt vermerkt. Was"},
        {DocKind::OrderConfirmation, "und wird als gedruckt vermerkt. Was"},
        {DocKind::Invoice, "und wird als gedruckt vermerkt. Was"},
        {DocKind::FirstReminder, "und wird als gedruckt und als erste Mahnung vermerkt. Was"},
        {DocKind::SecondReminder, "und wird als gedruckt und als zweite Mahnung vermerkt. Was"}};
    for (const auto& [kind, text] : marks)
        EXPECT_TRUE(keptDocumentQuestion(kind, false, false, true, "R20240517001").contains(QString::fromUtf8(text)))
            << text;

    const LeaveOutcome o{LeaveOutcome::NotStored, "Der Ordner „/x/“ ist nicht zu erreichen."};
    EXPECT_EQ(notStoredQuestion(o, true, false, true, "R20240517001", "R20240517001", ""),
              "Das Dokument mit der Nummer „R20240517001“ wurde als PDF-Datei erstellt, konnte aber nicht so "
              "gespeichert werden, wie es hinausging. Der Ordner „/x/“ ist nicht zu erreichen.\r\n\r\nWenn Sie den "
              "Dialog jetzt verlassen, zeigen die Listen nicht, was hinausging (Positionen, Beträge, Druckvermerk). "
              "Soll der Dialog trotzdem verlassen werden? Mit „Nein“ bleibt er offen, und Sie können es erneut "
              "versuchen oder speichern.");
    EXPECT_TRUE(notStoredQuestion(o, false, false, false, "", "R20240517004", "R20240517001")
                    .startsWith("Die Nummer „R20240517001“ konnte nicht zurückgegeben werden. Der Ordner „/x/“ ist nicht "
                                "zu erreichen. Das Dokument behält deshalb die Nummer „R20240517004“.\r\n\r\nSoll"));
    EXPECT_TRUE(notStoredQuestion(o, false, false, false, "", "R20240517004", "")
                    .startsWith("Die gezogene Nummer „R20240517004“ konnte nicht wieder entfernt werden."));
}
