#include "EditorFixture.h"

#include "core/common/Error.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "gui/documents/OutputBinding.h"
#include "support/ModalTestHelpers.h"
#include "support/PdfTestUtil.h"

#include <QPrinter>
#include <QPushButton>

#include <cerrno>

using namespace documents;
using printing::OutputDialogs;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The editor's bottom buttons through the installed output command, composing the real pages.
class EditorOutputTest : public EditorFixture {
protected:
    EditorOutputTest()
    {
        writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
        writeCalculation("6", "[TEdit]\nOrderNumber=A20240501001\n");
    }
    ~EditorOutputTest() override { TfrmDoCalculationForm::setOutputCommand({}); }

    void click(TfrmDoCalculationForm& e, const char* button) { c<QPushButton>(e, button)->click(); }
    bool printedTicked(TfrmDoCalculationForm& e) { return c<QCheckBox>(e, "cbxTopInvoiceClientStatePrinted")->isChecked(); }
    // Dialogs whose save dialog answers `file` and whose mail program records the mails.
    OutputDialogs savingTo(const QString& file)
    {
        OutputDialogs d;
        d.saveDialog = [file](QWidget*, const QString&) { return file; };
        d.sendMail = [this](const siblings::MailHandOver& m) {
            mails << m;
            return 0;
        };
        return d;
    }
    QList<siblings::MailHandOver> mails;
};

TEST_F(EditorOutputTest, PdfAndMailFromAnInvoice)
{
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "3");
    type(*e, "edtClientTopPurchasePrice1", "10,00");
    type(*e, "edtTopCustomerClientEMail", "  meier@bau.de ");
    ASSERT_FALSE(printedTicked(*e));

    OutputDialogs dialogs = savingTo(tmp.file("Rechnung Meier"));
    QString proposed;
    dialogs.saveDialog = [&](QWidget*, const QString& p) {
        proposed = p;
        return tmp.file("Rechnung Meier");
    };
    QList<std::array<QString, 4>> offered;
    dialogs.chooseAddresses = [&](const std::array<QString, 4>& items) {
        offered << items;
        return AddressChoice{true, {items[0], "", "", ""}};
    };
    printing::installOutputCommand(dialogs);
    click(*e, "btnBottomPrintPDFAndSend");

    EXPECT_TRUE(proposed.endsWith("/Rechnung für Bau GmbH Meier Hauptstr 5.pdf")) << proposed.toStdString();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0][0], "meier@bau.de");
    EXPECT_EQ(e->fields().customerMail, "meier@bau.de");
    EXPECT_TRUE(printedTicked(*e));
    const QString pdf = tmp.file("Rechnung Meier.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // A copy to look at (the built-in pictures with their sample mark) when asked.
    if (const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdf, dir + "/editor_invoice.pdf");
    const QString qpdf = pdftest::tool("qpdf");
    if (!qpdf.isEmpty()) {
        EXPECT_EQ(pdftest::run(qpdf, {"--check", pdf}).exitCode, 0);
    }
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "meier@bau.de");
    EXPECT_EQ(mails[0].subject, "Rechnung Meier.pdf");
    EXPECT_EQ(mails[0].attachment, pdf);
    EXPECT_EQ(messages.questions, QStringList({"Soll eine Nachricht über das Erstellen der Rechnung versandt werden?"}));
    e->hide();
}

