#include "EditorFixture.h"

#include "core/common/AtomicFile.h"
#include "core/store/Locks.h"
#include "core/store/RecordLockBracket.h"
#include "gui/documents/OutputBinding.h"
#include "support/ModalTestHelpers.h"

#include <QPushButton>
#include <QTimer>

using namespace documents;
using printing::OutputDialogs;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
const QString kOther = QStringLiteral("RECHNER-B");
}

// Computer A (this one) opens invoice 5 under its record lock and types. Computer B's user meets A's lock
// two hours later, answers "Ja" to the stale-lock question and lifts it; B may take the record and work
// on it. A then saves ("Ok") or leaves a document that went out ("Abbruch" -> Ja): nothing is written over
// what B holds or wrote without A's user being told or asked, and the lock A gives back in the end is
// the one it holds then.
class LiftedLockTest : public EditorFixture {
protected:
    LiftedLockTest()
    {
        OutputDialogs d;
        d.saveDialog = [this](QWidget*, const QString&) { return tmp.file("Ausgang"); };
        printing::installOutputCommand(d);
    }
    ~LiftedLockTest() override { TfrmDoCalculationForm::setOutputCommand({}); }

    QString lockFile() const { return invoiceFolder() + "5.BLK"; }
    QByteArray recordBytes() const { return tmp.read(rel("5.INI")); }
    // B's work saved into the record, as its program writes it (a new file renamed over the old one).
    void writeAsB(const QByteArray& text) const { ASSERT_TRUE(writeFileAtomically(invoiceFolder() + "5.INI", text)); }
};

