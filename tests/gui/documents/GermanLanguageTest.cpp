// The program's language as main sets it up, in a test program of its own: the default locale is the
// whole process's, so it must not reach the other window tests. CLocaleEnvironment.cpp makes the
// system's locale C before main, whatever the machine's own.
#include "EditorFixture.h"

#include "core/common/Language.h"
#include "gui/widgets/DatePicker.h"
#include "support/ModalTestHelpers.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// What a calendar names: the month on its month button, the months of that button's menu and the
// days over its columns.
struct CalendarNames {
    QString month;
    QStringList months;
    QStringList days;
};

CalendarNames namesOf(QCalendarWidget* cal)
{
    CalendarNames n;
    auto* button = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* view = cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!button || !view || !button->menu())
        return n;
    n.month = button->text();
    for (QAction* a : button->menu()->actions())
        n.months << a->text();
    const QAbstractItemModel* m = view->model();
    for (int col = 0; col < m->columnCount(); ++col)
        if (const QString day = m->index(0, col).data().toString(); !day.isEmpty())
            n.days << day;
    return n;
}

// With $ZOLMAR_SCREENSHOT_DIR set, a picture of the window to look at.
void screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

} // namespace

class GermanLanguageTest : public EditorFixture {};

// Under the C locale, a system without a German locale: after the program's start-up the date picker
// and the editor's print-date calendar name months and days in German, the week
// starting on Monday.
TEST_F(GermanLanguageTest, CalendarsNameMonthsAndDaysInGermanWhateverTheSystemsLocale)
{
    installGermanLanguage();
    auto expectGerman = [](const CalendarNames& n) {
        EXPECT_EQ(n.month, "Dezember");
        EXPECT_EQ(n.months, (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                         "September", "Oktober", "November", "Dezember"}));
        EXPECT_EQ(n.days, (QStringList{"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."}));
    };

    {
        SCOPED_TRACE("date picker");
        DatePicker picker;
        picker.setDate(QDate(2024, 12, 24));
        picker.show();
        picker.showPopup();
        QApplication::processEvents();
        expectGerman(namesOf(picker.calendar()));
        screenshot(picker.calendar()->window(), QStringLiteral("date_picker_popup"));
    }
    {
        SCOPED_TRACE("print-date calendar");
        writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\n");
        const auto e = open(invoice("5"));
        ASSERT_TRUE(e);
        CalendarNames names;
        whenModal([&](QWidget* w) {
            if (auto* cal = w->findChild<QCalendarWidget*>()) {
                cal->setSelectedDate(QDate(2024, 12, 24));
                QApplication::processEvents();
                names = namesOf(cal);
                screenshot(w, QStringLiteral("print_date_calendar"));
            }
            static_cast<QDialog*>(w)->reject();
        });
        c<QPushButton>(*e, "btnClientTopOrderPrintDate")->click();
        expectGerman(names);
    }
}
