// Pictures of the shared dialogs for a look at their layout. Runs only when
// ZOLMAR_SCREENSHOT_DIR names a folder, best under Xvfb with QT_QPA_PLATFORM=xcb.
#include "core/common/DateUtils.h"
#include "core/common/StringGrid.h"
#include "core/documents/DocumentRecord.h"
#include "core/documents/RecordMerge.h"
#include "core/invoices/InvoiceActions.h"
#include "core/store/CompanyFolder.h"
#include "core/store/FolderTrouble.h"
#include "core/store/LockMessages.h"
#include "gui/widgets/DatePicker.h"
#include "gui/dialogs/GetAStringForm.h"
#include "gui/dialogs/MyMessageDLGForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SaveToForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

namespace {
QString shotDir()
{
    return qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
}

// Ten rounds of event processing with a 20 ms sleep each, about 200 ms in all, so layout, painting
// and short timers are done before a grab.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Shows the widget, waits, saves its own image as name.png in the picture folder, then hides it
// again. A failed save is reported together with the file path.
void shoot(QWidget& w, const QString& name)
{
    w.show();
    settle();
    const QString file = QDir(shotDir()).filePath(name + ".png");
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    w.hide();
}
// The dialog as it stands on the screen (the whole screen, for a look at its size there).
void shootOnScreen(QWidget& w, const QString& name)
{
    w.show();
    settle();
    const QString file = QDir(shotDir()).filePath(name + ".png");
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    // The whole-screen picture is taken only when the widget has a screen, and its save result is
    // not checked.
    if (QScreen* screen = w.screen()) {
        const QString whole = QDir(shotDir()).filePath(name + "_screen.png");
        screen->grabWindow(0).save(whole);
    }
    w.hide();
}
} // namespace

