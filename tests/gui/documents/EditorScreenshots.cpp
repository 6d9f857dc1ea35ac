// Pictures of the document editor for a look at its layout. Runs only when ZOLMAR_SCREENSHOT_DIR
// names a folder, best under Xvfb with QT_QPA_PLATFORM=xcb.
#include "EditorFixture.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PrintSnapshot.h"
#include "gui/pdf/BitmapOutput.h"
#include "gui/widgets/ScreenFit.h"

#include <QDir>
#include <QScrollArea>
#include <QTabWidget>
#include <QThread>

namespace {
// Reads the variable on every call, so each test sees the current environment; an empty value
// makes the test skip instead of writing anywhere.
QString shotDir() { return qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR"); }

// Pumps the event loop ten times with a 20 ms pause each, about 200 ms in all, so deferred layout,
// resizes and painting finish before a grab; a single processEvents call can leave the window half
// laid out.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}
}  // namespace

class EditorScreenshots : public EditorFixture {};

TEST_F(EditorScreenshots, InvoiceWithRows)
{
    if (shotDir().isEmpty())
        GTEST_SKIP() << "ZOLMAR_SCREENSHOT_DIR not set";
    QDir().mkpath(shotDir());
    // The three wage group names here match the combo box values stored in the record below, so
    // each wage row finds its group and rate.
    writeSettings("[Earnings]\nedtClientTopLohngruppenname1=Meister\nedtClientTopLohngruppenStundensatz1=48,00\n"
                  "edtClientTopLohngruppenname2=Geselle\nedtClientTopLohngruppenStundensatz2=38,00\n"
                  "edtClientTopLohngruppenname3=Auszubildender\nedtClientTopLohngruppenStundensatz3=18,00\n");
    // Three material rows, three wage rows and one further row, each made to exist by its
    // pnl...Dynamic flag set to True; <#13><#10> is the record's encoding of a line break inside a
    // memo.
    writeInvoice("5",
                 "[TEdit]\nOrderNumber=R20240517001\nPrintDate=17. Mai 2024\n"
                 "edtClientMaterialCount1=12\nedtClientTopPurchasePrice1=8,40\nedtClientTopWaste1=10\nedtClientTopMarge1=20\n"
                 "edtClientMaterialCount2=3\nedtClientTopPurchasePrice2=24,90\n"
                 "edtClientMaterialCount3=1\nedtClientTopPurchasePrice3=129,00\nedtClientTopMarge3=10\n"
                 "edtClientTopEarningPrice1=240\nedtClientTopEarningPerHour1=48,00\n"
                 "edtClientTopEarningPrice2=180\nedtClientTopEarningPerHour2=38,00\n"
                 "edtClientTopEarningPrice3=120\nedtClientTopEarningPerHour3=18,00\n"
                 "edtClientTopStrangePrice1=1\nedtClientTopStrangePerUnit1=350,00\n"
                 "[TComboBox]\ncbxClientEarningGroup1=Meister\ncbxClientEarningGroup2=Geselle\ncbxClientEarningGroup3=Auszubildender\n"
                 "[TMemo]\nmemClientTopMaterial1=Fliesen 30 x 60 cm, anthrazit<#13><#10>inkl. Kleber\n"
                 "memClientTopMaterial2=Fugenmasse grau\nmemClientTopMaterial3=Duschrinne 80 cm\n"
                 "memClientTopEarning1=Fliesen verlegen im Bad und im Flur\nmemClientTopEarning2=Verfugen und Silikonarbeiten\n"
                 "memClientTopEarning3=Aufräumen und Reinigung der Baustelle\n"
                 "memClientTopStrange1=Entsorgung Altfliesen (Container)\n"
                 "memClientTopCommonTopComments=Vielen Dank für Ihren Auftrag!\n"
                 "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopMaterialTopDynamic2=True\n"
                 "pnlClientTopMaterialTopDynamic3=True\npnlClientTopEarningTopDynamic1=True\n"
                 "pnlClientTopEarningTopDynamic2=True\npnlClientTopEarningTopDynamic3=True\npnlClientTopStrangeTopDynamic1=True\n");
    DocumentEditorRequest r = invoice("5");
    r.eMail = "info@bau-gmbh.de";
    r.number = "030 1234567";
    r.salutation = "Sehr geehrter Herr Meier,";
    r.remark = "Zugang über den Hof<#13><#10>Schlüssel beim Hausmeister";
    auto e = CreateDocumentEditor(r);
    ASSERT_TRUE(e);
    // The designed size, a window of 1024 x 700, and the window as it opens on this screen.
    const std::pair<QSize, const char*> sizes[] = {{QSize(1432, 976), ""}, {QSize(1024, 700), "_small"}, {QSize(), "_screen"}};
    // Each pass writes one set of pictures and one PDF, told apart only by the suffix; the
    // designed size has the empty suffix.
    for (const auto& [size, suffix] : sizes) {
        // A default QSize is invalid, which picks the screen-fitted window with the designed size
        // as the size it asks for.
        if (size.isValid())
            e->resize(size);
        else
            fitToScreen(e.get(), QSize(1432, 976));
        e->show();
        // Index 0 is the customer page and index 1 the calculation page.
        auto* tabs = e->findChild<QTabWidget*>("pctClient");
        tabs->setCurrentIndex(0);
        settle();
        EXPECT_TRUE(e->grab().save(QDir(shotDir()).filePath(QString("editor_customer%1.png").arg(suffix))));
        tabs->setCurrentIndex(1);
        settle();
        EXPECT_TRUE(e->grab().save(QDir(shotDir()).filePath(QString("editor_offer%1.png").arg(suffix))));
        // Scrolls the calculation page to the closing comments memo so the third picture shows the
        // end of the rows.
        e->findChild<QScrollArea*>("sbxClient")->ensureWidgetVisible(e->control<QWidget>("memClientTopCommonTopComments"));
        settle();
        EXPECT_TRUE(e->grab().save(QDir(shotDir()).filePath(QString("editor_offer_end%1.png").arg(suffix))));
        // The printed invoice as the window at this size composes it.
        const pages::ComposedDocument c = pages::composeDocument(printSnapshot(*e), e->pictures());
        EXPECT_TRUE(c.ok);
        EXPECT_TRUE(SavePagesAsPdf(87, c.pages, QDir(shotDir()).filePath(QString("invoice%1.pdf").arg(suffix))));
        // Hiding before the next pass lets the resize or fit take effect before the window is
        // shown again.
        e->hide();
    }
}

TEST_F(EditorScreenshots, OrderConfirmationWithoutDetails)
{
    if (shotDir().isEmpty())
        GTEST_SKIP() << "ZOLMAR_SCREENSHOT_DIR not set";
    QDir().mkpath(shotDir());
    // ShowMaterial=0 is the setting behind the test's "without details": the offer page is drawn
    // without its detailed material view.
    writeCalculation("3", "[CalculationSettings]\nShowMaterial=0\n"
                          "[TEdit]\nOrderNumber=A20240517001\nedtClientMaterialCount1=1\n"
                          "edtClientTopPurchasePrice1=1200,00\nedtClientMaterialCount2=8\nedtClientTopPurchasePrice2=45,00\n"
                          "[TMemo]\nmemClientTopMaterial1=Badsanierung komplett\nmemClientTopMaterial2=Arbeitsstunden\n"
                          "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopMaterialTopDynamic2=True\n");
    DocumentEditorRequest r = calculation("3");
    r.isOrderConfirmation = true;
    auto e = CreateDocumentEditor(r);
    ASSERT_TRUE(e);
    // Only the smallest window size is captured here, on the calculation page.
    e->resize(1024, 700);
    e->show();
    e->findChild<QTabWidget*>("pctClient")->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(e->grab().save(QDir(shotDir()).filePath("editor_order_confirmation.png")));
    e->hide();
}
