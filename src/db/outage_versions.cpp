/*
 * Rebuilds outage rows of table KESTRUNS as they stood at an earlier point. It reads the rows as
 * they are now and undoes recorded history changes one by one, newest first. readNow and
 * readNowByIds fill an id-keyed map from the database, and takeBack undoes one history row on that
 * map, using setColumn, dateOf, numberOf and textOf to turn recorded JSON values into field
 * values. OutageVersionValues does this for one outage back to a chosen history row, and
 * OutagesAsOf does it for all outages back to a moment. The map must hold the current rows before
 * any change is taken back.
 */
#include "db/outage_versions.h"

#include "db/history_rows.h"
#include "db/history_setup.h"
#include "platform/sql/db_statement.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// Each history row's table is compared with this name, so OutagesAsOf takes back only outage
// changes.
const QString kOutageTable = QStringLiteral("KESTRUNS");
// These are the columns, by name, that readRow reads, so both lists must keep the same names.
const QString kColumns = QStringLiteral(
    "ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, "
    "REGION_OFF, REASON, POWER_NOT_GIVE, DEL_PROP");
// Bounds the size of each IN list: 1200 ids are read in three queries of 500, 500 and 200.
constexpr int kIdsPerRead = 500;

using Outages = std::map<int, OutageValues>;

// A date as the history writes it: 'YYYY-MM-DD HH:MM:SS', perhaps with a
// fraction of a second.
DayDate dateOf(const QJsonValue& value)
{
    // A number is taken as a day date already.
    if (value.isDouble()) return value.toDouble();
    const QString text = value.toString();
    // Empty or unparsable text reads as 0, which is how readRow treats a NULL date.
    if (text.isEmpty()) return 0;
    // Only the first 19 characters are parsed here; any fraction of a second is added below.
    QDateTime time = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid()) return 0;
    DayDate date = day_date::fromQDateTime(time);
    if (text.size() > 20 && text.at(19) == QLatin1Char('.'))
        date += text.mid(19).toDouble() / 86400.0;  // ".5" reads as 0.5 in the C locale's form
    return date;
}

// Booleans give 1 or 0, and null or text that is not a number gives 0, matching how readRow reads
// NULL.
double numberOf(const QJsonValue& value)
{
    if (value.isDouble()) return value.toDouble();
    if (value.isBool()) return value.toBool() ? 1 : 0;
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? number : 0;
}

QString textOf(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    // A number recorded for a text column keeps up to 15 significant digits, so 12.5 becomes
    // "12.5". Null and any other kind give an empty text.
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// Puts one recorded value (of the named column) into the outage.
void setColumn(OutageValues& outage, const QString& column, const QJsonValue& value)
{
    // Columns not listed here are left as they are, the identifier among them; takeBack sets the
    // identifier itself.
    if (column == QLatin1String("ID_GRRES"))
        outage.groupId = int(numberOf(value));
    else if (column == QLatin1String("ID_RES"))
        outage.resId = int(numberOf(value));
    else if (column == QLatin1String("SPECIES"))
        outage.species = int(numberOf(value));
    else if (column == QLatin1String("DATE_TIME_OFF"))
        outage.off = dateOf(value);
    else if (column == QLatin1String("DATE_TIME_ON"))
        outage.on = dateOf(value);
    else if (column == QLatin1String("NAME_PODST"))
        outage.podst = textOf(value);
    else if (column == QLatin1String("NAME_RP_TP"))
        outage.rpTp = textOf(value);
    else if (column == QLatin1String("FIDER"))
        outage.fider = textOf(value);
    else if (column == QLatin1String("REGION_OFF"))
        outage.region = textOf(value);
    else if (column == QLatin1String("REASON"))
        outage.reason = textOf(value);
    else if (column == QLatin1String("POWER_NOT_GIVE"))
        outage.power = numberOf(value);
    else if (column == QLatin1String("DEL_PROP"))
        outage.delProp = int(numberOf(value));
}

int outageIdOf(const HistoryRow& row)
{
    // The history keeps the key in brackets, so "[12]" gives 12.
    return row.rowKey.mid(1, row.rowKey.size() - 2).toInt();  // "[12]"
}

// Takes one recorded change of an outage back.
void takeBack(Outages& outages, const HistoryRow& row)
{
    // The outage stood before its history began: what it was then is not known.
    if (row.operation == QLatin1String(kBeforeHistoryOperation)) return;
    const int id = outageIdOf(row);
    // changes maps each changed column to a pair [value before, value after]. Only the value
    // before (index 0) is put back below.
    const QJsonObject changes = QJsonDocument::fromJson(row.changes.toUtf8()).object();
    const QJsonArray key = changes.value(QStringLiteral("ID_KESTRUNS")).toArray();
    const bool made = row.operation == QLatin1String("insert");
    // A key whose value before is set and whose value after is null marks a row removed outright.
    const bool removed = !key.isEmpty() && !key.at(0).isNull() && key.at(1).isNull();
    if (made) {  // the insert: before it there was no such outage
        outages.erase(id);
        return;
    }
    // The row starts from zero values, and setColumn then fills in every column's value before
    // from the removal's record.
    if (removed) outages[id] = OutageValues{};  // a row removed outright comes back whole
    const auto outage = outages.find(id);
    if (outage == outages.end()) return;  // a change of a row the history does not reach
    outage->second.id = id;
    for (auto it = changes.begin(); it != changes.end(); ++it) setColumn(outage->second, it.key(), it.value()[0]);
}

// Copies the statement's current row into an OutageValues with the accessor for each field's type.
OutageValues readRow(const DbStatement& query)
{
    OutageValues outage;
    outage.id = int(query.fieldAsInteger(QStringLiteral("ID_KESTRUNS")));
    outage.groupId = int(query.fieldAsInteger(QStringLiteral("ID_GRRES")));
    outage.resId = int(query.fieldAsInteger(QStringLiteral("ID_RES")));
    outage.species = int(query.fieldAsInteger(QStringLiteral("SPECIES")));
    outage.off = query.fieldAsDate(QStringLiteral("DATE_TIME_OFF"));
    outage.on = query.fieldAsDate(QStringLiteral("DATE_TIME_ON"));
    outage.podst = query.fieldAsText(QStringLiteral("NAME_PODST"));
    outage.rpTp = query.fieldAsText(QStringLiteral("NAME_RP_TP"));
    outage.fider = query.fieldAsText(QStringLiteral("FIDER"));
    outage.region = query.fieldAsText(QStringLiteral("REGION_OFF"));
    outage.reason = query.fieldAsText(QStringLiteral("REASON"));
    outage.power = query.fieldAsFloat(QStringLiteral("POWER_NOT_GIVE"));
    outage.delProp = int(query.fieldAsInteger(QStringLiteral("DEL_PROP")));
    return outage;
}

// The rows as they stand now that the condition picks (built by the program
// from numbers only).
void readNow(DbSession& session, const QString& condition, Outages& outages)
{
    DbStatement query(&session);
    query.setSql(QStringLiteral("SELECT %1 FROM KESTRUNS WHERE %2").arg(kColumns, condition));
    query.setForwardOnly(true);
    query.open();
    // A row with an id already in the map overwrites the earlier entry.
    for (; !query.eof(); query.next()) {
        const OutageValues outage = readRow(query);
        outages[outage.id] = outage;
    }
    query.close();
}

void readNowByIds(DbSession& session, const std::vector<int>& ids, Outages& outages)
{
    // Each pass reads at most kIdsPerRead ids, and the last pass reads whatever is left.
    for (size_t start = 0; start < ids.size(); start += kIdsPerRead) {
        QStringList list;
        for (size_t i = start; i < std::min(ids.size(), start + kIdsPerRead); ++i) list << QString::number(ids[i]);
        readNow(session, QStringLiteral("ID_KESTRUNS IN (%1)").arg(list.join(QLatin1Char(','))), outages);
    }
}

}  // namespace

