/*
 * Tests the editor window's row groups and single fields, each through the same controls a user
 * works with: pricing a row up to the totals, wage groups and the switch that drops groups from
 * the totals, adding, deleting, swapping and renumbering rows, memo heights and the five-line
 * hint, article picks, the number, print date and payment text buttons, and the formatting and
 * checks done when a field is left. The fixture writes company settings with overhead rates and
 * three named wage groups, then opens an invoice that holds only its order number, so every row
 * starts empty. Messages shown by the window are collected in the fixture's `messages`, and modal
 * windows are answered by handlers given to whenModal before the click that opens them.
 */
#include "EditorFixture.h"

#include "gui/articles/SelectArticleForm.h"
#include "support/ModalTestHelpers.h"
#include "gui/widgets/MemoText.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace documents;
using testsupport::ScriptedMessages;

// Overhead rates of the company are 35 for material and 15 for earning and strange rows; wage
// groups 1, 2 and 7 carry names and hourly rates.
class EditorRowsTest : public EditorFixture {
protected:
    EditorRowsTest()
    {
        // A company with overhead rates of its own.
        writeSettings("[TEdit]\nedtClientTopMaterialTopOverheadRate=35,00\nedtClientTopEarningTopOverheadRate=15,00\n"
                      "edtClientTopStrangeTopOverheadRate=15,00\n"
                      "[Earnings]\nedtClientTopLohngruppenname1=Meister\nedtClientTopLohngruppenStundensatz1=40,00\n"
                      "edtClientTopLohngruppenname2=Geselle\nedtClientTopLohngruppenStundensatz2=30,00\n"
                      "edtClientTopLohngruppenname7=Lehrling\nedtClientTopLohngruppenStundensatz7=9,50\n");
        writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
        e = open(invoice("5"));
    }
    void click(const QString& name) { c<QToolButton>(*e, name)->click(); }
    // isHidden reads the panel's own flag, so it works while the window itself is not shown.
    bool shown(const QString& panel) const { return !e->control<QWidget>(panel)->isHidden(); }
    std::unique_ptr<TfrmDoCalculationForm> e;
};

TEST_F(EditorRowsTest, MaterialRowPricesTheRowGroupAndTotals)
{
    type(*e, "edtClientMaterialCount1", "3");
    type(*e, "edtClientTopPurchasePrice1", "10,00");
    type(*e, "edtClientTopWaste1", "10");
    type(*e, "edtClientTopMarge1", "20");
    // Traced with the company's 35 overhead rate: 10,00 × 1,10 (waste) × 1,35 × 1,20 (marge) =
    // 17,82 each; 3 × 17,82 = 53,46; 19 VAT on it is 10,1574, rounded to 10,16; 53,46 + 10,16 =
    // 63,62.
    EXPECT_EQ(text(*e, "edtClientTopPriceForOne1"), "17,82");
    EXPECT_EQ(text(*e, "edtClientTopTotalPrice1"), "53,46");
    EXPECT_EQ(text(*e, "edtClientTopTotalMaterialPrices"), "53,46");
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "53,46");
    EXPECT_EQ(text(*e, "edtClientBottonTotalUSTEUR"), "10,16");
    EXPECT_EQ(text(*e, "edtClientBottonTotalKomplett"), "63,62");
    // The label repeats the net total, without VAT.
    EXPECT_EQ(text(*e, "lblClientOffer"), "Rechnung kalkulieren, Gesamtkosten: 53,46 Netto");
    // Leaving a number edit formats it.
    e->edtExit(c(*e, "edtClientTopWaste1"));
    EXPECT_EQ(text(*e, "edtClientTopWaste1"), "10,00");
    // Text that is no number is emptied when the edit is left.
    type(*e, "edtClientTopMarge1", "abc");
    e->edtExit(c(*e, "edtClientTopMarge1"));
    EXPECT_EQ(text(*e, "edtClientTopMarge1"), "");
}

