/*
 * A line edit and a drop-down button make one date field. The edit holds the text and m_date the
 * committed date. Leaving the edit, picking in the calendar and setDate from code all end in
 * setDate, which keeps m_date within minimumDate..maximumDate and rewrites the text. The calendar
 * popup is built on first use. SetTimeSpanDates and AddTimeSpanPickers tie a pair of pickers to a
 * time-span combo box.
 */
#include "gui/widgets/DatePicker.h"
#include "core/common/DateUtils.h"
#include "core/common/Formats.h"
#include "core/common/Seams.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// m_date starts at the minimum date, so the field shows that date until another one is set.
DatePicker::DatePicker(QWidget* parent) : QWidget(parent), m_date(QDate(1, 1, 1))
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtDate"));
    // Digits and points only; the full check is made when the field is left.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), m_edit));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnCalendar"));
    m_button->setArrowType(Qt::DownArrow);
    // The button never takes focus, so a click does not end the edit's editing; showPopup commits
    // the typed text itself.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Kalender"));
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_edit, &QLineEdit::editingFinished, this, &DatePicker::commitText);
    connect(m_button, &QToolButton::clicked, this, &DatePicker::showPopup);
    showDate();
}

QSize DatePicker::sizeHint() const
{
    // This is room for the eleven characters of the sample text plus 16 pixels of margin; the
    // button's width is added below.
    const int w = m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16;
    return QSize(w + m_button->sizeHint().width(), m_edit->sizeHint().height());
}

void DatePicker::setDate(const QDate& d)
{
    // A refused date still rewrites the text, so the field falls back to the last valid date.
    if (!d.isValid() || d < minimumDate() || d > maximumDate()) {
        showDate();
        return;
    }
    // dateChanged fires only on a real change; setting the same date again only refreshes the
    // text.
    const bool changed = d != m_date;
    m_date = d;
    showDate();
    if (changed)
        emit dateChanged(m_date);
}

void DatePicker::setReadOnly(bool on)
{
    m_readOnly = on;
    m_edit->setReadOnly(on);
    m_button->setEnabled(!on);
}

QString DatePicker::text() const
{
    return m_edit->text();
}

void DatePicker::showDate()
{
    m_edit->setText(formatDate(m_date));
}

void DatePicker::commitText()
{
    // Text that parseDate cannot turn into a valid date is replaced by the text of the current
    // date.
    const QDate d = parseDate(m_edit->text());
    if (d.isValid())
        setDate(d);
    else
        showDate();
}

QCalendarWidget* DatePicker::calendar()
{
    if (!m_calendar) {
        // Qt::Popup closes the window when the user clicks outside it, and the date then stays
        // unchanged.
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        auto* lay = new QVBoxLayout(m_popup);
        lay->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setDateRange(minimumDate(), maximumDate());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
        lay->addWidget(m_calendar);
        // clicked covers mouse picks and activated covers Enter or a double click. Both close the
        // popup, commit the date and give the focus back to the edit.
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) {
            m_popup->hide();
            setDate(d);
            m_edit->setFocus();
        });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) {
            m_popup->hide();
            setDate(d);
            m_edit->setFocus();
        });
    }
    return m_calendar;
}

void DatePicker::showPopup()
{
    if (m_readOnly)
        return;
    // The typed text is committed first, so the calendar opens on the date the field shows.
    commitText();
    QCalendarWidget* cal = calendar();
    cal->setSelectedDate(m_date);
    m_popup->adjustSize();
    // The popup opens below the field. If its bottom would pass the screen's available bottom, for
    // example at 950 + 200 > 1000, it opens above the field instead. Its x is clamped so it stays
    // on the screen.
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        if (pos.y() + m_popup->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        pos.setX(qBound(avail.left(), pos.x(), avail.right() - m_popup->width()));
    }
    m_popup->move(pos);
    m_popup->show();
    cal->setFocus();
}

void SetTimeSpanDates(DatePicker* fromPicker, DatePicker* toPicker, const QComboBox* choice)
{
    // Both pickers are locked first, and only a span that reports itself editable unlocks them
    // again.
    fromPicker->setReadOnly(true);
    toPicker->setReadOnly(true);
    const TimeSpan span = TimeSpanFor(choice->currentIndex(), appClock().today());
    // setDate ignores dates outside the range, so such a span date leaves the picker as it was.
    if (span.setDates) {
        fromPicker->setDate(span.from);
        toPicker->setDate(span.to);
    }
    if (span.editable) {
        fromPicker->setReadOnly(false);
        toPicker->setReadOnly(false);
    }
}

TimeSpanPickers AddTimeSpanPickers(QWidget* panel, QComboBox* choice, const QString& fromName, const QString& toName)
{
    TimeSpanPickers p;
    QLayout* dates = panel->layout();
    dates->addWidget(new QLabel(QStringLiteral("Von:"), panel));
    p.from = new DatePicker(panel);
    p.from->setObjectName(fromName);
    dates->addWidget(p.from);
    dates->addWidget(new QLabel(QStringLiteral("Bis:"), panel));
    p.to = new DatePicker(panel);
    p.to->setObjectName(toName);
    dates->addWidget(p.to);
    // The tab order runs choice, from, to; each picker passes the focus on to its edit.
    QWidget::setTabOrder(choice, p.from);
    QWidget::setTabOrder(p.from, p.to);
    // activated fires only on a user's choice, not on setCurrentIndex, so setting the index in
    // code does not set the dates.
    QObject::connect(choice, &QComboBox::activated, panel,
                     [from = p.from, to = p.to, choice] { SetTimeSpanDates(from, to, choice); });
    return p;
}
