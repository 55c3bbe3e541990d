/*
 * Interval bounds and captions are worked out from dates without a time of day. atTimeOfDay gives
 * a date the 06:00 or 05:59 time of the register's day. ShiftYear moves a date by a year and
 * adjusts 28 and 29 February. The strip texts are built from dates formatted short.
 */
#include "editing/interval_rules.h"

namespace {

// The register's day starts at 06:00; an interval's last minute is the one before.
constexpr int kDayStartHour = 6;

DayDate atTimeOfDay(DayDate date, int hour, int minute)
{
    // The parts of the date are read and rebuilt with the given hour and minute, so any time the
    // date carried is replaced.
    int year = 0, month = 0, day = 0;
    day_date::toParts(date, year, month, day);
    return day_date::fromParts(year, month, day, hour, minute);
}

}  // namespace

SelectionInterval YearInterval(int year)
{
    return {day_date::fromParts(year, 1, 1), day_date::fromParts(year + 1, 1, 1)};
}

DayDate IntervalFirstMoment(DayDate intervalStart) { return atTimeOfDay(intervalStart, kDayStartHour, 0); }

DayDate IntervalLastMoment(DayDate intervalEnd) { return atTimeOfDay(intervalEnd, kDayStartHour - 1, 59); }

DayDate ShiftYear(DayDate date, bool forward)
{
    int year = 0, month = 0, day = 0;
    // A date that does not split into parts is returned unchanged.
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