TEST_F(EditorRowsTest, WageGroupSetsTheHourlyWageAndTheSwitchDropsTheGroupFromTheTotals)
{
    // All eight groups of "Optionen" are offered; group 7 chosen gives group 7's rate.
    auto* group = c<QComboBox>(*e, "cbxClientEarningGroup1");
    ASSERT_EQ(group->count(), 8);
    EXPECT_EQ(group->itemText(6), "Lehrling");
    // Index 6 is group 7, the third named group, with rate 9,50.
    group->setCurrentIndex(6);
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour1"), "9,50");
    // Emptying the box names no group: the hourly wage stays.
    type(*e, "cbxClientEarningGroup1", "");
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour1"), "9,50");
    // The typed name matches "Meister" regardless of case and sets that group's rate.
    type(*e, "cbxClientEarningGroup1", "meister");
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour1"), "40,00");
    type(*e, "edtClientTopEarningPrice1", "90");
    // 40,00 plus the 15 overhead gives 46,00 an hour; 90 minutes are 1,5 × 46,00 = 69,00.
    EXPECT_EQ(text(*e, "edtClientTopEarningPriceForOne1"), "46,00");
    EXPECT_EQ(text(*e, "edtClientTopEarningTotalPrice1"), "69,00");
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "69,00");
    // Switching off hides the earning group and takes its total out of the bottom total; switching
    // on again restores both.
    c<QCheckBox>(*e, "cbxClientTopOrderShowMaterial")->click();
    EXPECT_FALSE(e->fields().showMaterial);
    EXPECT_FALSE(shown("pnlClientTopEarningTop"));
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "0,00");
    EXPECT_EQ(text(*e, "edtClientTopTotalEarningPrices"), "69,00");  // kept, only not counted
    EXPECT_EQ(text(*e, "lblClientMaterial1"), "");
    c<QCheckBox>(*e, "cbxClientTopOrderShowMaterial")->click();
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "69,00");
    EXPECT_EQ(text(*e, "lblClientMaterial1"), "Material");
}

TEST_F(EditorRowsTest, NewDeleteAndRenumber)
{
    // The group's button adds row 2; row 1's New button then adds a row with the next free number,
    // 3.
    click("sbtNewMaterial");
    click("sbtClientTopMaterialNew1");
    ASSERT_TRUE(e->control<QWidget>("pnlClientTopMaterialTopDynamic3"));
    EXPECT_TRUE(e->control<QWidget>("btnClientTopMaterial3"));
    // The rows made by these buttons have no position label, only the position edit.
    EXPECT_FALSE(e->control<QWidget>("lblClientMaterialPos3"));  // clones carry no labels
    EXPECT_EQ(c<QComboBox>(*e, "cbxClientEarningGroup1")->count(), 8);
    type(*e, "edtClientTopPurchasePrice2", "5,00");
    type(*e, "edtClientMaterialCount2", "1");
    // 5,00 × 1,35 overhead = 6,75 with no waste or marge entered.
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "6,75");

    // Deleting hides the panel, drops the row from the totals and renumbers the positions of the
    // rows after it.
    click("sbtClientTopMaterialDelete2");
    EXPECT_FALSE(shown("pnlClientTopMaterialTopDynamic2"));
    EXPECT_EQ(text(*e, "edtClientBottonTotal"), "0,00");
    EXPECT_EQ(text(*e, "edtClientTopMaterialPosition3"), "2");
    click("sbtNewMaterial");
    // The new row takes number 4 although row 2 is hidden; numbers are not reused, only the shown
    // position is 3.
    EXPECT_TRUE(e->control<QWidget>("pnlClientTopMaterialTopDynamic4"));
    EXPECT_EQ(text(*e, "edtClientTopMaterialPosition4"), "3");

    // The first row of a group cannot be deleted; the window shows a message instead.
    click("sbtClientTopMaterialDelete1");
    EXPECT_TRUE(shown("pnlClientTopMaterialTopDynamic1"));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_EQ(messages.infos[0], "Die erste Zeile einer Leistungsgruppe kann nicht gelöscht werden. \r\nWenn diese und "
                                 "alle anderen Zeilen der Gruppe leer sind, wird die Gruppe im Ausdruck nicht "
                                 "berücksichtigt.");

    // Saved panel keys: the hidden row as "False"; reopened, the rows close up.
    type(*e, "memClientTopMaterial3", "dritte");
    type(*e, "memClientTopMaterial4", "vierte");
    ASSERT_TRUE(e->SaveDocumentRecord());
    IniFile rec = record(invoiceFolder(), "5");
    EXPECT_EQ(rec.readString("TPanel", "pnlClientTopMaterialTopDynamic2", ""), "False");
    EXPECT_EQ(rec.readString("TPanel", "pnlClientTopMaterialTopDynamic4", ""), "True");
    EXPECT_EQ(rec.readString("TPanel", "pnlClientTopStrangeTopDynamic1", ""), "True");
    // On reopening, rows 1, 3 and 4 are shown as rows 1 to 3 with their texts moved down.
    auto again = open(invoice("5"));
    EXPECT_EQ(again->rowCount(RowGroup::Material), 3);
    EXPECT_EQ(text(*again, "memClientTopMaterial2"), "dritte");
    EXPECT_EQ(text(*again, "memClientTopMaterial3"), "vierte");
}

