// Dates and times as typed into the entry form's dialogs: what they are read
// as, and what refuses them.

#include "editing/typed_date_time.h"
#include "editing/editing_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedDate, ReadAsMeantOrRefused)
{
    // The reading window follows the year passed in: a two-digit year lands between this year
    // minus 50 and plus 49, so with 2025 "75" reads as 1975 and "74" as 2074. A four-digit year
    // outside that window is refused too, since its two-digit caption would read back as another
    // year.
    constexpr int kThisYear = 2025;  // two-digit years: 1975 to 2074
    const struct {
        const char* typed;
        // Zero marks a case that must be refused, which the loop below tests for before comparing
        // dates.
        DayDate date;  // 0: refused
    } cases[] = {
        {"13.12.25", at(2025, 12, 13)},
        {"13.12.2025", at(2025, 12, 13)},
        {" 13.12.2025 ", at(2025, 12, 13)},
        {"1.2.25", at(2025, 2, 1)},
        {"13,12,25", at(2025, 12, 13)},  // the keypad's decimal key
        {"13/12/25", at(2025, 12, 13)},
        {"13-12-2025", at(2025, 12, 13)},
        {"13.12", at(2025, 12, 13)},  // this year
        {"01.01.75", at(1975, 1, 1)},
        {"31.12.74", at(2074, 12, 31)},
        {"29.02.24", at(2024, 2, 29)},
        {"01.01.1975", at(1975, 1, 1)},
        {"31.12.2074", at(2074, 12, 31)},
        {"31.12.1974", 0},  // would come back from the caption «31.12.74» as 2074
        {"01.01.2075", 0},
        {"29.02.25", 0},
        {"31.04.25", 0},
        {"13.13.25", 0},
        {"00.12.25", 0},
        {"13.12.1", 0},
        {"13.12.225", 0},
        {"13.12.20255", 0},
        {"113.12.25", 0},
        {"13.12.25.", 0},
        {"13..25", 0},
        {"13122025", 0},
        {"", 0},
        {"13.12.2O25", 0},  // a letter O
    };
    for (const auto& c : cases) {
        const std::optional<DayDate> date = ReadTypedDate(QString::fromUtf8(c.typed), kThisYear);
        if (c.date == 0)
            EXPECT_FALSE(date.has_value()) << c.typed;
        else
            EXPECT_EQ(date.value_or(-1), c.date) << c.typed;
    }
}

TEST(TypedDate, RefusalNamesTheExpectedForm)
{
    // A refused text is quoted back before the expected form; the window named shifts with the
    // year given, 2026 giving 1976 to 2075.
    EXPECT_EQ(DateRefusalText(QStringLiteral("31.02.25"), 2025),
              QStringLiteral("Дата «31.02.25» не распознана.\nВведите дату в виде ДД.ММ.ГГГГ или ДД.ММ.ГГ, "
                             "например 13.12.2025 (год от 1975 до 2074)."));
    // Blank input, spaces only, gets the instruction alone, without a quoted text.
    EXPECT_EQ(
        DateRefusalText(QStringLiteral("  "), 2026),
        QStringLiteral("Введите дату в виде ДД.ММ.ГГГГ или ДД.ММ.ГГ, например 13.12.2025 (год от 1976 до 2075)."));
}

TEST(TypedTime, ReadAsMeantOrRefused)
{
    const struct {
        const char* typed;
        // The hour may have one or two digits but the minutes need exactly two, with ':', '.' or
        // ',' between; surrounding spaces are dropped, so "7:5 " still fails on its one minute
        // digit. An accepted time comes back padded, "7:05" as "07:05".
        const char* caption;  // nullptr: refused
    } cases[] = {
        {"7:05", "07:05"}, {"07:05", "07:05"}, {" 7:05 ", "07:05"},  {"7.05", "07:05"},   {"7,05", "07:05"},
        {"0:00", "00:00"}, {"23:59", "23:59"}, {"24:00", nullptr},   {"7:60", nullptr},   {"7:5", nullptr},
        {"7:5 ", nullptr}, {"705", nullptr},   {"7:05:00", nullptr}, {"123:00", nullptr}, {":05", nullptr},
        {"7:", nullptr},   {"", nullptr},      {"  :  ", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> caption = ReadTypedTime(QString::fromUtf8(c.typed));
        if (!c.caption)
            EXPECT_FALSE(caption.has_value()) << c.typed;
        else
            EXPECT_EQ(caption.value_or(QStringLiteral("refused")), QString::fromUtf8(c.caption)) << c.typed;
    }
    EXPECT_EQ(TimeRefusalText(QStringLiteral("25:00")),
              QStringLiteral("Время «25:00» не распознано.\nВведите время в виде ЧЧ:ММ, например 07:05."));
    EXPECT_EQ(TimeRefusalText(QStringLiteral("  :  ")), QStringLiteral("Введите время в виде ЧЧ:ММ, например 07:05."));
}

}  // namespace
