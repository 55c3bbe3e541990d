#include "editing/save_outage.h"

#include "db/note_query.h"
#include "db/oracle_base.h"
#include "editing/busy_marks.h"
#include "platform/sql/db_error.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kNextIdQuery = QStringLiteral("SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS");

// The identifier of the structure row named name (first row), 0 when there
// is none.  Deleted rows count too.  Throws when the lookup fails.
int LookUpId(const QString& table, const QString& idColumn, const QString& nameColumn, const QString& name,
             TFOracleBase* base)
{
    TNoteDataSet lookup(base);
    lookup.addLine(QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + table);
    lookup.addLine(QStringLiteral("WHERE ") + nameColumn + QStringLiteral(" = :NAME_"));
    lookup.declareVariable(QStringLiteral("NAME_"), DbType::Text);
    lookup.setText(QStringLiteral("NAME_"), name);
    if (!lookup.NoteOpen()) throw DbError(QStringLiteral("lookup of ") + table + QStringLiteral(" failed"));
    return lookup.eof() ? 0 : static_cast<int>(lookup.fieldAsInteger(idColumn));
}

// The identifier to store for a group or RES name: the stored one while the
// name is the one read with the outage, 0 for no name, else the one the name
// finds.  Nothing when a name was given and no row bears it.
std::optional<int> StructureId(bool sameOutage, const QString& name, const QString& storedName, int storedId,
                               const std::function<int()>& lookUp)
{
    if (sameOutage && name == storedName) return storedId;
    if (name.isEmpty()) return 0;
    const int found = lookUp();
    if (found == 0) return std::nullopt;
    return found;
}

void BindRecord(TNoteQuery& query, const Undersupply& record, int groupId, int resId)
{
    struct Variable {
        const char* name;
        DbType type;
    };
    static const Variable kVariables[] = {
        {"q_", DbType::Integer}, {"w_", DbType::Integer}, {"e_", DbType::Integer}, {"r_", DbType::Date},
        {"t_", DbType::Date},    {"y_", DbType::Text},    {"u_", DbType::Text},    {"i_", DbType::Text},
        {"o_", DbType::Text},    {"p_", DbType::Text},    {"a_", DbType::Float},
    };
    for (const Variable& variable : kVariables) {
        query.declareVariable(QLatin1String(variable.name), variable.type);
        query.setNull(QLatin1String(variable.name));
    }
    query.setInteger(QStringLiteral("q_"), groupId);
    query.setInteger(QStringLiteral("w_"), resId);
    query.setInteger(QStringLiteral("e_"), record.Species);
    // Whole days of the date field plus the time of day of the time field; a
    // zero result binds as NULL.
    query.setDate(QStringLiteral("r_"),
                  day_date::combine(day_date::datePart(record.DateOff), day_date::timePart(record.TimeOff)));
    query.setDate(QStringLiteral("t_"),
                  day_date::combine(day_date::datePart(record.DateOn), day_date::timePart(record.TimeOn)));
    query.setText(QStringLiteral("y_"), record.PodstText);
    query.setText(QStringLiteral("u_"), record.RpTpText);
    query.setText(QStringLiteral("i_"), record.FiderText);
    query.setText(QStringLiteral("o_"), record.RegionText);
    query.setText(QStringLiteral("p_"), record.ReasonText);
    query.setFloat(QStringLiteral("a_"), record.PowerNotGiven);
}

void RollBackQuietly(TFOracleBase& base)
{
    try {
        base.RollbackAll();
    } catch (...) {
        // The session is gone; nothing is left to roll back.
    }
}

// A clash with another workstation's insert: the same identifier stored, or
// still being stored while our wait for its lock ran out.  SQLite locks the
// whole file: its wait running out says nothing of the identifier, and a try
// under another one would only wait that long again.
bool IsIdentifierClash(const DbError& error, TFOracleBase& base)
{
    if (error.isUniqueViolation()) return true;
    return error.sqlState() == QLatin1String("55P03") && base.ADatabase.serverKind() != DbServerKind::Sqlite;
}

// A random pause before the next try, so that workstations that clashed do not
// meet again at once; the range doubles with each clash.
void BackOff(int attempt, const SaveOutageOptions& options)
{
    const int ceiling = std::min(options.maxBackOffMs, 4 << std::min(attempt, 16));
    if (ceiling <= 0) return;
    QThread::msleep(QRandomGenerator::global()->bounded(ceiling + 1));
}

