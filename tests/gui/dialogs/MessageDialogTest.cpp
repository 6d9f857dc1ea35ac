#include "support/ModalTestHelpers.h"
#include "core/common/AppState.h"
#include "core/dialogs/MessageLogic.h"
#include "core/documents/DocumentRecord.h"
#include "gui/dialogs/MyMessageDLGForm.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
void clickButton(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
} // namespace

TEST(MessageDialog, QuestionResults)
{
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Frage");
        clickButton(w, "btnYes");
    });
    EXPECT_EQ(MyMessageDlg("Wirklich löschen?", ui::mtConfirmation, ui::mbYes | ui::mbNo), 6);

    whenModal([](QWidget* w) { clickButton(w, "btnNo"); });
    EXPECT_EQ(MyMessageDlg("Wirklich löschen?", ui::mtConfirmation, ui::mbYes | ui::mbNo), 7);

    // The close box.
    whenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(MyMessageDlg("Wirklich löschen?", ui::mtConfirmation, ui::mbYes | ui::mbNo), 2);

    // Escape answers a question with "Nein".
    whenModal([](QWidget* w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
    });
    EXPECT_EQ(MyMessageDlg("Wirklich löschen?", ui::mtConfirmation, ui::mbYes | ui::mbNo), 7);

    // The port's question counts only "Ja".
    MessageDialogPort port;
    whenModal([](QWidget* w) { clickButton(w, "btnYes"); });
    EXPECT_TRUE(port.ask("Weiter?"));
    whenModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(port.ask("Weiter?"));

    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Information");
        EXPECT_EQ(w->findChildren<QPushButton*>().size(), 1);
        clickButton(w, "btnOK");
    });
    EXPECT_EQ(MyShowMessage("Gespeichert."), 1);
}

// Return answers with the default button: "Ja" for a question, "Nein" for a question whose "Ja" drops work
// (the port's askDefaultNo), whose "Nein" also has the focus.
TEST(MessageDialog, ReturnTakesTheDefaultButton)
{
    const auto pressReturn = [](QWidget* w) {
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &ret);
    };
    whenModal(pressReturn);
    EXPECT_EQ(MyMessageDlg("Weiter?", ui::mtConfirmation, ui::mbYes | ui::mbNo), ui::mrYes);

    MessageDialogPort port;
    QString focused;
    whenModal([&](QWidget* w) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        pressReturn(w);
    });
    EXPECT_FALSE(port.askDefaultNo("Sollen Ihre Eingaben die des anderen Rechners ersetzen?"));
    EXPECT_EQ(focused, "btnNo");
    whenModal([](QWidget* w) { clickButton(w, "btnYes"); });
    EXPECT_TRUE(port.askDefaultNo("Sollen Ihre Eingaben die des anderen Rechners ersetzen?"));
}

TEST(MessageDialog, CaptionsAndIcons)
{
    struct Case {
        ui::MsgKind kind;
        const char* caption;
        bool icon;
    };
    const Case cases[] = {{ui::mtWarning, "Warnung!", true},
                          {ui::mtError, "Fehler!", true},
                          {ui::mtInformation, "Information", true},
                          {ui::mtConfirmation, "Frage", true},
                          {ui::mtCustom, "", false}};
    for (const Case& c : cases) {
        whenModal([&c](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
            auto* image = w->findChild<QLabel*>("Image");
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(!image->pixmap().isNull(), c.icon) << c.caption;
            EXPECT_EQ(w->findChild<QPlainTextEdit*>("Memo")->toPlainText(), "Text\nzweite Zeile");
            clickButton(w, "btnOK");
        });
        EXPECT_EQ(MyMessageDlg("Text\nzweite Zeile", c.kind, ui::mbOK), 1);
    }
}

