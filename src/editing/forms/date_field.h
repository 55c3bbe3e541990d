#pragma once
// The date dialog's field: a date typed as text ("13.12.25", "13.12.2025"),
// with a button at its right end that opens a month calendar to pick one.
// What is typed is read only when the dialog asks for it, by ReadTypedDate:
// the field never turns typed text into another date on its own.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class DateField : public QLineEdit {
    Q_OBJECT

public:
    explicit DateField(QWidget* parent = nullptr);

    // Shows date as "DD.MM.YYYY" (the empty text for an invalid date).
    void setDate(const QDate& date);
    // The typed date read against the current year; invalid when the text is
    // no date.
    QDate date() const;

    // Opens the calendar at the typed date, or today.
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

private:
    void takeCalendarDate(const QDate& date);

    QCalendarWidget* calendar_ = nullptr;
};
