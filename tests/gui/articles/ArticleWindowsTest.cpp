#include "core/common/AppState.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/users/UserRights.h"
#include "gui/articles/ArticleTabBinding.h"
#include "gui/articles/SelectArticleForm.h"
#include "gui/companies/CompanyActions.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/GridView.h"
#include "support/ModalTestHelpers.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>


namespace {

const QByteArray kScrew = "[Data]\r\nName=SCHRAUBE M8<#13><#10>verzinkt\r\nNetto=0,10\r\nUST=19\r\nBrutto=0,12\r\n"
                          "Remark=\r\nLastChanged=01.02.2024 08:00:00\r\n";
const QByteArray kBoard = "[Data]\r\nName=Holzbrett\r\nNetto=8,00\r\nUST=19\r\nBrutto=9,52\r\nRemark=Fichte\r\n"
                          "LastChanged=02.02.2024 08:00:00\r\n";

// The main window on a fixture data folder with the company "Standard" and two articles; the
// article picker made as at the program's start.
class ArticleWindowsTest : public MainWindowFixture {
protected:
    ArticleWindowsTest()
    {
        tmp.write("data/DataBase/Standard/Article/3.INI", kScrew);
        tmp.write("data/DataBase/Standard/Article/4.INI", kBoard);
        start();
        picker = &createArticlePicker(*form);
        sessionRights() = RightSet::all(true);
    }
    ~ArticleWindowsTest() override { destroyArticlePicker(); }

    void showArticles()
    {
        form->pctTop()->setCurrentWidget(form->findChild<QWidget*>("tshTopArticle"));
        QApplication::processEvents();
    }
    // Selects the row with the id, as a click in the grid does.
    static void select(GridView* view, const QString& id)
    {
        StringGrid& g = *view->grid();
        for (int r = 1; r < g.rowCount(); ++r)
            if (g.cell(ColArticleId, r) == id) {
                view->setCurrentIndex(view->model()->index(r - 1, 0));
                return;
            }
        FAIL() << "no article " << id.toStdString();
    }
    QByteArray file(const QString& id) { return tmp.read("data/DataBase/Standard/Article/" + id + ".INI"); }
    // Runs `act` on the picker once it is up, then Execute; returns what the editor would get.
    std::optional<PickedArticle> pick(std::function<void(QDialog*)> act)
    {
        whenModal([act](QWidget* w) { act(static_cast<QDialog*>(w)); });
        return pickArticle();
    }

    TfrmSelectArticleForm* picker = nullptr;
};

} // namespace

TEST_F(ArticleWindowsTest, TabLeavingNetOrVatFieldComputesTheGrossPriceAndSaves)
{
    showArticles();
    auto* view = find<GridView>("stgTopArticleClientClientClientClient");
    select(view, "4");
    EXPECT_EQ(find<QPlainTextEdit>("memTopArticleClientName")->toPlainText(), "Holzbrett");
    // Leaving unchanged fields writes nothing.
    for (const char* name : {"memTopArticleClientName", "edtTopArticleClientNetto", "edtTopArticleClientUST",
                             "memTopArticleClientRemark", "btnTopArticleClientClientTopRefresh"})
        focus(name);
    EXPECT_EQ(file("4"), kBoard);

    select(view, "4");
    focus("edtTopArticleClientNetto");
    find<QLineEdit>("edtTopArticleClientNetto")->setText("10");
    focus("edtTopArticleClientUST");
    EXPECT_EQ(find<QLineEdit>("edtTopArticleClientNetto")->text(), "10,00");
    EXPECT_EQ(find<QLineEdit>("edtTopArticleClientBrutto")->text(), "11,90");
    EXPECT_EQ(file("4"), QByteArray("[Data]\r\nName=Holzbrett\r\nNetto=10,00\r\nUST=19\r\nBrutto=11,90\r\n"
                                    "Remark=Fichte\r\nLastChanged=17.05.2024 10:30:15\r\n"));

    // An empty VAT field: gross = net; the VAT text is stored as typed.
    find<QLineEdit>("edtTopArticleClientUST")->setText("");
    focus("memTopArticleClientRemark");
    EXPECT_EQ(find<QLineEdit>("edtTopArticleClientBrutto")->text(), "10,00");
    // A net text that is no number is kept and counts 0.
    focus("edtTopArticleClientNetto");
    find<QLineEdit>("edtTopArticleClientNetto")->setText("abc");
    focus("memTopArticleClientName");
    EXPECT_EQ(find<QLineEdit>("edtTopArticleClientBrutto")->text(), "0,00");
    EXPECT_TRUE(file("4").contains("\r\nNetto=abc\r\nUST=\r\nBrutto=0,00\r\n"));
    // ... and named when its field is left, once.
    EXPECT_EQ(messages.all, QStringList{"„abc“ ist keine gültige Zahl."});
    messages.all.clear();

    // One line more in the name: the whole record with the line break escaped.
    auto* memo = find<QPlainTextEdit>("memTopArticleClientName");
    memo->moveCursor(QTextCursor::End);
    memo->textCursor().insertBlock();
    memo->textCursor().insertText("2 m");
    focus("edtTopArticleClientNetto");
    EXPECT_TRUE(file("4").contains("Name=Holzbrett<#13><#10>2 m\r\n"));
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
}

