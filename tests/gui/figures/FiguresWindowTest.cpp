#include "FiguresWindowFixture.h"

#include "gui/mainwindow/tabs/OverviewTab.h"
#include "gui/mainwindow/tabs/ReportsTab.h"
#include "gui/users/RightsApply.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/GridView.h"

#include <QChartView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using List = TfrmMainForm::List;

TEST_F(FiguresWindowTest, OverviewLoadsTheListsAndFillsTheFiguresOneAfterTheOther)
{
    chooseSpan("cbxTopOverviewClientTimeSpan", tsLastThreeMonths);
    EXPECT_EQ(form->overviewTab()->dateFrom()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form->overviewTab()->dateTo()->date(), QDate(2024, 5, 31));
    EXPECT_EQ(figureTexts(), QStringList(figures::OverviewFigureCount, "..."));

    CountingBusy busy([this] { return int(figureTexts().size() - figureTexts().count("...")); });
    find<QPushButton>("btnTopOverviewClientDo")->click();
    EXPECT_EQ(figureTexts(), (QStringList{"3", "8", "5", "4", "2", "1", "660,00", "835,40", "90,00", "107,10", "175,40",
                                          "17,10", "2", "5", "2", "245,00", "100,00", "122,50"}));
    // Every list was read once; the reminder lists were rebuilt.
    for (List l : {List::Article, List::Calculation, List::Invoice, List::Customer, List::CurrentReminder,
                   List::FirstReminder, List::SecondReminder})
        EXPECT_EQ(refreshes[l], 1) << int(l);
    // The reset shows "..." everywhere; then figures 1 to 6 one by one, 7 to 12 at once, 13 to 18
    // one by one.
    EXPECT_EQ(busy.filledAt, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17, 18}));
    // The hour-glass is given back as often as it was set.
    ASSERT_FALSE(busy.busy.empty());
    EXPECT_TRUE(busy.busy.front());
    EXPECT_EQ(std::count(busy.busy.begin(), busy.busy.end(), true), std::count(busy.busy.begin(), busy.busy.end(), false));
    EXPECT_TRUE(find<QPushButton>("btnTopOverviewClientDo")->isEnabled());

    // By creation date; the lists are loaded now and only their filters are emptied.
    find<QRadioButton>("rbtTopOverviewClientDateCreate")->click();
    form->filterEdit(List::Invoice)->setText("Müller");
    find<QPushButton>("btnTopOverviewClientDo")->click();
    EXPECT_EQ(figureTexts(), (QStringList{"3", "8", "6", "4", "2", "1", "780,00", "978,20", "90,00", "107,10", "198,20",
                                          "17,10", "2", "5", "2", "203,33", "100,00", "152,50"}));
    EXPECT_EQ(refreshes[List::Invoice], 1);
    EXPECT_TRUE(form->filterEdit(List::Invoice)->text().isEmpty());
}

