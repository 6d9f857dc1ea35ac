/*
 * Tests the string input form and the port that wraps it. prepare filters the default down to the
 * allowed characters and sets the title and the label. Every later change to the field is filtered
 * again, and the length limit applies to typing but not to a default that is already longer.
 * Execute returns 1 for OK or Enter and 2 for Escape, and a masked entry is cleared from the field
 * afterwards. The port turns this into a bool and writes entered only on OK.
 */
#include "support/ModalTestHelpers.h"
#include "gui/dialogs/GetAStringForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
const QString kDigits = QStringLiteral("0123456789");
const QString kLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kNameChars =
    QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_ !?#") + QChar(8);
} // namespace

TEST(InputDialog, FilterOnEveryChange)
{
    TfrmGetAStringForm form;
    // The letter is dropped from the default: "12a3" with digits only gives "123".
    form.prepare("12a3", "Der gezahlte Betrag", "Gezahlter Betrag:", 10, kDigits, false);
    EXPECT_EQ(form.edit()->text(), "123");
    EXPECT_EQ(form.windowTitle(), "Der gezahlte Betrag");
    EXPECT_EQ(form.findChild<QLabel*>("lblString")->text(), "Gezahlter Betrag:");

    // Pasting "a-b" into a letters-only field leaves "ab" with the caret after the "a".
    form.prepare("", "Eine neue Firma", "Die neue Firma:", 32, kLetters, false);
    form.edit()->insert("a-b");
    EXPECT_EQ(form.edit()->text(), "ab");
    EXPECT_EQ(form.edit()->cursorPosition(), 1);
    // 'ä' is not in kLetters, so the insert leaves the text unchanged.
    form.edit()->insert("ä");
    EXPECT_EQ(form.edit()->text(), "ab");

    // The same default with another allowed set is filtered anew.
    form.prepare("ab", "x", "y", 32, kDigits, false);
    EXPECT_EQ(form.edit()->text(), "");
    // The 'ü' is dropped, while the space and '!' from kNameChars are kept.
    form.prepare("Max Müller!", "x", "y", 32, kNameChars, false);
    EXPECT_EQ(form.edit()->text(), "Max Mller!");
}

TEST(InputDialog, LongDefaultStaysWholeButTypingStopsAtTheLimit)
{
    TfrmGetAStringForm form;
    // A 13-character default stays whole even though the limit is 10.
    form.prepare("1234567890123", "x", "y", 10, kDigits, false);
    EXPECT_EQ(form.edit()->text(), "1234567890123");
    form.edit()->end(false);
    form.edit()->insert("4");
    EXPECT_EQ(form.edit()->text(), "1234567890123");
    form.edit()->backspace();
    form.edit()->backspace();
    // Two backspaces leave 11 characters, still above 10, so the "5" below is refused as well.
    EXPECT_EQ(form.edit()->text(), "12345678901");
    form.edit()->insert("5");
    EXPECT_EQ(form.edit()->text(), "12345678901");

    form.prepare("", "x", "y", 3, kDigits, false);
    form.edit()->insert("12");
    form.edit()->insert("3");
    // The "12" and the "3" fill the three places, so the "4" is refused.
    form.edit()->insert("4");
    EXPECT_EQ(form.edit()->text(), "123");
}

TEST(InputDialog, ResultsAndMaskedEntry)
{
    TfrmGetAStringForm form;
    whenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>("edtString");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Code 42 is '*' in ASCII, which is why the seven letters of "geheim!" show as seven
        // stars.
        EXPECT_TRUE(edit->styleSheet().contains("lineedit-password-character: 42"));
        edit->setText("geheim!");
        EXPECT_EQ(edit->displayText(), "*******");
        w->findChild<QPushButton*>("btnBottomOK")->click();
    });
    EXPECT_EQ(form.Execute("", "Das Passwort für den Zugriff", "Das Passwort:", 32, kNameChars, true), 1);
    EXPECT_EQ(form.EnteredText(), "geheim!");
    EXPECT_EQ(form.edit()->text(), "");  // the password does not stay in the window

    // Escape gives 2.
    whenModal([](QWidget* w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
    });
    EXPECT_EQ(form.Execute("Anna", "Benutzer / Benutzerin", "Der Name:", 32, kNameChars, false), 2);

    // Enter in the field is "Ok"; an unmasked entry stays for the next use.
    whenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>("edtString");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    });
    // Enter takes the unchanged default "Anna" as the result, 1, just like clicking OK.
    EXPECT_EQ(form.Execute("Anna", "Benutzer / Benutzerin", "Der Name:", 32, kNameChars, false), 1);
    EXPECT_EQ(form.EnteredText(), "Anna");
    EXPECT_EQ(form.edit()->text(), "Anna");

    // The port.
    StringInputDialogPort port(&form);
    // Closing the window counts as a cancel: execute returns false and leaves entered as it was.
    whenModal([](QWidget* w) { w->close(); });
    QString entered = "vorher";
    EXPECT_FALSE(port.execute("c", "l", "1", 10, kDigits, false, entered));
    EXPECT_EQ(entered, "vorher");
    whenModal([](QWidget* w) { w->findChild<QPushButton*>("btnBottomOK")->click(); });
    // The allowed set becomes "0123456789,-", so the default "12,50" passes whole and OK returns
    // it.
    EXPECT_TRUE(port.execute("c", "l", "12,50", 10, kDigits + ",-", false, entered));
    EXPECT_EQ(entered, "12,50");
}
