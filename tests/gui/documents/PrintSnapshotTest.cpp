// The page composition's snapshot taken from a real editor window, through its control registry.
#include "EditorFixture.h"

#include "core/common/Formats.h"

#include "gui/documents/OutputBinding.h"
#include "gui/documents/PageComposer.h"
#include "gui/documents/PrintSnapshot.h"

#include <QFrame>
#include <QPushButton>

using namespace pages;

// The fixture writes settings and invoice files and opens them in a real editor window.
class PrintSnapshotTest : public EditorFixture {
protected:
    // Opens invoice "5". It has three material rows, one earning row, one bought-in row and a
    // comment, with frames switched on.
    std::unique_ptr<TfrmDoCalculationForm> openInvoice()
    {
        // Wage group "Meister" at 48,00 an hour. Frames on, in red, 4 pixels wide.
        writeSettings("[Earnings]\nedtClientTopLohngruppenname1=Meister\nedtClientTopLohngruppenStundensatz1=48,00\n"
                      "[Frames]\ncbxPrintClientSide1Client=1\ncbxPrintClientSide1ClientColor=clRed\n"
                      "cbxPrintClientSide1ClientFrameWidth=4\n");
        // The "<#13><#10>" in the first material memo turns into "\r\n" in the snapshot text.
        writeInvoice("5",
                     "[TEdit]\nOrderNumber=R20240517001\nPrintDate=17. Mai 2024\n"
                     "edtClientMaterialCount1=12\nedtClientTopPurchasePrice1=8,40\n"
                     "edtClientMaterialCount2=3\nedtClientTopPurchasePrice2=24,90\n"
                     "edtClientMaterialCount3=1\nedtClientTopPurchasePrice3=129,00\n"
                     "edtClientTopEarningPrice1=240\nedtClientTopEarningPerHour1=48,00\n"
                     "edtClientTopStrangePrice1=1\nedtClientTopStrangePerUnit1=350,00\n"
                     "[TComboBox]\ncbxClientEarningGroup1=Meister\n"
                     "[TMemo]\nmemClientTopMaterial1=Fliesen 30 x 60 cm, anthrazit<#13><#10>inkl. Kleber\n"
                     "memClientTopMaterial2=Fugenmasse grau\nmemClientTopMaterial3=Duschrinne 80 cm\n"
                     "memClientTopEarning1=Fliesen verlegen\n"
                     "memClientTopStrange1=Entsorgung Altfliesen (Container)\n"
                     "memClientTopCommonTopComments=Vielen Dank für Ihren Auftrag!\n"
                     "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopMaterialTopDynamic2=True\n"
                     "pnlClientTopMaterialTopDynamic3=True\npnlClientTopEarningTopDynamic1=True\n"
                     "pnlClientTopStrangeTopDynamic1=True\n");
        return open(invoice("5"));
    }
};

TEST_F(PrintSnapshotTest, FieldsAndRowsFromTheWindowsControls)
{
    auto e = openInvoice();
    ASSERT_TRUE(e);
    // A deleted row is hidden and printed nowhere.
    e->control<QFrame>("pnlClientTopMaterialTopDynamic2")->hide();

    // The snapshot is taken after the row is hidden, so it records the row as not shown.
    const DocumentSnapshot d = printSnapshot(*e);
    EXPECT_TRUE(d.kind.invoiceKind);
    EXPECT_EQ(d.header[Company], "Bau GmbH");
    EXPECT_EQ(d.header[Adress3], "12345 Musterstadt");
    EXPECT_EQ(d.header[Number], "R20240517001");
    EXPECT_EQ(d.rows.firstUpper, e->fields().gFirstPageUpper);
    EXPECT_EQ(d.rows.thirdLower, e->fields().gThirdPageLower);
    EXPECT_EQ(d.positions[0], e->fields().positions[0]);
    EXPECT_TRUE(d.printWithFrames);
    EXPECT_EQ(d.frameWidth, 4);

    const SnapshotGroup& mat = d.groups[Material];
    ASSERT_GE(mat.rows.size(), 3u);
    EXPECT_TRUE(mat.rows[0].shown);
    // The hidden row stays in the snapshot and is only marked as not shown, so the row indices
    // still match the control numbers.
    EXPECT_FALSE(mat.rows[1].shown);
    EXPECT_EQ(mat.rows[0].cells[0].name, "edtClientTopMaterialPosition1");
    EXPECT_EQ(mat.rows[0].cells[1].text, "Fliesen 30 x 60 cm, anthrazit\r\ninkl. Kleber");
    EXPECT_EQ(mat.rows[0].cells[1].kind, ItemKind::Memo);
    EXPECT_EQ(mat.rows[0].cells[2].text, e->control<QLineEdit>("edtClientMaterialCount1")->text());
    EXPECT_EQ(mat.rows[0].cells[4].align, Align::Right);
    EXPECT_EQ(mat.sumValue.text, e->control<QLineEdit>("edtClientTopTotalMaterialPrices")->text());
    EXPECT_EQ(mat.sumLabel.text, "Summe:");
    EXPECT_EQ(d.groups[Earning].rows[0].cells[2].kind, ItemKind::Combo);
    EXPECT_EQ(d.groups[Earning].rows[0].cells[2].text, "Meister");
    EXPECT_EQ(d.totals.gross.text, e->control<QLineEdit>("edtClientBottonTotalKomplett")->text());
    EXPECT_EQ(d.totals.total.text, "Total");
    EXPECT_TRUE(d.comment.exists);
    EXPECT_EQ(d.comment.memo.text, QString::fromUtf8("Vielen Dank für Ihren Auftrag!"));
}