TEST_F(LiftedLockTest, NothingIsWrittenOverAnotherComputersWorkAfterALift)
{
    enum Situation {
        OtherHoldsIt,         // B lifted A's lock, took the record and wrote into it: B's lock stands now
        NobodyUnchanged,      // B lifted and went away without writing
        StillOwn,             // nobody lifted it
    };
    enum Leave { Ok, KeptDocument };
    struct Case {
        const char* name;
        Situation situation;
        Leave leave;
        std::deque<int> answers;  // the questions' answers in their order
        int questions;            // how many were asked
        bool stays;               // the editor is still open afterwards
        bool written;             // the record holds A's work afterwards (else B's bytes, untouched)
    };
    using namespace ui;
    const Case cases[] = {
        {"Ok, another computer holds it", OtherHoldsIt, Ok, {}, 0, true, false},
        {"Ok, nobody holds it, unchanged", NobodyUnchanged, Ok, {}, 0, false, true},
        {"Ok, the lock still its own", StillOwn, Ok, {}, 0, false, true},
        // Kept: "Abbruch" -> Ja (leave without saving) comes first; the not-stored question's "Nein" keeps
        // the window open.
        {"kept, another computer holds it", OtherHoldsIt, KeptDocument, {mrYes, mrNo}, 2, true, false},
        {"kept, nobody holds it, unchanged", NobodyUnchanged, KeptDocument, {mrYes}, 1, false, true},
        {"kept, the lock still its own", StillOwn, KeptDocument, {mrYes}, 1, false, true},
    };
    const QDateTime opened = clock.now();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clock.set(opened);
        messages.answers.clear();
        messages.questions.clear();
        messages.infos.clear();
        messages.all.clear();
        QFile::remove(lockFile());
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\nRemark=\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        std::optional<RecordLockBracket> lock;
        lock.emplace(appState().dataPath, "Invoice", invoiceFolder(), "5");
        ASSERT_TRUE(lock->held());
        const QByteArray ownLock = tmp.read(rel("5.BLK"));
        auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        type(*e, "memTopCalculationClientRemark", "Bemerkung von A");
        if (k.leave == KeptDocument) {
            c<QPushButton>(*e, "btnBottomPrintPDF")->click();  // "Nein" to the mail about it
            ASSERT_TRUE(QFile::exists(tmp.file("Ausgang.pdf")));
            messages.questions.clear();
        }

        // B, two hours and a minute later by its clock.
        clock.advanceMs(2 * 3600 * 1000 + 60 * 1000);
        const QDateTime bTook = clock.now();
        const QByteArray bRecord = "[Data]\r\nCreateDate=01.05.2024 08:00:00\r\nRemark=Bemerkung von B\r\n\r\n[TEdit]\r\n"
                                   "OrderNumber=R20240501001\r\nState=7\r\n";
        switch (k.situation) {
        case OtherHoldsIt:
            QFile::remove(lockFile());
            tmp.write(rel("5.BLK"), lockText(kOther, bTook));
            writeAsB(bRecord);
            break;
        case NobodyUnchanged:
            QFile::remove(lockFile());
            break;
        case StillOwn:
            break;
        }
        const QByteArray before = recordBytes();
        clock.advanceMs(5 * 60 * 1000);  // A comes back
        bool stayed = false;
        messages.answers = k.answers;
        whenModal([&](QWidget*) {
            c<QPushButton>(*e, k.leave == Ok ? "btnBottomOK" : "btnBottomCancel")->click();
            stayed = e->isVisible();
            if (stayed)
                e->done(0);
        });
        e->runModal();
        EXPECT_EQ(stayed, k.stays);
        EXPECT_EQ(messages.questions.size(), k.questions) << messages.questions.join('|').toStdString();
        EXPECT_TRUE(messages.answers.empty());
        const IniFile stored(invoiceFolder() + "5.INI");
        if (k.written) {
            EXPECT_EQ(stored.readString("Data", "Remark", ""), "Bemerkung von A");
            if (k.leave == KeptDocument)
                EXPECT_EQ(stored.readInteger("TEdit", "State", 0) & InvoiceStatePrinted, InvoiceStatePrinted);
        } else {
            EXPECT_EQ(recordBytes(), before);
        }

        switch (k.situation) {
        case OtherHoldsIt: {
            // Who holds it since when, and that nothing is stored: in the message after "Ok", in the
            // not-stored question after "Abbruch".
            const QString taken = "Der Rechner \"RECHNER-B\" blockiert die Datei \"" + lockFile() + "\" seit "
                                  + formatDateTime(bTook) + ": die Blockierung dieses Rechners wurde inzwischen "
                                                            "aufgehoben.";
            const QString told = k.leave == Ok ? messages.infos.value(0) : messages.questions.value(1);
            EXPECT_TRUE(told.contains(taken)) << told.toStdString();
            EXPECT_TRUE(told.contains(k.leave == Ok ? "Ihre Änderungen werden deshalb nicht gespeichert. Der Dialog "
                                                      "bleibt geöffnet"
                                                    : "konnte aber nicht so gespeichert werden, wie es hinausging."))
                << told.toStdString();
            EXPECT_EQ(tmp.read(rel("5.BLK")), lockText(kOther, bTook));  // B's lock stays B's
            break;
        }
        case NobodyUnchanged:
            // Taken again in this computer's name, at the save.
            EXPECT_EQ(tmp.read(rel("5.BLK")), lockText(computer, clock.now()));
            break;
        case StillOwn:
            EXPECT_EQ(tmp.read(rel("5.BLK")), ownLock);
            break;
        }
        if (k.leave == Ok && k.situation != OtherHoldsIt)
            EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
        // The bracket gives back the lock this computer holds now (and leaves B's alone).
        lock.reset();
        EXPECT_EQ(tmp.exists(rel("5.BLK")), k.situation == OtherHoldsIt);
    }
}

