/*
 * Converts between DayDate values and 'YYYY-MM-DD HH:MM:SS' text, and reads Oracle TO_DATE
 * literals by their masks. A DayDate counts days from 1899-12-30, with the time of day as its
 * fraction. toDayDate first tries a fixed-position reader on the raw characters or bytes and falls
 * back to a general reading of trimmed text. fromDayDate splits a value into day and seconds, and
 * displayText reorders that ISO text. oracleToDate walks mask and value side by side, filling
 * fields that start from defaults.
 */
#include "platform/sql/sql_date_text.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace sql_date_text {

namespace {

// Day zero: kEpoch.daysTo(date) gives the whole part of a value and kEpoch.addDays turns it back.
const QDate kEpoch(1899, 12, 30);

QString isoText(const QDate& date, int secondsOfDay)
{
    // secondsOfDay must lie in 0..86399. For example, 3725 gives 01:02:05.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                             secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60);
}

// Reads up to maxDigits digits at pos; -1 when there is none.
int readNumber(const QString& s, qsizetype& pos, int maxDigits)
{
    int value = 0;
    int count = 0;
    while (pos < s.size() && count < maxDigits && s[pos].isDigit()) {
        value = value * 10 + s[pos].digitValue();
        ++pos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

// The forms the servers send, 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM' and
// 'YYYY-MM-DD HH:MM:SS' with plain digits, read without building any text;
// nullopt for every other form, which the general reading below decides.
// Reads the same values as the general reading for these forms.
template <typename Char>
std::optional<DayDate> plainIsoDate(const Char* s, qsizetype size)
{
    // Only these three exact lengths can hold a plain form. Leading blanks or fractions of a
    // second go to the general reading.
    if (size != 10 && size != 16 && size != 19) return std::nullopt;
    auto digits = [s](qsizetype at, int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const auto c = s[at + i];
            // The lambda compares against char literals, so it works for both UTF-16 code units
            // and UTF-8 bytes.
            if (c < '0' || c > '9') return false;
            value = value * 10 + int(c - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, year) || s[4] != '-' || !digits(5, 2, month) || s[7] != '-' || !digits(8, 2, day))
        return std::nullopt;
    if (size > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || !digits(11, 2, hour) || s[13] != ':' || !digits(14, 2, minute))
            return std::nullopt;
        if (size == 19 && (s[16] != ':' || !digits(17, 2, second))) return std::nullopt;
        // Out-of-range times make the fast path give up rather than reject. The general reading
        // then decides.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Example: 1900-01-01 12:00 is 2 days after the epoch plus 0.5, giving 2.5. Before the epoch
    // the fraction is subtracted, so the whole part stays the day: 1899-12-29 06:00 gives -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

}  // namespace

QString fromDayDate(DayDate value)
{
    // Whole part = day, fraction = time of day (also for days before the epoch).
    double whole = std::trunc(value);
    // Rounding can reach a full day when the fraction is just under 1. Then the day moves one step
    // in the value's direction and the time becomes 00:00:00. Example: 0.9999999 becomes 86400
    // seconds and then day 1 at midnight.
    qint64 seconds = std::llround(std::fabs(value - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += value < 0 ? -1 : 1;
    }
    return isoText(kEpoch.addDays(static_cast<qint64>(whole)), static_cast<int>(seconds));
}

std::optional<DayDate> toDayDate(QStringView text)
{
    if (const auto plain = plainIsoDate(text.utf16(), text.size())) return plain;
    // The general reading works on trimmed text, so surrounding blanks are accepted here but not
    // on the fast path.
    const QString s = text.trimmed().toString();
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-') return std::nullopt;
    bool okY = false, okM = false, okD = false;
    const QDate date(s.left(4).toInt(&okY), s.mid(5, 2).toInt(&okM), s.mid(8, 2).toInt(&okD));
    if (!okY || !okM || !okD || !date.isValid()) return std::nullopt;
    int seconds = 0;
    if (s.size() > 10) {
        if (s[10] != u' ' && s[10] != u'T') return std::nullopt;
        const QString timeText = s.mid(11);
        // At most eight characters are parsed as the time. Texts shorter than eight are read as
        // "hh:mm".
        const QTime time = QTime::fromString(timeText.left(8), timeText.size() >= 8 ? "hh:mm:ss" : "hh:mm");
        if (!time.isValid()) return std::nullopt;
        seconds = time.msecsSinceStartOfDay() / 1000;
        // Fractions of a second round to the nearest second.
        const qsizetype dot = timeText.indexOf(u'.');
        // Only the first digit after the seconds decides: ".5" or more adds one second. The dot is
        // only at index 8 when seconds were given.
        if (dot == 8 && timeText.mid(9, 1).toInt() >= 5) ++seconds;
    }
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = seconds / 86400.0;
    return days < 0 ? days - fraction : days + fraction;
}

std::optional<DayDate> toDayDate(QByteArrayView utf8)
{
    // Plain forms are read straight from the bytes. Anything else is decoded and read by the
    // QString overload.
    if (const auto plain = plainIsoDate(utf8.data(), utf8.size())) return plain;
    return toDayDate(QString::fromUtf8(utf8));
}

QString displayText(DayDate value)
{
    const QString iso = fromDayDate(value);
    // Built from fixed positions of the ISO text. For example, 2024-02-01 06:00:00 becomes
    // "01.02.2024 06:00:00", and a midnight value gives only "01.02.2024".
    QString out = iso.mid(8, 2) + u'.' + iso.mid(5, 2) + u'.' + iso.left(4);
    if (!iso.endsWith(QLatin1String("00:00:00"))) out += u' ' + iso.mid(11);
    return out;
}

std::optional<QString> oracleToDate(const QString& value, const QString& mask)
{
    // The mask is upper-cased, so "dd.mm.yyyy" and "DD.MM.YYYY" read alike.
    const QString m = mask.toUpper();
    // year -1 marks a year the mask never gave; month and day default to 1 and the time to 0.
    int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool twelveHour = false;
    qsizetype pos = 0;  // in value
    qsizetype i = 0;    // in mask
    auto skipSeparators = [&] {
        while (pos < value.size() && !value[pos].isLetterOrNumber()) ++pos;
    };
    while (i < m.size()) {
        struct Field {
            const char* name;
            int digits;
            int* target;
        };
        // Longer names come before their prefixes (YYYY before YY, HH24 and HH12 before HH, RRRR
        // before RR), because the first match wins.
        const Field fields[] = {{"YYYY", 4, &year}, {"RRRR", 4, &year}, {"HH24", 2, &hour}, {"HH12", 2, &hour},
                                {"YY", 2, &year},   {"RR", 2, &year},   {"MM", 2, &month},  {"DD", 2, &day},
                                {"HH", 2, &hour},   {"MI", 2, &minute}, {"SS", 2, &second}};
        const Field* field = nullptr;
        for (const Field& f : fields) {
            if (QStringView(m).mid(i).startsWith(QLatin1String(f.name))) {
                field = &f;
                break;
            }
        }
        if (!field) {
            // A mask character that is neither a known field nor a letter or digit is a separator.
            // Any run of non-alphanumerics in the value is skipped for it.
            if (m[i].isLetterOrNumber()) return std::nullopt;  // a mask element we do not know
            ++i;
            skipSeparators();
            continue;
        }
        i += static_cast<qsizetype>(qstrlen(field->name));
        skipSeparators();
        if (pos >= value.size()) break;  // the value ended: the rest takes defaults
        // The digit limit lets fields run together. For example, "01022024" with mask "DDMMYYYY"
        // reads 01, 02 and 2024.
        const int number = readNumber(value, pos, field->digits);
        if (number < 0) return std::nullopt;
        *field->target = number;
        // Two-digit years, from both YY and RR, pivot at 50: 49 gives 2049 and 50 gives 1950.
        if (field->digits == 2 && field->target == &year) year = number < 50 ? 2000 + number : 1900 + number;
        // HH and HH12 restrict the hour to 1..12 at the end. There is no AM/PM element, so the
        // hour is kept as written.
        if (QLatin1String(field->name) == QLatin1String("HH12") || QLatin1String(field->name) == QLatin1String("HH"))
            twelveHour = true;
    }
    skipSeparators();
    // Characters left in the value after the mask is used up reject it.
    if (pos < value.size()) return std::nullopt;  // the mask ended before the value
    // A mask without a year field takes the current year.
    if (year < 0) year = QDate::currentDate().year();
    if (twelveHour && (hour < 1 || hour > 12)) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return isoText(date, hour * 3600 + minute * 60 + second);
}

}  // namespace sql_date_text
