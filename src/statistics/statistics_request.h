#pragma once
// What a statistics table is asked for: the interval (register rule: from
// 06:00 of the start date to 05:59 of the end date), the page (one species or
// all six) and the breakdown of its rows.

#include "platform/day_date.h"

#include <QString>
#include <optional>

// Cause, element and protection are read from the column that each page's
// grid shows under that heading (see page_columns.h).
enum class StatisticsBreakdown { Group, Res, Month, Cause, Element, Protection };

inline constexpr int kAllSpecies = -1;

struct StatisticsRequest {
    DayDate intervalStart = 0;  // dates without time of day
    DayDate intervalEnd = 0;
    int species = kAllSpecies;  // 0..5, or kAllSpecies: the six pages
    StatisticsBreakdown breakdown = StatisticsBreakdown::Res;
};

// Caption of the breakdown's first column ("ЭС", "РЭС", "Месяц", ...); the
// element's caption says what an element is on the page.
QString BreakdownCaption(StatisticsBreakdown breakdown, int species = kAllSpecies);
// The word used on the command line: group, res, month, cause, element,
// protection ("feeder" is read as element).
QString BreakdownWord(StatisticsBreakdown breakdown);
std::optional<StatisticsBreakdown> BreakdownFromWord(const QString& word);
