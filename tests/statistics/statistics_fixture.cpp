/*
 * Holds the statistics tests' outage table, writes it into a register database and recomputes from
 * it the figures the statistics should show. insertStatsFixture binds each outage to one prepared
 * insert and commits once. expectedRows filters the same table with inRequest (not deleted, on a
 * page, inside the dispatch-day interval) and drops outages switched on before they were switched
 * off. It then gives each remaining outage a Grouping by the request's breakdown and sums counts
 * per identity. Labels that fold alike are told apart by page or identifier, and
 * expectedReversedIds lists the reversed outages that were dropped.
 */
#include "statistics_fixture.h"

#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "register/outage_kinds.h"

#include <QMap>
#include <cmath>

namespace {

// Builds a day count from calendar parts; the time defaults to midnight.
DayDate at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return day_date::fromParts(y, m, d, h, mi, s); }

const QMap<int, QString> kGroups = {{1, QStringLiteral("Северные ЭС")}, {2, QStringLiteral("Южные ЭС")}};
// 50 reads like 10 once folded; 40 has no name.
const QMap<int, QString> kRes = {{10, QStringLiteral("Лесной")},
                                 {20, QStringLiteral("Полевой")},
                                 {30, QStringLiteral("Речной")},
                                 {40, QString()},
                                 {50, QStringLiteral("ЛЕСНОЙ")}};

// Seconds since the day count's origin, so that comparisons are exact.
qint64 seconds(DayDate d) { return qint64(std::llround(d * 86400.0)); }

// A null pointer reads as empty. '#' becomes a blank and simplified() trims and collapses blanks,
// so "Ф-5 #" shows as "Ф-5".
QString shown(const char* text)
{
    QString t = QString::fromUtf8(text ? text : "");
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    return t.simplified();
}

}  // namespace

// Upper-casing comes before the Ё replacement so a lower-case ё is caught as well: "Гололёд#на
// проводах" folds to "ГОЛОЛЕД НА ПРОВОДАХ".
QString foldedText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    t = t.simplified().toUpper();
    t.replace(QStringLiteral("Ё"), QStringLiteral("Е"));
    return t;
}