TEST_F(FiguresWindowTest, TheReportRightGovernsTheFiguresPanelAndTheReports)
{
    auto* panel = find("pnlClientClient");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isAncestorOf(find("btnTopOverviewClientDo")));
    EXPECT_TRUE(panel->isAncestorOf(find("lblTopOverviewClientBillOverallSum")));
    EXPECT_FALSE(panel->isAncestorOf(find("cbxTopOverviewClientCompany")));
    for (const QString& n : allGovernedObjectNames()) {
        if (n.contains("Overview") || n.contains("Reports") || n == "pnlClientClient") {
            EXPECT_NE(form->findChild<QWidget*>(n), nullptr) << n.toStdString();
        }
    }

    RightSet rights = RightSet::all(true);
    rights.set(Right::ReportView, false);
    sessionRights() = rights;
    applyRightsToWindow(form.get(), rights);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(form->pctTop()->isTabVisible(form->pctTop()->indexOf(find("tshTopReports"))));
    // The handlers ask the right themselves.
    overviewFiguresBinding(*form)->btnTopOverviewClientDoClick();
    EXPECT_EQ(figureTexts(), QStringList(figures::OverviewFigureCount, "..."));
    reportsBinding(*form)->btnTopReportsClientRightClick();
    EXPECT_EQ(refreshes[List::Invoice], 0);
    EXPECT_TRUE(points(0).isEmpty());

    sessionRights() = RightSet::all(true);
    applyRightsToWindow(form.get(), sessionRights());
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(FiguresWindowTest, ChartOverTheWholeTimeShowsTheInvoiceMonths)
{
    showReportsPage("tshTopReportsClientInvoice");
    // Shown, the page holds the chart with its title and its three series before any report is built.
    QChart* shown = find<QChartView>("chtTopReportsClientInvoiceClient")->chart();
    EXPECT_EQ(shown->title(), "Rechnungen pro Monat");
    EXPECT_EQ(shown->series().size(), 3);
    EXPECT_FALSE(find("rgrTopReportsClientRightInvoices")->isVisible());
    EXPECT_EQ(find<QComboBox>("cbxTopReportsClientRightTimeSpan")->currentIndex(), tsWholeTime);
    find<QPushButton>("btnTopReportsClientRight")->click();

    // February 2023 (invoice I) to June 2024 (J), and the pickers show these months.
    EXPECT_EQ(form->reportsTab()->dateFrom()->date(), QDate(2023, 2, 1));
    EXPECT_EQ(form->reportsTab()->dateTo()->date(), QDate(2024, 6, 30));
    ReportChart* chart = reportsBinding(*form)->chart();
    const QList<QPointF> paid = points(0), invoiced = points(1), trend = points(2);
    ASSERT_EQ(paid.size(), 17);
    ASSERT_EQ(invoiced.size(), 17);
    ASSERT_EQ(trend.size(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(paid[i].x(), i + 1);
    EXPECT_EQ(paid[0].y(), 75.5);
    EXPECT_EQ(invoiced[10].y(), 400);  // December 2023
    EXPECT_EQ(paid[14].y(), 300);      // April 2024
    EXPECT_EQ(invoiced[15].y(), 290);  // May 2024
    EXPECT_DOUBLE_EQ(trend[16].y(), 490.0 / 3);
    const QStringList months = chart->monthMarks();
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months.first(), "Februar 2023");
    EXPECT_TRUE(chart->valueMarks(0).isEmpty() || chart->valueMarks(0).first() == "75,50");

    // The series as the design has them.
    const char* names[] = {"Bezahlte Rechnungen", "Bezahlte und offene Rechnungen",
                           "Trend der bezahlten Rechnungen über drei Monate"};
    for (int i = 0; i < 3; ++i) {
        QLineSeries* s = chart->series(i);
        EXPECT_EQ(s->name(), QString::fromUtf8(names[i]));
        EXPECT_EQ(s->objectName(), QStringLiteral("chtTopReportsClientInvoiceClientLineSeries%1").arg(i + 1));
        EXPECT_EQ(s->pen().width(), i < 2 ? 4 : 2);
        EXPECT_EQ(s->pen().style(), i == 0 ? Qt::SolidLine : Qt::DotLine);
    }
    EXPECT_EQ(chart->series(0)->pen().color(), QColor(128, 0, 0));
    EXPECT_EQ(chart->series(1)->pen().color(), QColor(128, 128, 0));

    // A company switch clears the series; the marks go with them.
    chart->series(0)->clear();
    EXPECT_TRUE(chart->valueMarks(0).isEmpty());
    EXPECT_TRUE(chart->monthMarks().isEmpty());
}

TEST_F(FiguresWindowTest, LeavingAPickerTakesWholeMonthsAndALongSpanIsRefused)
{
    showReportsPage("tshTopReportsClientInvoice");
    chooseSpan("cbxTopReportsClientRightTimeSpan", tsFree);
    DatePicker* from = form->reportsTab()->dateFrom();
    DatePicker* to = form->reportsTab()->dateTo();
    // The free choice after the whole time keeps 01.01.0001 to 31.12.9999: refused at once.
    find<QPushButton>("btnTopReportsClientRight")->click();
    EXPECT_EQ(messages.infos, QStringList{tooManyMonthsText()});
    EXPECT_TRUE(points(0).isEmpty());

    from->setDate(QDate(2024, 3, 10));
    to->setDate(QDate(2024, 5, 20));
    from->lineEdit()->setFocus();
    QApplication::processEvents();
    find<QWidget>("btnTopReportsClientRight")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(from->date(), QDate(2024, 3, 1));
    EXPECT_EQ(to->date(), QDate(2024, 5, 31));
    find<QPushButton>("btnTopReportsClientRight")->click();
    ASSERT_EQ(points(0).size(), 3);  // March, April, May
    EXPECT_EQ(reportsBinding(*form)->chart()->monthMarks(), (QStringList{"März 2024", "April 2024", "Mai 2024"}));
    EXPECT_EQ(reportsBinding(*form)->chart()->valueMarks(1), (QStringList{"0,00", "300,00", "290,00"}));
}

TEST_F(FiguresWindowTest, CustomerReportKeepsTheInvoiceTabOnItsRecordAndTheSumRowLast)
{
    // The invoices tab shows invoice C.
    form->pctTop()->setCurrentWidget(find("tshTopInVoice"));
    QApplication::processEvents();
    StringGrid& inv = form->grid(List::Invoice);
    auto* invView = find<GridView>("stgTopInVoiceClientClientClientClient");
    invView->setCurrentIndex(invView->model()->index(3 - 1, 0));  // a click on invoice C
    ASSERT_EQ(inv.cell(ColInvoiceId, inv.currentRow()), "C");
    EXPECT_EQ(find<QLineEdit>("edtTopInVoiceClientCNumber")->text(), "R2024C");

    showReportsPage("tshTopReportsClientCustomer");
    EXPECT_TRUE(find("rgrTopReportsClientRightInvoices")->isVisible());
    find<QRadioButton>("rbtTopReportsClientRightCreate")->click();
    chooseSpan("cbxTopReportsClientRightTimeSpan", tsLastThreeMonths);
    find<QPushButton>("btnTopReportsClientRight")->click();

    const StringGrid& report = reportsBinding(*form)->reportGrid();
    QStringList rows;
    for (int r = 0; r < report.rowCount(); ++r)
        rows << report.rowTexts(r).join('|');
    EXPECT_EQ(rows, (QStringList{"Kunde|März 2024|April 2024|Mai 2024|Summe", "Dach KG, Peter|||120,00|120,00",
                                 "Müller GmbH, Hans Müller|||190,00|190,00", "Erika Schmidt|300,00|||300,00",
                                 "Summe|300,00||310,00|610,00"}));

    // The invoice list is in customer order now, and still on invoice C, in the grid and the view.
    EXPECT_EQ(inv.cell(ColInvoiceCustomerID, 1), "1");
    EXPECT_EQ(inv.cell(ColInvoiceId, inv.currentRow()), "C");
    EXPECT_EQ(invView->currentIndex().row() + 1, inv.currentRow());
    EXPECT_EQ(find<QLineEdit>("edtTopInVoiceClientCNumber")->text(), "R2024C");

    // A title click sorts the customers; the sums stay in the last row.
    auto* view = find<GridView>("stgTopReportsClientCustomerClient");
    emit view->horizontalHeader()->sectionClicked(0);
    emit view->horizontalHeader()->sectionClicked(0);  // descending
    EXPECT_EQ(report.cell(0, 1), "Müller GmbH, Hans Müller");
    EXPECT_EQ(report.cell(0, report.rowCount() - 1), "Summe");
    EXPECT_GT(report.colWidth(0), report.defaultColWidth());

    // Back on the chart page the invoices choice is hidden again.
    showReportsPage("tshTopReportsClientInvoice");
    EXPECT_FALSE(find("rgrTopReportsClientRightInvoices")->isVisible());
}

} // namespace
