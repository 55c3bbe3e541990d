#pragma once
// What a statistics table is asked for: the interval (register rule: from
// 06:00 of the start date to 05:59 of the end date), the page (one species or
// all) and the breakdown of its rows.

#include "platform/day_date.h"

#include <QString>
#include <optional>

enum class StatisticsBreakdown { Group, Res, Month, Cause, Feeder };

inline constexpr int kAllSpecies = -1;

struct StatisticsRequest {
    DayDate intervalStart = 0;  // dates without time of day
    DayDate intervalEnd = 0;
    int species = kAllSpecies;  // 0..5, or kAllSpecies
    StatisticsBreakdown breakdown = StatisticsBreakdown::Res;
};

// Caption of the breakdown's first column ("ЭС", "РЭС", "Месяц", ...).
QString BreakdownCaption(StatisticsBreakdown breakdown);
// The word used on the command line: group, res, month, cause, feeder.
QString BreakdownWord(StatisticsBreakdown breakdown);
std::optional<StatisticsBreakdown> BreakdownFromWord(const QString& word);
