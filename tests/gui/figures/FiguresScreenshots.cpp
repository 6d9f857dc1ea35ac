// Pictures of the overview and of the reports over two years of invoices, for a look at their
// layout. Runs only when ZOLMAR_SCREENSHOT_DIR names a folder.
#include "FiguresWindowFixture.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

namespace {

// An empty value skips the test; otherwise each picture is written into this folder as a PNG.
QString shotDir() { return qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR"); }

// Four customers with an invoice each month of `years` years up to 2024; the last months are
// still open.
void fillYears(StringGrid& g, int years)
{
    std::vector<figsamples::Invoice> rows;
    // Cleared on each call, so the text pointers held by rows from an earlier call stop being
    // valid.
    static std::vector<QByteArray> texts;  // the rows point into these
    texts.clear();
    texts.reserve(size_t(years) * 12 * 4 * 5);
    auto keep = [](const QByteArray& b) {
        texts.push_back(b);
        return texts.back().constData();
    };
    const int months = years * 12;
    for (int m = 0; m < months; ++m) {
        // With years = 2, m = 0 gives January 2023 and m = 23 gives December 2024.
        const int year = 2025 - years + m / 12, month = m % 12 + 1;
        for (int k = 0; k < 4; ++k) {
            // For m = 0, k = 0 (January) the net is 400; April to September add 600, and m * 20
            // makes the amounts grow over time.
            const double net = 400 + ((m * 7 + k * 13) % 23) * 55 + (month >= 4 && month <= 9 ? 600 : 0) + m * 20;
            // Even customers are open for the last two months and odd ones for the last three; (m
            // * 3 + k) % 17 leaves a few scattered open invoices too. Open rows get state 3, the
            // rest 7.
            const bool open = m >= months - 2 - k % 2 || (m * 3 + k) % 17 == 0;
            // Two decimals with a comma as the separator; the gross amount below adds 19 %.
            const QByteArray n = QByteArray::number(net, 'f', 2).replace('.', ',');
            const QByteArray b = QByteArray::number(net * 1.19, 'f', 2).replace('.', ',');
            // Customer k invoices on day 3, 10, 17 or 24 of the month.
            const QByteArray date = QStringLiteral("%1.%2.%3").arg(3 + 7 * k, 2, 10, QLatin1Char('0'))
                                        .arg(month, 2, 10, QLatin1Char('0')).arg(year).toLatin1();
            // Invoice ids run 1, 2, 3 … over all rows; customer ids are 1 to 4.
            rows.push_back({keep(QByteArray::number(m * 4 + k + 1)), keep(QByteArray::number(k + 1)), "",
                            open ? "3" : "7", keep(n), keep(b), "", "", "", keep(date + " 09:00:00"), keep(date)});
        }
    }
    figsamples::fillInvoices(g, rows);
}

class FiguresScreenshots : public FiguresWindowTest {
protected:
    void shoot(QWidget* w, const QString& name)
    {
        // Ten passes with short sleeps let layout and chart drawing finish before the grab.
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        const QString file = QDir(shotDir()).filePath(name + ".png");
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    }
};

TEST_F(FiguresScreenshots, OverviewAndReports)
{
    if (shotDir().isEmpty())
        GTEST_SKIP() << "ZOLMAR_SCREENSHOT_DIR not set";
    QDir().mkpath(shotDir());
    // Replaces the fixture's invoice sample, so the overview's refresh reads two years of
    // invoices.
    fillBy(List::Invoice, [](StringGrid& g) { fillYears(g, 2); });

    find<QPushButton>("btnTopOverviewClientDo")->click();
    shoot(form.get(), "overview");
    form->pctTop()->setCurrentWidget(find("tshTopReports"));
    form->pctTopReportsClient()->setCurrentWidget(find("tshTopReportsClientInvoice"));
    find<QPushButton>("btnTopReportsClientRight")->click();
    shoot(form.get(), "reports_chart");
    form->resize(1400, 860);
    shoot(form.get(), "reports_chart_wide");
    // Later pictures are taken at the default size again.
    form->resize(1024, 700);

    form->pctTopReportsClient()->setCurrentWidget(find("tshTopReportsClientCustomer"));
    find<QPushButton>("btnTopReportsClientRight")->click();
    shoot(form.get(), "reports_customers");
    auto* table = find<QTableView>("stgTopReportsClientCustomerClient");
    // Shows the last month columns and the sum column.
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    shoot(form.get(), "reports_customers_scrolled");

    chooseSpan("cbxTopReportsClientRightTimeSpan", tsLastThreeMonths);
    form->pctTopReportsClient()->setCurrentWidget(find("tshTopReportsClientInvoice"));
    find<QPushButton>("btnTopReportsClientRight")->click();
    shoot(form.get(), "reports_chart_three_months");

    // Eight years: every other month is marked.
    fillYears(form->grid(List::Invoice), 8);
    chooseSpan("cbxTopReportsClientRightTimeSpan", tsWholeTime);
    find<QPushButton>("btnTopReportsClientRight")->click();
    shoot(form.get(), "reports_chart_eight_years");
}

} // namespace
