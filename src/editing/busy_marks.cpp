#include "editing/busy_marks.h"

#include "db/note_query.h"
#include "db/oracle_base.h"
#include "editing/editing_state.h"

namespace {

void fillFromRow(int id, const TNoteDataSet& row, Undersupply& record, QString& readMark)
{
    // An empty result reads as zeros and empty texts, like a row of NULLs.
    const bool none = row.eof();
    auto text = [&](const char* column) { return none ? QString() : row.fieldAsText(QLatin1String(column)); };
    auto date = [&](const char* column) { return none ? 0.0 : row.fieldAsDate(QLatin1String(column)); };

    record.Species = none ? 0 : static_cast<std::int32_t>(row.fieldAsInteger(QStringLiteral("SPECIES")));
    record.ResGroupName = text("NAMEGRRES");
    record.ResName = text("NAMERES");
    record.DateOff = record.TimeOff = date("DATE_TIME_OFF");
    record.DateOn = record.TimeOn = date("DATE_TIME_ON");
    record.PodstText = text("NAME_PODST");
    record.PodstLines = SplitTextLinesBounded(record.PodstText);
    record.RpTpText = text("NAME_RP_TP");
    record.RpTpLines = SplitTextLinesBounded(record.RpTpText);
    record.FiderText = text("FIDER");
    record.FiderLines = SplitTextLinesBounded(record.FiderText);
    record.RegionText = text("REGION_OFF");
    record.RegionLines = SplitTextLinesBounded(record.RegionText);
    record.ReasonText = text("REASON");
    record.ReasonLines = SplitTextLinesBounded(record.ReasonText);
    record.PowerNotGiven = none ? 0.0 : row.fieldAsFloat(QStringLiteral("POWER_NOT_GIVE"));
    readMark = text("HWO_EDIT");
    auto integer = [&](const char* column) {
        return none ? 0 : static_cast<std::int32_t>(row.fieldAsInteger(QLatin1String(column)));
    };
    record.Stored = {id, integer("ID_GRRES"), record.ResGroupName, integer("ID_RES"), record.ResName};
}

}  // namespace

bool ReadOutage(int id, Undersupply& record, QString& readMark, TFOracleBase* base)
{
    TNoteDataSet query(base);
    query.addLine(QStringLiteral("SELECT ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES,"));
    query.addLine(
        QStringLiteral("(SELECT NAME_GRRES FROM KESTRUN_GRRES WHERE ID_GRRES = KESTRUNS.ID_GRRES) NAMEGRRES,"));
    query.addLine(
        QStringLiteral("(SELECT NAME_RES FROM KESTRUN_RES WHERE ID_RES = KESTRUNS.ID_RES) NAMERES, DATE_TIME_OFF,"));
    query.addLine(QStringLiteral("DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,"));
    query.addLine(QStringLiteral("REASON, POWER_NOT_GIVE, HWO_EDIT"));
    query.addLine(QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0"));
    query.addLine(QStringLiteral("AND ID_KESTRUNS = ") + QString::number(id));
    if (!query.NoteOpen()) return false;
    // Read into copies so that a failure half-way leaves nothing half-read.
    Undersupply read = record;
    QString mark;
    try {
        fillFromRow(id, query, read, mark);
    } catch (const std::exception&) {
        // The record still holds whatever outage was read before: a form
        // opened on it would save that outage's values over this one.
        return false;
    }
    record = read;
    readMark = mark;
    return true;
}

bool ReadOutage(int id, TFOracleBase* base) { return ReadOutage(id, WorkRecord, editingState().ReadMark, base); }

void SetBusyMark(int id, const QString& mark, TFOracleBase* base)
{
    TNoteQuery query(base);
    query.addLine(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = :MARK"));
    query.addLine(QStringLiteral("WHERE ID_KESTRUNS = ") + QString::number(id));
    query.declareVariable(QStringLiteral("MARK"), DbType::Text);
    query.setText(QStringLiteral("MARK"), mark);  // the empty mark binds as NULL
    query.NoteExecSQL(true);
}

BusyMarkTake TakeBusyMark(int id, const QString& mark, TFOracleBase* base)
{
    if (mark.isEmpty()) return {MarkTake::Failed, {}};  // an empty mark would hold nothing
    // A holder that freed the outage between our update and our read gives
    // an empty mark for a live row: one more try tells that from a missing row.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TNoteQuery query(base);
        // Without changes on the main server nothing could be written; the
        // wrappers would skip the statement and call it done.  A main server
        // that was away at an earlier action is checked again first.
        if (!query.base().ReconnectMain() || !query.base().MainWritable) return {MarkTake::Failed, {}};
        query.addLine(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = :MARK"));
        query.addLine(QStringLiteral("WHERE ID_KESTRUNS = ") + QString::number(id));
        query.addLine(QStringLiteral("AND DEL_PROP = 0 AND (HWO_EDIT IS NULL OR HWO_EDIT = :MARK)"));
        query.declareVariable(QStringLiteral("MARK"), DbType::Text);
        query.setText(QStringLiteral("MARK"), mark);
        if (!query.NoteExecSQL(true)) return {MarkTake::Failed, {}};
        if (query.rowsAffected() > 0) return {MarkTake::Taken, {}};
        const std::optional<QString> holder = ReadBusyMarkNow(id, base);
        if (!holder) return {MarkTake::Failed, {}};
        if (!holder->isEmpty()) return {MarkTake::Busy, *holder};
    }
    return {MarkTake::Missing, {}};
}

bool FreeOwnBusyMark(int id, const QString& mark, TFOracleBase* base)
{
    // Without a database module there is no mark to free (as a failed read
    // of the mark would say).
    if (mark.isEmpty() || !(base ? base : TFOracleBase::Default())) return false;
    TNoteQuery query(base);
    query.addLine(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = NULL"));
    query.addLine(QStringLiteral("WHERE ID_KESTRUNS = ") + QString::number(id) +
                  QStringLiteral(" AND HWO_EDIT = :MARK"));
    query.declareVariable(QStringLiteral("MARK"), DbType::Text);
    query.setText(QStringLiteral("MARK"), mark);
    return query.NoteExecSQL(true) && query.rowsAffected() > 0;
}

std::optional<QString> ReadBusyMarkNow(int id, TFOracleBase* base)
{
    try {
        TNoteDataSet query(base);
        query.addLine(QStringLiteral("select HWO_EDIT from kestruns "));
        query.addLine(QStringLiteral("where kestruns.del_prop = 0 "));
        query.addLine(QStringLiteral("and ID_kestruns = ") + QString::number(id));
        if (!query.NoteOpen()) return std::nullopt;
        if (query.eof()) return QString();
        return query.fieldAsText(QStringLiteral("HWO_EDIT"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString ReadBusyMark(int id, TFOracleBase* base)
{
    return ReadBusyMarkNow(id, base).value_or(QString());  // any failure reads as "no mark"
}

bool DeleteOutage(int id, TFOracleBase* base)
{
    TNoteQuery query(base);
    query.addLine(QStringLiteral("UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = ") + QString::number(id));
    return query.NoteExecSQL(true);
}
