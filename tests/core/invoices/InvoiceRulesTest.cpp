#include "core/common/StringGrid.h"
#include "core/invoices/InvoiceRules.h"
#include "core/store/GridLayouts.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace invoices;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// An invoice grid whose rows are given by state, print date, respite and gross amount.
struct Row {
    QString state, printDate, respite, brutto = QStringLiteral("119,00"), number = {};
};
StringGrid invoiceGrid(const std::vector<Row>& rows)
{
    StringGrid g(InvoiceColCount, int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        g.setCell(ColInvoiceState, r, rows[i].state);
        g.setCell(ColInvoicePrintDate, r, rows[i].printDate);
        g.setCell(ColInvoiceRespite, r, rows[i].respite);
        g.setCell(ColInvoiceBrutto, r, rows[i].brutto);
        g.setCell(ColInvoiceOrderNumber, r, rows[i].number.isEmpty() ? QStringLiteral("R%1").arg(r) : rows[i].number);
        g.setCell(ColInvoiceId, r, QString::number(r));
    }
    return g;
}

} // namespace

TEST(InvoiceRules, OverdueIsStrictlyAfterPrintDatePlusRespiteOnTheWallClock)
{
    struct Case {
        const char* printDate;
        const char* respite;
        QDateTime now;
        bool overdue;
    };
    const Case cases[] = {
        {"01.03.2024", "14", at(2024, 3, 14, 23, 59, 59), false},
        {"01.03.2024", "14", at(2024, 3, 15, 0, 0, 0), false},   // the very moment: not yet
        {"01.03.2024", "14", at(2024, 3, 15, 0, 0, 0, 1), true},
        {"01.03.2024", "14", at(2024, 3, 15, 0, 0, 1), true},
        {"01.03.2024", "0", at(2024, 3, 1, 0, 0, 1), true},       // target 0: overdue on its print day
        {"01.03.2024", "0", at(2024, 3, 1, 0, 0, 0), false},
        {"01.03.2024", "abc", at(2024, 3, 1, 12, 0), true},        // a respite that is no number counts 0
        {"", "14", at(2030, 1, 1), false},                          // no print date: never overdue
        {"kein Datum", "0", at(2030, 1, 1), false},
        {"31.02.2024", "0", at(2030, 1, 1), false},
        {"01.03.2024", "-5", at(2024, 2, 26, 0, 0, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOverdue(c.printDate, c.respite, c.now), c.overdue) << c.printDate << " " << c.respite << " "
                                                                       << c.now.toString().toStdString();
}

TEST(InvoiceRules, OverdueHoldsAcrossADaylightSavingChange)
{
    // Berlin: summer time began on 31.03.2024. Printed 20.03., 14 days: due after 03.04. 00:00 local,
    // so at 03.04. 00:30 the invoice is overdue (epoch seconds would say it is not, by an hour).
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QDateTime now(QDate(2024, 4, 3), QTime(0, 30), Qt::LocalTime);
    EXPECT_TRUE(isOverdue("20.03.2024", "14", now));
    EXPECT_FALSE(isOverdue("20.03.2024", "14", QDateTime(QDate(2024, 4, 3), QTime(0, 0), Qt::LocalTime)));
    qunsetenv("TZ");
    tzset();
}

TEST(InvoiceRules, RowColoursFollowStateAndDates)
{
    const QDateTime now = at(2024, 6, 1, 12);
    const StringGrid g = invoiceGrid({
        {"32", "01.01.2024", "14"},  // cancelled, whatever else
        {"38", "01.01.2024", "14"},  // cancelled and printed and paid
        {"6", "01.01.2024", "14"},   // paid and printed
        {"5", "", ""},               // paid, not printed
        {"3", "01.01.2024", "14"},   // printed, unpaid, overdue
        {"3", "30.05.2024", "14"},   // printed, unpaid, not overdue
        {"1", "01.01.2024", "0"},    // neither printed nor paid
        {"x", "01.01.2024", "0"},    // a state that is no number: 0
        {"2", "", "14"},             // printed without a date: never overdue
    });
    const RowBrush expected[] = {RowBrush::GridOwn,    RowBrush::GridOwn,   RowBrush::PaleGreen,
                                 RowBrush::PaleYellow, RowBrush::LightRed,  RowBrush::VeryPaleRed,
                                 RowBrush::PaleYellow, RowBrush::PaleYellow, RowBrush::VeryPaleRed};
    for (int r = 1; r < g.rowCount(); ++r)
        EXPECT_EQ(invoiceRowBrush(g, r, now), expected[r - 1]) << "row " << r;
    EXPECT_EQ(brushRgb(RowBrush::PaleGreen), 0xEEFFEEu);    // $EEFFEE
    EXPECT_EQ(brushRgb(RowBrush::PaleYellow), 0xFFFFF0u);   // $F0FFFF
    EXPECT_EQ(brushRgb(RowBrush::LightRed), 0xFFDDDDu);     // $DDDDFF
    EXPECT_EQ(brushRgb(RowBrush::VeryPaleRed), 0xFFF0F0u);  // $F0F0FF
}

TEST(InvoiceRules, ReminderSelectionTable)
{
    const QDateTime now = at(2024, 6, 1, 12);
    struct Case {
        Row row;
        bool overdue, first, second;
    };
    const Case cases[] = {
        {{"3", "01.01.2024", "14"}, true, false, false},
        {{"2", "01.01.2024", "14"}, true, false, false},
        {{"3", "30.05.2024", "14"}, false, false, false},            // not yet due
        {{"3", "01.01.2024", "14", "0"}, false, false, false},       // gross exactly "0": never overdue
        {{"3", "01.01.2024", "14", ""}, true, false, false},         // empty gross passes
        {{"3", "01.01.2024", "14", "0,00"}, true, false, false},     // "0,00" passes
        {{"3", "", "14"}, false, false, false},                      // no print date
        {{"7", "01.01.2024", "14"}, false, false, false},            // paid
        {{"35", "01.01.2024", "14"}, false, false, false},           // cancelled
        {{"11", "01.01.2024", "14"}, false, true, false},            // printed, first reminder
        {{"11", "30.05.2024", "14"}, false, true, false},            // dates do not matter
        {{"15", "01.01.2024", "14"}, false, false, false},           // first reminder, paid
        {{"27", "01.01.2024", "14"}, false, false, true},            // both reminders
        {{"18", "01.01.2024", "14"}, false, false, false},           // second without first: in no list
        {{"59", "01.01.2024", "14"}, false, false, false},           // both, cancelled
        {{"9", "01.01.2024", "14"}, false, false, false},            // first reminder without printed bit
        {{"x", "01.01.2024", "14"}, false, false, false},            // no number: 0
    };
    for (const Case& c : cases) {
        const StringGrid g = invoiceGrid({c.row});
        EXPECT_EQ(passesReminderRule(ReminderKind::Overdue, g, 1, now), c.overdue) << c.row.state.toStdString();
        EXPECT_EQ(passesReminderRule(ReminderKind::First, g, 1, now), c.first) << c.row.state.toStdString();
        EXPECT_EQ(passesReminderRule(ReminderKind::Second, g, 1, now), c.second) << c.row.state.toStdString();
    }
}

TEST(InvoiceRules, CollectCopiesWholeRowsIncludingHiddenOnesIntoAnEmptiedList)
{
    StringGrid invoices = invoiceGrid({{"3", "01.01.2024", "14"}, {"1", "", ""}, {"3", "02.01.2024", "14"}});
    invoices.setCell(ColInvoiceRemark, 3, "R<#13><#10>x");
    invoices.setRowHeight(3, 0);  // hidden by the invoices tab's filter
    StringGrid list(InvoiceColCount, 5);
    list.setCell(0, 1, "alt");
    list.setCell(0, 4, "alt");
    CollectReminderRows(ReminderKind::Overdue, invoices, list, at(2024, 6, 1));
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.rowTexts(1), invoices.rowTexts(1));
    EXPECT_EQ(list.rowTexts(2), invoices.rowTexts(3));

    // Nothing passes: two rows, row 1 empty.
    CollectReminderRows(ReminderKind::Second, invoices, list, at(2024, 6, 1));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.rowTexts(1), QStringList(InvoiceColCount, QString()));
}