// A function-local static is built once, so the returned reference stays valid for the whole run.
// Values follow StatsOutage's field order, and delProp is 0 where the twelfth value is left out.
const std::vector<StatsOutage>& statsOutages()
{
    static const std::vector<StatsOutage> rows = {
        // first minute of the interval: counted
        {1, 1, 10, 0, at(2025, 1, 1, 6, 0), at(2025, 1, 1, 8, 30), "ПС Лесная", "ТП-1", "Ф-5 #", "Гроза#", 1.5},
        // one minute before it: not counted
        {2, 1, 10, 0, at(2025, 1, 1, 5, 59), at(2025, 1, 1, 7, 0), "ПС Лесная", "", "ф-5", "Гроза", 9.0},
        // last minute of the interval, still off, no amount: counted
        {3, 2, 20, 0, at(2025, 12, 31, 5, 59), 0, "ПС Полевая", "", "Ф-12", "Ветер", std::nullopt},
        // 06:00 of the end date: not counted
        {4, 2, 20, 0, at(2025, 12, 31, 6, 0), at(2025, 12, 31, 7, 0), "ПС Полевая", "", "Ф-12", "Ветер", 4.0},
        // 03:00 of 1 February belongs to the dispatch day of 31 January; a
        // 35 kV line keeps its inspection result and cause in FIDER
        {5, 1, 10, 1, at(2025, 2, 1, 3, 0), at(2025, 2, 1, 4, 0), "ВЛ 35 Лесная-1", "ПС Лесная#МТЗ",
         "Гроза, обрыв провода", nullptr, 2.0},
        // switch-on before switch-off: an error, listed apart
        {6, 1, 10, 0, at(2025, 3, 10, 10, 0), at(2025, 3, 10, 9, 0), "ПС Лесная", "", "Ф-7", "Гроза", 5.0},
        // deleted
        {7, 1, 10, 0, at(2025, 3, 15, 12, 0), at(2025, 3, 16, 0, 0), "ПС Лесная", "", "Ф-5", "Гроза", 100.0, 1},
        // a 110 kV line, still off, blanks to fold, cause with "ё" in FIDER
        {8, 2, 20, 2, at(2025, 3, 20, 10, 0), 0, "ВЛ 110  Северная#", "ПС Северная#ДЗ", "Гололёд#на проводах", nullptr,
         0.25},
        {9, 2, 20, 0, at(2025, 6, 5, 14, 0), at(2025, 6, 5, 20, 0), "ПС Полевая", "", "ф-5", "Ветер", 3.25},
        {10, 1, 30, 0, at(2025, 6, 30, 23, 0), at(2025, 7, 1, 1, 0), "ПС Речная", "", "Ф-12", "ВЕТЕР ", std::nullopt},
        // no group or RES (bus sections), nothing named, 05:30 of 1 July: June's dispatch day
        {11, std::nullopt, std::nullopt, 5, at(2025, 7, 1, 5, 30), at(2025, 7, 1, 6, 0), "", "", "", "", 0.5},
        // 05:59:30 of the end date lies outside (compared to the minute)
        {12, 2, 20, 0, at(2025, 12, 31, 5, 59, 30), at(2025, 12, 31, 7, 0), "ПС Полевая", "", "Ф-12", "Ветер", 8.0},
        // deleted and reversed: neither counted nor listed
        {13, 1, 10, 0, at(2025, 4, 1, 10, 0), at(2025, 4, 1, 9, 0), "ПС Лесная", "", "Ф-5", "Гроза", 1.0, 1},
        // one transformer twice, its protection in FIDER written two ways
        {14, 1, 10, 3, at(2025, 3, 5, 10, 0), at(2025, 3, 5, 12, 0), "ПС Лесная Т-1", "В-110 Т-1", "Газовая защита",
         "Витковое замыкание", 4.0},
        {15, 1, 10, 3, at(2025, 4, 2, 10, 0), 0, "пс лесная  т-1", "", "ГАЗОВАЯ   защита", "ВИТКОВОЕ  замыкание", 1.0},
        // on no page: a species outside 0 to 5, and none
        {16, 1, 10, 7, at(2025, 8, 1, 10, 0), at(2025, 8, 1, 11, 0), "ПС Лесная", "", "Ф-5", "Гроза", 100.0},
        {17, 1, 10, std::nullopt, at(2025, 8, 1, 10, 0), at(2025, 8, 1, 11, 0), "ПС Лесная", "", "Ф-5", "Гроза", 50.0},
        // a RES identifier that names no RES
        {18, 1, 99, 0, at(2025, 9, 1, 10, 0), at(2025, 9, 1, 11, 0), "ПС Лесная", "", "Ф-5", "Гроза", 0.75},
        // the RES named like 10
        {19, 2, 50, 0, at(2025, 10, 1, 10, 0), at(2025, 10, 1, 10, 30), "ПС Лесная", "", "Ф-5", "ветер", 0.5},
        // a RES without a name; a 35 kV transformer
        {20, 2, 40, 4, at(2025, 11, 1, 10, 0), at(2025, 11, 1, 13, 0), "ПС 35 Дубки Т-2", "", "МТЗ", "Перегрузка", 2.0},
        // the feeder of id 1 twice more, written otherwise, and at a second substation
        {21, 1, 10, 0, at(2025, 5, 10, 10, 0), at(2025, 5, 10, 11, 0), "пс  лесная", "", "ф-5", "гроза", 1.0},
        {22, 1, 10, 0, at(2025, 8, 2, 10, 0), 0, "ПС Лесная#", "", "Ф-5", nullptr, std::nullopt},
        {23, 1, 10, 0, at(2025, 8, 3, 10, 0), at(2025, 8, 3, 12, 0), "ПС Заречная", "", "Ф-5", "Гроза", 0.5},
    };
    return rows;
}