TEST_F(ArticleWindowsTest, TabNamesATypedTextThatIsNoNumberWhenItsFieldIsLeft)
{
    showArticles();
    select(find<GridView>("stgTopArticleClientClientClientClient"), "4");
    struct Case {
        const char* field;
        const char* typed;
        const char* message;  // "" none
        const char* stored;   // the record's Netto, UST and Brutto lines
    };
    const Case cases[] = {
        {"edtTopArticleClientNetto", "12,5x", "„12,5x“ ist keine gültige Zahl.", "Netto=12,5x\r\nUST=19\r\nBrutto=0,00"},
        {"edtTopArticleClientNetto", "12,5", "", "Netto=12,50\r\nUST=19\r\nBrutto=14,88"},
        {"edtTopArticleClientUST", " 19 %", "„19 %“ ist keine gültige Zahl.", "Netto=12,50\r\nUST= 19 %\r\nBrutto=12,50"},
        {"edtTopArticleClientUST", "", "", "Netto=12,50\r\nUST=\r\nBrutto=12,50"},
    };
    for (const Case& c : cases) {
        messages.all.clear();
        focus(c.field);
        find<QLineEdit>(c.field)->setText(QString::fromUtf8(c.typed));
        focus("memTopArticleClientRemark");
        const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(messages.all, expected) << c.typed;
        EXPECT_TRUE(file("4").contains(QByteArray("\r\n") + c.stored + "\r\n")) << c.typed << "\n" << file("4").toStdString();
    }
}

TEST_F(ArticleWindowsTest, TabInsertAndDeleteFollowTheRights)
{
    showArticles();
    auto* view = find<GridView>("stgTopArticleClientClientClientClient");
    auto* insert = find<QPushButton>("btnTopArticleClientClientTopInsert");
    auto* del = find<QPushButton>("btnTopArticleClientClientTopDelete");
    StringGrid& g = form->grid(List::Article);
    ASSERT_EQ(g.rowCount(), 3);

    // Without the rights nothing happens, also when the handlers are reached another way.
    sessionRights().set(Right::ArticleCreate, false);
    sessionRights().set(Right::ArticleDelete, false);
    ArticleTabBinding* binding = articleTabBinding(*form);
    ASSERT_NE(binding, nullptr);
    binding->btnTopArticleClientClientTopInsertClick(insert);
    find<QLineEdit>("edtTopArticleClientFilter")->setText("gibt es nicht");  // no match: would insert
    select(view, "3");
    messages.answers = {ui::mrYes};
    binding->btnTopArticleClientClientTopDeleteClick();
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_TRUE(messages.questions.isEmpty());
    find<QLineEdit>("edtTopArticleClientFilter")->clear();

    sessionRights() = RightSet::all(true);
    // A filter that shows nothing makes a new article row (empty, not counted, no file yet).
    find<QLineEdit>("edtTopArticleClientFilter")->setText("gibt es nicht");
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.cell(ColArticleId, 3), "5");
    EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Article/5.INI"));
    find<QLineEdit>("edtTopArticleClientFilter")->clear();
    // The insert button takes that empty row again.
    insert->click();
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.currentRow(), 3);
    EXPECT_EQ(g.cell(ColArticleId, 3), "5");
    EXPECT_EQ(QApplication::focusWidget(), find("memTopArticleClientName"));
    find<QPlainTextEdit>("memTopArticleClientName")->setPlainText("Dübel");
    focus("edtTopArticleClientNetto");
    EXPECT_TRUE(file("5").contains("Name=Dübel\r\n"));

    select(view, "3");
    messages.answers = {ui::mrYes};
    del->click();
    EXPECT_EQ(messages.questions, QStringList{"Soll der Artikel wirklich gelöscht werden?"});
    EXPECT_FALSE(tmp.exists("data/DataBase/Standard/Article/3.INI"));
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(form->findChild<QWidget*>("tshTopArticle")->parentWidget()->parentWidget()->objectName(), "pctTop");
    EXPECT_EQ(form->pctTop()->tabText(form->pctTop()->indexOf(form->findChild<QWidget*>("tshTopArticle"))),
              "2 Artikel");
}