// Whether the live outage id holds exactly what the record would store: an
// insert whose commit got no answer, found stored after all.  Nothing when
// it could not be read.
std::optional<bool> StoredAlready(int id, const Undersupply& record, int groupId, int resId, TFOracleBase& base)
{
    TNoteDataSet row(&base);
    row.addLine(QStringLiteral("SELECT ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST,"));
    row.addLine(QStringLiteral("NAME_RP_TP, FIDER, REGION_OFF, REASON, POWER_NOT_GIVE"));
    row.addLine(QStringLiteral("FROM KESTRUNS WHERE DEL_PROP = 0 AND ID_KESTRUNS = ") + QString::number(id));
    if (!row.NoteOpen()) return std::nullopt;
    if (row.eof()) return false;
    // Dates within half a second: servers keep fractions of a second differently.
    auto sameDate = [&](const char* column, DayDate date, DayDate time) {
        const DayDate stored = row.fieldAsDate(QLatin1String(column));
        return std::abs(stored - day_date::combine(day_date::datePart(date), day_date::timePart(time))) < 0.5 / 86400;
    };
    auto sameText = [&](const char* column, const QString& text) {
        return row.fieldAsText(QLatin1String(column)) == text;
    };
    const double power = row.fieldAsFloat(QStringLiteral("POWER_NOT_GIVE"));
    return row.fieldAsInteger(QStringLiteral("ID_GRRES")) == groupId &&
           row.fieldAsInteger(QStringLiteral("ID_RES")) == resId &&
           row.fieldAsInteger(QStringLiteral("SPECIES")) == record.Species &&
           sameDate("DATE_TIME_OFF", record.DateOff, record.TimeOff) &&
           sameDate("DATE_TIME_ON", record.DateOn, record.TimeOn) && sameText("NAME_PODST", record.PodstText) &&
           sameText("NAME_RP_TP", record.RpTpText) && sameText("FIDER", record.FiderText) &&
           sameText("REGION_OFF", record.RegionText) && sameText("REASON", record.ReasonText) &&
           std::abs(power - record.PowerNotGiven) <= 1e-9 * std::max(1.0, std::abs(power));
}

SaveOutageResult FailedSave(int id, const std::optional<DbFailure>& failure, bool unconfirmed = false)
{
    SaveOutageResult result{SaveStatus::Failed, id, failure ? failure->message : QString()};
    result.failure = failure;
    result.unconfirmed = unconfirmed;
    return result;
}

// The insert, retried under a new identifier while it meets a duplicate.
SaveOutageResult Insert(TNoteQuery& query, TFOracleBase& base, const SaveOutageOptions& options,
                        const DbFailureCapture& capture)
{
    const int attempts = std::max(1, options.insertAttempts);
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) BackOff(attempt - 1, options);
        const int newId = NextId(kNextIdQuery, &base);
        if (newId <= 0) {
            SaveOutageResult result{SaveStatus::NoIdentifier, 0, {}};
            result.failure = capture.first();
            return result;
        }
        if (options.identifierTaken) options.identifierTaken(newId);
        query.setInteger(QStringLiteral("P0"), newId);
        bool executed = false;
        try {
            query.Execute();
            executed = true;
            base.CommitAll();
            return {SaveStatus::Saved, newId, {}};
        } catch (const std::exception& error) {
            RollBackQuietly(base);
            const auto* dbError = dynamic_cast<const DbError*>(&error);
            if (dbError && IsIdentifierClash(*dbError, base) && attempt < attempts) continue;
            // A commit that failed may still have reached the server.
            return FailedSave(newId, DbFailure::from(error), executed);
        }
    }
}

}  // namespace

QStringList SaveOutageStatementLines(int id)
{
    if (id != 0) {
        return {
            QStringLiteral("UPDATE KESTRUNS SET "),
            QStringLiteral("(ID_GRRES, ID_RES, SPECIES,  DATE_TIME_OFF,"),
            QStringLiteral("DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,"),
            QStringLiteral("REASON, POWER_NOT_GIVE) ="),
            QStringLiteral("(SELECT :q_,:w_,:e_,:r_,:t_,:y_,:u_,:i_,:o_,:p_,:a_ from dual)"),
            QStringLiteral("WHERE ID_KESTRUNS = :ID_"),
            QStringLiteral("AND DEL_PROP = 0 AND HWO_EDIT = :MARK_"),
        };
    }
    return {
        QStringLiteral("INSERT INTO KESTRUNS "),
        QStringLiteral("(ID_GRRES, ID_RES, SPECIES,  DATE_TIME_OFF,"),
        QStringLiteral("DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,"),
        QStringLiteral("REASON, POWER_NOT_GIVE, ID_KESTRUNS)"),
        QStringLiteral("VALUES (:q_,:w_,:e_,:r_,:t_,:y_,:u_,:i_,:o_,:p_,:a_, :P0 )"),
    };
}