TEST_F(PrintSnapshotTest, TheWindowsDocumentComposesIntoPages)
{
    auto e = openInvoice();
    ASSERT_TRUE(e);
    // Composes with the editor's own page pictures, not with test colours.
    const ComposedDocument c = composeDocument(printSnapshot(*e), e->pictures());
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(int(c.pages.size()), c.layout.pageCount);
    EXPECT_EQ(c.pages[0].size(), QSize(PageWidth, PageHeight));
    // For a look at the pages: ZOLMAR_SCREENSHOT_DIR names a folder.
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    // Pages are saved only when the variable names a folder. Otherwise the loop does not run at
    // all.
    for (size_t i = 0; !dir.isEmpty() && i < c.pages.size(); ++i)
        c.pages[i].save(dir + QStringLiteral("/editor_invoice_page%1.png").arg(i + 1));
    auto drawn = [&](const QString& name) -> const DrawnItem* {
        for (const DrawnItem& i : c.items)
            if (i.name == name)
                return &i;
        return nullptr;
    };
    const DrawnItem* memo = drawn("memClientTopMaterial1");
    ASSERT_TRUE(memo);
    // These x values are the print columns for the description, row total, wage group and
    // bought-in amount.
    EXPECT_EQ(memo->x, 160);
    EXPECT_EQ(drawn("edtClientTopTotalPrice1")->x, 1043);
    EXPECT_EQ(drawn("cbxClientEarningGroup1")->x, 611);
    EXPECT_EQ(drawn("edtClientTopStrangePrice1")->x, 779);
    EXPECT_TRUE(drawn("edtClientBottonTotalKomplett"));
    EXPECT_TRUE(drawn("memClientTopCommonTopComments"));
    // A frame of width 4 in red.
    EXPECT_EQ(c.pages[0].pixel(3, 900) | 0xFF000000u, qRgb(255, 0, 0));
    // The window is left as it was: captions on screen unchanged.
    EXPECT_EQ(e->control<QLabel>("lblClientMaterialPos1")->text(), "Posten");
}

