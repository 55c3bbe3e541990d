/*
 * Builds the texts of a register selection. SelectionStatementLines gives the SQL lines over
 * KESTRUNS: live rows of one species, filtered by the mode and ordered by switch-off time.
 * BuildSelectionCaption describes the group, the RES and either the interval or a single moment.
 * SelectionTitle joins the page title, that caption and the species' mode text. The statement
 * lines come back as a list, one clause per entry.
 */
#include "register/selection_statement.h"

#include "register/outage_kinds.h"

namespace {

// The prefix must end with the opening quote of TO_DATE; this call closes the quote, gives the
// format and closes the call, e.g. prefix + date + " 06:00" + "','DD-MM-YYYY hh24:mi')".
QString toDateBound(const QString& prefix, DayDate date, const char* timeOfDay)
{
    return prefix + day_date::formatLong(date) + QLatin1Char(' ') + QLatin1String(timeOfDay) +
           QStringLiteral("','DD-MM-YYYY hh24:mi')");
}

}  // namespace

QStringList SelectionStatementLines(int species, DayDate intervalStart, DayDate intervalEnd, SelectionMode mode)
{
    QStringList lines = {
        QStringLiteral("SELECT ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES,"),
        QStringLiteral("(SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = KESTRUNS.ID_GRRES) NAMEGRRES,"),
        QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, DATE_TIME_OFF,"),
        QStringLiteral("DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,"),
        QStringLiteral("REASON, POWER_NOT_GIVE"),
        QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0"),
        QStringLiteral("AND SPECIES = ") + QString::number(species),
    };
    // InInterval bounds the switch-off time. NotOnInInterval keeps rows still off or switched on
    // inside the interval. NotOnNow keeps only rows with no switch-on time.
    switch (mode) {
        case SelectionMode::InInterval:
            lines << toDateBound(QStringLiteral("AND DATE_TIME_OFF >= TO_DATE('"), intervalStart, "06:00")
                  << toDateBound(QStringLiteral("AND DATE_TIME_OFF <= TO_DATE('"), intervalEnd, "05:59");
            break;
        case SelectionMode::NotOnInInterval:
            // The outer parentheses keep the OR inside, so the DEL_PROP and SPECIES conditions
            // above still apply to rows with no switch-on time.
            lines << QStringLiteral("AND ((DATE_TIME_ON IS NULL) OR")
                  << toDateBound(QStringLiteral("(DATE_TIME_ON >= TO_DATE('"), intervalStart, "06:00")
                  << toDateBound(QStringLiteral("AND DATE_TIME_ON <= TO_DATE('"), intervalEnd, "05:59")
                  << QStringLiteral("))");
            break;
        case SelectionMode::NotOnNow:
            lines << QStringLiteral("AND (DATE_TIME_ON IS NULL)");
            break;
    }
    // The ordering is appended after whichever mode conditions were added, so it always ends the
    // statement.
    lines << QStringLiteral("ORDER BY DATE_TIME_OFF");
    return lines;
}

QString CurrentMomentText(DayDate moment)
{
    QString text = day_date::formatLong(moment);
    // A moment with a time part of zero keeps only the date; any other moment gets a blank and its
    // time.
    if (day_date::timePart(moment) != 0) text += QLatin1Char(' ') + day_date::formatLongTime(moment);
    return text;
}

QString BuildSelectionCaption(const SelectionInputs& inputs)
{
    QString caption;
    // Example: group "A", RES "B", interval caption "I" gives "(A, B РЭС. I)". With neither group
    // nor RES the caption is "(I)".
    if (!inputs.groupText.isEmpty()) caption = QStringLiteral("(") + inputs.groupText;
    if (!inputs.resText.isEmpty()) {
        if (!inputs.groupText.isEmpty())
            caption += QStringLiteral(", ") + inputs.resText + QStringLiteral(" РЭС");
        else
            caption = QStringLiteral("(") + inputs.resText + QStringLiteral(" РЭС");
    }
    if (inputs.mode == SelectionMode::NotOnNow) {
        // A zero inputs.now is replaced by the clock at the moment of the call.
        const QString moment = CurrentMomentText(inputs.now != 0 ? inputs.now : day_date::now());
        if (!caption.isEmpty())
            caption += QStringLiteral(". На ") + moment + QStringLiteral(")");
        else
            caption = QStringLiteral("(На ") + moment + QStringLiteral(")");
    } else {
        if (!caption.isEmpty())
            caption += QStringLiteral(". ") + inputs.intervalCaption + QStringLiteral(")");
        else
            caption = QStringLiteral("(") + inputs.intervalCaption + QStringLiteral(")");
    }
    return caption;
}

QString SelectionTitle(const QString& pageTitle, const QString& caption, int species, SelectionMode mode)
{
    return pageTitle + QStringLiteral("  ") + caption + ModeText(species, mode);
}
