#pragma once
// A hand-checked dozen outages for the statistics tests, and an independent
// computation of their figures straight from this table (no SQL), against
// which the database's GROUP BY results are compared.
//
// Interval 01.01.2025 - 31.12.2025, i.e. 01.01.2025 06:00 to 31.12.2025 05:59.
// Counted (live, in the interval, switch-on not before switch-off): ids 1, 3,
// 5, 8, 9, 10, 11 -> 7 outages, 2 still off (3, 8), 5 timed with 12 hours,
// undersupply 7.5 MW*h.  Id 6 has its switch-on before its switch-off.

#include "platform/day_date.h"
#include "statistics/statistics_result.h"
#include "support/test_database.h"

#include <QString>
#include <optional>
#include <vector>

struct StatsOutage {
    int id;
    std::optional<int> group;
    std::optional<int> res;
    int species;
    DayDate off;
    DayDate on;  // 0: still off
    const char* feeder;
    const char* reason;  // nullptr: NULL
    std::optional<double> power;
    int delProp = 0;
};

const std::vector<StatsOutage>& statsOutages();
StatisticsRequest fixtureYear(StatisticsBreakdown breakdown, int species = kAllSpecies);

// Fills an empty register database with the groups, RES and outages.
void insertStatsFixture(TestDatabase& db);

// The expected rows, keyed and sorted as the statistics show them.
struct ExpectedRow {
    QString key;
    qint64 outages = 0, stillOff = 0, timed = 0;
    double hours = 0, undersupply = 0;
};
std::vector<ExpectedRow> expectedRows(const StatisticsRequest& request);
std::vector<int> expectedReversedIds(const StatisticsRequest& request);
