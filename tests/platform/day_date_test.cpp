// Day-count dates: calendar conversions, rounding of the time of day,
// formatting and the parsing of typed dates and times.

#include "platform/day_date.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct CalendarCase {
    int year, month, day;
    double dayCount;
};

// Day 0 is 30 December 1899. Because 1900 counts as a common year, 1 March 1900 is 2 + 31 + 28 =
// 61. Each case is checked through parts and QDate in both directions.
TEST(DayDate, CalendarDaysCountFromThirtiethDecember1899)
{
    const CalendarCase cases[] = {
        {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1900, 3, 1, 61},  // 1900 is not a leap year
        {2000, 1, 1, 36526},  {2007, 3, 5, 39146}, {2024, 2, 29, 45351},
        {1800, 1, 1, -36522}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(day_date::fromParts(c.year, c.month, c.day), c.dayCount);
        EXPECT_EQ(day_date::fromQDate(QDate(c.year, c.month, c.day)), c.dayCount);
        int y = 0, m = 0, d = 0;
        // Adding 0.75 (18:00) must not move the date that toParts reports.
        ASSERT_TRUE(day_date::toParts(day_date::combine(c.dayCount, 0.75), y, m, d));
        EXPECT_EQ(QDate(y, m, d), QDate(c.year, c.month, c.day));
        EXPECT_EQ(day_date::toQDate(c.dayCount), QDate(c.year, c.month, c.day));
    }
}

TEST(DayDate, ZeroMeansNoDate)
{
    int y = 0, m = 0, d = 0;
    // The day numbered 0 reads as no date in every accessor, so the calendar date that would carry
    // that number cannot be expressed.
    EXPECT_FALSE(day_date::toParts(0, y, m, d));
    EXPECT_FALSE(day_date::toQDate(0).isValid());
    EXPECT_FALSE(day_date::toQDateTime(0).isValid());
    EXPECT_EQ(day_date::formatShort(0), QString());
    EXPECT_EQ(day_date::formatLong(0), QString());
    EXPECT_EQ(day_date::formatTime(0), QString());
    EXPECT_EQ(day_date::fromQDate(QDate()), 0);
    EXPECT_EQ(day_date::fromQDateTime(QDateTime()), 0);
    // An impossible date such as 31 February is not rolled over into March; it collapses to the
    // no-date value.
    EXPECT_EQ(day_date::fromParts(2007, 2, 31), 0);  // impossible dates give no date
}

TEST(DayDate, ValuesOutsideTheCalendarGiveNoDate)
{
    // 1e12 days lies far past 31.12.9999 (2958465), and NaN and infinity have no calendar
    // position; all must be refused, not wrapped or crashed on.
    for (double value :
         {1e12, -1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        int y = 0, m = 0, d = 0;
        EXPECT_FALSE(day_date::toParts(value, y, m, d)) << value;
        EXPECT_FALSE(day_date::toQDateTime(value).isValid()) << value;
        EXPECT_EQ(day_date::formatLong(value), QString()) << value;
    }
}

TEST(DayDate, TimeOfDayIsRoundedNotTruncated)
{
    const double noon = day_date::fromParts(2024, 5, 17, 12, 0, 0);
    // Day 45429 plus half a day for 12:00.
    EXPECT_EQ(noon, 45429.5);

    // 720 steps of one minute from midnight: the sum lands a hair away from
    // 12:00, which must still read as 12:00 and not 11:59.
    double stepped = day_date::fromParts(2024, 5, 17);
    // 1/1440 is not exact in binary, so 720 additions drift slightly from 0.5; the formatters must
    // round to the nearest unit rather than truncate.
    for (int i = 0; i < 720; ++i) stepped += 1.0 / 1440;
    EXPECT_NE(stepped, noon);
    EXPECT_EQ(day_date::formatTime(stepped), "12:00");
    EXPECT_EQ(day_date::formatLongTime(stepped), "12:00:00");
    EXPECT_EQ(day_date::toQDateTime(stepped), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));

    // A moment before midnight that rounds up belongs to the next day.
    const double almostMidnight = day_date::fromParts(2024, 5, 17) + 1 - 1e-10;
    EXPECT_EQ(day_date::formatLong(almostMidnight), "18.05.2024");
    EXPECT_EQ(day_date::formatLongTime(almostMidnight), "00:00:00");
    EXPECT_EQ(day_date::datePart(almostMidnight), day_date::fromParts(2024, 5, 18));
    EXPECT_EQ(day_date::timePart(almostMidnight), 0);

    int hour = -1, minute = -1, second = -1;
    // 23:59:59 must stay 23:59:59 and not round up into the next day.
    day_date::timeParts(day_date::fromParts(2007, 3, 5, 23, 59, 59), hour, minute, second);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 59);
    EXPECT_EQ(second, 59);
}