TEST(MessageDialog, ButtonsStandInTheirOrderAndShareTheWidth)
{
    TfrmMyMessageDLGForm form;
    form.prepare("Frage", "x", ui::mtConfirmation,
                 ui::mbAll | ui::mbIgnore | ui::mbRetry | ui::mbAbort | ui::mbHelp | ui::mbCancel | ui::mbOK | ui::mbNo
                     | ui::mbYes,
                 false, true);
    QStringList names;
    int lastX = -1;
    for (QAbstractButton* b : form.buttons()) {
        names << b->objectName();
        EXPECT_GT(b->x(), lastX);
        lastX = b->x();
    }
    EXPECT_EQ(names, QStringList({"btnYes", "btnNo", "btnOK", "btnCancel", "btnHelp", "btnAbort", "btnRetry",
                                  "btnIgnore", "btnAll"}));
    EXPECT_EQ(form.buttons()[3]->text(), "Abbruch");
    EXPECT_EQ(form.buttons()[5]->text(), "Abbruch");

    // Two buttons and the check box: four shares, the box twice as wide as a button.
    form.prepare("Information", "x", ui::mtInformation, ui::mbYes | ui::mbNo, true, false);
    // The shares come from the width inside the panel's sunken frame.
    const QFrame* pnlBottom = form.findChild<QFrame*>("pnlBottom");
    const int bottom = pnlBottom->contentsRect().width();
    ASSERT_LT(bottom, pnlBottom->width());
    const int w = bottom / 4 - 8;
    ASSERT_EQ(form.buttons().size(), 2u);
    EXPECT_EQ(form.buttons()[0]->geometry(), QRect(4, 4, w, 30));
    EXPECT_EQ(form.buttons()[1]->geometry(), QRect(4 + w + 8, 4, w, 30));
    ASSERT_NE(form.checkBox(), nullptr);
    EXPECT_EQ(form.checkBox()->geometry(), QRect(4 + 2 * (w + 8), 4, 2 * w, 30));
    EXPECT_EQ(form.checkBox()->text(), "Frage/Hinweis erneut anzeigen?");
    EXPECT_FALSE(form.checkBox()->isChecked());

    // The help button does not close the window.
    whenModal([](QWidget* w) {
        clickButton(w, "btnHelp");
        EXPECT_TRUE(w->isVisible());
        clickButton(w, "btnRetry");
    });
    EXPECT_EQ(MyMessageDlg("x", ui::mtError, ui::mbHelp | ui::mbRetry), 4);
}

TEST(MessageDialog, GrowsWithTheText)
{
    TfrmMyMessageDLGForm form;
    auto* memo = form.findChild<QPlainTextEdit*>("Memo");
    form.prepare("Information", "Eine Zeile.", ui::mtInformation, ui::mbOK, false, true);
    form.show();
    form.growToText();
    EXPECT_EQ(form.height(), 144);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Eight lines need more room: the window grows by steps of 19 and the text fits.
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("Zeile %1").arg(i);
    form.prepare("Information", eight.join('\n'), ui::mtInformation, ui::mbOK, false, true);
    form.growToText();
    EXPECT_GT(form.height(), 144);
    EXPECT_LT(form.height(), 450);
    EXPECT_EQ((form.height() - 144) % 19, 0);
    EXPECT_EQ(form.memoLineCount(), 8);
    EXPECT_GE(form.textRoom(), form.textHeight());
    EXPECT_LT(form.textRoom() - 19, form.textHeight());

    // A long text stops at 467 with a scroll bar; a long line wraps and counts as several lines.
    QStringList many;
    for (int i = 1; i <= 60; ++i)
        many << QStringLiteral("Zeile %1").arg(i);
    form.prepare("Information", many.join('\n'), ui::mtInformation, ui::mbOK, false, true);
    form.growToText();
    EXPECT_EQ(form.height(), 467);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    form.prepare("Information", QString(20, QChar(' ')).replace(" ", "Wort Wort Wort Wort Wort "), ui::mtInformation,
                 ui::mbOK, false, true);
    form.growToText();
    EXPECT_GT(form.memoLineCount(), 1);
}

