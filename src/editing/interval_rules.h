#pragma once
// The selection interval: its bounds, the whole year, the year arrows of the
// interval dialog and the strip that names the chosen interval.
//
// The register's day runs from 06:00 to 05:59 of the next morning.  An
// interval is kept as two dates and runs from 06:00 of its start date to
// 05:59 of its end date, both included and compared to the minute.

#include "platform/day_date.h"

#include <QString>

struct SelectionInterval {
    DayDate start = 0;  // dates without time of day
    DayDate end = 0;

    bool operator==(const SelectionInterval&) const = default;
};

// Every dispatch day of a year, 1 January to 31 December: from 06:00 of
// 1 January to 05:59 of 1 January of the next year, so the end date is that
// day.  The year buttons, the start-up default and the admin tool's --year
// all take their interval from here.
SelectionInterval YearInterval(int year);

// The first and last moment an interval's dates stand for: 06:00 of the
// start date and 05:59 of the end date.
DayDate IntervalFirstMoment(DayDate intervalStart);
DayDate IntervalLastMoment(DayDate intervalEnd);

// One year forward or back.  29 February becomes 28 February first; a 28
// February that lands in a leap year becomes 29 February.  (Leap years are
// the calendar's own, which agrees with "divisible by 4" from 1901 to 2099.)
DayDate ShiftYear(DayDate date, bool forward);

// "За " start " 06:00 - " end " 05:59", dates as "dd.mm.yy".
QString IntervalStripText(DayDate start, DayDate end);
// "С начала 2007 года" for the start-up year, else "За весь 2006 год".
QString WholeYearStripText(int year, int startYear);

inline const QString kBadIntervalPrefix = QStringLiteral("Неправильный интервал выборки: ");
