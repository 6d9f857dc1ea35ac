/*
 * Tests DatePicker across its full range, year 1 to 9999, with German day.month.year text. It
 * covers typed text taken when editing finishes, the calendar drop-down and read-only mode. It
 * then checks the time-span helpers that set a from/to pair from a combo choice. Those tests
 * install a fixed app clock with setAppClock and clear it with nullptr at the end.
 */
#include "core/common/DateUtils.h"
#include "core/common/Seams.h"
#include "gui/widgets/DatePicker.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(DatePicker, HoldsTheWholeRangeAndShowsGermanDates)
{
    DatePicker p;
    int changes = 0;
    QObject::connect(&p, &DatePicker::dateChanged, [&](const QDate&) { ++changes; });
    for (const QDate& d : {QDate(1, 1, 1), QDate(1752, 9, 13), QDate(2024, 3, 7), QDate(9999, 12, 31)}) {
        p.setDate(d);
        EXPECT_EQ(p.date(), d);
    }
    EXPECT_EQ(changes, 3);  // the first date was already the start value
    p.setDate(QDate(1, 1, 1));
    EXPECT_EQ(p.text(), "01.01.0001");
    p.setDate(QDate(2024, 3, 7));
    EXPECT_EQ(p.text(), "07.03.2024");
    p.setDate(QDate(10000, 1, 1));  // outside: ignored
    // A null date is ignored too, so the last valid date stays.
    p.setDate(QDate());
    EXPECT_EQ(p.date(), QDate(2024, 3, 7));

    // Typing: a date is taken when the field is left, anything else gives the old date back.
    p.lineEdit()->setText("31.12.1999");
    emit p.lineEdit()->editingFinished();
    EXPECT_EQ(p.date(), QDate(1999, 12, 31));
    // 31 February does not exist, so both the date and the text return to the previous value.
    p.lineEdit()->setText("31.02.1999");
    emit p.lineEdit()->editingFinished();
    EXPECT_EQ(p.date(), QDate(1999, 12, 31));
    EXPECT_EQ(p.text(), "31.12.1999");

    // The calendar reaches the year 1; a click on a day takes it and closes the drop-down.
    p.show();
    p.showPopup();
    QCalendarWidget* cal = p.calendar();
    EXPECT_EQ(cal->minimumDate(), QDate(1, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate(9999, 12, 31));
    EXPECT_EQ(cal->selectedDate(), QDate(1999, 12, 31));
    EXPECT_TRUE(cal->window()->isVisible());
    // A click on a day in year 5 is taken, and the text shows the year with four digits.
    emit cal->clicked(QDate(5, 6, 7));
    EXPECT_EQ(p.date(), QDate(5, 6, 7));
    EXPECT_EQ(p.text(), "07.06.0005");
    EXPECT_FALSE(cal->window()->isVisible());
}

TEST(DatePicker, ReadOnlyBlocksTypingAndTheCalendar)
{
    DatePicker p;
    p.show();
    p.setReadOnly(true);
    EXPECT_TRUE(p.lineEdit()->isReadOnly());
    EXPECT_FALSE(p.popupButton()->isEnabled());
    // Asking for the drop-down while read-only leaves the calendar hidden.
    p.showPopup();
    EXPECT_FALSE(p.calendar()->window()->isVisible());
    p.setReadOnly(false);
    EXPECT_FALSE(p.lineEdit()->isReadOnly());
    EXPECT_TRUE(p.popupButton()->isEnabled());
}

TEST(DatePicker, TimeSpanChoiceSetsThePickers)
{
    // With the clock on 15 January 2025, the last three months run from 1 November 2024 to the end
    // of January, counting the current month in.
    FixedClock clock(QDateTime(QDate(2025, 1, 15), QTime(9, 30)));
    setAppClock(&clock);
    DatePicker from, to;
    QComboBox choice;
    choice.addItems(TimeSpanItemTexts());

    choice.setCurrentIndex(tsLastThreeMonths);
    SetTimeSpanDates(&from, &to, &choice);
    EXPECT_EQ(from.date(), QDate(2024, 11, 1));
    EXPECT_EQ(to.date(), QDate(2025, 1, 31));
    EXPECT_TRUE(from.isReadOnly());
    EXPECT_TRUE(to.isReadOnly());

    // This year is chosen only to set the dates that the free choice below keeps.
    choice.setCurrentIndex(tsThisYear);
    SetTimeSpanDates(&from, &to, &choice);
    // The free choice keeps this year's dates and lets the user change them.
    choice.setCurrentIndex(tsFree);
    SetTimeSpanDates(&from, &to, &choice);
    EXPECT_EQ(from.date(), QDate(2025, 1, 1));
    EXPECT_EQ(to.date(), QDate(2025, 12, 31));
    EXPECT_FALSE(from.isReadOnly());
    EXPECT_FALSE(to.isReadOnly());

    // No choice: read-only, dates untouched.
    choice.setCurrentIndex(-1);
    // Index -1 means no choice: the pickers become read-only and keep their dates.
    SetTimeSpanDates(&from, &to, &choice);
    EXPECT_TRUE(from.isReadOnly());
    EXPECT_EQ(from.date(), QDate(2025, 1, 1));

    // From 10 February the span runs from 1 December 2024 to 28 February 2025, the last day of a
    // non-leap February.
    clock.set(QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
    choice.setCurrentIndex(tsLastThreeMonths);
    SetTimeSpanDates(&from, &to, &choice);
    EXPECT_EQ(from.date(), QDate(2024, 12, 1));
    EXPECT_EQ(to.date(), QDate(2025, 2, 28));
    setAppClock(nullptr);
}

TEST(DatePicker, AddedPickersFollowTheUsersChoice)
{
    FixedClock clock(QDateTime(QDate(2025, 1, 15), QTime(9, 30)));
    setAppClock(&clock);
    QWidget panel;
    new QHBoxLayout(&panel);
    QComboBox choice;
    choice.addItems(TimeSpanItemTexts());
    // The pickers are created in the panel's layout under the given object names and connected to
    // the choice.
    const TimeSpanPickers p = AddTimeSpanPickers(&panel, &choice, "dtpFrom", "dtpTo");
    EXPECT_EQ(panel.findChild<DatePicker*>("dtpFrom"), p.from);
    EXPECT_EQ(panel.findChild<DatePicker*>("dtpTo"), p.to);

    choice.setCurrentIndex(tsThisYear);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's pick
    // would do.
    emit choice.activated(tsThisYear);
    EXPECT_EQ(p.from->date(), QDate(2025, 1, 1));
    EXPECT_EQ(p.to->date(), QDate(2025, 12, 31));
    EXPECT_TRUE(p.from->isReadOnly());
    setAppClock(nullptr);
}
