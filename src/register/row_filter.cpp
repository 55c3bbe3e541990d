#include "register/row_filter.h"

#include "editing/interval_rules.h"

namespace {

bool nameMatches(const Undersupply& record, const QString& nameText)
{
    // An empty name text occurs nowhere.
    if (nameText.isEmpty()) return false;
    QString joined;
    for (const auto& line : record.PodstLines) joined += line.str();
    return joined.toLower().contains(nameText.toLower());
}

bool modeMatches(const Undersupply& record, const SelectionInputs& inputs)
{
    const DayDate start = inputs.intervalStart;
    const DayDate end = inputs.intervalEnd;
    switch (inputs.mode) {
        case SelectionMode::InInterval:
            return (record.DateOff == 0 || record.DateOff >= start) && record.DateOff <= end;
        case SelectionMode::NotOnInInterval:
            // Switched off by the interval's last moment (05:59 of its end
            // date), compared to the minute: an outage of the end date after
            // 05:59 belongs to the next dispatch day.
            return record.TimeOff <= IntervalLastMoment(end) && (record.DateOn == 0 || record.DateOn >= start);
        case SelectionMode::NotOnNow:
            return record.DateOn == 0;
    }
    return false;
}

}  // namespace

bool RowPassesFilter(const Undersupply& record, int pageIndex, const SelectionInputs& inputs)
{
    if (record.Species != pageIndex) return false;
    if (inputs.nameFilterOn && !nameMatches(record, inputs.nameText)) return false;
    if (!inputs.groupText.isEmpty() && inputs.resText.isEmpty() && record.ResGroupName.str() != inputs.groupText)
        return false;
    if (!inputs.resText.isEmpty() && record.ResName.str() != inputs.resText) return false;
    return modeMatches(record, inputs);
}
