/*
 * GUI tests for the main window's measuring tab. The fixture writes one customer record, starts
 * the window, selects that customer and opens the measuring tab. Each test scripts the sibling
 * measuring program's reply, queues message-box answers and clicks buttons. It then checks the
 * recorded questions and infos, the measuring grid, the detail fields, and the files on disk.
 */
#include "core/common/IniFile.h"
#include "core/store/GridLayouts.h"
#include "gui/mainwindow/tabs/CustomerTab.h"
#include "support/MainWindowFixture.h"
#include "support/SiblingTestEnvironment.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QByteArray kCustomer = "[Data]\r\nFirma=Holzbau Ernst\r\nName=Eva Ernst\r\nAdressOne=Hauptstr. 1\r\nCity=Kiel\r\n"
                             "EMail=eva@ernst.de\r\nSalutation=Sehr geehrte Frau Ernst,\r\nStatus=0\r\nKind=0\r\n"
                             "LastChanged=01.02.2024 08:00:00\r\n";

class MeasuringTabTest : public MainWindowFixture {
protected:
    // The customer file must exist before start() so it is loaded, and a customer must be selected
    // before the measuring tab is shown. The last test shows that Insert refuses to work without
    // one.
    MeasuringTabTest() : sib(tmp)
    {
        // The file name gives this customer the id "5" that the last test reads back from the
        // customer grid.
        tmp.write("data/DataBase/Standard/Customer/5.INI", kCustomer);
        start();
        showTab("tshTopCustomer");
        selectRow("stgTopCustomerClientClientClientClient", 1);
        showTab("tshTopMeasuring");
    }
    QString detail(const char* name) { return find<QLineEdit>(name)->text(); }
    const StringGrid& grid() { return form->grid(List::Measuring); }
    QString tabCaption()
    {
        QTabWidget* top = form->pctTop();
        // The caption is owned by the QTabWidget, so it is looked up through the page's index
        // rather than read from the page itself.
        return top->tabText(top->indexOf(find("tshTopMeasuring")));
    }

    testsupport::SiblingEnvironment sib;
};

} // namespace

TEST_F(MeasuringTabTest, InsertAsksThenShowsTheNewMeasurementInTheDetailPanel)
{
    sib.measuringScript("Action=OK\r\nLines=2\r\nLine1=Wand Nord|5,2||2,5|\r\nLine2=Fenster|1,2|1,4||2\r\n");
    // Answers are consumed in order, one for each Insert click's confirmation question.
    messages.answers = {ui::mrYes, ui::mrYes};
    find<QPushButton>("btnTopMeasuringClientClientTopInsert")->click();
    find<QPushButton>("btnTopMeasuringClientClientTopInsert")->click();
    ASSERT_EQ(messages.questions.size(), 2);
    EXPECT_TRUE(messages.questions[0].startsWith("Soll mit dem aktuellen Kunden ("));
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(detail("edtTopMeasuringClientCNumber"), "M20240517002");
    EXPECT_EQ(detail("edtTopMeasuringClientCompany"), "Holzbau Ernst");
    EXPECT_EQ(detail("edtTopMeasuringClientCreated"), "17.05.2024 10:30:15");
    // The expected lines are products of the filled fields: 5,2 × 2,5 = 13,00 and 1,2 × 1,4 × 2 =
    // 3,36.
    EXPECT_EQ(find<QPlainTextEdit>("memTopMeasuringClientRemark")->toPlainText(),
              QString::fromUtf8("Aufmaß mit 2 Positionen\nWand Nord: 13,00 m²\nFenster: 3,36 m²"));
    // Refresh sorts by number, descending, and counts.
    find<QPushButton>("btnTopMeasuringClientClientTopRefresh")->click();
    EXPECT_EQ(tabCaption(), QString::fromUtf8("2 Aufmaße"));
    EXPECT_EQ(detail("edtTopMeasuringClientCNumber"), "M20240517002");
    screenshot("measurements-tab.png");
}

TEST_F(MeasuringTabTest, SelectReopensAndDeleteRemovesWithTheDataFolder)
{
    sib.measuringScript("Action=OK\r\nLines=1\r\nLine1=Boden|3|4||\r\n");
    find<QPushButton>("btnTopMeasuringClientClientTopSelect")->click();  // empty list: a new one, no question
    EXPECT_TRUE(messages.questions.isEmpty());
    ASSERT_EQ(grid().cell(ColMeasuringId, 1), "1");
    // Fixing the clock makes the reopen's last-change stamp predictable.
    clock.set(QDateTime(QDate(2024, 5, 18), QTime(8, 0)));
    find<QPushButton>("btnTopMeasuringClientClientTopSelect")->click();
    EXPECT_EQ(detail("edtTopMeasuringClientLastChange"), "18.05.2024 08:00:00");
    // Each Select click launched the sibling program once, first to create the measurement and
    // then to reopen it.
    EXPECT_EQ(sib.measuringCalls().size(), 2);

    const QString folder = tmp.file("data/DataBase/Standard/Measuring/");
    // Checking that the folder exists first is what lets the later check prove that Delete removed
    // it.
    ASSERT_TRUE(QFileInfo(folder + "1").isDir());
    messages.answers = {ui::mrYes};
    find<QPushButton>("btnTopMeasuringClientClientTopDelete")->click();
    EXPECT_EQ(messages.questions.value(0), QString::fromUtf8("Soll das Aufmaß wirklich gelöscht werden?"));
    EXPECT_FALSE(QFileInfo::exists(folder + "1.INI"));
    EXPECT_FALSE(QFileInfo::exists(folder + "1"));
    EXPECT_TRUE(detail("edtTopMeasuringClientCNumber").isEmpty());
}

TEST_F(MeasuringTabTest, CustomersRoadMakesAMeasurementWithoutAsking)
{
    // Even with a Cancel reply, a row with a number is expected below.
    sib.measuringScript("Action=Cancel\r\n");
    form->customerTab()->hooks().startDocument(2);
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(grid().cell(ColMeasuringOrderNumber, 1), "M20240517001");
    EXPECT_EQ(sib.measuringCalls().size(), 1);
}

TEST_F(MeasuringTabTest, WithoutASelectedCustomerInsertShowsTheCustomersTab)
{
    // Clears the lists so no customer is selected.
    form->resetAllLists();
    find<QPushButton>("btnTopMeasuringClientClientTopInsert")->click();
    EXPECT_EQ(messages.infos, QStringList({QString::fromUtf8("Es wurde noch kein Kunde ausgewählt!")}));
    EXPECT_EQ(form->pctTop()->currentWidget(), find("tshTopCustomer"));
    // Showing the tab read the customer list again.
    EXPECT_EQ(form->grid(List::Customer).cell(ColCustomerId, 1), "5");
    // Insert stops before launching the sibling program.
    EXPECT_TRUE(sib.measuringCalls().isEmpty());
}
