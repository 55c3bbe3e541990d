#include "editing/interval_rules.h"

DayDate ShiftYear(DayDate date, bool forward)
{
    int year = 0, month = 0, day = 0;
    if (!day_date::toParts(date, year, month, day)) return date;
    if (month == 2 && day == 29) day = 28;
    year += forward ? 1 : -1;
    if (month == 2 && day == 28 && QDate::isLeapYear(year)) day = 29;
    return day_date::fromParts(year, month, day);
}

QString IntervalStripText(DayDate start, DayDate end)
{
    return QStringLiteral("За ") + day_date::formatShort(start) + QStringLiteral(" 06:00 - ") +
           day_date::formatShort(end) + QStringLiteral(" 05:59");
}

QString WholeYearStripText(int year, int startYear)
{
    if (year == startYear) return QStringLiteral("С начала ") + QString::number(year) + QStringLiteral(" года");
    return QStringLiteral("За весь ") + QString::number(year) + QStringLiteral(" год");
}
