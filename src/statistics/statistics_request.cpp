/*
 * Maps each statistics breakdown to its column caption and to a fixed word, and maps a word back
 * to its breakdown. BreakdownCaption asks the page for the element caption, so the Element
 * breakdown reads differently on each species. BreakdownFromWord reverses BreakdownWord over
 * kAllBreakdowns and also accepts the old word "feeder".
 */
#include "statistics/statistics_request.h"

#include "statistics/page_columns.h"

namespace {

// Lists every breakdown in the order BreakdownFromWord tries them. A breakdown missing here could
// still be written by BreakdownWord but would never be read back.
constexpr StatisticsBreakdown kAllBreakdowns[] = {
    StatisticsBreakdown::Group, StatisticsBreakdown::Res,     StatisticsBreakdown::Month,
    StatisticsBreakdown::Cause, StatisticsBreakdown::Element, StatisticsBreakdown::Protection,
};

}  // namespace

QString BreakdownCaption(StatisticsBreakdown breakdown, int species)
{
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return QStringLiteral("ЭС (группа РЭС)");
        case StatisticsBreakdown::Res:
            return QStringLiteral("РЭС");
        case StatisticsBreakdown::Month:
            return QStringLiteral("Месяц");
        case StatisticsBreakdown::Cause:
            return QStringLiteral("Причина");
        case StatisticsBreakdown::Element:
            return ElementCaption(species);
        case StatisticsBreakdown::Protection:
            return QStringLiteral("Защита");
    }
    // Reached only by a value outside the enumerators, which gets an empty caption.
    return {};
}

QString BreakdownWord(StatisticsBreakdown breakdown)
{
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return QStringLiteral("group");
        case StatisticsBreakdown::Res:
            return QStringLiteral("res");
        case StatisticsBreakdown::Month:
            return QStringLiteral("month");
        case StatisticsBreakdown::Cause:
            return QStringLiteral("cause");
        case StatisticsBreakdown::Element:
            return QStringLiteral("element");
        case StatisticsBreakdown::Protection:
            return QStringLiteral("protection");
    }
    return {};
}

std::optional<StatisticsBreakdown> BreakdownFromWord(const QString& word)
{
    // Reports scheduled before elements replaced feeders keep working.
    if (word == QLatin1String("feeder")) return StatisticsBreakdown::Element;
    for (StatisticsBreakdown b : kAllBreakdowns)
        if (BreakdownWord(b) == word) return b;
    // A word that matches no breakdown yields nullopt, so callers must handle the missing value.
    return std::nullopt;
}
