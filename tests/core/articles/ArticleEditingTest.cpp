#include "core/articles/ArticleEditing.h"
#include "core/articles/ArticleStore.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "support/StoreFixture.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ArticleGrossPrice, NetAndVatGiveTheGrossPrice)
{
    struct Case {
        const char* net;
        const char* vat;
        const char* shownNet;
        const char* gross;
    };
    const Case cases[] = {
        {"10", "19", "10,00", "11,90"},
        {"10", "", "10,00", "10,00"},       // no VAT: gross = net
        {"abc", "19", "abc", "0,00"},       // no number: kept, counts 0
        {"7,5", "19", "7,50", "8,93"},      // 8,925 rounded as a person would
        {"1.234,5", "7", "1234,50", "1320,92"},
        {"12.5", "19", "12.5", "0,00"},     // "." is no decimal separator
        {"", "19", "", "0,00"},
    };
    for (const auto& c : cases) {
        const GrossPrice g = grossPriceOnLeave(QString::fromUtf8(c.net), QString::fromUtf8(c.vat));
        EXPECT_EQ(g.net, QString::fromUtf8(c.shownNet)) << c.net;
        EXPECT_EQ(g.gross, QString::fromUtf8(c.gross)) << c.net;
    }
}

TEST(ArticlePicker, FilterIgnoresLetterCaseAndNeverAddsARow)
{
    StringGrid g;
    applyLayoutTitles(g, RecordKind::Article);
    g.setRowCount(4);
    g.setRowTexts(1, {"SCHRAUBE M8", "0,10", "19", "0,12", "", "", "1"});
    g.setRowTexts(2, {"Dübel", "0,05", "19", "0,06", "Größe 6", "", "2"});
    g.setRowTexts(3, {"Holzbrett", "8,00", "19", "9,52", "", "", "3"});

    EXPECT_EQ(FilterArticlePickerRows(g, "schraube"), 1);
    EXPECT_FALSE(g.isRowHidden(1));
    EXPECT_TRUE(g.isRowHidden(2));
    EXPECT_TRUE(g.isRowHidden(3));

    EXPECT_EQ(FilterArticlePickerRows(g, "GRÖSSE"), 3);  // "ß" is no "SS": nothing matches, last row
    EXPECT_EQ(FilterArticlePickerRows(g, "größe"), 2);   // the remark column counts too
    // Nothing matches: every row hidden, the last row current, no row added.
    EXPECT_EQ(FilterArticlePickerRows(g, "xyz"), 3);
    EXPECT_EQ(g.rowCount(), 4);
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(g.isRowHidden(r));
    // OK must not hand over the hidden row's article.
    EXPECT_FALSE(selectedArticle(g).has_value());

    EXPECT_EQ(FilterArticlePickerRows(g, ""), 1);
    for (int r = 1; r < 4; ++r)
        EXPECT_FALSE(g.isRowHidden(r));
}

TEST(ArticlePicker, CopyTakesRowsCellsAndWidthsAndChoiceGivesTheRawCells)
{
    StringGrid main;
    applyLayoutTitles(main, RecordKind::Article);
    main.setRowCount(3);
    main.setRowTexts(1, {"Kabel<#13><#10>NYM 3x1,5", "1,20", "19", "1,43", "", "01.02.2024 08:00:00", "4"});
    main.setRowTexts(2, {"Dose", "0,80", "19", "0,95", "", "", "5"});
    main.setColWidth(0, 211);
    main.setRowHeight(2, 0);

    StringGrid picker;
    applyLayoutTitles(picker, RecordKind::Article);
    CopyArticleList(main, picker);
    ASSERT_EQ(picker.rowCount(), 3);
    EXPECT_EQ(picker.rowTexts(0), main.rowTexts(0));
    EXPECT_EQ(picker.rowTexts(2), main.rowTexts(2));
    EXPECT_EQ(picker.colWidth(0), 211);
    EXPECT_FALSE(picker.isRowHidden(2));

    picker.setCurrentRow(1);
    const auto a = selectedArticle(picker);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->name, "Kabel<#13><#10>NYM 3x1,5");
    EXPECT_EQ(a->price, "1,20");
    EXPECT_EQ(a->text(), "Kabel\r\nNYM 3x1,5");

    // An empty list hands over nothing.
    StringGrid empty;
    applyLayoutTitles(empty, RecordKind::Article);
    empty.setCurrentRow(1);
    EXPECT_FALSE(selectedArticle(empty).has_value());
}