TEST(DayDate, DatesBefore1899KeepThePositiveTimeOfDay)
{
    const double value = day_date::fromParts(1899, 12, 29, 6, 0, 0);
    // For dates before day 0 the time of day is counted away from zero. Day -1 is 29.12.1899, and
    // 06:00 gives -1 - 0.25 = -1.25, not -0.75, while timePart still reports a positive 0.25.
    EXPECT_EQ(value, -1.25);
    EXPECT_EQ(day_date::toQDateTime(value), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(day_date::datePart(value), -1);
    EXPECT_EQ(day_date::timePart(value), 0.25);
    // combine applies the same sign rule, so splitting a negative value and joining the parts
    // restores it exactly.
    EXPECT_EQ(day_date::combine(day_date::datePart(value), day_date::timePart(value)), value);

    const QDateTime old(QDate(1812, 9, 7), QTime(14, 30, 15));
    EXPECT_EQ(day_date::toQDateTime(day_date::fromQDateTime(old)), old);
    EXPECT_EQ(day_date::formatLong(day_date::fromQDateTime(old)), "07.09.1812");
    EXPECT_EQ(day_date::formatTime(day_date::fromQDateTime(old)), "14:30");
}

TEST(DayDate, QDateTimeRoundTripKeepsMilliseconds)
{
    // 999 ms just before midnight, 1 ms after it, and an exact noon must all survive the double
    // representation unchanged.
    for (const QDateTime& moment :
         {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 1)),
          QDateTime(QDate(2007, 3, 5), QTime(12, 0))}) {
        EXPECT_EQ(day_date::toQDateTime(day_date::fromQDateTime(moment)), moment) << moment.toString().toStdString();
    }
}

TEST(DayDate, CombineJoinsADateWithATimeOfDay)
{
    // The 08:00 here is dropped by combine; only the date part of its first argument counts.
    const double date = day_date::fromParts(2007, 3, 5, 8, 0);  // its own time is replaced
    const double time = *day_date::parseTime("17:45");
    EXPECT_EQ(day_date::toQDateTime(day_date::combine(date, time)), QDateTime(QDate(2007, 3, 5), QTime(17, 45)));
}

struct FormatCase {
    double value;
    const char* shortText;
    const char* timeText;
    const char* longText;
    const char* longTimeText;
};