// The end timer's save goes the same way as "Ok": another computer holds the record now, so nothing is
// written and the user is told once; the timer does not try again and again (the user decides), and
// the window stays open.
TEST_F(LiftedLockTest, TheEndTimersSaveTellsOnceAndStays)
{
    writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
    RecordLockBracket lock(appState().dataPath, "Invoice", invoiceFolder(), "5");
    ASSERT_TRUE(lock.held());
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    type(*e, "memTopCalculationClientRemark", "Bemerkung von A");
    clock.advanceMs(2 * 3600 * 1000 + 60 * 1000);
    QFile::remove(lockFile());
    tmp.write(rel("5.BLK"), lockText(kOther, clock.now()));
    const QByteArray before = recordBytes();
    bool open = false;
    whenModal([&](QWidget* w) {
        e->setEndTimerIntervals(10, 10);
        QTimer::singleShot(300, [&, w] {
            open = w->isVisible();
            e->done(0);
        });
    });
    e->runModal();
    EXPECT_TRUE(open);
    EXPECT_EQ(recordBytes(), before);
    ASSERT_EQ(messages.infos.size(), 1) << messages.infos.join('|').toStdString();
    EXPECT_TRUE(messages.infos[0].startsWith("Der Rechner \"RECHNER-B\" blockiert die Datei")) << messages.infos[0].toStdString();
}