StatisticsRequest fixtureYear(StatisticsBreakdown breakdown, int species)
{
    StatisticsRequest request;
    // Both ends are whole days; inRequest turns them into 01.01 06:00 and 31.12 05:59.
    request.intervalStart = at(2025, 1, 1);
    request.intervalEnd = at(2025, 12, 31);
    request.species = species;
    request.breakdown = breakdown;
    return request;
}

void insertStatsFixture(TestDatabase& db)
{
    // All inserts go through this one session and are committed together at the end.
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
    // Clears the RES insert's variables before the outage insert is set, so only the twelve
    // declared below are bound.
    statement.clearVariables();
    statement.setSql(QStringLiteral(
        "INSERT INTO KESTRUNS (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, "
        "NAME_RP_TP, FIDER, REASON, POWER_NOT_GIVE, DEL_PROP) VALUES (:ID, :GR, :RES, :SP, :OFF, :ON_, :PODST, :RPTP, "
        ":FIDER, :REASON, :POWER, :DEL)"));
    const std::pair<const char*, DbType> variables[] = {
        {"ID", DbType::Integer}, {"GR", DbType::Integer},  {"RES", DbType::Integer}, {"SP", DbType::Integer},
        {"OFF", DbType::Date},   {"ON_", DbType::Date},    {"PODST", DbType::Text},  {"RPTP", DbType::Text},
        {"FIDER", DbType::Text}, {"REASON", DbType::Text}, {"POWER", DbType::Float}, {"DEL", DbType::Integer},
    };
    // Declared once. Each row below sets all twelve before execute, so no value carries over from
    // the previous outage.
    for (const auto& [name, type] : variables) statement.declareVariable(QString::fromLatin1(name), type);
    for (const StatsOutage& row : statsOutages()) {
        statement.setInteger(QStringLiteral("ID"), row.id);
        // Absent optionals are written as SQL NULL, which is how id 11 gets no group or RES and id
        // 17 no species.
        row.group ? statement.setInteger(QStringLiteral("GR"), *row.group) : statement.setNull(QStringLiteral("GR"));
        row.res ? statement.setInteger(QStringLiteral("RES"), *row.res) : statement.setNull(QStringLiteral("RES"));
        row.species ? statement.setInteger(QStringLiteral("SP"), *row.species)
                    : statement.setNull(QStringLiteral("SP"));
        statement.setDate(QStringLiteral("OFF"), row.off);
        statement.setDate(QStringLiteral("ON_"), row.on);
        statement.setText(QStringLiteral("PODST"), QString::fromUtf8(row.podst));
        statement.setText(QStringLiteral("RPTP"), QString::fromUtf8(row.rpTp));
        statement.setText(QStringLiteral("FIDER"), QString::fromUtf8(row.feeder));
        row.reason ? statement.setText(QStringLiteral("REASON"), QString::fromUtf8(row.reason))
                   : statement.setNull(QStringLiteral("REASON"));
        row.power ? statement.setFloat(QStringLiteral("POWER"), *row.power)
                  : statement.setNull(QStringLiteral("POWER"));
        statement.setInteger(QStringLiteral("DEL"), row.delProp);
        statement.execute();
    }
    // Committing before log-off makes the rows visible to other sessions reading the database.
    session.commit();
    session.logOff();
}

