#pragma once
// The program's one date type: a day count as double.  The whole part counts
// days from 30 December 1899, the fraction is the time of day; zero means
// "no date" and stands for SQL NULL in both directions.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

using DayDate = double;

namespace day_date {

DayDate fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Calendar parts of a non-zero value; false for zero or out-of-range values.
bool toParts(DayDate value, int& year, int& month, int& day);
void timeParts(DayDate value, int& hour, int& minute, int& second);

DayDate fromQDate(const QDate& date);
DayDate fromQDateTime(const QDateTime& dateTime);
QDate toQDate(DayDate value);          // invalid QDate for zero
QDateTime toQDateTime(DayDate value);  // invalid QDateTime for zero

// Both parts round the time to the millisecond first.  For a value before
// 1899 the time of day is kept as a positive fraction (as on the original
// platform), so put the parts together again with combine(), not "+".
DayDate datePart(DayDate value);  // whole days
DayDate timePart(DayDate value);  // time of day as a fraction, 0 <= t < 1
DayDate combine(DayDate date, DayDate timeOfDay);
DayDate today();
DayDate now();

// "dd.mm.yy" (grids, buttons); empty text for zero.
QString formatShort(DayDate value);
// "hh:nn" with the time separator; empty text for zero.
QString formatTime(DayDate value);
// formatShort and formatTime written into out, which has room for
// kShortTextChars characters; they return the length.  For callers that
// format many values.
inline constexpr int kShortTextChars = 16;
qsizetype formatShortTo(DayDate value, char16_t* out);
qsizetype formatTimeTo(DayDate value, char16_t* out);
// "DD.MM.YYYY", the short date format of the whole run; empty text for zero.
QString formatLong(DayDate value);
// "hh:mm:ss", the long time format.
QString formatLongTime(DayDate value);

// Parses day.month.year (separator '.', also '/' or '-'); a one- or two-digit
// year is placed within 50 years before and 49 after currentYear.
// Fails on impossible dates such as 31.02.07.
std::optional<DayDate> parseDate(const QString& text, int currentYear);
std::optional<DayDate> parseDate(const QString& text);  // against the current year
// Parses hours:minutes (seconds optional); fails for hour > 23 or minute > 59.
// The result is a fraction of a day.
std::optional<DayDate> parseTime(const QString& text);

}  // namespace day_date