TEST_F(ArticleWindowsTest, PickerCopiesTheMainListOnceAndHandsOverTheChosenArticle)
{
    showArticles();
    // The main list was loaded; the first pick reads it again and copies it with its widths.
    tmp.write("data/DataBase/Standard/Article/9.INI", "[Data]\r\nName=Silikon\r\nNetto=4,50\r\n");
    form->grid(List::Article).setColWidth(0, 233);
    const auto chosen = pick([](QDialog* w) {
        auto* view = w->findChild<GridView*>("stgTopArticleClientClientClientClient");
        select(view, "3");
        view->doubleClicked(view->currentIndex());
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, "SCHRAUBE M8<#13><#10>verzinkt");
    EXPECT_EQ(chosen->price, "0,10");
    EXPECT_EQ(chosen->text(), "SCHRAUBE M8\r\nverzinkt");
    EXPECT_EQ(picker->grid().rowCount(), 4);
    EXPECT_EQ(picker->grid().colWidth(0), form->grid(List::Article).colWidth(0));
    EXPECT_EQ(form->grid(List::Article).rowCount(), 4);  // the main list was read again

    // An article written after the copy shows only after the picker's refresh.
    tmp.write("data/DataBase/Standard/Article/10.INI", "[Data]\r\nName=Acryl\r\nNetto=3,00\r\n");
    EXPECT_FALSE(pick([](QDialog* w) { w->reject(); }).has_value());  // closed without OK
    EXPECT_EQ(picker->grid().rowCount(), 4);
    const auto acryl = pick([](QDialog* w) {
        w->findChild<QPushButton*>("btnTopArticleClientClientTopRefresh")->click();
        // A lower-case filter finds the upper-case name; OK takes the first shown row.
        w->findChild<QLineEdit*>("edtTopArticleClientFilter")->setText("acr");
        w->findChild<QPushButton*>("btnTopArticleClientClientTopOK")->click();
    });
    ASSERT_TRUE(acryl.has_value());
    EXPECT_EQ(acryl->name, "Acryl");
    EXPECT_EQ(picker->grid().rowCount(), 5);
    EXPECT_EQ(form->grid(List::Article).rowCount(), 4);  // the main list keeps its rows

    // A filter that matches nothing hides every row, adds none, and OK hands over nothing.
    EXPECT_FALSE(pick([](QDialog* w) {
                     w->findChild<QLineEdit*>("edtTopArticleClientFilter")->setText("xyz");
                     w->findChild<QPushButton*>("btnTopArticleClientClientTopOK")->click();
                 }).has_value());
    EXPECT_EQ(picker->grid().rowCount(), 5);

    // A company switch empties the picker: the next use copies again.
    form->findChild<CompanyActions*>()->companyChanged();
    EXPECT_EQ(picker->grid().rowCount(), 2);
}

TEST_F(ArticleWindowsTest, PickerAppliesTheArticleRightsAndKeepsATypedFieldWhenAButtonIsPressed)
{
    sessionRights().set(Right::ArticleCreate, false);
    sessionRights().set(Right::ArticleDelete, false);
    bool checked = false;
    pick([&](QDialog* w) {
        EXPECT_FALSE(w->findChild<QPushButton*>("btnTopArticleClientClientTopInsert")->isEnabled());
        EXPECT_FALSE(w->findChild<QPushButton*>("btnTopArticleClientClientTopDelete")->isEnabled());
        EXPECT_FALSE(w->findChild<QLineEdit*>("edtTopArticleClientNetto")->isEnabled());
        EXPECT_FALSE(w->findChild<QPlainTextEdit*>("memTopArticleClientName")->isEnabled());
        EXPECT_TRUE(w->findChild<QPushButton*>("btnTopArticleClientClientTopOK")->isEnabled());
        checked = true;
        w->reject();
    });
    EXPECT_TRUE(checked);

    sessionRights() = RightSet::all(true);
    pick([&](QDialog* w) {
        EXPECT_TRUE(w->findChild<QPushButton*>("btnTopArticleClientClientTopInsert")->isEnabled());
        EXPECT_TRUE(w->findChild<QLineEdit*>("edtTopArticleClientNetto")->isEnabled());
        select(w->findChild<GridView*>("stgTopArticleClientClientClientClient"), "4");
        // A price typed and then a list button (which takes no focus): the price is saved first.
        auto* net = w->findChild<QLineEdit*>("edtTopArticleClientNetto");
        net->setFocus();
        QApplication::processEvents();
        net->setText("9");
        w->findChild<QPushButton*>("btnTopArticleClientClientTopFirst")->click();
        // Insert appends a row with the next id; the new article is written into the folder.
        w->findChild<QPushButton*>("btnTopArticleClientClientTopInsert")->click();
        w->findChild<QPlainTextEdit*>("memTopArticleClientName")->setPlainText("Leim");
        w->findChild<QPushButton*>("btnTopArticleClientClientTopOK")->click();
    });
    EXPECT_TRUE(file("4").contains("\r\nNetto=9,00\r\nUST=19\r\nBrutto=10,71\r\n"));
    EXPECT_TRUE(file("5").contains("Name=Leim\r\n"));
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
}

// Pictures of the articles tab and the picker with data (written when ZOLMAR_SCREENSHOT_DIR is set,
// best under Xvfb with QT_QPA_PLATFORM=xcb).
TEST_F(ArticleWindowsTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ZOLMAR_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const char* names[] = {"Kabel NYM-J 3x1,5 (Ring 50 m)", "Steckdose UP reinweiß", "Gipskartonplatte 12,5 mm",
                           "Fliesenkleber flexibel 25 kg", "Silikon sanitär weiß", "Dübel 6 mm (100 Stück)",
                           "Rigips-Schrauben 3,9x35", "Tiefengrund 10 l", "Acryl weiß 310 ml", "Dachlatte 30x50 mm"};
    for (int i = 0; i < 10; ++i) {
        const double net = 1.25 + i * 7.4;
        tmp.write(QString("data/DataBase/Standard/Article/%1.INI").arg(20 + i),
                  QString("[Data]\r\nName=%1\r\nNetto=%2\r\nUST=19\r\nBrutto=%3\r\nRemark=%4\r\n"
                          "LastChanged=0%5.03.2024 09:1%5:00\r\n")
                      .arg(names[i], QString::number(net, 'f', 2).replace('.', ','),
                           QString::number(net * 1.19, 'f', 2).replace('.', ','), i % 3 ? "" : "Lager Halle 2")
                      .arg(i % 9 + 1)
                      .toUtf8());
    }
    form->resize(1024, 700);
    showArticles();
    select(find<GridView>("stgTopArticleClientClientClientClient"), "22");
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath("articles_tab.png")));
    pick([&](QDialog* w) {
        select(w->findChild<GridView*>("stgTopArticleClientClientClientClient"), "24");
        w->findChild<QLineEdit*>("edtTopArticleClientFilter")->setText("wei");
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath("article_picker.png")));
        w->reject();
    });
}