// A charged row stands on the page with its amounts also without a description, so that the printed
// rows add up to the totals; a group whose rows carry neither text nor amount prints nothing.
TEST_F(PrintSnapshotTest, AChargedRowWithoutADescriptionIsPrinted)
{
    writeSettings("[Earnings]\nedtClientTopLohngruppenname1=Geselle\nedtClientTopLohngruppenStundensatz1=40,00\n");
    // All overhead rates are 0, so the row totals are the plain amounts: material 2 x 10,00 =
    // 20,00 and earning 90 minutes at 40,00 an hour = 60,00, which adds up to 80,00. The bought-in
    // row has only a mark-up of 10 and no amount.
    writeInvoice("6", "[TEdit]\nOrderNumber=R20240517002\nedtClientTopMaterialTopOverheadRate=0\n"
                      "edtClientTopEarningTopOverheadRate=0\nedtClientTopStrangeTopOverheadRate=0\n"
                      "edtClientMaterialCount1=2\nedtClientTopPurchasePrice1=10,00\n"
                      "edtClientTopEarningPrice1=90\nedtClientTopEarningPerHour1=40,00\n"
                      "edtClientTopStrangeMarge1=10\n"
                      "[TComboBox]\ncbxClientEarningGroup1=Geselle\n"
                      "[TMemo]\nmemClientTopMaterial1=Farbe\n"
                      "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopEarningTopDynamic1=True\n"
                      "pnlClientTopStrangeTopDynamic1=True\n");
    auto e = open(invoice("6"));
    ASSERT_TRUE(e);
    // The earning row has no description but does have an amount.
    ASSERT_EQ(text(*e, "memClientTopEarning1"), "");
    ASSERT_EQ(text(*e, "edtClientTopEarningTotalPrice1"), "60,00");
    ASSERT_EQ(text(*e, "edtClientBottonTotal"), "80,00");
    const ComposedDocument c = composeDocument(printSnapshot(*e), e->pictures());
    ASSERT_TRUE(c.ok);
    QStringList names;
    double rowTotals = 0;
    // Adds up the drawn row totals of all three groups. A text that does not parse counts as 0.
    for (const DrawnItem& i : c.items) {
        names << i.name;
        if (i.name.startsWith("edtClientTopTotalPrice") || i.name.startsWith("edtClientTopEarningTotalPrice")
            || i.name.startsWith("edtClientTopStrangeTotalPrice"))
            rowTotals += germanNumberOr(i.text, 0);
    }
    EXPECT_TRUE(names.contains("lblClientEarning")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("edtClientTopEarningPrice1"));
    EXPECT_TRUE(names.contains("edtClientTopEarningTotalPrice1"));
    EXPECT_TRUE(names.contains("edtClientTopTotalEarningPrices"));
    // The printed rows must add up to the net total of 80,00 asserted above.
    EXPECT_DOUBLE_EQ(rowTotals, 80.0);
    // The bought-in row has a mark-up but no amount and no text: its group is not printed.
    EXPECT_FALSE(names.contains("lblClientStrange"));
    EXPECT_FALSE(names.contains("edtClientTopStrangeMarge1"));
}

TEST_F(PrintSnapshotTest, TrimRowMemosTrimsTheVisibleRowsOnly)
{
    auto e = openInvoice();
    ASSERT_TRUE(e);
    // Typing goes through the editor controls, so the trimming works on what the window shows.
    type(*e, "memClientTopMaterial1", "  Fliesen\n\n");
    type(*e, "memClientTopMaterial3", " Duschrinne ");
    type(*e, "memClientTopStrange1", "\tEntsorgung\n");
    e->control<QFrame>("pnlClientTopMaterialTopDynamic3")->hide();
    // Row 3 is hidden before the trim, so its memo must keep its spaces.
    TrimRowMemos(*e);
    EXPECT_EQ(text(*e, "memClientTopMaterial1"), "Fliesen");
    EXPECT_EQ(text(*e, "memClientTopMaterial2"), "Fugenmasse grau");
    EXPECT_EQ(text(*e, "memClientTopMaterial3"), " Duschrinne ");  // a deleted row stays as it is
    EXPECT_EQ(text(*e, "memClientTopStrange1"), "Entsorgung");
}

// The output command trims the descriptions once the pages are drawn.
TEST_F(PrintSnapshotTest, OutputTrimsTheDescriptions)
{
    auto e = openInvoice();
    ASSERT_TRUE(e);
    type(*e, "memClientTopMaterial2", "Fugenmasse grau \n");
    printing::OutputDialogs dialogs;
    // Returns a name without an extension. The output is expected to write Rechnung.pdf.
    dialogs.saveDialog = [this](QWidget*, const QString&) { return tmp.file("Rechnung"); };
    // Installs the output command for every editor. The reset after the click keeps it from
    // reaching other tests.
    printing::installOutputCommand(dialogs);
    e->control<QPushButton>("btnBottomPrintPDF")->click();
    TfrmDoCalculationForm::setOutputCommand({});
    EXPECT_TRUE(QFile::exists(tmp.file("Rechnung.pdf")));
    // The trailing space and newline are removed from the window's memo after the PDF is written.
    EXPECT_EQ(text(*e, "memClientTopMaterial2"), "Fugenmasse grau");
}
