#pragma once
// The date rules of the interval dialog: the year arrows and the strip that
// names the chosen interval.

#include "platform/day_date.h"

#include <QString>

// One year forward or back.  29 February becomes 28 February first; a 28
// February that lands in a leap year becomes 29 February.  (Leap years are
// the calendar's own, which agrees with "divisible by 4" from 1901 to 2099.)
DayDate ShiftYear(DayDate date, bool forward);

// "За " start " 06:00 - " end " 05:59", dates as "dd.mm.yy".
QString IntervalStripText(DayDate start, DayDate end);
// "С начала 2007 года" for the start-up year, else "За весь 2006 год".
QString WholeYearStripText(int year, int startYear);

inline const QString kBadIntervalPrefix = QStringLiteral("Неправильный интервал выборки: ");