namespace {

// The article folder of the company "Firma" in a temporary data folder.
class ArticleStoreTest : public StoreFixture {
protected:
    ArticleStoreTest()
    {
        applyLayoutTitles(grid, RecordKind::Article);
        tmp.write("data/DataBase/Firma/Article/.keep", "");
    }
    QString folder() const { return currentRecordFolder(RecordKind::Article); }
    void read(StringGrid& g)
    {
        QDateTime since;
        QString worker;
        ASSERT_TRUE(ReadAllArticleData(folder(), g, computer, since, worker));
    }
    // The panel's values after typing a name and a net price and leaving the net field.
    QStringList typed(const StringGrid& g, const QString& name, const QString& net)
    {
        QStringList v = articleRowValues(g, g.currentRow());
        v[ColArticleName] = name;
        const GrossPrice p = grossPriceOnLeave(net, v[ColArticleUST]);
        v[ColArticleNetto] = p.net;
        v[ColArticleBrutto] = p.gross;
        return v;
    }

    testsupport::FakeProgress progress;
    StringGrid grid;
    FolderArticleStore store{[this] { return folder(); }};
    ArticleEditor editor{grid, store};
};

const QByteArray kScrew = "[Data]\r\nName=Schraube<#13><#10>verzinkt\r\nNetto=0,10\r\nUST=19\r\nBrutto=0,12\r\n"
                          "Remark=\r\nLastChanged=01.02.2024 08:00:00\r\n";

} // namespace

TEST_F(ArticleStoreTest, SavingWritesOnlyAChangedRowWithItsKeysInOrder)
{
    tmp.write("data/DataBase/Firma/Article/3.INI", kScrew);
    read(grid);
    grid.setCurrentRow(1);
    QStringList v = articleRowValues(grid, 1);
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Unchanged);
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Article/3.INI"), kScrew);

    // VAT stays as typed; the net and gross texts as the leave made them.
    v = typed(grid, "Schraube<#13><#10>verzinkt", "0,2");
    ASSERT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Article/3.INI"),
              QByteArray("[Data]\r\nName=Schraube<#13><#10>verzinkt\r\nNetto=0,20\r\nUST=19\r\nBrutto=0,24\r\n"
                         "Remark=\r\nLastChanged=17.05.2024 10:00:00\r\n"));
    EXPECT_EQ(grid.cell(ColArticleLastChanged, 1), "17.05.2024 10:00:00");
    EXPECT_EQ(grid.cell(ColArticleBrutto, 1), "0,24");
}

TEST_F(ArticleStoreTest, NewArticleIdIsRaisedPastAFileTheOtherListWrote)
{
    tmp.write("data/DataBase/Firma/Article/1.INI", kScrew);
    read(grid);
    StringGrid other;  // the picker's copy, numbering alike
    applyLayoutTitles(other, RecordKind::Article);
    read(other);
    ArticleEditor otherEditor(other, store);

    grid.setCurrentRow(1);
    editor.insertTabRow();
    other.setCurrentRow(1);
    ASSERT_TRUE(otherEditor.insertPickerRow());
    EXPECT_EQ(grid.cell(ColArticleId, 2), "2");
    EXPECT_EQ(other.cell(ColArticleId, 2), "2");

    QStringList v = typed(other, "Dübel", "0,05");
    ASSERT_EQ(otherEditor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    v = typed(grid, "Holzbrett", "8");
    ASSERT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    // The second new article goes to 3: the first one is kept.
    EXPECT_EQ(grid.cell(ColArticleId, 2), "3");
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/2.INI").contains("Name=Dübel"));
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/3.INI").contains("Name=Holzbrett"));
    // Later saves of that row write its own file.
    v = typed(grid, "Holzbrett 2 m", "8");
    ASSERT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/3.INI").contains("Name=Holzbrett 2 m"));
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/2.INI").contains("Name=Dübel"));
}

TEST_F(ArticleStoreTest, NewArticleThatMeetsTheFolderLockGoesAndIsWrittenLaterUnderAFreeId)
{
    tmp.write("data/DataBase/Firma/Article/1.INI", kScrew);
    read(grid);
    grid.setCurrentRow(1);
    editor.insertTabRow();
    ASSERT_EQ(grid.cell(ColArticleId, 2), "2");
    // Another computer holds the folder: nothing is written, and the row, never stored, goes again; the
    // user reads so and who holds the folder, in one window.
    tmp.write("data/DataBase/Firma/Article/BLOCKED.TXT", lockText("ANDERER", clock.now()));
    QStringList v = typed(grid, "Dübel", "0,05");
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::NotCreated);
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Article/2.INI"));
    EXPECT_FALSE(editor.isNewRecord("2"));
    EXPECT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(messages.all.size(), 1);
    EXPECT_TRUE(messages.all[0].startsWith("Der neue Artikel wurde nicht angelegt. Die Eingaben sind nicht gespeichert. "
                                           "Der Rechner \"ANDERER\" blockiert den Ordner"))
        << messages.all[0].toStdString();
    // Meanwhile that computer stored article 2; a new article typed again is written as 3.
    tmp.write("data/DataBase/Firma/Article/2.INI", "[Data]\r\nName=Fremd\r\n");
    QFile::remove(folder() + "BLOCKED.TXT");
    editor.insertTabRow();
    v = typed(grid, "Dübel", "0,05");
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_EQ(grid.cell(ColArticleId, 2), "3");
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Article/2.INI"), QByteArray("[Data]\r\nName=Fremd\r\n"));
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/3.INI").contains("Name=Dübel\r\n"));
    EXPECT_FALSE(tmp.exists("data/DataBase/Firma/Article/BLOCKED.TXT"));
}