TEST_F(EditorRowsTest, SwapPassesHiddenRowsAndKeepsACustomHourlyWage)
{
    // Each group then has rows 1 to 4, all shown.
    for (int i = 0; i < 3; ++i) {
        click("sbtNewMaterial");
        click("sbtNewEarning");
    }
    for (int n = 1; n <= 4; ++n) {
        type(*e, QString("memClientTopMaterial%1").arg(n), QString("M%1").arg(n));
        type(*e, QString("memClientTopEarning%1").arg(n), QString("L%1").arg(n));
    }
    click("sbtClientTopMaterialDelete3");
    // Row 4's swap button passes the hidden row 3 and exchanges with row 2.
    click("sbtClientTopMaterialChange4");
    EXPECT_EQ(text(*e, "memClientTopMaterial4"), "M2");
    EXPECT_EQ(text(*e, "memClientTopMaterial2"), "M4");

    // Rows 1 and 2 of the wage group: custom hourly wages stay with their rows' other inputs.
    type(*e, "cbxClientEarningGroup1", "Meister");
    type(*e, "edtClientTopEarningPerHour1", "50,00");
    type(*e, "edtClientTopEarningPrice1", "60");
    type(*e, "cbxClientEarningGroup2", "Geselle");
    type(*e, "edtClientTopEarningPerHour2", "35,00");
    type(*e, "edtClientTopEarningPrice2", "30");
    // Row 1's swap button exchanges with the row below, moving the group, the custom hourly wage,
    // the minutes and the description together.
    click("sbtClientTopEarningChange1");
    EXPECT_EQ(text(*e, "cbxClientEarningGroup1"), "Geselle");
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour1"), "35,00");
    EXPECT_EQ(text(*e, "edtClientTopEarningPrice1"), "30");
    EXPECT_EQ(text(*e, "cbxClientEarningGroup2"), "Meister");
    EXPECT_EQ(text(*e, "edtClientTopEarningPerHour2"), "50,00");
    EXPECT_EQ(text(*e, "edtClientTopEarningTotalPrice2"), "57,50");  // 50 x 1,15 = 57,50 an hour, 60 minutes
    EXPECT_EQ(text(*e, "edtClientTopEarningTotalPrice1"), "20,13");  // 40,25 / 60 x 30
    EXPECT_EQ(text(*e, "memClientTopEarning1"), "L2");

    // The only row of a group: nothing happens; row 1 with row 2 deleted swaps with row 3.
    type(*e, "memClientTopStrange1", "S1");
    click("sbtClientTopStrangeChange1");
    EXPECT_EQ(text(*e, "memClientTopStrange1"), "S1");
    click("sbtClientTopEarningDelete2");
    click("sbtClientTopEarningChange1");
    EXPECT_EQ(text(*e, "memClientTopEarning1"), "L3");
    EXPECT_EQ(text(*e, "memClientTopEarning3"), "L2");
}

