#include "statistics/statistics_request.h"

QString BreakdownCaption(StatisticsBreakdown breakdown)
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
        case StatisticsBreakdown::Feeder:
            return QStringLiteral("Фидер");
    }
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
        case StatisticsBreakdown::Feeder:
            return QStringLiteral("feeder");
    }
    return {};
}

std::optional<StatisticsBreakdown> BreakdownFromWord(const QString& word)
{
    for (StatisticsBreakdown b : {StatisticsBreakdown::Group, StatisticsBreakdown::Res, StatisticsBreakdown::Month,
                                  StatisticsBreakdown::Cause, StatisticsBreakdown::Feeder})
        if (BreakdownWord(b) == word) return b;
    return std::nullopt;
}
