/*
 * Tests a list tab's binding on a real main window over a temporary data folder, and the placing
 * of a list's buttons in a panel without a layout. SetUp points the shared appState at that folder
 * and a company, makes the invoice record folder and builds the window. TearDown drops the window
 * before it restores appState, so no window outlives the settings it was made with. invoice()
 * writes one record per call, each with a net value, so the caption's count and sum can be
 * checked.
 */
#include "gui/mainwindow/ListTabBinding.h"
#include "gui/app/MainWindowAssembly.h"

#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "gui/widgets/GridView.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "core/store/Locks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using List = TfrmMainForm::List;

namespace {

class ListTabBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole global state is saved, so TearDown puts back dataPath and the company for the
        // tests that follow.
        saved = appState();
        appState().dataPath = tmp.path();
        appState().currentCompany = QStringLiteral("Firma");
        folder = recordFolder(appState().dataPath, QStringLiteral("Firma"), RecordKind::Invoice);
        QDir().mkpath(folder);
        form = createMainWindow();
    }
    void TearDown() override
    {
        form.reset();
        appState() = saved;
    }
    void invoice(const QString& id, const QString& firma, const QString& netto)
    {
        IniFile ini(folder + id + ".INI", IniFile::Mode::Cached);
        ini.writeString("TEdit", "OrderNumber", "R2024010100" + id);
        ini.writeString("Data", "Firma", firma);
        ini.writeString("Data", "Netto", netto);
        ini.writeString("TEdit", "State", "2");
        // The record reaches the folder with this call; the list reads it only after a refresh.
        ini.updateFile();
    }
    QString invoiceCaption() const
    {
        auto* top = form->pctTop();
        return top->tabText(top->indexOf(form->listSheet(List::Invoice)));
    }

    testsupport::TempFolder tmp;
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
    AppState saved;
    QString folder;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_F(ListTabBindingTest, RefreshButtonAndFilterEditDriveTheInvoiceList)
{
    invoice("1", "Alpha Bau", "10,00");
    invoice("2", "Beta Dach", "20,50");
    ASSERT_NE(listTabBinding(*form, List::Invoice), nullptr);
    int selected = -1;
    listTabBinding(*form, List::Invoice)->tab().hooks().afterSelection = [&](int row) { selected = row; };

    // Row 0 is the title row, so two invoices give three rows.
    form->refreshButton(List::Invoice)->click();
    StringGrid& g = form->grid(List::Invoice);
    ASSERT_EQ(g.rowCount(), 3);
    // Descending by order number: the number ending in 2 (Beta Dach) comes before the one ending
    // in 1.
    EXPECT_EQ(g.cell(ColInvoiceFirma, 1), "Beta Dach");  // descending by document number
    EXPECT_EQ(invoiceCaption(), "2 Rechnungen mit einem Nettowert von 30,50");
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(form->gridView(List::Invoice)->isHidden());
    EXPECT_GT(g.colWidth(ColInvoiceFirma), 0);

    // The filter hides rows rather than removing them. The selection moves to the first row still
    // shown (2), and the caption counts and sums only the shown rows.
    form->filterEdit(List::Invoice)->setText("alpha");
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(invoiceCaption(), "1 Rechnungen mit einem Nettowert von 10,00");

    // A refresh empties the filter and shows every record again.
    form->refresh(List::Invoice);
    EXPECT_EQ(form->filterEdit(List::Invoice)->text(), "");
    EXPECT_FALSE(g.isRowHidden(1));
    EXPECT_EQ(invoiceCaption(), "2 Rechnungen mit einem Nettowert von 30,50");
    EXPECT_TRUE(messages.plain.isEmpty());
}

TEST(ListTabButtonRow, ButtonsOfAPanelWithoutLayoutShareItsWidthInTableOrder)
{
    const lists::ListSpec& spec = lists::listSpec(lists::ListId::Measuring);
    QWidget panel;
    panel.setObjectName(spec.panelName());
    // Made in reverse order: the table, not the creation, decides the places.
    for (auto it = spec.buttons.rbegin(); it != spec.buttons.rend(); ++it) {
        auto* button = new QPushButton(&panel);
        button->setObjectName(spec.buttonName(*it));
        button->setGeometry(0, 3, 10, 25);
    }
    panel.resize(800, 30);
    // Each button ends up at x = 100 * i + 2 in the order of spec.buttons, 100 wide. It keeps the
    // y of 3 and the height of 25 it was made with; the x and the width it was made with do not
    // count.
    applyButtonRow(&panel, spec);
    for (size_t i = 0; i < spec.buttons.size(); ++i) {
        auto* b = panel.findChild<QPushButton*>(spec.buttonName(spec.buttons[i]));
        EXPECT_EQ(b->geometry(), QRect(int(i) * 100 + 2, 3, 100, 25)) << i;
    }
}

} // namespace