// Heights are traced with 15 per line plus 8: one line gives 23, and a row panel adds 33 to its
// memo.
TEST_F(EditorRowsTest, MemoHeightsFollowTheText)
{
    auto* memo = c<QPlainTextEdit>(*e, "memClientTopMaterial1");
    EXPECT_EQ(memo->height() > 0, true);
    type(*e, "memClientTopMaterial1", "eins");
    EXPECT_EQ(memo->minimumHeight(), 23);
    type(*e, "memClientTopMaterial1", "1\n2\n3");
    EXPECT_EQ(memo->minimumHeight(), 3 * 15 + 8);
    EXPECT_EQ(e->control<QWidget>("pnlClientTopMaterialTopDynamic1")->minimumHeight(), 3 * 15 + 8 + 33);
    // A trailing line break counts as a fourth, empty line.
    type(*e, "memClientTopMaterial1", "1\n2\n3\n");
    EXPECT_EQ(memo->minimumHeight(), 4 * 15 + 8);
    type(*e, "memClientTopMaterial1", "1\n2\n3\n4 ");
    EXPECT_EQ(memo->minimumHeight(), 4 * 15 + 8);  // a trailing blank keeps the height
    type(*e, "memClientTopMaterial1", "1\n2\n3\n4\n5");
    EXPECT_EQ(memo->minimumHeight(), 5 * 15 + 8);
    EXPECT_TRUE(messages.infos.isEmpty());  // the five-line hint waits until the memo is left
    type(*e, "memClientTopCommonTopComments", "a\nb");
    // The common comments panel adds 140 to its memo's height.
    EXPECT_EQ(e->control<QWidget>("pnlClientTopCommonTop")->minimumHeight(), 2 * 15 + 8 + 140);
    EXPECT_EQ(TfrmDoCalculationForm::memoHeightFor("", 15, 40), 23);
    // \r\n counts as one break: two breaks give three lines, the last one empty.
    EXPECT_EQ(TfrmDoCalculationForm::memoHeightFor("a\r\nb\r\n", 15, 40), 3 * 15 + 8);
}

