// Start-up date, default interval and interval caption, identity label.

#include "app/startup_values.h"

#include <gtest/gtest.h>

TEST(StartupValues, DefaultIntervalIsTheStartYear)
{
    // Year ends on both sides of a new year, a leap day and a date before 2000.
    for (const QDate today : {QDate(2024, 12, 31), QDate(2025, 1, 1), QDate(2024, 2, 29), QDate(1999, 12, 31)}) {
        SessionState state;
        SetSelectionDate(state, today);
        SetDefaultInterval(state);
        // SetDefaultInterval must leave the selected year, month and day as SetSelectionDate
        // stored them.
        EXPECT_EQ(state.SelYear, today.year());
        EXPECT_EQ(state.SelMonth, today.month());
        EXPECT_EQ(state.SelDay, today.day());
        EXPECT_EQ(day_date::toQDate(state.IntervalStart), QDate(today.year(), 1, 1)) << today.toString().toStdString();
        // 31 December is a whole dispatch day of the year: it ends at 05:59 of 1 January.
        EXPECT_EQ(day_date::toQDate(state.IntervalEnd), QDate(today.year() + 1, 1, 1))
            << today.toString().toStdString();
        // Both bounds are plain dates with no time part; for 2024-02-29 the interval runs from
        // 2024-01-01 to 2025-01-01.
        EXPECT_EQ(day_date::timePart(state.IntervalStart), 0.0);
        EXPECT_EQ(day_date::timePart(state.IntervalEnd), 0.0);
    }
}

TEST(StartupValues, Texts)
{
    EXPECT_EQ(IntervalButtonCaption(2024), QStringLiteral("С начала 2024 года"));
    EXPECT_EQ(IdentityText(QStringLiteral("Иванов И.И."), QStringLiteral("Диспетчер")),
              QStringLiteral("Иванов И.И.:  Диспетчер"));
    const QStringList titles = DesignedSpeciesTitles();
    // Exactly six titles; only the first and the last are compared by text.
    ASSERT_EQ(titles.size(), 6);
    EXPECT_EQ(titles.first(), QStringLiteral("Аварийные отключения по РЭС 6, 10 кв"));
    EXPECT_EQ(titles.last(), QStringLiteral("Аварийные отключения секций, систем шин на ПС 110, 35 кв"));
}