// After a lift, A's save is merged into what B recorded meanwhile, never written over it. One table through
// the real editor: what B did while A's lock was lifted (and gave the record back) x what A did, with the
// record expected on disk and the question or message A's user gets. Facts B recorded stay whole (the
// payment with its amount and date, the printed and reminder marks, the number on paper); A's changes are
// stored beside B's; a question comes only where both changed the same part, its default is "Nein", and
// "Nein" writes nothing.
TEST_F(LiftedLockTest, ASaveAfterALiftKeepsWhatTheOtherComputerRecorded)
{
    enum B { BNothing, BPaid, BPrinted, BReminder, BRows, BRemark, BDeleted };
    enum A { ARows, ARemark, APdfKept, ADrewNumber, ANothing };
    struct Case {
        B b;
        A a;
        std::deque<int> answers;  // the questions' answers in their order (the leave questions included)
        bool stays;               // the editor is still open afterwards
        const char* question;     // a part of the last question (none: no question but the leave question)
        const char* info;         // a part of the one message (none: no message)
        const char* remark;       // the record afterwards (nullptr: B's bytes untouched, or the record gone)
        const char* material;
        const char* number;
        int bits;                 // state bits the record holds (at least)
    };
    using namespace ui;
    const char* old = "R20240501001";
    const char* drawn = "R20240517001";
    // A's changes: rows "Fliesen von A" or remark "Bemerkung von A"; B's: rows "Fliesen von B", remark
    // "Bemerkung von B"; untouched: "Fliesen", "Bemerkung alt".
    const Case cases[] = {
        {BNothing, ARows, {}, false, nullptr, nullptr, "Bemerkung alt", "Fliesen von A", old, 1},
        {BNothing, ARemark, {}, false, nullptr, nullptr, "Bemerkung von A", "Fliesen", old, 1},
        {BNothing, APdfKept, {mrYes}, false, nullptr, nullptr, "Bemerkung von A", "Fliesen", old, 3},
        {BNothing, ADrewNumber, {mrYes}, false, nullptr, nullptr, "Bemerkung alt", "Fliesen", old, 1},
        {BNothing, ANothing, {}, false, nullptr, nullptr, "Bemerkung alt", "Fliesen", old, 1},

        {BPaid, ARows, {}, false, nullptr, "wurde inzwischen auf einem anderen Rechner als bezahlt markiert; Ihre Änderungen wurden daneben gespeichert.", "Bemerkung alt", "Fliesen von A", old, 5},
        {BPaid, ARemark, {}, false, nullptr, "als bezahlt markiert; Ihre", "Bemerkung von A", "Fliesen", old, 5},
        {BPaid, APdfKept, {mrYes}, false, nullptr, "als bezahlt markiert; Ihre", "Bemerkung von A", "Fliesen", old, 7},
        {BPaid, ADrewNumber, {mrYes}, false, nullptr, "Die Nummer „R20240501001“ wird nicht zurückgegeben: Das Dokument wurde inzwischen auf einem anderen Rechner geändert und behält deshalb die Nummer „R20240517001“.", "Bemerkung alt", "Fliesen", drawn, 5},
        {BPaid, ANothing, {}, false, nullptr, "als bezahlt markiert; Ihre", "Bemerkung alt", "Fliesen", old, 5},

        {BPrinted, ARows, {}, false, nullptr, "wurde inzwischen auf einem anderen Rechner gedruckt; Ihre", "Bemerkung alt", "Fliesen von A", old, 3},
        {BPrinted, ARemark, {}, false, nullptr, "gedruckt; Ihre", "Bemerkung von A", "Fliesen", old, 3},
        {BPrinted, APdfKept, {mrYes}, false, nullptr, "gedruckt; Ihre", "Bemerkung von A", "Fliesen", old, 3},
        {BPrinted, ADrewNumber, {mrYes}, false, nullptr, "wird nicht zurückgegeben", "Bemerkung alt", "Fliesen", drawn, 3},
        {BPrinted, ANothing, {}, false, nullptr, "gedruckt; Ihre", "Bemerkung alt", "Fliesen", old, 3},

        {BReminder, ARows, {}, false, nullptr, "gedruckt und als gemahnt vermerkt; Ihre", "Bemerkung alt", "Fliesen von A", old, 11},
        {BReminder, ARemark, {}, false, nullptr, "als gemahnt vermerkt", "Bemerkung von A", "Fliesen", old, 11},
        {BReminder, APdfKept, {mrYes}, false, nullptr, "als gemahnt vermerkt", "Bemerkung von A", "Fliesen", old, 11},
        {BReminder, ADrewNumber, {mrYes}, false, nullptr, "wird nicht zurückgegeben", "Bemerkung alt", "Fliesen", drawn, 11},
        {BReminder, ANothing, {}, false, nullptr, "als gemahnt vermerkt", "Bemerkung alt", "Fliesen", old, 11},

        {BRows, ARows, {mrNo}, true, "Auf beiden Rechnern wurde dasselbe geändert: Positionen.", nullptr, nullptr, nullptr, nullptr, 0},
        {BRemark, ARemark, {mrNo}, true, "Auf beiden Rechnern wurde dasselbe geändert: Bemerkung.", nullptr, nullptr, nullptr, nullptr, 0},
        {BRows, ARows, {mrYes}, false, "Mit „Ja“ ersetzen Ihre Eingaben in genau diesen Teilen die des anderen Rechners", nullptr, "Bemerkung alt", "Fliesen von A", old, 1},
        {BRows, ARemark, {}, false, nullptr, "wurde inzwischen auf einem anderen Rechner geändert (Positionen); Ihre", "Bemerkung von A", "Fliesen von B", old, 1},
        {BRows, APdfKept, {mrYes}, false, nullptr, "geändert (Positionen); Ihre", "Bemerkung von A", "Fliesen von B", old, 3},
        {BRows, ADrewNumber, {mrYes}, false, nullptr, "wird nicht zurückgegeben", "Bemerkung alt", "Fliesen von B", drawn, 1},
        {BRows, ANothing, {}, false, nullptr, "geändert (Positionen); Ihre", "Bemerkung alt", "Fliesen von B", old, 1},
        {BRemark, ARows, {}, false, nullptr, "geändert (Bemerkung); Ihre", "Bemerkung von B", "Fliesen von A", old, 1},
        // The kept document's "Nein" to the collision, then "Nein" to leaving without it: the window stays.
        {BRemark, APdfKept, {mrYes, mrNo, mrNo}, true, "Soll der Dialog trotzdem verlassen werden?", nullptr, nullptr, nullptr, nullptr, 0},
        {BRemark, ADrewNumber, {mrYes}, false, nullptr, "wird nicht zurückgegeben", "Bemerkung von B", "Fliesen", drawn, 1},
        {BRemark, ANothing, {}, false, nullptr, "geändert (Bemerkung); Ihre", "Bemerkung von B", "Fliesen", old, 1},

        // A deleted record is not made again.
        {BDeleted, ARows, {}, true, nullptr, "ist nicht mehr vorhanden", nullptr, nullptr, nullptr, 0},
        {BDeleted, ARemark, {}, true, nullptr, "ist nicht mehr vorhanden", nullptr, nullptr, nullptr, 0},
        {BDeleted, APdfKept, {mrYes, mrNo}, true, "ist nicht mehr vorhanden", nullptr, nullptr, nullptr, nullptr, 0},
        {BDeleted, ADrewNumber, {mrYes, mrNo}, true, "ist nicht mehr vorhanden", nullptr, nullptr, nullptr, nullptr, 0},
        {BDeleted, ANothing, {}, true, nullptr, "ist nicht mehr vorhanden", nullptr, nullptr, nullptr, 0},
    };
    const char* bNames[] = {"nothing", "paid", "printed", "reminder", "rows", "remark", "deleted"};
    const char* aNames[] = {"rows, Ok", "remark, Ok", "PDF, Abbruch", "drew a number, Abbruch", "nothing, Ok"};
    const QDateTime opened = clock.now();
    const QString record = invoiceFolder() + "5.INI";
    DocumentEditorRequest request = invoice("5");  // the list hands the remark over
    request.remark = "Bemerkung alt";
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("B ") + bNames[k.b] + ", A " + aNames[k.a] + ", answers " + std::to_string(k.answers.size()));
        clock.set(opened);
        QFile::remove(lockFile());
        // The record as the editor wrote it, with one row and a remark.
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\nRemark=Bemerkung alt\n[TEdit]\nOrderNumber=R20240501001\n"
                          "State=1\nedtClientMaterialCount1=2\nedtClientTopPurchasePrice1=10,00\n[TMemo]\n"
                          "memClientTopMaterial1=Fliesen\nmemTopCalculationClientRemark=Bemerkung alt\n[TPanel]\n"
                          "pnlClientTopMaterialTopDynamic1=True\n");
        for (int save = 0; save < 2; ++save) {
            auto seed = open(request);
            ASSERT_TRUE(seed && seed->SaveDocumentRecord());
        }
        messages.answers.clear();
        messages.questions.clear();
        messages.buttons.clear();
        messages.infos.clear();
        messages.all.clear();

        std::optional<RecordLockBracket> lock;
        lock.emplace(appState().dataPath, "Invoice", invoiceFolder(), "5");
        ASSERT_TRUE(lock->held());
        auto e = open(request);
        ASSERT_TRUE(e);
        ASSERT_EQ(text(*e, "memClientTopMaterial1"), "Fliesen");
        switch (k.a) {
        case ARows:
            type(*e, "memClientTopMaterial1", "Fliesen von A");
            break;
        case ARemark:
            type(*e, "memTopCalculationClientRemark", "Bemerkung von A");
            break;
        case APdfKept:
            type(*e, "memTopCalculationClientRemark", "Bemerkung von A");
            c<QPushButton>(*e, "btnBottomPrintPDF")->click();
            break;
        case ADrewNumber:
            c<QPushButton>(*e, "btnClientTopOrderNumber")->click();  // written into the record at once
            ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), drawn);
            break;
        case ANothing:
            break;
        }
        messages.questions.clear();
        messages.buttons.clear();

        // B, two hours and a minute later: lifts A's lock, does its work and gives the record back.
        clock.advanceMs(2 * 3600 * 1000 + 60 * 1000);
        const QString bTime = formatDateTime(clock.now());
        QFile::remove(lockFile());
        if (k.b == BDeleted) {
            QFile::remove(record);
        } else if (k.b != BNothing) {
            IniFile b(record, IniFile::Mode::Cached);
            const int state = b.readInteger("TEdit", "State", 0);
            switch (k.b) {
            case BPaid:
                b.writeString("TEdit", "State", QString::number(state | InvoiceStatePayed));
                b.writeString("Data", "PayedValue", "119,00");
                b.writeString("Data", "PaymentDate", bTime);
                break;
            case BPrinted:
                b.writeString("TEdit", "State", QString::number(state | InvoiceStatePrinted));
                break;
            case BReminder:
                b.writeString("TEdit", "State", QString::number(state | InvoiceStatePrinted | InvoiceStateFirstReminder));
                break;
            case BRows:
                b.writeString("TMemo", "memClientTopMaterial1", "Fliesen von B");
                b.writeString("TEdit", "edtClientMaterialCount1", "3");
                break;
            case BRemark:
                b.writeString("TMemo", "memTopCalculationClientRemark", "Bemerkung von B");
                b.writeString("Data", "Remark", "Bemerkung von B");
                break;
            default:
                break;
            }
            b.writeString("Data", "LastChanged", bTime);
            b.updateFile();
        }
        const QByteArray bBytes = QFile::exists(record) ? recordBytes() : QByteArray();

        clock.advanceMs(5 * 60 * 1000);  // A comes back
        bool stayed = false;
        messages.answers = k.answers;
        whenModal([&](QWidget*) {
            c<QPushButton>(*e, k.a == ARows || k.a == ARemark || k.a == ANothing ? "btnBottomOK" : "btnBottomCancel")->click();
            stayed = e->isVisible();
            if (stayed)
                e->done(0);
        });
        e->runModal();
        EXPECT_EQ(stayed, k.stays);
        EXPECT_TRUE(messages.answers.empty()) << messages.questions.join('|').toStdString();
        const bool leaveQuestion = k.a == APdfKept || k.a == ADrewNumber;
        if (k.question) {
            ASSERT_FALSE(messages.questions.isEmpty());
            EXPECT_TRUE(messages.questions.last().contains(QString::fromUtf8(k.question))) << messages.questions.last().toStdString();
        } else {
            EXPECT_EQ(messages.questions.size(), leaveQuestion ? 1 : 0) << messages.questions.join('|').toStdString();
        }
        // Every question whose "Ja" drops work has "Nein" as its default: the collision, the kept document's,
        // leaving without what went out.
        for (size_t i = 0; i < messages.buttons.size(); ++i) {
            const QString& q = messages.questions[int(i)];
            if (q.contains("Mit „Ja“ ersetzen") || q.startsWith("Das Dokument wurde bereits") || q.contains("trotzdem verlassen"))
                EXPECT_TRUE(messages.buttons[i] & ui::mbDefaultNo) << q.toStdString();
        }
        if (k.question && QString::fromUtf8(k.question).startsWith("Auf beiden Rechnern"))
            EXPECT_TRUE(messages.questions.last().contains("(zuletzt am " + bTime + ")")) << messages.questions.last().toStdString();
        if (k.info) {
            ASSERT_EQ(messages.infos.size(), 1) << messages.infos.join('|').toStdString();
            EXPECT_TRUE(messages.infos[0].contains(QString::fromUtf8(k.info))) << messages.infos[0].toStdString();
        } else {
            EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
        }

        if (k.b == BDeleted) {
            EXPECT_FALSE(QFile::exists(record));  // not made again
        } else if (!k.remark) {
            EXPECT_EQ(QString::fromUtf8(recordBytes()), QString::fromUtf8(bBytes));  // "Nein": nothing written
        } else {
            const IniFile stored(record);
            EXPECT_EQ(stored.readString("Data", "Remark", ""), k.remark);
            EXPECT_EQ(stored.readString("TMemo", "memTopCalculationClientRemark", ""), k.remark);
            EXPECT_EQ(stored.readString("TMemo", "memClientTopMaterial1", ""), k.material);
            EXPECT_EQ(stored.readString("TEdit", "OrderNumber", ""), k.number);
            const int state = stored.readInteger("TEdit", "State", 0);
            EXPECT_EQ(state & k.bits, k.bits) << state;
            // A payment stays whole: the paid bit with its amount and date.
            EXPECT_EQ(stored.readString("Data", "PayedValue", "<none>"), k.b == BPaid ? "119,00" : "<none>");
            EXPECT_EQ(stored.readString("Data", "PaymentDate", "<none>"), k.b == BPaid ? bTime : "<none>");
            // A row goes whole: its count with its text.
            EXPECT_EQ(stored.readString("TEdit", "edtClientMaterialCount1", ""),
                      QString::fromUtf8(k.material) == "Fliesen von B" ? "3" : "2");
        }
        lock.reset();
    }
}