TEST_F(EditorOutputTest, PrintTwoCopiesOfAnOfferAsksNothingAfterwards)
{
    auto e = open(calculation("6"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "1");
    type(*e, "edtBottomCount", "2");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int dialogsShown = 0;
    OutputDialogs dialogs;
    dialogs.printer = &printer;
    dialogs.printDialog = [&](QPrinter& p) {
        p.setOutputFileName(tmp.file(QString("copy%1.pdf").arg(++dialogsShown)));
        return true;
    };
    printing::installOutputCommand(dialogs);
    click(*e, "btnBottomPrint");
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_TRUE(tmp.exists("copy1.pdf"));
    EXPECT_TRUE(tmp.exists("copy2.pdf"));
    EXPECT_TRUE(printedTicked(*e));
    EXPECT_TRUE(messages.questions.isEmpty());
    const QString pdfinfo = pdftest::tool("pdfinfo");
    if (!pdfinfo.isEmpty()) {
        const QByteArray info = pdftest::run(pdfinfo, {tmp.file("copy2.pdf")}).out;
        EXPECT_TRUE(info.contains("Pages:           1")) << info.constData();
        EXPECT_TRUE(info.contains("Title:           Kalkulation für Bau GmbH Meier Hauptstr 5")) << "the job title: " << info.constData();
    }
    e->hide();
}

// The address choice window itself: a customer without mail, one extra address; the order-shipped
// mail goes to the address chosen in the second choice.
TEST_F(EditorOutputTest, AddressChoiceWindowOffersOnlyTheGivenAddresses)
{
    auto e = open(invoice("5"));
    ASSERT_TRUE(e);
    type(*e, "edtClientMaterialCount1", "1");
    type(*e, "edtTopCustomerClientSalutation", "Sehr geehrter Herr Meier,");
    e->fields().extraMail2 = "buero@bau.de";
    const OutputDialogs dialogs = savingTo(tmp.file("R"));
    printing::installOutputCommand(dialogs);
    messages.answers = {ui::mrYes};
    QStringList offered;
    const auto chooseFirst = [&](QWidget* w) {
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            offered << box->text();
        w->findChild<QCheckBox*>("ckgClientItem0")->setChecked(true);
        w->findChild<QPushButton*>("btnBottomOK")->click();
    };
    whenModal([&](QWidget* w) {
        chooseFirst(w);
        whenModal(chooseFirst);  // the order-shipped mail's choice
    });
    click(*e, "btnBottomPrintPDFAndSend");
    EXPECT_EQ(offered, QStringList({"buero@bau.de", "buero@bau.de"}));
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].to, "buero@bau.de");
    EXPECT_EQ(mails[0].attachment, tmp.file("R.pdf"));
    EXPECT_EQ(mails[1].to, "buero@bau.de");
    EXPECT_EQ(mails[1].subject, "Ihre Bestellung ...");
    EXPECT_TRUE(mails[1].body.startsWith("Sehr geehrter Herr Meier,\r\n\r\nvielen Dank für Ihren Auftrag."))
        << mails[1].body.toStdString();
    e->hide();
}

// The number button on an existing invoice drew a new number that then went out: leaving the window
// without saving keeps that number and the printed mark, also when the button drew again after the
// output; when nothing went out (the print dialog cancelled) the old number comes back as before.
TEST_F(EditorOutputTest, ADrawnNumberThatWentOutIsKeptOnAbbruch)
{
    struct Case {
        const char* name;
        bool printed;    // the print dialog answered with OK
        bool drawAgain;  // the button draws once more after the output
        const char* number;
        int result;
    };
    const Case cases[] = {
        {"printed", true, false, "R20240517001", TfrmDoCalculationForm::ResultKept},
        {"printed, then drawn again", true, true, "R20240517001", TfrmDoCalculationForm::ResultKept},
        {"print dialog cancelled", false, false, "R20240501001", TfrmDoCalculationForm::ResultNoSave},
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        OutputDialogs dialogs;
        dialogs.printer = &printer;
        dialogs.printDialog = [&](QPrinter& p) {
            p.setOutputFileName(tmp.file("gedruckt.pdf"));
            return k.printed;
        };
        printing::installOutputCommand(dialogs);
        auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        type(*e, "edtBottomCount", "1");
        click(*e, "btnClientTopOrderNumber");
        ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517001");
        click(*e, "btnBottomPrint");
        if (k.drawAgain) {
            // The number on paper counts: the button draws above it, not the same number again.
            click(*e, "btnClientTopOrderNumber");
            ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
        }
        messages.questions.clear();
        whenModal([&](QWidget*) {
            messages.answers = {ui::mrYes};
            e->reject();
        });
        EXPECT_EQ(e->runModal(), k.result);
        IniFile stored(invoiceFolder() + "5.INI");
        EXPECT_EQ(stored.readString("TEdit", "OrderNumber", ""), k.number);
        EXPECT_EQ(bool(stored.readInteger("TEdit", "State", 0) & InvoiceStatePrinted), k.printed);
        ASSERT_EQ(messages.questions.size(), 1);
        EXPECT_EQ(messages.questions[0].startsWith("Das Dokument wurde bereits gedruckt. Es bleibt deshalb so erhalten, wie es zuletzt gedruckt wurde, mit der "
                                                   "Nummer „R20240517001“"),
                  k.printed)
            << messages.questions[0].toStdString();
        if (k.printed) {
            // The next number of the day is a new one.
            EXPECT_EQ(GetNextDocumentNumber(invoiceFolder(), "9.INI", 1), "R20240517002");
        }
    }
}