std::optional<OutageValues> OutageVersionValues(DbSession& session, int outageId, qint64 seq)
{
    HistoryFilter filter;
    filter.outageId = outageId;
    // This relies on versions being in ascending order of seq: the loop below undoes from the back
    // and stops at the first row not after seq.
    const std::vector<HistoryRow> versions = ReadHistory(session, filter);
    if (std::none_of(versions.begin(), versions.end(), [seq](const HistoryRow& row) { return row.seq == seq; }))
        return std::nullopt;
    Outages outages;
    // When the outage is gone now, the map starts empty, and a removal taken back brings the
    // outage back.
    readNowByIds(session, {outageId}, outages);
    for (auto row = versions.rbegin(); row != versions.rend() && row->seq > seq; ++row) takeBack(outages, *row);
    const auto outage = outages.find(outageId);
    // An empty result means the version at seq left no row, or the row was never read.
    if (outage == outages.end()) return std::nullopt;
    return outage->second;
}

std::vector<OutageValues> OutagesAsOf(DbSession& session, const QString& atUtc, std::optional<int> species)
{
    QDateTime moment = QDateTime::fromString(atUtc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    HistoryFilter filter;
    // Changes made within the second atUtc itself stay applied. For "10:15:30", only history from
    // "10:15:31" on is taken back, which gives the state at the end of that second.
    filter.fromUtc = moment.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    std::vector<HistoryRow> later;
    ForEachHistoryRow(session, filter, [&later](const HistoryRow& row) {
        if (row.table == kOutageTable) later.push_back(row);
        return true;
    });

    Outages outages;
    readNow(session, species ? QStringLiteral("SPECIES = %1").arg(*species) : QStringLiteral("1 = 1"), outages);
    // Outages changed since may have been of the species then.
    QSet<int> touched;
    std::vector<int> missing;
    for (const HistoryRow& row : later) {
        const int id = outageIdOf(row);
        // touched keeps each id from being added to missing twice, and ids already read now are
        // skipped.
        if (!touched.contains(id) && !outages.count(id)) missing.push_back(id);
        touched.insert(id);
    }
    readNowByIds(session, missing, outages);
    // All later changes are undone newest first, so each update puts back the value it replaced.
    for (auto row = later.rbegin(); row != later.rend(); ++row) takeBack(outages, *row);

    std::vector<OutageValues> result;
    result.reserve(outages.size());
    // The filter runs again on the rebuilt values. An outage now of species 2, read through
    // missing, whose species 1 was put back, is kept for species 1; an outage changed to species 1
    // later is dropped.
    for (const auto& [id, outage] : outages)
        if (!species || outage.species == *species) result.push_back(outage);
    return result;
}