namespace {

// Messages as the program shows them: the hint is a real modal window, which takes the keyboard
// while it is up.
class ModalHintMessages : public ScriptedMessages {
public:
    // Records the message like its base class, then shows a real message box over the active
    // window; exec runs a nested event loop until the box is closed and returns its result.
    int showMessageOnce(const QString& text, bool defaultShow, bool force) override
    {
        ScriptedMessages::showMessageOnce(text, defaultShow, force);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        return box.exec();
    }
};

// Types `text` as a user at the keyboard does, key by key from the event loop: every key goes to
// whatever has the keyboard focus at that moment, also while a message window is up. A message
// window still up at the end is closed.
void typeAtTheKeyboard(const QString& text)
{
    // `next` and `done` live on this stack frame until the wait loop below ends, so the copies of
    // `step` queued in timers can refer to them.
    int next = 0;
    bool done = false;
    std::function<void()> step = [&] {
        if (next == text.size()) {
            // After the last key a modal dialog still open is rejected, and the end is checked
            // again on the next turn of the loop.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->reject();
                QTimer::singleShot(0, step);
                return;
            }
            done = true;
            return;
        }
        const QChar ch = text[next++];
        QTimer::singleShot(0, step);  // before the key: a window it opens does not stop the typing
        // A null widget sends the key to the widget that has keyboard focus at that moment, as a
        // real keyboard does.
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        else
            QTest::keyClick(static_cast<QWidget*>(nullptr), ch.toLatin1());
    };
    // Steps are driven by zero timers, so keys also arrive inside a nested loop such as a modal
    // window's exec.
    QTimer::singleShot(0, step);
    // Waits at most 20 ms per turn, so `done` is rechecked often.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// The five-line hint never interrupts typing: every key typed arrives in the description; the hint
// comes once when the description is left, and not again when it is left unchanged.
TEST_F(EditorRowsTest, FiveLineHintWaitsUntilTheDescriptionIsLeftAndNoKeyIsLost)
{
    // Its `infos` record the hints shown while it exists; the hint appears as a modal window.
    ModalHintMessages shown;
    e->show();
    QApplication::setActiveWindow(e.get());
    // The memo is on tab 1; it must be on the current tab to take the keyboard focus.
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(1);
    auto* memo = c<QPlainTextEdit>(*e, "memClientTopMaterial1");
    memo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(memo->hasFocus());
    // Six lines, one more than the five at which the hint is given.
    const QString typed = "Wand streichen\nzweimal deckend\nmit Abdecken\nder Fenster\nund Tueren\nSockel extra";
    typeAtTheKeyboard(typed);
    EXPECT_EQ(memo->toPlainText(), typed);
    EXPECT_TRUE(shown.infos.isEmpty());
    EXPECT_TRUE(memo->hasFocus());

    // The next modal window, the hint, is accepted so the test goes on.
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    QTest::keyClick(memo, Qt::Key_Tab);  // leaving it
    QApplication::processEvents();
    ASSERT_EQ(shown.infos.size(), 1);
    EXPECT_TRUE(shown.infos[0].startsWith("Mehrzeilige Artikelbezeichnungen"));
    // The message window took the activation; the editor is made active again so focus can return
    // to the memo.
    QApplication::setActiveWindow(e.get());  // the editor again, after the message window
    memo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(memo, Qt::Key_Tab);  // left again without a change
    QApplication::processEvents();
    EXPECT_EQ(shown.infos.size(), 1);
    // A short description says nothing when it is left.
    auto* second = c<QPlainTextEdit>(*e, "memClientTopEarning1");
    second->setFocus();
    QApplication::processEvents();
    typeAtTheKeyboard("Streichen");
    QTest::keyClick(second, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(shown.infos.size(), 1);
    e->hide();
}

// Opening a document whose texts are long shows no hint.
TEST_F(EditorRowsTest, OpeningALongDocumentShowsNoHint)
{
    // Both memos have six lines, more than enough for the hint, and are written with the record's
    // line break markers.
    writeCalculation("3", "[TEdit]\nOrderNumber=A20240517001\n"
                          "[TMemo]\nmemClientTopMaterial1=1<#13><#10>2<#13><#10>3<#13><#10>4<#13><#10>5<#13><#10>6\n"
                          "memClientTopReminderTopCommentsOC=a<#13><#10>b<#13><#10>c<#13><#10>d<#13><#10>e<#13><#10>f\n"
                          "[TPanel]\npnlClientTopMaterialTopDynamic1=True\n");
    DocumentEditorRequest r = calculation("3");
    r.isOrderConfirmation = true;
    // Cleared so that only messages from opening and showing this document are counted.
    messages.all.clear();
    auto oc = open(r);
    ASSERT_TRUE(oc);
    ASSERT_EQ(text(*oc, "memClientTopMaterial1"), "1\n2\n3\n4\n5\n6");
    oc->show();
    QApplication::processEvents();
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
    oc->hide();
}

TEST_F(EditorRowsTest, ArticlePickFillsTheRowAndKeepsAQuantity)
{
    // The override answers the article pick instead of a window; the picked text carries the
    // record's line break markers.
    setArticlePickOverride([] { return std::optional<PickedArticle>(PickedArticle{"Schraube<#13><#10>verzinkt", "1,50"}); });
    type(*e, "edtClientMaterialCount1", "2");
    c<QPushButton>(*e, "btnClientTopMaterial1")->click();
    EXPECT_EQ(text(*e, "memClientTopMaterial1"), "Schraube\nverzinkt");
    // The widget shows a line feed, while the memo text read for the record has \r\n.
    EXPECT_EQ(memoText(c<QPlainTextEdit>(*e, "memClientTopMaterial1")), "Schraube\r\nverzinkt");
    EXPECT_EQ(text(*e, "edtClientTopPurchasePrice1"), "1,50");
    EXPECT_EQ(text(*e, "edtClientMaterialCount1"), "2");
    click("sbtNewMaterial");
    c<QPushButton>(*e, "btnClientTopMaterial2")->click();
    // A row with no quantity gets 1 from the pick; a quantity already typed is kept.
    EXPECT_EQ(text(*e, "edtClientMaterialCount2"), "1");
    // Cleared so the override does not reach later tests.
    setArticlePickOverride({});
}

TEST_F(EditorRowsTest, NumberButtonPrintDateAndCustomerFields)
{
    // An invoice with an order number of the same day is written first; the button gives the
    // number after it.
    writeInvoice("6", "[Data]\nCreateDate=17.05.2024 08:00:00\n[TEdit]\nOrderNumber=R20240517001\n");
    c<QPushButton>(*e, "btnClientTopOrderNumber")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderNumber"), "R20240517002");

    // The calendar function gets the current date and may change it; returning true puts the new
    // date into the field.
    e->setCalendarFunction([](QDate& d) {
        EXPECT_EQ(d, QDate(2024, 5, 17));
        d = QDate(2024, 3, 7);
        return true;
    });
    c<QPushButton>(*e, "btnClientTopOrderPrintDate")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "7. März 2024");
    // Returning false, as a cancelled calendar, leaves the field as it was.
    e->setCalendarFunction([](QDate&) { return false; });
    c<QPushButton>(*e, "btnClientTopOrderPrintDate")->click();
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "7. März 2024");

