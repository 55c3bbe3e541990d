#include "editing/forms/date_field.h"

#include "editing/typed_date_time.h"

#include <QAction>
#include <QCalendarWidget>
#include <QRegularExpressionValidator>
#include <QStyle>

DateField::DateField(QWidget* parent) : QLineEdit(parent)
{
    // Digits and the separators a date may be typed with; nothing else can
    // be typed, so what is refused later is a date that does not exist.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 .,/-]{0,16}")), this));

    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("OpenCalendar"));
    open->setToolTip(QStringLiteral("Календарь"));
    connect(open, &QAction::triggered, this, &DateField::showCalendar);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateField::takeCalendarDate);
    connect(calendar_, &QCalendarWidget::activated, this, &DateField::takeCalendarDate);
}

void DateField::setDate(const QDate& date)
{
    // A numeric format: the same text under every locale.
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

QDate DateField::date() const
{
    const std::optional<DayDate> typed = ReadTypedDate(text(), QDate::currentDate().year());
    return typed ? day_date::toQDate(*typed) : QDate();
}

void DateField::showCalendar()
{
    const QDate typed = date();
    calendar_->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void DateField::takeCalendarDate(const QDate& date)
{
    setDate(date);
    calendar_->hide();
    setFocus();
    selectAll();
}
