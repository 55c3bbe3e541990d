#include "statistics/statistics_query.h"

#include "editing/interval_rules.h"
#include "platform/sql/db_statement.h"

#include <QHash>
#include <algorithm>

namespace {

// Both statements select the same outages: live, of the page, switched off
// within the interval as the register selection bounds it.
QStringList commonConditions(const StatisticsRequest& request)
{
    QStringList lines = {
        QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0"),
        QStringLiteral("AND DATE_TIME_OFF >= :FIRST_MOMENT AND DATE_TIME_OFF <= :LAST_MOMENT"),
    };
    if (request.species != kAllSpecies) lines << QStringLiteral("AND SPECIES = :SPECIES");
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

bool byIdentifier(StatisticsBreakdown breakdown)
{
    return breakdown == StatisticsBreakdown::Group || breakdown == StatisticsBreakdown::Res;
}

QString keyExpression(StatisticsBreakdown breakdown, DbServerKind server)
{
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return QStringLiteral("COALESCE(ID_GRRES, 0)");
        case StatisticsBreakdown::Res:
            return QStringLiteral("COALESCE(ID_RES, 0)");
        case StatisticsBreakdown::Month:
            return monthExpression(server);
        case StatisticsBreakdown::Cause:
            return QStringLiteral("UPPER(REASON)");
        case StatisticsBreakdown::Feeder:
            return QStringLiteral("UPPER(FIDER)");
    }
    return {};
}

QString shownExpression(StatisticsBreakdown breakdown)
{
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return QStringLiteral("(SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = S.KEY_ID)");
        case StatisticsBreakdown::Res:
            return QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = S.KEY_ID)");
        default:
            return QStringLiteral("S.KEY_SHOWN");
    }
}

QString innerShownColumn(StatisticsBreakdown breakdown, DbServerKind server)
{
    switch (breakdown) {
        case StatisticsBreakdown::Month:
            return monthExpression(server);
        case StatisticsBreakdown::Cause:
            return QStringLiteral("MIN(REASON)");
        case StatisticsBreakdown::Feeder:
            return QStringLiteral("MIN(FIDER)");
        default:
            return QStringLiteral("NULL");
    }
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

struct KeyedRow {
    QString sortKey;
    StatisticsRow row;
};

}  // namespace

QStringList StatisticsStatementLines(const StatisticsRequest& request, DbServerKind server)
{
    const StatisticsBreakdown b = request.breakdown;
    const QString key = keyExpression(b, server);
    const bool identifier = byIdentifier(b);
    QStringList lines = {
        QStringLiteral("SELECT S.KEY_ID, S.KEY_TEXT, ") + shownExpression(b) +
            QStringLiteral(" KEY_NAME, S.OUTAGES, S.STILL_OFF, S.TIMED, S.HOURS, S.UNDERSUPPLY FROM ("),
        QStringLiteral("SELECT ") + (identifier ? key : QStringLiteral("0")) + QStringLiteral(" KEY_ID, ") +
            (identifier ? QStringLiteral("NULL") : key) + QStringLiteral(" KEY_TEXT, ") + innerShownColumn(b, server) +
            QStringLiteral(" KEY_SHOWN,"),
        QStringLiteral("COUNT(*) OUTAGES, SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 1 ELSE 0 END) STILL_OFF,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE 1 END) TIMED,"),
        QStringLiteral("SUM(CASE WHEN DATE_TIME_ON IS NULL THEN 0 ELSE ") + hoursExpression(server) +
            QStringLiteral(" END) HOURS,"),
        QStringLiteral("SUM(POWER_NOT_GIVE) UNDERSUPPLY"),
    };
    lines << commonConditions(request);
    // Reversed times are errors to correct: they are listed apart, not summed.
    lines << QStringLiteral("AND (DATE_TIME_ON IS NULL OR DATE_TIME_ON >= DATE_TIME_OFF)");
    lines << QStringLiteral("GROUP BY ") + key << QStringLiteral(") S");
    return lines;
}

QStringList ReversedOutagesStatementLines(const StatisticsRequest& request)
{
    QStringList lines = {
        QStringLiteral("SELECT ID_KESTRUNS, SPECIES, DATE_TIME_OFF, DATE_TIME_ON,"),
        QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, NAME_PODST, FIDER"),
    };
    lines << commonConditions(request);
    lines << QStringLiteral("AND DATE_TIME_ON < DATE_TIME_OFF")
          << QStringLiteral("ORDER BY DATE_TIME_OFF, ID_KESTRUNS");
    return lines;
}

StatisticsResult ReadStatistics(DbSession& session, const StatisticsRequest& request)
{
    StatisticsResult result;
    result.request = request;
    const StatisticsBreakdown b = request.breakdown;

    QVector<KeyedRow> keyed;
    QHash<QString, int> indexByKey;
    if (b == StatisticsBreakdown::Month)
        for (const QString& month : intervalMonths(request)) {
            indexByKey.insert(month, int(keyed.size()));
            keyed.push_back({month, StatisticsRow{MonthKeyText(month)}});
        }

    DbStatement statement(&session);
    for (const QString& line : StatisticsStatementLines(request, session.serverKind())) statement.addLine(line);
    bindCommon(statement, request);
    statement.open();
    for (; !statement.eof(); statement.next()) {
        StatisticsRow row;
        row.outages = statement.fieldAsInteger(QStringLiteral("OUTAGES"));
        row.stillOff = statement.fieldAsInteger(QStringLiteral("STILL_OFF"));
        row.timed = statement.fieldAsInteger(QStringLiteral("TIMED"));
        row.hours = statement.fieldAsFloat(QStringLiteral("HOURS"));
        row.undersupply = statement.fieldAsFloat(QStringLiteral("UNDERSUPPLY"));
        QString sortKey;
        if (byIdentifier(b)) {
            row.key = statement.fieldAsText(QStringLiteral("KEY_NAME")).trimmed();
            sortKey = QStringLiteral("#") + statement.fieldAsText(QStringLiteral("KEY_ID"));
        } else if (b == StatisticsBreakdown::Month) {
            sortKey = statement.fieldAsText(QStringLiteral("KEY_NAME"));
            row.key = MonthKeyText(sortKey);
        } else {
            const QString stored = statement.fieldAsText(QStringLiteral("KEY_NAME"));
            sortKey = FoldedKeyText(stored);
            row.key = ShownKeyText(stored);
        }
        if (row.key.isEmpty()) row.key = UnnamedKeyText();
        const auto found = indexByKey.constFind(sortKey);
        if (found != indexByKey.constEnd()) {
            keyed[*found].row.add(row);
        } else {
            indexByKey.insert(sortKey, int(keyed.size()));
            keyed.push_back({sortKey, row});
        }
    }
    statement.close();

    auto unnamedLast = [](const KeyedRow& r) { return r.row.key == UnnamedKeyText(); };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const KeyedRow& x, const KeyedRow& y) {
        if (unnamedLast(x) != unnamedLast(y)) return unnamedLast(y);
        if (b == StatisticsBreakdown::Month) return x.sortKey < y.sortKey;
        if (b == StatisticsBreakdown::Cause || b == StatisticsBreakdown::Feeder)
            if (x.row.outages != y.row.outages) return x.row.outages > y.row.outages;
        return QString::compare(x.row.key, y.row.key, Qt::CaseInsensitive) < 0;
    });
    for (const KeyedRow& k : keyed) {
        result.rows.push_back(k.row);
        result.total.add(k.row);
    }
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
