#include "platform/day_date.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace day_date {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// 1 January 0001 and 31 December 9999 as day counts: the range of calendar
// values the program accepts.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;

const QDate& epoch()
{
    static const QDate date(1899, 12, 30);
    return date;
}

// A value split into its calendar day (days from the epoch, which may be
// negative) and the milliseconds of its time of day.  As with the day counts
// of the original platform, a negative value keeps the time of day as a
// positive fraction: -1.25 is 29 December 1899, 06:00.  The time is rounded
// to the millisecond, so that 12:00 computed through floating arithmetic comes
// back as exactly 12:00; a time that rounds up to midnight moves to the next day.
struct Split {
    std::int64_t day = 0;
    std::int64_t msOfDay = 0;
};

bool inRange(DayDate value) { return std::isfinite(value) && value > kFirstDay - 1.0 && value < kLastDay; }

Split split(DayDate value)
{
    Split result;
    const double whole = std::trunc(value);
    result.day = static_cast<std::int64_t>(whole);
    result.msOfDay = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    if (result.msOfDay >= kMsPerDay) {
        result.msOfDay -= kMsPerDay;
        result.day += 1;
    }
    return result;
}

DayDate join(std::int64_t day, std::int64_t msOfDay)
{
    const double fraction = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

QString twoDigits(int value)
{
    // The usual case without the cost of a general number format.
    if (value >= 0 && value <= 99) {
        const QChar pair[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
        return QString(pair, 2);
    }
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "aa.bb.cc" (or "aa:bb" when c is negative) written into out, for parts of
// 0 to 99; returns the length, 0 for other parts (the caller then takes the
// general way).
qsizetype writePairs(int a, int b, int c, char16_t separator, char16_t* out)
{
    if (a < 0 || a > 99 || b < 0 || b > 99 || c > 99) return 0;
    qsizetype n = 0;
    for (int part : {a, b, c}) {
        if (part < 0) break;
        if (n > 0) out[n++] = separator;
        out[n++] = char16_t(u'0' + part / 10);
        out[n++] = char16_t(u'0' + part % 10);
    }
    return n;
}

// The same as a text built at once; empty for other parts.
QString pairsText(int a, int b, int c, char16_t separator)
{
    char16_t text[8];
    const qsizetype n = writePairs(a, b, c, separator, text);
    return QString(reinterpret_cast<const QChar*>(text), n);
}

qsizetype copyShortText(const QString& text, char16_t* out)
{
    const qsizetype n = std::min<qsizetype>(text.size(), kShortTextChars);
    std::copy_n(text.utf16(), n, out);
    return n;
}

// Reads a part of a date or time: blanks around it are allowed, everything
// else must be a digit; at most maxDigits digits.
std::optional<int> numberPart(const QString& text, int maxDigits)
{
    const QString part = text.trimmed();
    if (part.isEmpty() || part.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// A one- or two-digit year lies within 50 years before and 49 years after
// the current year.
int windowedYear(int shortYear, int currentYear)
{
    const int windowStart = currentYear - 50;
    int year = shortYear + (windowStart / 100) * 100;
    if (year < windowStart) year += 100;
    return year;
}

}  // namespace

DayDate fromParts(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid()) return 0;
    const std::int64_t days = epoch().daysTo(date);
    const std::int64_t ms = (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * 1000;
    return join(days, ms);
}

bool toParts(DayDate value, int& year, int& month, int& day)
{
    if (value == 0 || !inRange(value)) return false;
    const QDate date = epoch().addDays(split(value).day);
    if (!date.isValid()) return false;
    date.getDate(&year, &month, &day);  // one calendar computation for all three
    return true;
}

void timeParts(DayDate value, int& hour, int& minute, int& second)
{
    hour = minute = second = 0;
    if (!inRange(value)) return;
    const std::int64_t seconds = split(value).msOfDay / 1000;
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

DayDate fromQDate(const QDate& date)
{
    if (!date.isValid()) return 0;
    return static_cast<double>(epoch().daysTo(date));
}

DayDate fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) return 0;
    return join(epoch().daysTo(dateTime.date()), dateTime.time().msecsSinceStartOfDay());
}

QDate toQDate(DayDate value)
{
    if (value == 0 || !inRange(value)) return {};
    return epoch().addDays(split(value).day);
}

QDateTime toQDateTime(DayDate value)
{
    if (value == 0 || !inRange(value)) return {};
    const Split parts = split(value);
    return QDateTime(epoch().addDays(parts.day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(parts.msOfDay)));
}

DayDate datePart(DayDate value)
{
    if (!inRange(value)) return 0;
    return static_cast<double>(split(value).day);
}

DayDate timePart(DayDate value)
{
    if (!inRange(value)) return 0;
    return static_cast<double>(split(value).msOfDay) / static_cast<double>(kMsPerDay);
}

DayDate combine(DayDate date, DayDate timeOfDay)
{
    if (!inRange(date) || !inRange(timeOfDay)) return 0;
    return join(split(date).day, split(timeOfDay).msOfDay);
}

DayDate today() { return fromQDate(QDate::currentDate()); }

DayDate now() { return fromQDateTime(QDateTime::currentDateTime()); }

QString formatShort(DayDate value)
{
    int year = 0, month = 0, day = 0;
    if (!toParts(value, year, month, day)) return {};
    if (year % 100 >= 0) {
        if (const QString text = pairsText(day, month, year % 100, u'.'); !text.isEmpty()) return text;
    }
    return twoDigits(day) + QLatin1Char('.') + twoDigits(month) + QLatin1Char('.') + twoDigits(year % 100);
}

QString formatTime(DayDate value)
{
    if (value == 0 || !inRange(value)) return {};
    int hour = 0, minute = 0, second = 0;
    timeParts(value, hour, minute, second);
    if (const QString text = pairsText(hour, minute, -1, u':'); !text.isEmpty()) return text;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

qsizetype formatShortTo(DayDate value, char16_t* out)
{
    int year = 0, month = 0, day = 0;
    if (!toParts(value, year, month, day)) return 0;
    if (year % 100 >= 0) {
        if (const qsizetype n = writePairs(day, month, year % 100, u'.', out); n > 0) return n;
    }
    return copyShortText(formatShort(value), out);
}

qsizetype formatTimeTo(DayDate value, char16_t* out)
{
    if (value == 0 || !inRange(value)) return 0;
    int hour = 0, minute = 0, second = 0;
    timeParts(value, hour, minute, second);
    if (const qsizetype n = writePairs(hour, minute, -1, u':', out); n > 0) return n;
    return copyShortText(formatTime(value), out);
}

QString formatLong(DayDate value)
{
    int year = 0, month = 0, day = 0;
    if (!toParts(value, year, month, day)) return {};
    return twoDigits(day) + QLatin1Char('.') + twoDigits(month) + QLatin1Char('.') +
           QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString formatLongTime(DayDate value)
{
    int hour = 0, minute = 0, second = 0;
    timeParts(value, hour, minute, second);
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') + twoDigits(second);
}

std::optional<DayDate> parseDate(const QString& text, int currentYear)
{
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char('/'), QLatin1Char('.')).replace(QLatin1Char('-'), QLatin1Char('.'));
    const QStringList parts = normalized.split(QLatin1Char('.'));
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;

    const auto day = numberPart(parts[0], 2);
    const auto month = numberPart(parts[1], 2);
    if (!day || !month) return std::nullopt;

    int year = currentYear;  // "dd.mm" means this year
    if (parts.size() == 3) {
        const QString yearText = parts[2].trimmed();
        if (yearText.size() == 3) return std::nullopt;
        const auto number = numberPart(yearText, 4);
        if (!number) return std::nullopt;
        year = yearText.size() <= 2 ? windowedYear(*number, currentYear) : *number;
    }
    if (!QDate::isValid(year, *month, *day)) return std::nullopt;
    return fromParts(year, *month, *day);
}

std::optional<DayDate> parseDate(const QString& text) { return parseDate(text, QDate::currentDate().year()); }

std::optional<DayDate> parseTime(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto hour = numberPart(parts[0], 2);
    const auto minute = numberPart(parts[1], 2);
    const auto second = parts.size() == 3 ? numberPart(parts[2], 2) : std::optional<int>(0);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return join(0, (static_cast<std::int64_t>(*hour) * 3600 + *minute * 60 + *second) * 1000);
}

}  // namespace day_date
