// Dates as the pack stores them, and Oracle's TO_DATE masks.

#include "platform/sql/sql_date_text.h"

#include <gtest/gtest.h>

namespace {

// Day counts put day 0 at 1899-12-30, so 1.0 is 1899-12-31 and 45322 is 2024-01-31, while the
// fraction is the time of day, 0.25 being 06:00. Each case is written out to the second and then
// read back.
TEST(SqlDateText, DayCountsRoundTripToTheSecond)
{
    // The negative case shows the whole part counting days back and the fraction counting time
    // forward: -1.5 is day -1 (1899-12-29) at 12:00.
    const std::pair<DayDate, const char*> cases[] = {
        {1.0, "1899-12-31 00:00:00"},
        {45322.25, "2024-01-31 06:00:00"},
        {45322 + (5 * 3600 + 59 * 60 + 30) / 86400.0, "2024-01-31 05:59:30"},
        {36526 + 86399 / 86400.0, "2000-01-01 23:59:59"},
        {-1.5, "1899-12-29 12:00:00"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(sql_date_text::fromDayDate(value).toStdString(), text);
        const auto back = sql_date_text::toDayDate(QString::fromLatin1(text));
        ASSERT_TRUE(back.has_value()) << text;
        // Text keeps only whole seconds, so reading it back may differ from the day count by up to
        // half a second, which is 0.5 / 86400 of a day.
        EXPECT_NEAR(*back, value, 0.5 / 86400) << text;
    }
    // A value a hair below midnight rounds into the next day, not to 24:00:00.
    EXPECT_EQ(sql_date_text::fromDayDate(45322 - 1e-9).toStdString(), "2024-01-31 00:00:00");
}

TEST(SqlDateText, ReadsServerForms)
{
    // Date-only text and a T separator read exactly, with no rounding, so plain equality on the
    // optional holds.
    EXPECT_EQ(sql_date_text::toDayDate(u"2024-01-31"), 45322.0);
    EXPECT_EQ(sql_date_text::toDayDate(u"2024-01-31T06:00"), 45322.25);
    // Fractional seconds round to the nearest second: 06:00:00.6 reads as 06:00:01, which is one
    // 86400th of a day past 45322.25.
    EXPECT_NEAR(*sql_date_text::toDayDate(u"2024-01-31 06:00:00.6"), 45322.25 + 1 / 86400.0, 1e-9);
    // These are refused: empty text, a day-first dotted date, a day the month lacks, an hour past
    // 23, and text trailing the date.
    for (const char16_t* bad : {u"", u"31.01.2024", u"2024-02-30 00:00:00", u"2024-01-31 25:00:00", u"2024-01-31x"})
        EXPECT_FALSE(sql_date_text::toDayDate(bad).has_value());
}

// The cases mix forms that are read with forms that are refused, without saying which is which, so
// only agreement between the two overloads is checked.
TEST(SqlDateText, FetchedBytesReadAsTheirText)
{
    // Values as a server sends them (UTF-8 bytes) read exactly like the same
    // text: the plain forms and everything the general reading decides.
    const char* cases[] = {"2024-01-31",          "2024-01-31 06:00",    "2024-01-31T06:00",
                           "2024-01-31 05:59:30", "1899-12-29 12:00:00", "2024-01-31 06:00:00.6",
                           " 2024-01-31 06:00 ",  "2024-02-30 00:00:00", "2024-01-31 24:00:00",
                           "2024-01-31 23:60",    "0000-01-01",          "2024-1-31",
                           "2024-01-31 6:00",     "31.01.2024",          ""};
    for (const char* text : cases) {
        const auto fromBytes = sql_date_text::toDayDate(QByteArrayView(text));
        const auto fromText = sql_date_text::toDayDate(QString::fromLatin1(text));
        EXPECT_EQ(fromBytes.has_value(), fromText.has_value()) << text;
        // The two readings must give the same double, not merely close ones.
        if (fromBytes && fromText) EXPECT_EQ(*fromBytes, *fromText) << text;
    }
}

TEST(SqlDateText, OracleMasks)
{
    // Each case is a value, its Oracle mask and the expected text.
    struct Case {
        const char* value;
        const char* mask;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"01.02.2024 06:00", "DD-MM-YYYY hh24:mi", "2024-02-01 06:00:00"},
        {"1.2.2024 6:05", "DD.MM.YYYY HH24:MI", "2024-02-01 06:05:00"},
        {"31.12.2023 05:59", "DD-MM-YYYY hh24:mi", "2023-12-31 05:59:00"},
        {"2024-03-05 23:59:58", "YYYY-MM-DD HH24:MI:SS", "2024-03-05 23:59:58"},
        {"05.03.24", "DD.MM.RR", "2024-03-05 00:00:00"},
        {"05.03.97", "DD.MM.YY", "1997-03-05 00:00:00"},
        {"05.03.2024", "DD.MM.YYYY HH24:MI", "2024-03-05 00:00:00"},  // time left out
        {"29.02.2023", "DD.MM.YYYY", nullptr},
        {"01.02.2024 06:00 extra", "DD.MM.YYYY HH24:MI", nullptr},
        {"01.02.2024", "DD.MON.YYYY", nullptr},
        {"xx.02.2024", "DD.MM.YYYY", nullptr},
    };
    // The mask's separators need not match the value's ('-' reads '.'). Single-digit fields are
    // accepted, and a time the value leaves out reads as midnight. The refused cases are 29
    // February in a non-leap year, text past the mask, the MON field, and non-digits.
    for (const Case& c : cases) {
        const auto result = sql_date_text::oracleToDate(QString::fromLatin1(c.value), QString::fromLatin1(c.mask));
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << c.value;
            EXPECT_EQ(result->toStdString(), c.expected);
        } else {
            EXPECT_FALSE(result.has_value()) << c.value;
        }
    }
}

// A value with no time of day shows as a day-first dotted date alone. Any other value shows its
// time to the second after the date.
TEST(SqlDateText, DisplayTextDropsMidnight)
{
    EXPECT_EQ(sql_date_text::displayText(45322).toStdString(), "31.01.2024");
    EXPECT_EQ(sql_date_text::displayText(45322.25).toStdString(), "31.01.2024 06:00:00");
}

}  // namespace