    type(*e, "edtTopCustomerClientEMail", "kein mail@x");
    type(*e, "edtTopCustomerClientAdress1", "Hinterhaus");
    c<QCheckBox>(*e, "cbxTopInvoiceClientStatePayed")->setChecked(true);
    c<QCheckBox>(*e, "cbxTopInvoiceClientStateCancelled")->setChecked(true);
    // Leaving the e-mail edit checks the address and shows one message for it; the typed text is
    // still taken over into the fields.
    e->edtTopCustomerEditExit(c(*e, "edtTopCustomerClientEMail"));
    EXPECT_EQ(messages.infos, QStringList{"Die E-Mail-Adresse scheint ungültig zu sein!"});
    EXPECT_EQ(e->fields().eMail, "kein mail@x");
    EXPECT_EQ(e->fields().adressTwo, "Hinterhaus");
    EXPECT_EQ(e->fields().state, 1 + 4 + 32);
    EXPECT_EQ(e->fields().respite, 14);
    EXPECT_EQ(e->fields().discount, 2);
    EXPECT_EQ(e->fields().discountDays, 10);
    // Called with no sender, the check shows no further message.
    e->edtTopCustomerEditExit(nullptr);
    EXPECT_EQ(messages.infos.size(), 1);
}

TEST_F(EditorRowsTest, UpDownsChangeThePaymentTexts)
{
    auto* target = c(*e, "edtClientTopCommonTopInvoiceTarget");
    // The target edit is read-only, changed by code or by its up-down buttons.
    EXPECT_TRUE(target->isReadOnly());
    target->setText("1");
    // A target of 1 gives the text asking for payment at once; 2 and more give the text with the
    // number of days.
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceText"), "Bitte begleichen Sie den Rechnungsbetrag umgehend, vielen Dank.");
    e->findChild<QWidget*>("uodClientTopCommonTopInvoiceTarget")->findChild<QToolButton*>("qt_updown_up")->click();
    EXPECT_EQ(target->text(), "2");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopInvoiceText"),
              "Bitte begleichen Sie den Rechnungsbetrag binnen 2 Tagen, vielen Dank.");
    // A discount of 0 gives the text without deduction.
    c(*e, "edtClientTopCommonTopDiscount")->setText("0");
    EXPECT_EQ(text(*e, "edtClientTopCommonTopDiscountText"), "Der Rechnungsbetrag ist ohne Abzug zu zahlen.");
}

TEST_F(EditorRowsTest, LeavingFieldsFormatsNumbersAndCopiesTheAddress)
{
    // Formatting and copying here run through real focus changes, which need the window shown and
    // active.
    e->show();
    QApplication::setActiveWindow(e.get());
    auto* waste = c(*e, "edtClientTopWaste1");
    auto* marge = c(*e, "edtClientTopMarge1");
    auto* city = c(*e, "edtTopCustomerClientCity");
    // The waste edit is on tab 1 and the address edits on tab 0; a field must be on the current
    // tab to take focus.
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(1);
    waste->setFocus();
    QApplication::processEvents();
    waste->setText("12,5");
    marge->setFocus();  // leaving the waste edit
    QApplication::processEvents();
    EXPECT_EQ(waste->text(), "12,50");
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(0);
    city->setFocus();
    QApplication::processEvents();
    city->setText("80331 München");
    c(*e, "edtTopCustomerClientCountry")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->fields().city, "80331 München");
    e->hide();
}