TEST_F(ArticleStoreTest, FirstSaveOfAnEmptyListIsRecordOneAndAnInsertTakesTheEmptyRowAgain)
{
    read(grid);
    grid.setCurrentRow(1);
    // The empty row is taken again, with an id.
    editor.insertTabRow();
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(ColArticleId, 1), "1");
    QStringList v = typed(grid, "Silikon", "4,5");
    ASSERT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/1.INI").contains("Netto=4,50\r\n"));

    // The picker's insert on an empty current row adds nothing.
    StringGrid picker;
    applyLayoutTitles(picker, RecordKind::Article);
    picker.setCurrentRow(1);
    ArticleEditor pickerEditor(picker, store);
    EXPECT_FALSE(pickerEditor.insertPickerRow());
    EXPECT_EQ(picker.rowCount(), 2);
}

TEST_F(ArticleStoreTest, RowOneOfAListThatWasNotReadNeverOverwritesRecordOne)
{
    // The list could not be read (its grid is still empty), but record 1 exists.
    tmp.write("data/DataBase/Firma/Article/1.INI", kScrew);
    grid.setCurrentRow(1);
    QStringList v = typed(grid, "Dübel", "0,05");
    ASSERT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_EQ(grid.cell(ColArticleId, 1), "2");
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Article/1.INI"), kScrew);
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/2.INI").contains("Name=Dübel\r\n"));
}

TEST_F(ArticleStoreTest, SaveOnARowWithoutIdIsRefused)
{
    read(grid);
    grid.setRowCount(3);
    grid.setCurrentRow(2);
    QStringList v = typed(grid, "Leim", "3");
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::NoId);
    EXPECT_EQ(messages.infos, QStringList{"Interner Fehler - Keine ID gefunden!!"});
    EXPECT_TRUE(grid.cell(ColArticleName, 2).isEmpty());
}

TEST_F(ArticleStoreTest, FolderLockedSaveKeepsTheRowAndWritesAgainLater)
{
    tmp.write("data/DataBase/Firma/Article/3.INI", kScrew);
    read(grid);
    grid.setCurrentRow(1);
    tmp.write("data/DataBase/Firma/Article/BLOCKED.TXT", "[Worker]\r\nWorker=ANDERER\r\nBlocked=45429,4\r\n");
    QStringList v = typed(grid, "Schraube", "0,1");
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::NotSaved);
    EXPECT_EQ(grid.cell(ColArticleName, 1), "Schraube");
    EXPECT_EQ(tmp.read("data/DataBase/Firma/Article/3.INI"), kScrew);
    ASSERT_FALSE(messages.all.isEmpty());

    QFile::remove(folder() + "BLOCKED.TXT");
    v = articleRowValues(grid, 1);  // nothing differs from the row any more
    EXPECT_EQ(editor.saveOnLeave(v), ArticleEditor::SaveResult::Saved);
    EXPECT_TRUE(tmp.read("data/DataBase/Firma/Article/3.INI").contains("Name=Schraube\r\n"));
}

TEST_F(ArticleStoreTest, DeleteAsksAndHonoursTheFilterOfTheTab)
{
    tmp.write("data/DataBase/Firma/Article/3.INI", kScrew);
    tmp.write("data/DataBase/Firma/Article/4.INI", "[Data]\r\nName=Dübel\r\n");
    read(grid);
    grid.setCurrentRow(1);
    const QString id = grid.cell(ColArticleId, 1);

    // "Nein": nothing happens.
    EXPECT_EQ(editor.deleteCurrent(false), ArticleEditor::DeleteResult::Nothing);
    EXPECT_EQ(messages.questions, QStringList{"Soll der Artikel wirklich gelöscht werden?"});
    // A row hidden by the filter: the tab does nothing, the picker deletes it.
    grid.setRowHeight(1, 0);
    messages.answers = {6};
    EXPECT_EQ(editor.deleteCurrent(false), ArticleEditor::DeleteResult::Nothing);
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(editor.deleteCurrent(true), ArticleEditor::DeleteResult::Deleted);
    EXPECT_FALSE(QFile::exists(folder() + id + ".INI"));
    EXPECT_EQ(grid.rowCount(), 2);

    // The last row: row 1 is emptied.
    grid.setCurrentRow(1);
    messages.answers = {6};
    EXPECT_EQ(editor.deleteCurrent(false), ArticleEditor::DeleteResult::Deleted);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.cell(ColArticleId, 1).isEmpty());
    EXPECT_EQ(editor.deleteCurrent(false), ArticleEditor::DeleteResult::Nothing);  // no id
}
