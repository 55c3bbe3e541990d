/*
 * Helpers the main window uses at start-up. They split today's date into the session's selection
 * fields, set the default whole-year interval from SelYear, and build the caption, identity and
 * page-title texts.
 */
#include "app/startup_values.h"

#include "editing/interval_rules.h"
#include "register/outage_kinds.h"

QString IntervalButtonCaption(int year)
{
    return QStringLiteral("С начала ") + QString::number(year) + QStringLiteral(" года");
}

void SetSelectionDate(SessionState& state, const QDate& today)
{
    state.SelYear = static_cast<std::uint16_t>(today.year());
    state.SelMonth = static_cast<std::uint16_t>(today.month());
    state.SelDay = static_cast<std::uint16_t>(today.day());
}

void SetDefaultInterval(SessionState& state)
{
    // Reads SelYear, so SetSelectionDate must run first; otherwise the interval follows whatever
    // year the state already held.
    const SelectionInterval year = YearInterval(state.SelYear);
    state.IntervalStart = year.start;
    state.IntervalEnd = year.end;
}

QString IdentityText(const QString& userAllName, const QString& accessGroupName)
{
    return userAllName + QStringLiteral(":  ") + accessGroupName;
}

QStringList DesignedSpeciesTitles()
{
    QStringList titles;
    // One title per species index, from 0 to kSpeciesCount - 1, in that order.
    for (int species = 0; species < kSpeciesCount; ++species) titles.append(PageTitle(species));
    return titles;
}