namespace {

// The update, which changes the row only while busyMark stands in it; a
// statement that changed nothing says why.
SaveOutageResult Update(TNoteQuery& query, int id, const QString& busyMark, TFOracleBase& base,
                        const DbFailureCapture& capture)
{
    query.declareVariable(QStringLiteral("ID_"), DbType::Integer);
    query.setInteger(QStringLiteral("ID_"), id);
    query.declareVariable(QStringLiteral("MARK_"), DbType::Text);
    query.setText(QStringLiteral("MARK_"), busyMark);
    if (!query.NoteExecSQL(true)) return FailedSave(id, capture.first());
    if (query.rowsAffected() > 0) return {SaveStatus::Saved, id, {}};
    const std::optional<QString> holder = ReadBusyMarkNow(id, &base);
    if (!holder) return FailedSave(id, capture.first());
    if (!holder->isEmpty()) return {SaveStatus::MarkLost, id, *holder};
    // No live row, or a live row nobody holds: in both cases ours is gone.
    TNoteDataSet live(&base);
    live.setSql(QStringLiteral("SELECT COUNT(*) N FROM KESTRUNS WHERE DEL_PROP = 0 AND ID_KESTRUNS = ") +
                QString::number(id));
    if (!live.NoteOpen()) return FailedSave(id, capture.first());
    if (!live.eof() && live.fieldAsInteger(QStringLiteral("N")) > 0) return {SaveStatus::MarkLost, id, {}};
    return {SaveStatus::Missing, id, {}};
}

}  // namespace

SaveOutageResult SaveOutage(int id, const Undersupply& record, const QString& busyMark, TFOracleBase* base,
                            const SaveOutageOptions& options)
{
    TFOracleBase* module = base ? base : TFOracleBase::Default();
    if (!module) return {SaveStatus::Failed, id, QStringLiteral("no database module")};
    // A main server that was away at an earlier action is checked again
    // first: until then its flags are those of the check that missed it.
    if (!module->ReconnectMain()) return {SaveStatus::Failed, id, module->MainUnreachableText()};
    // The wrappers would skip the statement and call it done: say so instead.
    if (!module->MainWritable) return {SaveStatus::ServerReadOnly, id, {}};

    // The caller tells of failures in its own words.
    DbFailureCapture capture;
    try {
        TNoteQuery query(module);
        for (const QString& line : SaveOutageStatementLines(id)) query.addLine(line);
        if (id == 0) query.declareVariable(QStringLiteral("P0"), DbType::Integer);
        const bool sameOutage = id != 0 && record.Stored.outageId == id;
        const std::optional<int> resId =
            StructureId(sameOutage, record.ResName, record.Stored.resName, record.Stored.resId, [&] {
                return LookUpId(QStringLiteral("KESTRUN_RES"), QStringLiteral("ID_RES"), QStringLiteral("NAME_RES"),
                                record.ResName, module);
            });
        const std::optional<int> groupId =
            StructureId(sameOutage, record.ResGroupName, record.Stored.groupName, record.Stored.groupId, [&] {
                return LookUpId(QStringLiteral("KESTRUN_GRRES"), QStringLiteral("ID_GRRES"),
                                QStringLiteral("NAME_GRRES"), record.ResGroupName, module);
            });
        if (!groupId) return {SaveStatus::UnknownGroup, id, record.ResGroupName};
        // On species 2 the RES name field carries the group: no RES is meant.
        if (!resId && record.Species != 2) return {SaveStatus::UnknownRes, id, record.ResName};
        BindRecord(query, record, *groupId, resId.value_or(0));
        if (id != 0) return Update(query, id, busyMark, *module, capture);
        if (options.unconfirmedId > 0) {
            const std::optional<bool> stored =
                StoredAlready(options.unconfirmedId, record, *groupId, resId.value_or(0), *module);
            // Unknown still: an insert now might store the outage twice.
            if (!stored) return FailedSave(options.unconfirmedId, capture.first(), true);
            if (*stored) return {SaveStatus::Saved, options.unconfirmedId, {}};
        }
        return Insert(query, *module, options, capture);
    } catch (const std::exception& error) {
        // A lookup that failed throws after its wrapper took the cause.
        return FailedSave(id, capture.first() ? capture.first() : DbFailure::from(error));
    }
}

SaveOutageResult SaveOutage(int id, const QString& busyMark, TFOracleBase* base)
{
    return SaveOutage(id, WorkRecord, busyMark, base);
}