TEST(DialogScreenshots, AllDialogs)
{
    // Without the variable the test is skipped, so normal test runs write no pictures.
    if (shotDir().isEmpty())
        GTEST_SKIP() << "ZOLMAR_SCREENSHOT_DIR not set";
    // mkpath also creates any missing parent folders and does nothing if the folder is already
    // there.
    QDir().mkpath(shotDir());

    {
        TfrmMyMessageDLGForm f;
        f.prepare("Frage", "Soll die Rechnung 2024-0012 wirklich gelöscht werden?", ui::mtConfirmation,
                  ui::mbYes | ui::mbNo, false, true);
        shoot(f, "message_question");
    }
    {
        TfrmMyMessageDLGForm f;
        f.prepare("Information",
                  "Die Änderung des Textes wird erst beim Speichern des Dokuments übernommen.\n"
                  "Bitte prüfen Sie danach die Seitenaufteilung.",
                  ui::mtInformation, ui::mbOK, true, true);
        shoot(f, "message_once");
    }
    {
        // The longest question on leaving a document that went out.
        TfrmMyMessageDLGForm f;
        f.prepare("Frage",
                  documents::keptDocumentQuestion(documents::DocKind::SecondReminder, false, true, true, "R20240517001"),
                  ui::mtConfirmation, ui::mbYes | ui::mbNo, false, true);
        shoot(f, "message_kept_second_reminder");
    }
    {
        // A folder in trouble: the notice of a list read without changes, the question about a missing company
        // folder, a new record not stored, a save not done, an amount that is no amount.
        const QString folder = "/srv/buero/Zolmar64/DataBase/Standard/Customer/";
        // Each entry holds a picture name, its text and whether it is a question. The question
        // flag picks the title, the icon and the buttons in the loop below.
        const struct {
            const char* name;
            QString text;
            bool question;
        } messages[] = {
            {"message_read_without_changes", readWithoutChangesText(folder, {FolderTrouble::Kind::NoWrites, ENOSPC}), false},
            {"message_company_folder_question", companyFolderQuestion("/srv/buero/Zolmar64/", "Standard"), true},
            {"message_customer_not_created",
             "Der neue Kunde wurde nicht angelegt. Die Eingaben sind nicht gespeichert. "
                 + folderTroubleText(folder, {FolderTrouble::Kind::NoWrites, EROFS}),
             false},
            {"message_company_folder_missing",
             folderTroubleText(folder, {FolderTrouble::Kind::CompanyFolderMissing, 0}), false},
            {"message_invalid_amount", invoices::invalidAmountText("12-5"), false},
        };
        for (const auto& m : messages) {
            TfrmMyMessageDLGForm f;
            // For example, the company folder question gets "Frage", mtConfirmation and Yes/No,
            // while the other entries get "Information" with OK only.
            f.prepare(m.question ? "Frage" : "Information", m.text, m.question ? ui::mtConfirmation : ui::mtInformation,
                      m.question ? ui::mbYes | ui::mbNo : ui::mbOK, false, true);
            shoot(f, m.name);
        }
    }
    {
        // After a lift: both changed the same parts ("Nein" the default), and the merge without a collision.
        documents::RecordMerge merge;
        // These three part names are the collided parts that collisionQuestion puts into the
        // question.
        merge.collided = QStringList{"Positionen", "Bemerkung", "Zahlungsziel"};
        merge.lastChanged = "17.05.2024 12:01:00";
        TfrmMyMessageDLGForm f;
        f.prepare("Frage",
                  documents::collisionQuestion(merge, "/srv/daten/DataBase/Firma/Invoice/5.BLK",
                                               "Das Dokument „R20240517001“",
                                               "Sollen Ihre Eingaben in diesen Teilen gespeichert werden?",
                                               "Mit „Nein“ wird nichts gespeichert, und der Dialog bleibt geöffnet."),
                  ui::mtConfirmation, ui::mbYes | ui::mbNo | ui::mbDefaultNo, false, true);
        shootOnScreen(f, "message_merge_collision");
        // The same merge is reused: with no collision left, paid set and another changed part, it
        // gives the text for the merge that went through.
        merge.collided.clear();
        merge.paid = true;
        merge.otherChanged = QStringList{"Anschrift"};
        TfrmMyMessageDLGForm i;
        i.prepare("Information", documents::mergedMessage(merge, "Das Dokument „R20240517001“"), ui::mtInformation,
                  ui::mbOK, false, true);
        shootOnScreen(i, "message_merged");
    }
    {
        // A save refused twice by the folder lock (this computer stood still after its look), as the editor tells it.
        const QString folder = "/srv/daten/DataBase/Firma/Invoice/";
        TfrmMyMessageDLGForm f;
        f.prepare("Information",
                  "Die Datei \"" + folder + "5.INI\" kann nicht geschrieben werden: " + folderLockHeldTooLongText(folder)
                      + " Ihre Änderungen werden deshalb nicht gespeichert. Der Dialog bleibt geöffnet: Sie können das "
                        "Dokument noch drucken oder Ihre Eingaben kopieren.",
                  ui::mtInformation, ui::mbOK, false, true);
        shootOnScreen(f, "message_stalled_write");
        TfrmMyMessageDLGForm p;
        p.prepare("Information",
                  "Die Datei \"" + folder + "5.INI\" kann nicht geschrieben werden: " + folderLockLiftedText(folder),
                  ui::mtInformation, ui::mbOK, false, true);
        shootOnScreen(p, "message_stalled_write_lifted");
    }
    {
        QStringList lines;
        // Forty lines make a message far taller than the others, to see how the dialog handles
        // long text.
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("Rechnung 2024-%1 ist seit mehr als 30 Tagen offen.").arg(i, 4, 10, QLatin1Char('0'));
        TfrmMyMessageDLGForm f;
        f.prepare("Warnung!", lines.join('\n'), ui::mtWarning, ui::mbOK | ui::mbCancel, false, true);
        shoot(f, "message_long");
    }
    {
        TfrmMyMessageDLGForm f;
        f.prepare("Fehler!", "Die Datei \"Rechnung.ini\" kann nicht geschrieben werden.", ui::mtError,
                  ui::mbAbort | ui::mbRetry | ui::mbIgnore, false, true);
        shoot(f, "message_error");
    }
    {
        TfrmGetAStringForm f;
        f.prepare("", "Eine neue Firma", "Die neue Firma:", 32, "abcdefghijklmnopqrstuvwxyz ", false);
        // The text is set after prepare, because prepare fills the field with the default, which
        // is empty here.
        f.edit()->setText("meier bau");
        shoot(f, "input_plain");
        // The same form is prepared again; the last argument true gives the masked field that the
        // next picture shows.
        f.prepare("", "Das Passwort für den Zugriff", "Das Passwort:", 32, "abcdefghijklmnopqrstuvwxyz", true);
        f.edit()->setText("geheim");
        shoot(f, "input_masked");
    }
    {
        TfrmProgressForm f;
        f.Start("Lese alle Rechnungen...", 10, true);
        // The timer handler is called by hand instead of waiting for its timer, before the
        // position is set.
        f.timShowDelayedTimer();
        f.SetPosition(4);
        for (int i = 0; i < 37; ++i)
            f.StepDummy();
        settle();
        // This form is grabbed directly and ended with Close instead of going through shoot.
        const QString file = QDir(shotDir()).filePath("progress.png");
        EXPECT_TRUE(f.grab().save(file));
        f.Close();
    }
    {
        // Four columns and six rows: row 0 holds the headings and rows 1 to 5 the invoices.
        StringGrid g(4, 6);
        g.setRowTexts(0, {"Nummer", "Kunde", "Datum", "Brutto"});
        g.setRowTexts(1, {"2024-0001", "Müller Bau GmbH", "07.03.2024", "1.190,00"});
        g.setRowTexts(2, {"2024-0002", "Schreinerei Köhler", "12.03.2024", "238,00"});
        g.setRowTexts(3, {"2024-0003", "Anna Weiß", "02.04.2024", "59,50"});
        g.setRowTexts(4, {"2024-0004", "Öko Haus e.K.", "17.05.2024", "4.760,00"});
        g.setRowTexts(5, {"2024-0005", "Zimmerei Ulm", "31.05.2024", "833,00"});
        // The customer column gets 180 pixels and the other three get 100.
        for (int c = 0; c < 4; ++c)
            g.setColWidth(c, c == 1 ? 180 : 100);
        TfrmSaveToForm f;
        f.setSourceGrid(&g);
        shoot(f, "save_to");
    }
    {
        QWidget w;
        auto* lay = new QFormLayout(&w);
        auto* choice = new QComboBox;
        choice->addItems(TimeSpanItemTexts());
        choice->setCurrentIndex(tsLastThreeMonths);
        auto* from = new DatePicker;
        auto* to = new DatePicker;
        lay->addRow("Zeitraum:", choice);
        lay->addRow("Von:", from);
        lay->addRow("Bis:", to);
        // Fills both pickers from the choice set just above, the last three months.
        SetTimeSpanDates(from, to, choice);
        shoot(w, "date_pickers");
        w.show();
        settle();
        // The picker is made writable before its popup is opened.
        to->setReadOnly(false);
        to->showPopup();
        settle();
        // The popup is looked up by its object name; if it is missing, the test stops here instead
        // of grabbing a null widget.
        QWidget* popup = to->findChild<QWidget*>("calendarPopup");
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->grab().save(QDir(shotDir()).filePath("date_popup.png")));
        popup->hide();
    }
}
