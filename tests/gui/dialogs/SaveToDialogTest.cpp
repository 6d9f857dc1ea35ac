/*
 * Tests the export of a StringGrid through the save dialog to the clipboard or to a file, with the
 * columns, separator, enclosing character and line break chosen in its controls. ScriptedMessages
 * catches the dialog's messages: infos for reports, plain for errors. After GO, result() is 1 for
 * a finished export and 2 for a refused or failed one.
 */
#include "gui/dialogs/SaveToForm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
class SaveToDialog : public ::testing::Test {
protected:
    // Two columns and three rows; row 0 holds the headers, and row 2 has quotes inside a cell so
    // that doubling them can be checked.
    SaveToDialog() : grid(2, 3)
    {
        grid.setRowTexts(0, {"Name", "Ort"});
        grid.setRowTexts(1, {"Müller", "Köln"});
        grid.setRowTexts(2, {"Bau \"Nord\"", "Bonn"});
        grid.setColWidth(0, 120);
        grid.setColWidth(1, 80);
        form.setSourceGrid(&grid);
    }
    template <class T> T* child(const char* name) { return form.findChild<T*>(QString::fromLatin1(name)); }
    // Checking one radio button of a group clears the button that was checked before, so each call
    // picks one option.
    void choose(const char* radio) { child<QRadioButton>(radio)->setChecked(true); }

    testsupport::ScriptedMessages messages;
    StringGrid grid;
    TfrmSaveToForm form;
};
} // namespace

TEST_F(SaveToDialog, DefaultChoicesCopyToTheClipboard)
{
    EXPECT_EQ(form.windowTitle(), "Ergebnis speichern...");
    auto* list = child<QListWidget>("clbClientBottomLeftClient");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Ort");
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);

    // Defaults: tab separator, every cell in double quotes with inner quotes doubled, CRLF between
    // lines. The count of 3 lines includes the header row.
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("\"Name\"\t\"Ort\"\r\n\"Müller\"\t\"Köln\"\r\n\"Bau \"\"Nord\"\"\"\t\"Bonn\""));
    EXPECT_EQ(messages.infos, QStringList({"3 Zeilen in die Zwischenablage kopiert!"}));
}

TEST_F(SaveToDialog, ColumnChoiceAndOtherSeparators)
{
    auto* list = child<QListWidget>("clbClientBottomLeftClient");
    list->item(1)->setCheckState(Qt::Unchecked);
    // An unchecked column gets width 0 in the preview, while the others keep their widths.
    EXPECT_EQ(form.preview().colWidth(1), 0);
    EXPECT_EQ(form.preview().colWidth(0), 120);
    choose("btnClientBottomClientClientSeperatorCSV");
    choose("btnClientBottomClientClientAddCharNone");
    choose("btnClientBottomClientClientLineBreakLF");
    form.btnClientBottomClientClientGOClick();
    // The last column is not exported: every line ends with the separator.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Name;\nMüller;\nBau \"Nord\";"));

    list->item(1)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    choose("btnClientBottomClientClientSeperatorFree");
    choose("btnClientBottomClientClientAddCharOther");
    choose("btnClientBottomClientClientLineBreakFree");
    // "#n" stands for the character with code n: "#13#10" gives the CRLF seen below. With only one
    // column left, the separator never appears in the output.
    child<QLineEdit>("edtClientBottomClientClientSeperatorFree")->setText("#124");
    child<QLineEdit>("edtClientBottomClientClientLineBreakFree")->setText("#13#10");
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("!Ort!\r\n!Köln!\r\n!Bonn!"));
}

TEST_F(SaveToDialog, WrongEscapesAndMissingFileNames)
{
    choose("btnClientBottomClientClientSeperatorFree");
    // A '#' without a number is refused before anything is copied, so the clipboard keeps its
    // earlier text.
    child<QLineEdit>("edtClientBottomClientClientSeperatorFree")->setText("#");
    QApplication::clipboard()->setText("vorher");
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(messages.plain, QStringList({"ERROR - # without number found!"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");

    // 300 does not fit in one byte, so it is refused as well.
    child<QLineEdit>("edtClientBottomClientClientSeperatorFree")->setText("#300");
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(messages.plain.last(), "ERROR - number must be a byte!");

    choose("btnClientBottomClientClientSeperatorTAB");
    // Saving to a file with no name is refused with an info message, and the export counts as
    // cancelled.
    choose("btnClientBottomClientClientSaveToFile");
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(messages.infos, QStringList({"Dateiname fehlt! Bitte geben Sie einen gültigen Namen ein!"}));
}

TEST_F(SaveToDialog, WritesTheFileAndReportsAFailure)
{
    testsupport::TempFolder dir;
    choose("btnClientBottomClientClientSaveToFile");
    choose("btnClientBottomClientClientLineBreakLF");
    child<QLineEdit>("edtClientBottomClientClientSaveToFile")->setText(dir.file("export.txt"));
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(dir.read("export.txt"),
              QString::fromUtf8("\"Name\"\t\"Ort\"\n\"Müller\"\t\"Köln\"\n\"Bau \"\"Nord\"\"\"\t\"Bonn\"").toUtf8());
    EXPECT_EQ(messages.infos.last(), "3 Zeilen in die Datei geschrieben!");

    // A folder where the file should go: a clear message, the window closes as cancelled.
    child<QLineEdit>("edtClientBottomClientClientSaveToFile")->setText(dir.path());
    form.btnClientBottomClientClientGOClick();
    EXPECT_EQ(form.result(), 2);
    ASSERT_EQ(messages.plain.size(), 1);
    EXPECT_TRUE(messages.plain[0].contains("kann nicht geschrieben werden")) << messages.plain[0].toStdString();
}
