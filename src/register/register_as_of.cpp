/*
 * Rebuilds a register page at a past moment. OutagesAsOf supplies each outage's values as of that
 * moment. Outages marked deleted or failing the date conditions are dropped, and the rest are
 * stably sorted by switch-off time. Each is then turned into a working record with today's group
 * and RES names and passed through the same client filter the live reading uses. The history query
 * and both name lookups run on the session held in base's ADatabase.
 */
#include "register/register_as_of.h"

#include "db/history_changes.h"
#include "db/oracle_base.h"
#include "db/outage_versions.h"
#include "platform/sql/db_statement.h"
#include "register/row_filter.h"

#include <QHash>
#include <algorithm>

namespace {

// Less than a second: dates are compared as the servers compare them, to the
// minute of the bounds, whatever rounding the day count carries.
constexpr double kSameMoment = 0.1 / 86400;

// Runs sql and maps column 0, read as an integer, to column 1. A later row with the same id
// overwrites the earlier one.
QHash<int, QString> names(DbSession& session, const QString& sql)
{
    QHash<int, QString> result;
    DbStatement query(&session);
    query.setSql(sql);
    query.open();
    for (; !query.eof(); query.next()) result.insert(int(query.fieldAsInteger(0)), query.fieldAsText(1));
    query.close();
    return result;
}

// The selection statement's conditions on the dates (see SelectionStatementLines).
bool InSelection(const OutageValues& outage, const SelectionInputs& inputs)
{
    // The interval runs from 06:00 of its start day to 05:59 of its end day. 6/24 of a day is
    // 06:00, and (5*60+59)/1440 is 359 minutes, i.e. 05:59. Example: start 10.03 and end 12.03
    // give 10.03 06:00 to 12.03 05:59.
    const DayDate from = day_date::datePart(inputs.intervalStart) + 6.0 / 24;
    const DayDate to = day_date::datePart(inputs.intervalEnd) + (5 * 60 + 59) / 1440.0;
    const auto within = [&](DayDate date) {
        // A zero date counts as unset and is never within the interval. The kSameMoment margin on
        // both bounds absorbs rounding in the floating day count.
        return date != 0 && date >= from - kSameMoment && date <= to + kSameMoment;
    };
    switch (inputs.mode) {
        case SelectionMode::InInterval:
            return within(outage.off);
        case SelectionMode::NotOnInInterval:
            // An outage never switched back on passes whatever its dates; otherwise its switch-on
            // moment must fall within the bounds.
            return outage.on == 0 || within(outage.on);
        case SelectionMode::NotOnNow:
            return outage.on == 0;
    }
    return false;
}

Undersupply RecordOf(const OutageValues& outage, const QString& groupName, const QString& resName)
{
    Undersupply record;
    // Cleared first, so every field not set below keeps ClearRecord's value.
    ClearRecord(record);
    record.Species = outage.species;
    record.ResGroupName = groupName;
    record.ResName = resName;
    // DateOff keeps only the day, while TimeOff, DateOn and TimeOn keep the whole value, the same
    // way the live row reading fills them.
    record.DateOff = day_date::datePart(outage.off);
    record.TimeOff = outage.off;
    record.DateOn = outage.on;
    record.TimeOn = outage.on;
    // Pairs each stored text with its display field and line list so that one loop handles all
    // five. The display form and the line lists both come from the stored text.
    const struct {
        const QString& stored;
        QString& shown;
        TextLines& lines;
    } texts[] = {
        {outage.podst, record.PodstText, record.PodstLines},    {outage.rpTp, record.RpTpText, record.RpTpLines},
        {outage.fider, record.FiderText, record.FiderLines},    {outage.region, record.RegionText, record.RegionLines},
        {outage.reason, record.ReasonText, record.ReasonLines},
    };
    for (const auto& text : texts) {
        text.shown = DisplayTextForm(text.stored);
        text.lines = SplitTextLinesBounded(text.stored);
    }
    record.PowerNotGiven = outage.power;
    return record;
}

}  // namespace

std::vector<RegisterAsOfRow> RegisterRowsAsOf(TFOracleBase& base, const SelectionInputs& inputs,
                                              const QDateTime& moment)
{
    DbSession& session = base.ADatabase;
    std::vector<OutageValues> outages = OutagesAsOf(session, HistoryUtcText(moment), inputs.species);
    outages.erase(
        std::remove_if(outages.begin(), outages.end(),
                       [&](const OutageValues& outage) { return outage.delProp != 0 || !InSelection(outage, inputs); }),
        outages.end());
    // Stable, so outages with equal switch-off times keep the order OutagesAsOf gave them.
    std::stable_sort(outages.begin(), outages.end(),
                     [](const OutageValues& a, const OutageValues& b) { return a.off < b.off; });

    // Names are loaded once for all rows. An id missing from the table yields an empty name
    // through QHash::value.
    const QHash<int, QString> groups = names(session, QStringLiteral("SELECT ID_GRRES, NAME_GRRES FROM KESTRUN_GRRES"));
    const QHash<int, QString> res = names(session, QStringLiteral("SELECT ID_RES, NAME_RES FROM KESTRUN_RES"));
    std::vector<RegisterAsOfRow> rows;
    for (const OutageValues& outage : outages) {
        RegisterAsOfRow row{outage.id, RecordOf(outage, groups.value(outage.groupId), res.value(outage.resId))};
        // Applied after the date conditions, this same filter also checks species, name text,
        // group and RES. A row that fails it is dropped without a trace.
        if (RowPassesFilter(row.record, inputs.species, inputs)) rows.push_back(std::move(row));
    }
    return rows;
}

QString RegisterAsOfCaption(const QDateTime& moment)
{
    // Seconds are shown only when they are not zero: 14:30:00 prints as 14:30, and 14:30:05 keeps
    // its seconds.
    return QStringLiteral("Ведомость на %1 (по истории изменений, только просмотр)")
        .arg(moment.toString(moment.time().second() ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                                    : QStringLiteral("dd.MM.yyyy HH:mm")));
}