namespace {

bool onPage(const StatsOutage& o, const StatisticsRequest& request)
{
    // Only species 0 to 5 have a page, so ids 16 (species 7) and 17 (none) never count. A page
    // request keeps only its species, and the protection breakdown keeps only species 3 to 5.
    if (!o.species || *o.species < 0 || *o.species > 5) return false;
    if (request.species != kAllSpecies && *o.species != request.species) return false;
    if (request.breakdown == StatisticsBreakdown::Protection) return *o.species >= 3;
    return true;
}

bool inRequest(const StatsOutage& o, const StatisticsRequest& request)
{
    // Deleted rows, ids 7 and 13, are out whatever their dates.
    if (o.delProp != 0 || !onPage(o, request)) return false;
    int y, m, d;
    day_date::toParts(request.intervalStart, y, m, d);
    // The interval runs from 06:00 of the start date to 05:59 of the end date, both included,
    // compared in whole seconds. Id 1 at 06:00 on 1 January is in and id 2 at 05:59 is out. Id 12
    // at 05:59:30 on 31 December lies 30 s past the last minute and is out.
    const qint64 first = seconds(at(y, m, d, 6, 0));
    day_date::toParts(request.intervalEnd, y, m, d);
    const qint64 last = seconds(at(y, m, d, 5, 59));
    return seconds(o.off) >= first && seconds(o.off) <= last;
}

// An on of 0 means still off and is never reversed; id 6, off at 10:00 and on at 09:00, is
// reversed.
bool reversed(const StatsOutage& o) { return o.on != 0 && seconds(o.on) < seconds(o.off); }

// What an outage is counted under: its identity, the label shown and what
// tells two labels that read alike apart (page, structure identifier).
struct Grouping {
    // identity decides which outages are summed together and label is what is shown. page and
    // identifier serve only to tell alike labels apart.
    QString identity, label, page, identifier;
};

QString nameOf(const QMap<int, QString>& names, std::optional<int> id)
{
    // An absent id, or one with no entry such as 99, yields an empty name. Names pass through
    // shown so blanks fold as in the other texts.
    return id ? shown(names.value(*id).toUtf8().constData()) : QString();
}

Grouping groupingOf(const StatsOutage& o, const StatisticsRequest& request)
{
    // species is set here, because callers reach this only after inRequest, whose onPage check
    // requires it.
    const int species = *o.species;
    switch (request.breakdown) {
        case StatisticsBreakdown::Group:
        case StatisticsBreakdown::Res: {
            const bool group = request.breakdown == StatisticsBreakdown::Group;
            const std::optional<int> id = group ? o.group : o.res;
            const QString name = nameOf(group ? kGroups : kRes, id);
            // An unnamed group or RES (no id, id 99, RES 40) gets an empty grouping, which
            // expectedRows turns into the unnamed row.
            if (name.isEmpty()) return {};
            // The identity is the numeric id, so RES 10 and RES 50 stay separate although their
            // names fold alike.
            return {QString::number(*id), name, {}, QStringLiteral("№ %1").arg(*id)};
        }
        case StatisticsBreakdown::Month: {
            int y, m, d;
            // Subtracting 0.25 day moves the time back 6 hours, so the month is that of the
            // dispatch day. Id 5 at 03:00 on 1 February becomes 31 January 21:00, which is
            // January. The year-month text, e.g. 2025-01, then goes through MonthKeyText.
            day_date::toParts(o.off - 0.25, y, m, d);
            const QString month = MonthKeyText(QStringLiteral("%1-%2").arg(y).arg(m, 2, 10, QLatin1Char('0')));
            return {month, month, {}, {}};
        }
        case StatisticsBreakdown::Cause:
        case StatisticsBreakdown::Protection: {
            // Protections, and on species 1 and 2 the causes too, are read from FIDER; other
            // species read REASON.
            const bool inFider = request.breakdown == StatisticsBreakdown::Protection || species == 1 || species == 2;
            const QString text = shown(inFider ? o.feeder : o.reason);
            // Folding the identity merges spellings such as "Газовая защита" and "ГАЗОВАЯ
            // защита" of ids 14 and 15.
            return {foldedText(text), text, {}, {}};
        }
        case StatisticsBreakdown::Element: {
            // Species 2 belongs to its group, species 5 to no owner and every other species to its
            // RES. The part is the feeder on species 0 and rpTp on species 5.
            const std::optional<int> ownerId = species == 2 ? o.group : species == 5 ? std::nullopt : o.res;
            const QString owner = nameOf(species == 2 ? kGroups : kRes, ownerId);
            const QString name = shown(o.podst);
            const QString part = shown(species == 0 ? o.feeder : species == 5 ? o.rpTp : "");
            // With neither a name nor a part, as for id 11, the outage has nothing to show and
            // falls to the unnamed row.
            if (name.isEmpty() && part.isEmpty()) return {};
            QStringList label;
            for (const QString& p : {owner, name, part})
                if (!p.isEmpty()) label << p;
            Grouping g;
            // The identity joins species, owner id, folded name and folded part with '|'. Id 1
            // gives "0|10|ПС ЛЕСНАЯ|Ф-5" and ids 21 and 22 fold to the same, while id 23 at
            // another substation does not.
            g.identity =
                QStringLiteral("%1|%2|%3|%4")
                    .arg(species)
                    .arg(owner.isEmpty() ? QString() : QString::number(*ownerId), foldedText(name), foldedText(part));
            g.label = label.join(QStringLiteral(", "));
            // The page caption is recorded only when every page is requested.
            if (request.species == kAllSpecies) g.page = PageCaption(species).trimmed();
            if (!owner.isEmpty()) g.identifier = QStringLiteral("№ %1").arg(*ownerId);
            return g;
        }
    }
    // A breakdown that none of the cases handles gets an empty grouping.
    return {};
}

}  // namespace

