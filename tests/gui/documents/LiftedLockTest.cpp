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
        NobodyChangedNo,      // B lifted, worked and gave the record back; A answers "Nein" to writing over it
        NobodyChangedYes,     // the same; A answers "Ja"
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
        {"Ok, changed, Nein", NobodyChangedNo, Ok, {mrNo}, 1, true, false},
        {"Ok, changed, Ja", NobodyChangedYes, Ok, {mrYes}, 1, false, true},
        {"Ok, nobody holds it, unchanged", NobodyUnchanged, Ok, {}, 0, false, true},
        {"Ok, the lock still its own", StillOwn, Ok, {}, 0, false, true},
        // Kept: "Abbruch" -> Ja (leave without saving) comes first; the not-stored question's "Nein" keeps
        // the window open.
        {"kept, another computer holds it", OtherHoldsIt, KeptDocument, {mrYes, mrNo}, 2, true, false},
        {"kept, changed, Nein", NobodyChangedNo, KeptDocument, {mrYes, mrNo, mrNo}, 3, true, false},
        {"kept, changed, Ja", NobodyChangedYes, KeptDocument, {mrYes, mrYes}, 2, false, true},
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
        case NobodyChangedNo:
        case NobodyChangedYes:
            QFile::remove(lockFile());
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
        case NobodyChangedNo:
        case NobodyChangedYes:
            EXPECT_TRUE(messages.questions.value(messages.questions.size() - 1).contains("\"" + invoiceFolder() + "5.INI\" wurde seitdem geändert"))
                << messages.questions.join('|').toStdString();
            [[fallthrough]];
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