// A folder that takes no writes (a disk too full for the lock or for the record, a file where the
// folder was) never traps the user: after a document went out, or after the number button drew a
// number, "Abbruch" says what could not be stored and asks whether to leave anyway; "Nein" keeps the
// window open (and the user may try again), "Ja" leaves it.
TEST_F(EditorOutputTest, AFolderThatTakesNoWritesCanBeLeftAfterTheQuestion)
{
    enum Fault { NoRoomForTheLock, NoRoomForTheRecord, FileForFolder };
    struct Case {
        const char* name;
        Fault fault;
        bool output;  // a PDF went out (else the number button drew)
        const char* says;
        int result;
    };
    const Case cases[] = {
        {"no room for the lock after a PDF", NoRoomForTheLock, true,
         "Das Dokument mit der Nummer „R20240501001“ wurde als PDF-Datei erstellt, konnte aber nicht so gespeichert "
         "werden, wie es hinausging. In den Ordner \"",
         TfrmDoCalculationForm::ResultKept},
        {"no room for the record after a PDF", NoRoomForTheRecord, true,
         "Das Dokument mit der Nummer „R20240501001“ wurde als PDF-Datei erstellt, konnte aber nicht so gespeichert "
         "werden, wie es hinausging. Die Datei \"",
         TfrmDoCalculationForm::ResultKept},
        {"a file where the folder was, after a PDF", FileForFolder, true,
         "Das Dokument mit der Nummer „R20240501001“ wurde als PDF-Datei erstellt", TfrmDoCalculationForm::ResultKept},
        {"no room for the lock after a draw", NoRoomForTheLock, false,
         "Die Nummer „R20240501001“ konnte nicht zurückgegeben werden. In den Ordner \"", TfrmDoCalculationForm::ResultNoSave},
        {"a file where the folder was, after a draw", FileForFolder, false,
         "Die Nummer „R20240501001“ konnte nicht zurückgegeben werden. Der Ordner \"", TfrmDoCalculationForm::ResultNoSave},
    };
    printing::installOutputCommand(savingTo(tmp.file("Ausgang")));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(invoiceFolder()).removeRecursively();
        QFile::remove(tmp.file("data/DataBase/Firma/Invoice"));
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        type(*e, "edtClientMaterialCount1", "1");
        if (k.output)
            click(*e, "btnBottomPrintPDF");
        else
            click(*e, "btnClientTopOrderNumber");
        std::optional<testsupport::FileSizeLimit> full;
        switch (k.fault) {
        case NoRoomForTheLock: full.emplace(8); break;
        case NoRoomForTheRecord: full.emplace(400); break;
        case FileForFolder:
            QDir(invoiceFolder()).removeRecursively();
            tmp.write("data/DataBase/Firma/Invoice", "kein Ordner");
            break;
        }
        messages.questions.clear();
        bool stayed = false;
        whenModal([&](QWidget*) {
            messages.answers = {ui::mrYes, ui::mrNo};  // leave without saving: yes; leave anyway: no
            e->reject();
            stayed = e->isVisible();
            messages.answers = {ui::mrYes, ui::mrYes};
            e->reject();
            if (e->isVisible())
                e->done(0);  // trapped: the checks below tell
        });
        EXPECT_EQ(e->runModal(), k.result);
        full.reset();
        EXPECT_TRUE(stayed);
        ASSERT_EQ(messages.questions.size(), 4);
        EXPECT_TRUE(messages.questions[1].startsWith(QString::fromUtf8(k.says))) << messages.questions[1].toStdString();
        EXPECT_TRUE(messages.questions[1].endsWith("Soll der Dialog trotzdem verlassen werden? Mit „Nein“ bleibt er "
                                                   "offen, und Sie können es erneut versuchen oder speichern."));
        EXPECT_EQ(messages.questions[3], messages.questions[1]);
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
        messages.infos.clear();
    }
}

