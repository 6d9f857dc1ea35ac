#pragma once
#include <QDate>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class QCalendarWidget;

// A date field that holds any date from 01.01.0001 to 31.12.9999 (QDateEdit stops at 1752) and
// shows it as "dd.MM.yyyy". The date can be typed or picked from a calendar that drops down from
// the button. A typed text that is no date gives the field its last date back.
class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Dates outside the range or invalid dates are ignored.
    void setDate(const QDate& d);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    static QDate minimumDate() { return QDate(1, 1, 1); }
    static QDate maximumDate() { return QDate(9999, 12, 31); }

    // The shown text ("dd.MM.yyyy").
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* popupButton() const { return m_button; }
    // The calendar of the drop-down (created on first use).
    QCalendarWidget* calendar();

    QSize sizeHint() const override;

signals:
    void dateChanged(const QDate& date);

public slots:
    void showPopup();

private:
    void commitText();
    void showDate();

    QDate m_date;
    bool m_readOnly = false;
    QLineEdit* m_edit;
    QToolButton* m_button;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

// Sets the two pickers from the time-span choice (items in TimeSpanItemTexts() order) for today's
// date of the program clock: fixed spans make the pickers read-only, the free choice makes them
// editable and keeps their dates.
void SetTimeSpanDates(DatePicker* fromPicker, DatePicker* toPicker, const QComboBox* choice);

// The "Von:"/"Bis:" pair of a time span, placed into `panel`'s layout behind `choice` in the tab order;
// a choice in the combo box sets both dates.
struct TimeSpanPickers {
    DatePicker* from = nullptr;
    DatePicker* to = nullptr;
};
TimeSpanPickers AddTimeSpanPickers(QWidget* panel, QComboBox* choice, const QString& fromName, const QString& toName);
