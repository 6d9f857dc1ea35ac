/*
 * Tests that check the program's dialog set-up. The first test checks that Qt's own edit menu
 * shows German texts once installQtTranslations has run. The second test works in two phases.
 * While the object from installCommonDialogs lives, the progress, string input, question and busy
 * ports reach the shared windows and the wait cursor. After it is destroyed, the form getter
 * returns null and string input returns false.
 */
#include "core/common/Language.h"
#include "support/ModalTestHelpers.h"
#include "gui/dialogs/CommonDialogs.h"
#include "gui/dialogs/GetAStringForm.h"
#include "gui/dialogs/ProgressForm.h"
#include "gui/dialogs/SaveToForm.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

TEST(CommonDialogs, QtsOwnTextsAreGermanWhateverTheLocale)
{
    // The right-click menu of an edit, as the user meets it first.
    ASSERT_TRUE(installQtTranslations());
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    // The '&' accelerator marks are removed so that a text such as "&Einfügen" matches as a whole
    // word.
    const QString all = texts.join('|').remove('&');
    EXPECT_TRUE(all.contains(QString::fromUtf8("Rückgängig"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("Einfügen"))) << all.toStdString();
    // The German texts could sit next to English ones, so the test also checks that the English
    // "Paste" is gone.
    EXPECT_FALSE(all.contains("Paste")) << all.toStdString();
}

TEST(CommonDialogs, InstallsTheWindowsBehindThePorts)
{
    {
        // The scope of dialogs is what keeps the shared windows installed; when it is destroyed at
        // the closing brace, the empty defaults checked below come back.
        auto dialogs = installCommonDialogs();
        ASSERT_NE(frmGetAStringForm(), nullptr);
        ASSERT_NE(frmProgressForm(), nullptr);
        ASSERT_NE(frmSaveToForm(), nullptr);
        EXPECT_FALSE(frmSaveToForm()->isVisible());

        // Progress reaches the one shared window.
        ui::progress().start("Lese Kunden...", 2, true);
        EXPECT_TRUE(frmProgressForm()->IsActive());
        {
            // The guard is destroyed straight away, and that alone ends the progress that start
            // began.
            ui::ProgressGuard guard;
        }
        EXPECT_FALSE(frmProgressForm()->IsActive());

        // String input runs the shared window, which keeps what the last use left in it.
        whenModal([](QWidget* w) {
            EXPECT_EQ(w, frmGetAStringForm());
            w->findChild<QLineEdit*>("edtString")->setText("Meier-Bau");
            w->findChild<QPushButton*>("btnBottomOK")->click();
        });
        QString entered;
        // The allowed characters include '-', so "Meier-Bau" passes the filter whole and comes
        // back in entered.
        EXPECT_TRUE(ui::stringInput().execute("Eine neue Firma", "Die neue Firma:", "", 32,
                                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-", false, entered));
        EXPECT_EQ(entered, "Meier-Bau");

        // Questions go to the program's message window.
        whenModal([](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Frage");
            w->findChild<QPushButton*>("btnYes")->click();
        });
        EXPECT_TRUE(ui::messages().ask("Weiter?"));

        ui::busy().setBusy(true);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ui::busy().setBusy(false);
        // A null override cursor after setBusy(false) shows that the one cursor setBusy(true)
        // pushed was removed again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Afterwards the silent defaults are back.
    EXPECT_EQ(frmGetAStringForm(), nullptr);
    QString entered;
    // Without the installed windows, string input fails and the dialog is never shown.
    EXPECT_FALSE(ui::stringInput().execute("c", "l", "", 5, "x", false, entered));
}
