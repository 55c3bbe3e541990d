#include "statistics_fixture.h"

#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QMap>
#include <cmath>

namespace {

DayDate at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return day_date::fromParts(y, m, d, h, mi, s); }

const QMap<int, QString> kGroups = {{1, QStringLiteral("Северные ЭС")}, {2, QStringLiteral("Южные ЭС")}};
const QMap<int, QString> kRes = {
    {10, QStringLiteral("Лесной")}, {20, QStringLiteral("Полевой")}, {30, QStringLiteral("Речной")}};

// Seconds since the day count's origin, so that comparisons are exact.
qint64 seconds(DayDate d) { return qint64(std::llround(d * 86400.0)); }

QString folded(const char* text)
{
    QString t = QString::fromUtf8(text ? text : "");
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    return t.simplified();
}

}  // namespace

const std::vector<StatsOutage>& statsOutages()
{
    static const std::vector<StatsOutage> rows = {
        // first minute of the interval: counted
        {1, 1, 10, 0, at(2025, 1, 1, 6, 0), at(2025, 1, 1, 8, 30), "Ф-5 #", "Гроза#", 1.5},
        // one minute before it: not counted
        {2, 1, 10, 0, at(2025, 1, 1, 5, 59), at(2025, 1, 1, 7, 0), "ф-5", "Гроза", 9.0},
        // last minute of the interval, still off, no amount: counted
        {3, 2, 20, 0, at(2025, 12, 31, 5, 59), 0, "Ф-12", "Ветер", std::nullopt},
        // 06:00 of the end date: not counted
        {4, 2, 20, 0, at(2025, 12, 31, 6, 0), at(2025, 12, 31, 7, 0), "Ф-12", "Ветер", 4.0},
        // 03:00 of 1 February belongs to the dispatch day of 31 January
        {5, 1, 10, 1, at(2025, 2, 1, 3, 0), at(2025, 2, 1, 4, 0), "ф-5", "гроза", 2.0},
        // switch-on before switch-off: an error, listed apart
        {6, 1, 10, 0, at(2025, 3, 10, 10, 0), at(2025, 3, 10, 9, 0), "Ф-7", "Гроза", 5.0},
        // deleted
        {7, 1, 10, 0, at(2025, 3, 15, 12, 0), at(2025, 3, 16, 0, 0), "Ф-5", "Гроза", 100.0, 1},
        // still off, blanks to fold, no cause
        {8, 2, 20, 2, at(2025, 3, 20, 10, 0), 0, "ВЛ  Северная#", nullptr, 0.25},
        {9, 2, 20, 0, at(2025, 6, 5, 14, 0), at(2025, 6, 5, 20, 0), "ф-5", "Ветер", 3.25},
        {10, 1, 30, 0, at(2025, 6, 30, 23, 0), at(2025, 7, 1, 1, 0), "Ф-12", "ВЕТЕР ", std::nullopt},
        // no group or RES (bus sections), 05:30 of 1 July: June's dispatch day
        {11, std::nullopt, std::nullopt, 5, at(2025, 7, 1, 5, 30), at(2025, 7, 1, 6, 0), "", "", 0.5},
        // 05:59:30 of the end date lies outside (compared to the minute)
        {12, 2, 20, 0, at(2025, 12, 31, 5, 59, 30), at(2025, 12, 31, 7, 0), "Ф-12", "Ветер", 8.0},
        // deleted and reversed: neither counted nor listed
        {13, 1, 10, 0, at(2025, 4, 1, 10, 0), at(2025, 4, 1, 9, 0), "Ф-5", "Гроза", 1.0, 1},
    };
    return rows;
}

StatisticsRequest fixtureYear(StatisticsBreakdown breakdown, int species)
{
    StatisticsRequest request;
    request.intervalStart = at(2025, 1, 1);
    request.intervalEnd = at(2025, 12, 31);
    request.species = species;
    request.breakdown = breakdown;
    return request;
}

