#pragma once
// A hand-checked dozen outages for the statistics tests, and an independent
// computation of their figures straight from this table (no SQL), against
// which the database's GROUP BY results are compared.
//
// Interval 01.01.2025 - 31.12.2025, i.e. 01.01.2025 06:00 to 31.12.2025 05:59.
// Counted (live, on a page, in the interval, switch-on not before switch-off):
// ids 1, 3, 5, 8, 9, 10, 11, 14, 15, 18, 19, 20, 21, 22, 23 -> 15 outages,
// 4 still off (3, 8, 15, 22), 11 timed with 21.5 hours, undersupply
// 17.25 MW*h.  Id 6 has its switch-on before its switch-off; ids 16 and 17
// are on no page.
//
// Every page's own columns appear: causes kept in FIDER on the line pages
// (ids 5, 8), protections on the transformer and bus pages (14, 15, 20, 11),
// the feeder "Ф-5" at two substations of one RES (1, 21, 22 at "ПС Лесная",
// 23 at "ПС Заречная") and at other RES (9, 19); a RES whose identifier is
// unknown (18), a RES without a name (40) and two RES named alike (10, 50).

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
    std::optional<int> species;
    DayDate off;
    DayDate on;  // 0: still off
    const char* podst;
    const char* rpTp;
    const char* feeder;
    const char* reason;  // nullptr: NULL
    std::optional<double> power;
    int delProp = 0;
};

const std::vector<StatsOutage>& statsOutages();
StatisticsRequest fixtureYear(StatisticsBreakdown breakdown, int species = kAllSpecies);

// Fills an empty register database with the groups, RES and outages.
void insertStatsFixture(TestDatabase& db);

// The text as compared: separators and runs of blanks as one blank, upper
// case, "Ё" as "Е".
QString foldedText(const QString& text);

// The expected rows, keyed by the folded text of the label the statistics
// show (for RES and groups named alike, with their identifier).
struct ExpectedRow {
    QString key;
    qint64 outages = 0, stillOff = 0, timed = 0;
    double hours = 0, undersupply = 0;
};
std::vector<ExpectedRow> expectedRows(const StatisticsRequest& request);
std::vector<int> expectedReversedIds(const StatisticsRequest& request);