TEST(MessageDialog, ShowAgainChoiceIsStoredAndHonoured)
{
    testsupport::TempFolder dir;
    const QString before = appState().localSysDataPath;
    appState().localSysDataPath = dir.path();
    const QString text = QStringLiteral("Diese Änderung gilt erst für neue Positionen.");

    // Shown with the box ticked; the user clears it.
    whenModal([](QWidget* w) {
        auto* box = w->findChild<QCheckBox*>("cbxShowAgain");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        clickButton(w, "btnOK");
    });
    EXPECT_EQ(MyShowMessageOnce(text, true, false), 1);
    EXPECT_TRUE(dir.read("DEFAULTS.INI").contains("[MessageAgain]\r\n" + MessageKey(text).toUtf8() + "=0"));

    // Switched off: no window (a window here would block the test), result 0.
    EXPECT_EQ(MyShowMessageOnce(text, true, false), 0);

    // Forced: the box starts clear; ticking it switches the message on again.
    whenModal([](QWidget* w) {
        auto* box = w->findChild<QCheckBox*>("cbxShowAgain");
        EXPECT_FALSE(box->isChecked());
        box->setChecked(true);
        w->close();
    });
    EXPECT_EQ(MyShowMessageOnce(text, true, true), 2);
    EXPECT_TRUE(dir.read("DEFAULTS.INI").contains(MessageKey(text).toUtf8() + "=1"));
    appState().localSysDataPath = before;
}

// The questions and messages as the user meets them, the longest of the program's own among them: the
// whole text stands inside the window, the last line with its descenders, no line wider than the
// memo; the window fits a screen of 1024 x 700 (and so one of 1280 x 800: it is not scaled with the
// screen). A text longer than the window may grow scrolls to its last line.
TEST(MessageDialog, EveryTextShowsWhole)
{
    using namespace documents;
    const LeaveOutcome gone{LeaveOutcome::NotStored,
                            QString::fromUtf8("Der Ordner „/mnt/server/Zolmar64/DataBase/Standard/Invoice/“ ist nicht zu "
                                              "erreichen, oder es kann dort nicht geschrieben werden (fehlende "
                                              "Berechtigung, voller Datenträger).")};
    QStringList eight, sixty;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("Zeile %1 mit gjpqy").arg(i);
    for (int i = 1; i <= 60; ++i)
        sixty << QStringLiteral("Rechnung 2024-%1 ist seit mehr als 30 Tagen offen.").arg(i, 4, 10, QLatin1Char('0'));
    const std::pair<const char*, QString> texts[] = {
        {"leave", QString::fromUtf8("Soll der Dialog ohne Speichern verlassen werden?")},
        {"kept invoice", keptDocumentQuestion(DocKind::Invoice, true, false, true, "R20240517001")},
        {"kept second reminder", keptDocumentQuestion(DocKind::SecondReminder, false, true, true, "R20240517001")},
        {"not stored, went out", notStoredQuestion(gone, true, true, true, "R20240517001", "R20240517001", "")},
        {"not stored, number", notStoredQuestion(gone, false, false, false, "", "R20240517004", "R20240517001")},
        {"eight lines", eight.join("\r\n")},
        {"long path", QStringLiteral("Die Datei „/mnt/server/%1/Rechnung.ini“ kann nicht geschrieben werden.")
                          .arg(QString(120, QLatin1Char('x')))},
        {"sixty lines", sixty.join("\r\n")},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        TfrmMyMessageDLGForm form;
        form.prepare("Frage", text, ui::mtConfirmation, ui::mbYes | ui::mbNo, false, true);
        form.show();  // grows to the text as it opens
        QApplication::processEvents();
        auto* memo = form.findChild<QPlainTextEdit*>("Memo");
        ASSERT_NE(memo, nullptr);
        EXPECT_LE(form.frameGeometry().width(), 1024 - 16);
        EXPECT_LE(form.frameGeometry().height(), 700 - 40);
        const bool scrolls = memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        EXPECT_EQ(scrolls, QLatin1String(name) == QLatin1String("sixty lines"));
        // The first line and the last one (as far as the scroll bar goes) lie inside the memo.
        QTextCursor c(memo->document());
        EXPECT_GE(memo->cursorRect(c).top(), 0);
        if (scrolls)
            memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        c.movePosition(QTextCursor::End);
        EXPECT_LE(memo->cursorRect(c).bottom(), memo->viewport()->height() - 1)
            << memo->cursorRect(c).bottom() << " in " << memo->viewport()->height();
        // No line is wider than the memo.
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                EXPECT_LE(b.layout()->lineAt(i).naturalTextWidth(), memo->viewport()->width() - 4.0);
    }
}