TEST_F(EditorRowsTest, LeavingANumberFieldWithATypoNamesTheTextAndEmptiesTheField)
{
    e->show();
    QApplication::setActiveWindow(e.get());
    auto* tabs = e->findChild<QTabWidget*>("pctClient");
    struct Case {
        const char* field;
        const char* typed;
        const char* left;     // the field's text after leaving it
        const char* message;  // "" none
    };
    const Case cases[] = {
        {"edtClientTopPurchasePrice1", "12,5", "12,50", ""},
        {"edtClientMaterialCount1", "3x", "", "„3x“ ist keine gültige Zahl."},
        {"edtClientTopEarningPrice1", "90 min", "", "„90 min“ ist keine gültige Zahl."},
        {"edtClientTopStrangeMarge1", "1O", "", "„1O“ ist keine gültige Zahl."},
        {"edtClientTopMaterialTopOverheadRate", "abc", "", "„abc“ ist keine gültige Zahl."},
        {"edtClientBottonTotalUST", "19%", "", "„19%“ ist keine gültige Zahl."},
        {"edtClientTopWaste1", "", "", ""},
    };
    for (const Case& k : cases) {
        messages.infos.clear();
        auto* field = c(*e, k.field);
        // Switches to the tab holding the field so it can take the focus.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(field))
                tabs->setCurrentIndex(i);
        field->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus()) << k.field;
        field->setText(QString::fromUtf8(k.typed));
        QTest::keyClick(field, Qt::Key_Tab);  // leaving it as a user does
        QApplication::processEvents();
        EXPECT_FALSE(field->hasFocus()) << k.field;
        EXPECT_EQ(field->text(), QString::fromUtf8(k.left)) << k.field;
        // An empty `message` means no message is expected for that case.
        const QStringList expected = *k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList{};
        EXPECT_EQ(messages.infos, expected) << k.field;
    }
    // The quantity typo counts 0: the row is priced at 0.
    EXPECT_EQ(text(*e, "edtClientTopTotalPrice1"), "");
    e->hide();
}

TEST_F(EditorRowsTest, OutputButtonsRunTheOutputCommand)
{
    QStringList senders;
    // A static hook: it gets the window and the clicked button, and is cleared with an empty
    // function.
    TfrmDoCalculationForm::setOutputCommand(
        [&](TfrmDoCalculationForm& w, QObject* sender) { senders << sender->objectName() << w.GetDocumentTitle(); });
    c<QPushButton>(*e, "btnBottomPrintPDF")->click();
    TfrmDoCalculationForm::setOutputCommand({});
    // With the hook cleared, this click adds nothing to `senders`.
    c<QPushButton>(*e, "btnBottomPrint")->click();
    EXPECT_EQ(senders, (QStringList{"btnBottomPrintPDF", "Rechnung für Bau GmbH Meier Hauptstr 5"}));
}

TEST_F(EditorRowsTest, PrintDateCalendarWindow)
{
    QString title;
    QStringList buttons;
    // Runs when the calendar window opens: it records the title and buttons, checks the start
    // date, picks another date and accepts.
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        for (QPushButton* b : w->findChildren<QPushButton*>())
            buttons << b->text();
        auto* cal = w->findChild<QCalendarWidget*>();
        EXPECT_EQ(cal->selectedDate(), QDate(2024, 5, 17));  // opens on today
        cal->setSelectedDate(QDate(2024, 12, 24));
        static_cast<QDialog*>(w)->accept();
    });
    c<QPushButton>(*e, "btnClientTopOrderPrintDate")->click();
    EXPECT_EQ(title, "Druckdatum wählen");
    EXPECT_TRUE(buttons.contains("&Ok"));
    EXPECT_TRUE(buttons.contains("Abbrechen"));
    EXPECT_EQ(text(*e, "edtClientTopOrderPrintDate"), "24. Dezember 2024");
}
