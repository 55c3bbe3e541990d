#include "statistics/statistics_query.h"

#include "editing/interval_rules.h"
#include "platform/sql/db_statement.h"
#include "statistics/page_columns.h"
#include "statistics/statistics_table_rows.h"

#include <QHash>

namespace {

using B = StatisticsBreakdown;

// Both statements select the same outages (the conditions that follow
// "DEL_PROP = 0"): on one of the six pages (or the asked one), switched off
// within the interval as the register selection bounds it.  A unary plus
// keeps the page index out of SQLite's plan where another index reads less:
// over the six pages the page index would read every year, where the
// switch-off index reads the interval alone.
enum class PageIndex { Usable, Unused };

QStringList commonConditions(const StatisticsRequest& request, PageIndex pageIndex)
{
    // Every condition on the page goes with this prefix.
    const QString pageCondition = pageIndex == PageIndex::Usable ? QStringLiteral("AND ") : QStringLiteral("AND +");
    QStringList lines = {QStringLiteral("AND DATE_TIME_OFF >= :FIRST_MOMENT AND DATE_TIME_OFF <= :LAST_MOMENT")};
    if (request.species != kAllSpecies)
        lines << pageCondition + QStringLiteral("SPECIES = :SPECIES");
    else
        lines << QStringLiteral("AND +") + SixPagesCondition();
    if (request.breakdown == B::Protection) lines << pageCondition + ProtectionPagesCondition();
    return lines;
}

void bindCommon(DbStatement& statement, const StatisticsRequest& request)
{
    statement.declareVariable(QStringLiteral("FIRST_MOMENT"), DbType::Date);
    statement.setDate(QStringLiteral("FIRST_MOMENT"), IntervalFirstMoment(request.intervalStart));
    statement.declareVariable(QStringLiteral("LAST_MOMENT"), DbType::Date);
    statement.setDate(QStringLiteral("LAST_MOMENT"), IntervalLastMoment(request.intervalEnd));
    if (request.species != kAllSpecies) {
        statement.declareVariable(QStringLiteral("SPECIES"), DbType::Integer);
        statement.setInteger(QStringLiteral("SPECIES"), request.species);
    }
}

QString hoursExpression(DbServerKind server)
{
    if (server == DbServerKind::Postgres)
        return QStringLiteral("EXTRACT(EPOCH FROM (DATE_TIME_ON - DATE_TIME_OFF)) / 3600.0");
    return QStringLiteral("(JULIANDAY(DATE_TIME_ON) - JULIANDAY(DATE_TIME_OFF)) * 24.0");
}

// The month of the dispatch day an outage falls on: a day runs from 06:00 to
// 05:59 of the next, so six hours are taken off before the month is read.
QString monthExpression(DbServerKind server)
{
    if (server == DbServerKind::Postgres)
        return QStringLiteral("TO_CHAR(DATE_TIME_OFF - INTERVAL '6 hours', 'YYYY-MM')");
    return QStringLiteral("STRFTIME('%Y-%m', DATE_TIME_OFF, '-6 hours')");
}

// The grouping columns of a breakdown: the page, a structure identifier and
// two texts; an empty expression is not grouped by.
struct KeyColumns {
    QString species, id, text, part;
};

KeyColumns keyColumns(B breakdown, DbServerKind server)
{
    switch (breakdown) {
        case B::Group:
            return {{}, QStringLiteral("ID_GRRES"), {}, {}};
        case B::Res:
            return {{}, QStringLiteral("ID_RES"), {}, {}};
        case B::Month:
            return {{}, {}, monthExpression(server), {}};
        case B::Cause:
            return {{}, {}, CauseColumnExpression(), {}};
        case B::Protection:
            return {{}, {}, ProtectionColumnExpression(), {}};
        case B::Element:
            return {QStringLiteral("SPECIES"), ElementOwnerExpression(), ElementNameExpression(),
                    ElementPartExpression()};
    }
    return {};
}

// Every month from the one of the interval's first dispatch day to the one of
// its last, so that a chart shows the months without outages too.
QStringList intervalMonths(const StatisticsRequest& request)
{
    int y = 0, m = 0, d = 0, lastY = 0, lastM = 0;
    if (!day_date::toParts(request.intervalStart, y, m, d)) return {};
    if (!day_date::toParts(IntervalLastMoment(request.intervalEnd) - 0.25, lastY, lastM, d)) return {};
    QStringList months;
    while ((y < lastY || (y == lastY && m <= lastM)) && months.size() < 1200) {
        months << QStringLiteral("%1-%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        if (++m > 12) m = 1, ++y;
    }
    return months;
}

// Names of the groups or RES by identifier, as shown (blanks folded), deleted
// ones included (old outages keep showing the names they were entered with).
QHash<QString, QString> structureNames(DbSession& session, bool groups)
{
    DbStatement statement(&session);
    statement.addLine(groups ? QStringLiteral("SELECT ID_GRRES ID, NAME_GRRES NAME FROM KESTRUN_GRRES")
                             : QStringLiteral("SELECT ID_RES ID, NAME_RES NAME FROM KESTRUN_RES"));
    statement.open();
    QHash<QString, QString> names;
    for (; !statement.eof(); statement.next())
        names.insert(statement.fieldAsText(QStringLiteral("ID")),
                     ShownKeyText(statement.fieldAsText(QStringLiteral("NAME"))));
    statement.close();
    return names;
}

// Positions of the aggregate statement's columns, looked up once.
struct AggregateColumns {
    int species, id, text, part, outages, stillOff, timed, hours, undersupply, firstId;

    explicit AggregateColumns(const DbStatement& s)
        : species(s.fieldIndex(QStringLiteral("KEY_SPECIES"))),
          id(s.fieldIndex(QStringLiteral("KEY_ID"))),
          text(s.fieldIndex(QStringLiteral("KEY_TEXT"))),
          part(s.fieldIndex(QStringLiteral("KEY_PART"))),
          outages(s.fieldIndex(QStringLiteral("OUTAGES"))),
          stillOff(s.fieldIndex(QStringLiteral("STILL_OFF"))),
          timed(s.fieldIndex(QStringLiteral("TIMED"))),
          hours(s.fieldIndex(QStringLiteral("HOURS"))),
          undersupply(s.fieldIndex(QStringLiteral("UNDERSUPPLY"))),
          firstId(s.fieldIndex(QStringLiteral("FIRST_ID")))
    {
    }
};

}  // namespace

QStringList StatisticsStatementLines(const StatisticsRequest& request, DbServerKind server)
{
    const KeyColumns key = keyColumns(request.breakdown, server);
    auto column = [](const QString& expression, const char* alias) {
        return (expression.isEmpty() ? QStringLiteral("NULL") : expression) + QLatin1Char(' ') +
               QString::fromLatin1(alias) + QStringLiteral(", ");
    };
    QStringList lines = {
        QStringLiteral("SELECT ") + column(key.species, "KEY_SPECIES") + column(key.id, "KEY_ID"),
        column(key.text, "KEY_TEXT") + column(key.part, "KEY_PART"),
        QStringLiteral("COUNT(*) OUTAGES, SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 1 ELSE 0 END) STILL_OFF,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE 1 END) TIMED,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE ") + hoursExpression(server) +
            QStringLiteral(" END) HOURS,"),
        QStringLiteral("SUM(POWER_NOT_GIVE) UNDERSUPPLY, MIN(ID_KESTRUNS) FIRST_ID"),
    };
    lines << QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0") << commonConditions(request, PageIndex::Usable);
    // Reversed times are errors to correct: they are listed apart, not summed.
    lines << QStringLiteral("AND (DATE_TIME_ON IS NULL OR DATE_TIME_ON >= DATE_TIME_OFF)");
    QStringList grouped;
    for (const QString& expression : {key.species, key.id, key.text, key.part})
        if (!expression.isEmpty()) grouped << expression;
    lines << QStringLiteral("GROUP BY ") + grouped.join(QStringLiteral(", "));
    return lines;
}

QStringList ReversedOutagesStatementLines(const StatisticsRequest& request)
{
    QStringList lines = {
        QStringLiteral("SELECT ID_KESTRUNS, SPECIES, DATE_TIME_OFF, DATE_TIME_ON,"),
        QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, NAME_PODST, FIDER"),
    };
    // The few reversed outages are found in the index of switch-off and
    // switch-on alone; only they are read from the table.
    lines << QStringLiteral("FROM KESTRUNS WHERE ID_KESTRUNS IN (SELECT ID_KESTRUNS FROM KESTRUNS")
          << QStringLiteral("WHERE DATE_TIME_OFF >= :FIRST_MOMENT AND DATE_TIME_OFF <= :LAST_MOMENT")
          << QStringLiteral("AND DATE_TIME_ON < DATE_TIME_OFF) AND DEL_PROP = 0")
          << commonConditions(request, PageIndex::Unused);
    lines << QStringLiteral("AND DATE_TIME_ON < DATE_TIME_OFF")
          << QStringLiteral("ORDER BY DATE_TIME_OFF, ID_KESTRUNS");
    return lines;
}

StatisticsResult ReadStatistics(DbSession& session, const StatisticsRequest& request)
{
    StatisticsResult result;
    result.request = request;
    const B b = request.breakdown;

    QHash<QString, QString> resNames, groupNames;
    if (b == B::Res || b == B::Element) resNames = structureNames(session, false);
    if (b == B::Group || b == B::Element) groupNames = structureNames(session, true);

    StatisticsTableRows rows(request, std::move(resNames), std::move(groupNames));
    if (b == B::Month) rows.addMonths(intervalMonths(request));

    DbStatement statement(&session);
    for (const QString& line : StatisticsStatementLines(request, session.serverKind())) statement.addLine(line);
    bindCommon(statement, request);
    // SQLite hands the grouped rows over one at a time, as they are merged:
    // the tens of thousands of a year by element are not copied into a
    // buffer first.  (A forward-only read on PostgreSQL keeps a cursor on
    // the server, which costs more than it saves here.)
    statement.setForwardOnly(session.serverKind() == DbServerKind::Sqlite);
    statement.open();
    const AggregateColumns columns(statement);
    StatisticsRow figures;
    for (; !statement.eof(); statement.next()) {
        figures.outages = statement.fieldAsInteger(columns.outages);
        figures.stillOff = statement.fieldAsInteger(columns.stillOff);
        figures.timed = statement.fieldAsInteger(columns.timed);
        figures.hours = statement.fieldAsFloat(columns.hours);
        figures.undersupply = statement.fieldAsFloat(columns.undersupply);
        rows.add(b == B::Element ? int(statement.fieldAsInteger(columns.species)) : 0,
                 statement.fieldAsText(columns.id), statement.fieldAsText(columns.text),
                 statement.fieldAsText(columns.part), figures, statement.fieldAsInteger(columns.firstId));
    }
    statement.close();
    result.rows = rows.takeRows();
    for (const StatisticsRow& row : std::as_const(result.rows)) result.total.add(row);
    result.total.key = QStringLiteral("Итого");

    DbStatement reversed(&session);
    for (const QString& line : ReversedOutagesStatementLines(request)) reversed.addLine(line);
    bindCommon(reversed, request);
    reversed.open();
    for (; !reversed.eof(); reversed.next()) {
        ReversedOutage outage;
        outage.id = reversed.fieldAsInteger(QStringLiteral("ID_KESTRUNS"));
        outage.species = int(reversed.fieldAsInteger(QStringLiteral("SPECIES")));
        outage.off = reversed.fieldAsDate(QStringLiteral("DATE_TIME_OFF"));
        outage.on = reversed.fieldAsDate(QStringLiteral("DATE_TIME_ON"));
        outage.resName = reversed.fieldAsText(QStringLiteral("NAMERES"));
        outage.place = ShownKeyText(reversed.fieldAsText(QStringLiteral("NAME_PODST")));
        outage.feeder = ShownKeyText(reversed.fieldAsText(QStringLiteral("FIDER")));
        result.reversed.push_back(outage);
    }
    reversed.close();
    return result;
}