void insertStatsFixture(TestDatabase& db)
{
    DbSession session;
    db.logOn(session);
    DbStatement statement(&session);
    for (auto [id, name] : kGroups.asKeyValueRange()) {
        statement.setSql(QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES) VALUES (:ID, :NAME)"));
        statement.clearVariables();
        statement.declareVariable(QStringLiteral("ID"), DbType::Integer);
        statement.declareVariable(QStringLiteral("NAME"), DbType::Text);
        statement.setInteger(QStringLiteral("ID"), id);
        statement.setText(QStringLiteral("NAME"), name);
        statement.execute();
    }
    for (auto [id, name] : kRes.asKeyValueRange()) {
        statement.setSql(QStringLiteral("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (:ID, :NAME)"));
        statement.clearVariables();
        statement.declareVariable(QStringLiteral("ID"), DbType::Integer);
        statement.declareVariable(QStringLiteral("NAME"), DbType::Text);
        statement.setInteger(QStringLiteral("ID"), id);
        statement.setText(QStringLiteral("NAME"), name);
        statement.execute();
    }
    statement.clearVariables();
    statement.setSql(QStringLiteral(
        "INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, "
        "FIDER, REASON, POWER_NOT_GIVE, DEL_PROP) VALUES (:ID, :GR, :RES, :SP, :OFF, :ON_, :PODST, :FIDER, :REASON, "
        ":POWER, :DEL)"));
    const std::pair<const char*, DbType> variables[] = {
        {"ID", DbType::Integer},  {"GR", DbType::Integer},  {"RES", DbType::Integer}, {"SP", DbType::Integer},
        {"OFF", DbType::Date},    {"ON_", DbType::Date},    {"PODST", DbType::Text},  {"FIDER", DbType::Text},
        {"REASON", DbType::Text}, {"POWER", DbType::Float}, {"DEL", DbType::Integer},
    };
    for (const auto& [name, type] : variables) statement.declareVariable(QString::fromLatin1(name), type);
    for (const StatsOutage& row : statsOutages()) {
        statement.setInteger(QStringLiteral("ID"), row.id);
        row.group ? statement.setInteger(QStringLiteral("GR"), *row.group) : statement.setNull(QStringLiteral("GR"));
        row.res ? statement.setInteger(QStringLiteral("RES"), *row.res) : statement.setNull(QStringLiteral("RES"));
        statement.setInteger(QStringLiteral("SP"), row.species);
        statement.setDate(QStringLiteral("OFF"), row.off);
        statement.setDate(QStringLiteral("ON_"), row.on);
        statement.setText(QStringLiteral("PODST"), QStringLiteral("ПС %1#").arg(row.id));
        statement.setText(QStringLiteral("FIDER"), QString::fromUtf8(row.feeder));
        row.reason ? statement.setText(QStringLiteral("REASON"), QString::fromUtf8(row.reason))
                   : statement.setNull(QStringLiteral("REASON"));
        row.power ? statement.setFloat(QStringLiteral("POWER"), *row.power)
                  : statement.setNull(QStringLiteral("POWER"));
        statement.setInteger(QStringLiteral("DEL"), row.delProp);
        statement.execute();
    }
    session.commit();
    session.logOff();
}

namespace {

bool inRequest(const StatsOutage& o, const StatisticsRequest& request)
{
    if (o.delProp != 0) return false;
    if (request.species != kAllSpecies && o.species != request.species) return false;
    int y, m, d;
    day_date::toParts(request.intervalStart, y, m, d);
    const qint64 first = seconds(at(y, m, d, 6, 0));
    day_date::toParts(request.intervalEnd, y, m, d);
    const qint64 last = seconds(at(y, m, d, 5, 59));
    return seconds(o.off) >= first && seconds(o.off) <= last;
}

bool reversed(const StatsOutage& o) { return o.on != 0 && seconds(o.on) < seconds(o.off); }

QString keyOf(const StatsOutage& o, StatisticsBreakdown breakdown)
{
    const QString unnamed = QStringLiteral("(не указано)");
    switch (breakdown) {
        case StatisticsBreakdown::Group:
            return o.group ? kGroups.value(*o.group) : unnamed;
        case StatisticsBreakdown::Res:
            return o.res ? kRes.value(*o.res) : unnamed;
        case StatisticsBreakdown::Month: {
            int y, m, d;
            day_date::toParts(o.off - 0.25, y, m, d);
            return MonthKeyText(QStringLiteral("%1-%2").arg(y).arg(m, 2, 10, QLatin1Char('0')));
        }
        case StatisticsBreakdown::Cause: {
            const QString text = folded(o.reason);
            return text.isEmpty() ? unnamed : text.toUpper();
        }
        case StatisticsBreakdown::Feeder: {
            const QString text = folded(o.feeder);
            return text.isEmpty() ? unnamed : text.toUpper();
        }
    }
    return {};
}

}  // namespace

std::vector<ExpectedRow> expectedRows(const StatisticsRequest& request)
{
    QMap<QString, ExpectedRow> byKey;
    for (const StatsOutage& o : statsOutages()) {
        if (!inRequest(o, request) || reversed(o)) continue;
        ExpectedRow& row = byKey[keyOf(o, request.breakdown)];
        row.key = keyOf(o, request.breakdown);
        ++row.outages;
        if (o.on == 0) {
            ++row.stillOff;
        } else {
            ++row.timed;
            row.hours += double(seconds(o.on) - seconds(o.off)) / 3600.0;
        }
        row.undersupply += o.power.value_or(0);
    }
    std::vector<ExpectedRow> rows;
    for (const ExpectedRow& row : byKey) rows.push_back(row);
    return rows;
}

std::vector<int> expectedReversedIds(const StatisticsRequest& request)
{
    std::vector<int> ids;
    for (const StatsOutage& o : statsOutages())
        if (inRequest(o, request) && reversed(o)) ids.push_back(o.id);
    return ids;
}