// What the user is told on leaving without saving is what happens:
// - a typed number that went out while another record holds it stays, as the question promised, and
//   nothing speaks of giving a number back;
// - a new document whose number was drawn again and that never went out is removed by its creation
//   road: nothing is given back, nothing is said, and the folder is not even locked for it;
// - a record that cannot be read is named as unreadable, not as the holder of the number, and the
//   number button draws no number while it cannot be read.
TEST_F(EditorOutputTest, WhatTheUserIsToldOnLeavingIsWhatHappens)
{
    enum Situation { TypedNumberWentOut, NewDocumentDrawnAgain, UnreadableRecord };
    struct Case {
        const char* name;
        Situation situation;
        const char* question;    // the start of the question on leaving
        QStringList infos;       // everything else the user is told
        const char* stored;      // the number record 5 holds afterwards
        int folderLocksOnLeave;  // folder locks taken by "Abbruch"
    };
    const QString unreadable = invoiceFolder() + "7.INI";
    const Case cases[] = {
        {"a typed number that went out, held by another record", TypedNumberWentOut,
         "Das Dokument wurde bereits als PDF-Datei erstellt. Es bleibt deshalb so erhalten, wie es zuletzt als "
         "PDF-Datei erstellt wurde, mit der Nummer „R20240517001“",
         {}, "R20240517001", 1},
        {"a new document drawn again, nothing went out", NewDocumentDrawnAgain,
         "Soll der Dialog ohne Speichern verlassen werden?", {}, "R20240517002", 0},
        {"a record that cannot be read", UnreadableRecord, "Soll der Dialog ohne Speichern verlassen werden?",
         {"Die Datei „" + unreadable + "“ kann nicht gelesen werden. Solange sie nicht gelesen werden kann, wird in "
          "diesem Ordner keine neue Nummer vergeben, denn sie könnte die nächste Nummer tragen.",
          "Die Datei „" + unreadable + "“ kann nicht gelesen werden; ob sie die Nummer „R20240501001“ trägt, ist "
          "deshalb nicht zu erkennen. Die Nummer wird nicht zurückgegeben, dieses Dokument behält die Nummer "
          "„R20240517002“."},
         "R20240517002", 1},
    };
    printing::installOutputCommand(savingTo(tmp.file("Ausgang")));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(invoiceFolder()).removeRecursively();
        writeInvoice("1", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517001\n");
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        messages.infos.clear();
        messages.questions.clear();
        messages.all.clear();
        std::unique_ptr<TfrmDoCalculationForm> e;
        switch (k.situation) {
        case TypedNumberWentOut:
            e = open(invoice("5"));
            ASSERT_TRUE(e);
            type(*e, "edtClientMaterialCount1", "1");
            type(*e, "edtClientTopOrderNumber", "R20240517001");
            click(*e, "btnBottomPrintPDF");
            break;
        case NewDocumentDrawnAgain:
            writeInvoice("2", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517002\n");
            writeInvoice("5", "[Data]\nCreateDate=17.05.2024 10:00:00\n");  // as the creation road made it
            e = open(invoice("5", false));  // takes R20240517003
            ASSERT_TRUE(e);
            ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517003");
            QFile::remove(invoiceFolder() + "2.INI");
            click(*e, "btnClientTopOrderNumber");  // R20240517002, the gap
            ASSERT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
            // Another computer's new invoice takes the next number of the day.
            writeInvoice("6", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517003\n");
            break;
        case UnreadableRecord: {
            e = open(invoice("5"));
            ASSERT_TRUE(e);
            click(*e, "btnClientTopOrderNumber");  // R20240517002
            // A file too large to be a record: it cannot be read, so its number is unknown.
            QFile big(unreadable);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(qint64(1) << 30));
            big.close();
            click(*e, "btnClientTopOrderNumber");  // refused
            EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");
            break;
        }
        }
        int locks = 0;
        whenModal([&](QWidget*) {
            setFolderLockHeldHook([&](const QString&, bool held) { locks += held; });
            messages.answers = {ui::mrYes};
            e->reject();
            setFolderLockHeldHook(nullptr);
            if (e->isVisible())
                e->done(0);
        });
        e->runModal();
        ASSERT_FALSE(messages.questions.isEmpty());
        EXPECT_TRUE(messages.questions.last().startsWith(QString::fromUtf8(k.question))) << messages.questions.last().toStdString();
        QStringList told;
        for (const QString& t : messages.all)
            if (!messages.questions.contains(t))
                told << t;
        EXPECT_EQ(told, k.infos) << told.join('|').toStdString();
        EXPECT_EQ(record(invoiceFolder(), "5").readString("TEdit", "OrderNumber", ""), k.stored);
        EXPECT_EQ(locks, k.folderLocksOnLeave);
    }
}

// The share dropped while the editor was open: its record folder vanished (removed, the company's folder
// or "DataBase" renamed away), or the record file itself was deleted. "Ok" writes nothing, makes no folder
// and no record anew, says why and keeps the window open; "Abbruch" after an output asks the not-stored
// question ("Nein": the window stays) instead of counting the document as stored.
TEST_F(EditorOutputTest, ARecordFolderThatVanishedIsNotMadeAgain)
{
    enum Vanished { RecordFolderRemoved, CompanyFolderRenamed, DataBaseRenamed, RecordDeleted };
    struct Case {
        const char* name;
        Vanished vanished;
        bool ok;  // "Ok", else "Abbruch" after a PDF
    };
    const Case cases[] = {
        {"record folder removed, Ok", RecordFolderRemoved, true},
        {"record folder removed, Abbruch", RecordFolderRemoved, false},
        {"company's folder renamed away, Ok", CompanyFolderRenamed, true},
        {"company's folder renamed away, Abbruch", CompanyFolderRenamed, false},
        {"DataBase renamed away, Ok", DataBaseRenamed, true},
        {"DataBase renamed away, Abbruch", DataBaseRenamed, false},
        {"record deleted, Ok", RecordDeleted, true},
        {"record deleted, Abbruch", RecordDeleted, false},
    };
    printing::installOutputCommand(savingTo(tmp.file("Ausgang")));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(tmp.file("data/DataBase")).removeRecursively();
        QDir(tmp.file("data/DataBase.weg")).removeRecursively();
        messages.answers.clear();  // "Nein" to the mail about the PDF
        makeDataFolder();
        writeInvoice("5", "[Data]\nCreateDate=01.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240501001\nState=1\n");
        auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        type(*e, "edtClientMaterialCount1", "1");
        if (!k.ok) {
            click(*e, "btnBottomPrintPDF");
            ASSERT_TRUE(tmp.exists("Ausgang.pdf"));
        }
        QString gone;
        switch (k.vanished) {
        case RecordFolderRemoved:
            gone = "data/DataBase/Firma/Invoice";
            ASSERT_TRUE(QDir(tmp.file(gone)).removeRecursively());
            break;
        case CompanyFolderRenamed:
            gone = "data/DataBase/Firma";
            ASSERT_TRUE(QDir().rename(tmp.file(gone), tmp.file("data/DataBase/Firma.weg")));
            break;
        case DataBaseRenamed:
            gone = "data/DataBase";
            ASSERT_TRUE(QDir().rename(tmp.file(gone), tmp.file("data/DataBase.weg")));
            break;
        case RecordDeleted:
            gone = "data/DataBase/Firma/Invoice/5.INI";
            ASSERT_TRUE(QFile::remove(tmp.file(gone)));
            break;
        }
        messages.questions.clear();
        messages.infos.clear();
        messages.answers = {ui::mrYes, ui::mrNo};  // leave without saving: Ja; leave anyway: Nein
        bool stayed = false;
        whenModal([&](QWidget*) {
            click(*e, k.ok ? "btnBottomOK" : "btnBottomCancel");
            stayed = e->isVisible();
            if (stayed)
                e->done(0);
        });
        e->runModal();
        EXPECT_TRUE(stayed);
        EXPECT_FALSE(QFileInfo::exists(tmp.file(gone)));
        EXPECT_FALSE(QFileInfo::exists(tmp.file("data/DataBase/Firma/Invoice/5.INI")));
        // The cause that happened: a record folder gone in its company's folder, the company's folder gone in
        // the data folder (a share that dropped shows the empty folder it was mounted on), the record gone.
        QString why = k.vanished == RecordDeleted
                          ? "Die Datei \"" + invoiceFolder() + "5.INI\" ist nicht mehr vorhanden"
                      : k.vanished == RecordFolderRemoved
                          ? "Der Ordner \"" + invoiceFolder() + "\" ist nicht zu erreichen: " + systemErrorText(ENOENT)
                          : "Im Datenordner \"" + appState().dataPath + "\" fehlt der Ordner der Firma \"Firma\"";
        if (k.ok && k.vanished != RecordDeleted)
            why = "Die Rechnungsdaten konnten nicht gesichert werden! " + why;
        if (k.ok) {
            EXPECT_TRUE(messages.questions.isEmpty()) << messages.questions.join('|').toStdString();
            EXPECT_TRUE(messages.infos.value(0).startsWith(why)) << messages.infos.join('|').toStdString();
        } else {
            EXPECT_EQ(messages.questions.size(), 2) << messages.questions.join('|').toStdString();
            EXPECT_TRUE(messages.questions.value(1).startsWith("Das Dokument mit der Nummer „R20240501001“ wurde als "
                                                         "PDF-Datei erstellt, konnte aber nicht so gespeichert werden, "
                                                         "wie es hinausging. " + why))
                << messages.questions.value(1).toStdString();
        }
    }
}