std::vector<ExpectedRow> expectedRows(const StatisticsRequest& request)
{
    // QMap keeps rows in identity order, so the unnamed row, with its empty identity, comes first.
    QMap<QString, ExpectedRow> byIdentity;
    QMap<QString, Grouping> groupings;
    for (const StatsOutage& o : statsOutages()) {
        if (!inRequest(o, request) || reversed(o)) continue;
        Grouping g = groupingOf(o, request);
        // An empty identity or an empty label sends the outage to the single row shown as "(не
        // указано)".
        if (g.identity.isEmpty() || g.label.isEmpty()) g = {QString(), QStringLiteral("(не указано)"), {}, {}};
        // insert replaces earlier entries, so the label kept is that of the last outage in table
        // order with this identity. The key is folded below, so which spelling wins does not
        // change it.
        groupings.insert(g.identity, g);
        ExpectedRow& row = byIdentity[g.identity];
        ++row.outages;
        // Still-off outages add no hours. Timed ones add on minus off: id 1, 06:00 to 08:30, adds
        // 2.5 h, and id 10, 23:00 to 01:00 the next day, adds 2 h.
        if (o.on == 0) {
            ++row.stillOff;
        } else {
            ++row.timed;
            row.hours += double(seconds(o.on) - seconds(o.off)) / 3600.0;
        }
        // A missing amount counts as 0, as for ids 3, 10 and 22.
        row.undersupply += o.power.value_or(0);
    }
    // Labels that read alike get the page and the identifier where these differ.
    QMap<QString, QStringList> identitiesByLabel;
    for (const Grouping& g : groupings)
        if (!g.identity.isEmpty()) identitiesByLabel[foldedText(g.label)] << g.identity;
    std::vector<ExpectedRow> rows;
    for (auto [identity, row] : byIdentity.asKeyValueRange()) {
        const Grouping& g = groupings[identity];
        QString label = g.label;
        const QStringList alike = identitiesByLabel.value(foldedText(g.label));
        // Marks are added only where several identities share a folded label, and each mark only
        // when it differs among them. RES 10 and 50 thus become "Лесной (№ 10)" and "ЛЕСНОЙ (№
        // 50)".
        if (alike.size() > 1) {
            QStringList marks;
            bool pages = false, identifiers = false;
            for (const QString& other : alike) {
                pages |= groupings[other].page != g.page;
                identifiers |= groupings[other].identifier != g.identifier;
            }
            if (pages && !g.page.isEmpty()) marks << g.page;
            if (identifiers && !g.identifier.isEmpty()) marks << g.identifier;
            if (!marks.isEmpty()) label += QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // Named rows are keyed by the folded label, the unnamed row by its label as shown.
        row.key = identity.isEmpty() ? label : foldedText(label);
        rows.push_back(row);
    }
    return rows;
}

// Uses the same filter as expectedRows but keeps only the reversed outages, in table order. For
// the fixture year this is id 6 alone, because id 13 is deleted.
std::vector<int> expectedReversedIds(const StatisticsRequest& request)
{
    std::vector<int> ids;
    for (const StatsOutage& o : statsOutages())
        if (inRequest(o, request) && reversed(o)) ids.push_back(o.id);
    return ids;
}
