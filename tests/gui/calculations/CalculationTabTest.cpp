/*
 * Drives the calculations tab against one stored offer, id 4, and checks which editor request each
 * open button, the double click and ToBill produce. The constructor writes the offer before
 * start(), so the list loads it. It then replaces the binding's openEditor with a lambda that
 * records every DocumentEditorRequest in call order and reports success, so no editor window ever
 * runs. Each test therefore reads editor[0], editor[1] and so on in the order its buttons were
 * pressed.
 */
#include "core/store/GridLayouts.h"
#include "core/users/UserRights.h"
#include "gui/calculations/CalculationTabBinding.h"
#include "support/MainWindowFixture.h"
#include "support/ModalTestHelpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// One offer record as stored on disk. [Data] feeds the list row and the detail panel, and [TEdit]
// OrderNumber is the number the detail panel and the choice window show. The <#13><#10> in Remark
// comes out in the memo as a line break, "Treppe\nEiche".
const QByteArray kOffer = "[Data]\r\nFirma=Schreinerei Holz\r\nName=Otto Holz\r\nCity=Kiel\r\nNetto=1000,00\r\n"
                          "Brutto=1190,00\r\nCreateDate=01.03.2024 08:00:00\r\nRemark=Treppe<#13><#10>Eiche\r\n"
                          "CustomerID=3\r\nLastChanged=02.03.2024 09:00:00\r\n\r\n[TEdit]\r\nOrderNumber=A20240301001\r\n";

class CalculationTabTest : public MainWindowFixture {
protected:
    CalculationTabTest()
    {
        tmp.write("data/DataBase/Standard/Calculation/4.INI", kOffer);
        start();
        binding = calculationTabBinding(*form);
        // Every request is appended to editor, so the tests can index the requests by the order of
        // the clicks that made them.
        binding->openEditor() = [this](const DocumentEditorRequest& r) {
            editor.push_back(r);
            return true;  // as saved: a new record stays
        };
    }

    CalculationTabBinding* binding = nullptr;
    std::vector<DocumentEditorRequest> editor;
};

} // namespace

TEST_F(CalculationTabTest, DetailPanelAndTheOpenButtons)
{
    showTab("tshTopCalculation");
    EXPECT_EQ(find<QLineEdit>("edtTopCalculationClientCNumber")->text(), "A20240301001");
    EXPECT_EQ(find<QLineEdit>("edtTopCalculationClientCompany")->text(), "Schreinerei Holz");
    EXPECT_EQ(find<QLineEdit>("edtTopCalculationClientBrutto")->text(), "1190,00");
    EXPECT_EQ(find<QPlainTextEdit>("memTopCalculationClientRemark")->toPlainText(), "Treppe\nEiche");
    screenshot("calculations_1024.png");
    auto* view = form->gridView(List::Calculation);
    // Three opens in order are checked below by their flags: the order confirmation is editor[0],
    // Select is editor[1] and the double click on the first row is editor[2].
    find<QPushButton>("btnTopCalculationClientClientTopOrderConfirmation")->click();
    ASSERT_EQ(editor.size(), 1u);
    find<QPushButton>("btnTopCalculationClientClientTopSelect")->click();
    ASSERT_EQ(editor.size(), 2u);
    // A double click as the user makes it (QTest takes the first press on a freshly shown view as a
    // single click, so the row is clicked once first).
    const QPoint row0 = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row0);
    ASSERT_EQ(editor.size(), 3u);
    EXPECT_TRUE(editor[0].isOrderConfirmation);
    EXPECT_FALSE(editor[1].isOrderConfirmation);
    EXPECT_FALSE(editor[2].isOrderConfirmation);
    // The view's first row shows the only stored offer, so the double click opens id 4.
    EXPECT_EQ(editor[2].targetId, "4");
    // Without the right the double click opens nothing.
    sessionRights().set(Right::CalculationCreate, false);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row0);
    EXPECT_EQ(editor.size(), 3u);
}

TEST_F(CalculationTabTest, ToBillMakesAnInvoiceForTheOfferAndListsIt)
{
    showTab("tshTopCalculation");
    find<QPushButton>("btnTopCalculationClientClientTopToBill")->click();
    ASSERT_EQ(editor.size(), 1u);
    EXPECT_TRUE(editor[0].fromOffer);
    EXPECT_TRUE(editor[0].isInvoiceKind);
    EXPECT_EQ(editor[0].sourceId, "4");
    // ToBill leaves Invoice/1.INI, the first id in the empty invoice folder, and the invoice list
    // then has that record's row current.
    EXPECT_TRUE(tmp.exists("data/DataBase/Standard/Invoice/1.INI"));
    showTab("tshTopInVoice");
    const StringGrid& g = form->grid(List::Invoice);
    EXPECT_EQ(g.cell(ColInvoiceCalculationID, g.currentRow()), "4");
    EXPECT_EQ(g.cell(ColInvoiceFirma, g.currentRow()), "Schreinerei Holz");
}

TEST_F(CalculationTabTest, InsertAsksForTheSourceInTheChoiceWindow)
{
    showTab("tshTopCalculation");
    // The choice window names the selected offer; choosing it makes a calculation from the offer.
    QString offerText;
    whenModal([&](QWidget* w) {
        for (auto* b : w->findChildren<QRadioButton*>())
            if (b->isVisible() && b->text().contains("A20240301001") && !b->text().contains("Kunde")) {
                offerText = b->text().replace('\n', ' ');  // a long item wraps in the window
                b->click();
            }
        if (auto* ok = w->findChild<QPushButton*>("btnBottomOK"))
            ok->click();
    });
    find<QPushButton>("btnTopCalculationClientClientTopInsert")->click();
    EXPECT_TRUE(offerText.contains("Schreinerei Holz, Otto Holz, Netto: 1000,00, vom: 01.03.2024")) << offerText.toStdString();
    ASSERT_EQ(editor.size(), 1u);
    EXPECT_TRUE(editor[0].fromOffer);
    // The next free id after the stored 4 is 5, so the folder ends with exactly 4.INI and 5.INI.
    EXPECT_EQ(editor[0].targetId, "5");
    EXPECT_EQ(QDir(tmp.file("data/DataBase/Standard/Calculation/")).entryList({"*.INI"}),
              (QStringList{"4.INI", "5.INI"}));
}