TEST(DayDate, Formats)
{
    const FormatCase cases[] = {
        {day_date::fromParts(2007, 3, 5, 9, 5, 7), "05.03.07", "09:05", "05.03.2007", "09:05:07"},
        {day_date::fromParts(1999, 12, 31, 23, 59, 0), "31.12.99", "23:59", "31.12.1999", "23:59:00"},
        {day_date::fromParts(2000, 1, 1), "01.01.00", "00:00", "01.01.2000", "00:00:00"},
        {day_date::fromParts(812, 6, 24, 13, 0), "24.06.12", "13:00", "24.06.0812", "13:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(day_date::formatShort(c.value), QString::fromUtf8(c.shortText));
        EXPECT_EQ(day_date::formatTime(c.value), QString::fromUtf8(c.timeText));
        EXPECT_EQ(day_date::formatLong(c.value), QString::fromUtf8(c.longText));
        EXPECT_EQ(day_date::formatLongTime(c.value), QString::fromUtf8(c.longTimeText));
    }
}

struct ParseDateCase {
    const char* text;
    int currentYear;
    QDate expected;  // invalid: the text must be refused
};

TEST(DayDate, ParsesTypedDates)
{
    // Separators may be '.', '/' or '-' with surrounding blanks. Omitting the year takes the
    // current one, and day-month validity includes leap years: 1900 and 2100 are not leap years,
    // 2000 and 2024 are. Three-digit years, year 0, trailing separators and signs are refused.
    const ParseDateCase cases[] = {
        {"05.03.2007", 2024, QDate(2007, 3, 5)},
        {"5.3.2007", 2024, QDate(2007, 3, 5)},
        {" 05.03.2007 ", 2024, QDate(2007, 3, 5)},
        {"05/03/2007", 2024, QDate(2007, 3, 5)},
        {"05-03-2007", 2024, QDate(2007, 3, 5)},
        {"05.03", 2024, QDate(2024, 3, 5)},
        {"31.02.07", 2024, QDate()},
        {"31.04.2007", 2024, QDate()},
        {"29.02.2024", 2024, QDate(2024, 2, 29)},
        {"29.02.2023", 2024, QDate()},
        {"29.02.1900", 2024, QDate()},
        {"29.02.00", 2024, QDate(2000, 2, 29)},
        // around 2060 "00" is 2100, which is not a leap year
        {"29.02.00", 2060, QDate()},
        {"01.03.00", 2060, QDate(2100, 3, 1)},
        // two-digit years: from 50 years before to 49 years after the current year
        {"01.01.74", 2024, QDate(1974, 1, 1)},
        {"01.01.73", 2024, QDate(2073, 1, 1)},
        {"01.01.7", 2024, QDate(2007, 1, 1)},
        {"31.12.50", 2000, QDate(1950, 12, 31)},
        {"31.12.49", 2000, QDate(2049, 12, 31)},
        {"01.01.99", 2049, QDate(1999, 1, 1)},
        {"01.01.98", 2049, QDate(2098, 1, 1)},
        {"00.01.2007", 2024, QDate()},
        {"01.13.2007", 2024, QDate()},
        {"01.00.2007", 2024, QDate()},
        {"01.01.207", 2024, QDate()},
        {"01.01.0000", 2024, QDate()},
        {"  .  .    ", 2024, QDate()},
        {"", 2024, QDate()},
        {"01.01.2007.", 2024, QDate()},
        {"1.1.20x7", 2024, QDate()},
        {"+1.1.2007", 2024, QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "«" << c.text << "» in " << c.currentYear);
        const auto parsed = day_date::parseDate(QString::fromUtf8(c.text), c.currentYear);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(parsed.has_value());
        } else {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(day_date::toQDate(*parsed), c.expected);
            // A parsed date never carries a time of day.
            EXPECT_EQ(day_date::timePart(*parsed), 0);
        }
    }
}

TEST(DayDate, ParsesAgainstTheCurrentYearByDefault)
{
    const int year = QDate::currentDate().year();
    EXPECT_EQ(day_date::toQDate(*day_date::parseDate("01.02")), QDate(year, 2, 1));
    // The current year's last two digits, zero-padded (2024 → "24"), must map back to the current
    // year, which always lies inside the window.
    const QString twoDigitYear = QStringLiteral("01.02.%1").arg(year % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(day_date::toQDate(*day_date::parseDate(twoDigitYear)), QDate(year, 2, 1));
}

struct ParseTimeCase {
    const char* text;
    int seconds;  // -1: refused
};

TEST(DayDate, ParsesTypedTimes)
{
    // Each value is the number of seconds, e.g. "9:05" = 9 × 3600 + 5 × 60 = 32700. Hours run 0 to
    // 23 and minutes and seconds 0 to 59; there must be two or three fields, each made of digits
    // only, with at most two digits in the hours.
    const ParseTimeCase cases[] = {
        {"00:00", 0},   {"12:00", 43200}, {"9:05", 32700},  {" 23:59 ", 86340}, {"12:30:15", 45015},
        {"24:00", -1},  {"23:60", -1},    {"12:30:60", -1}, {"", -1},           {"  :  ", -1},
        {"12", -1},     {"12:", -1},      {"1a:00", -1},    {"-1:00", -1},      {"12:00:00:00", -1},
        {"123:00", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = day_date::parseTime(QString::fromUtf8(c.text));
        if (c.seconds < 0) {
            EXPECT_FALSE(parsed.has_value());
        } else {
            ASSERT_TRUE(parsed.has_value());
            // The result is a fraction of a day, compared exactly against seconds / 86400.
            EXPECT_EQ(*parsed, c.seconds / 86400.0);
        }
    }
}

TEST(DayDate, TodayAndNowAreTheClock)
{
    EXPECT_EQ(day_date::toQDate(day_date::today()), QDate::currentDate());
    EXPECT_EQ(day_date::timePart(day_date::today()), 0);
    // now() is compared with the wall clock to within 5 seconds, which allows for slow test
    // machines.
    const qint64 drift = day_date::toQDateTime(day_date::now()).secsTo(QDateTime::currentDateTime());
    EXPECT_LE(std::abs(drift), 5);
}

}  // namespace
