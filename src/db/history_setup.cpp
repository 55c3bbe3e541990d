/*
 * Adds change history to an existing database using the server's schema script. historyScript cuts
 * the script's history part at two marker comments into a tables part and a recording part.
 * AddHistory, holding the session's mutex, creates the tables only when OUTAGE_HISTORY is missing
 * and always re-runs the recording part; on SQLite its triggers and views are dropped first. On
 * first creation it also records each existing outage as an insert. Everything runs as one script
 * through the driver.
 */
#include "db/history_setup.h"

#include "db/history_rows.h"
#include "db/mirror_tables.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/schema_setup.h"

#include <QRegularExpression>
#include <mutex>

namespace {

// The tables part runs from the first marker up to the second; the recording part runs from the
// second marker to the end of the script.
const QString kTablesMark = QStringLiteral("-- History of changes.");
const QString kRecordingMark = QStringLiteral("-- Recording changes in the history:");

// The history part of the server's schema script: its tables, and what
// records into them.
struct HistoryScript {
    QString tables, recording;
};

HistoryScript historyScript(DbServerKind kind)
{
    const QString script =
        schemaScript(kind == DbServerKind::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    const qsizetype tables = script.indexOf(kTablesMark);
    const qsizetype recording = script.indexOf(kRecordingMark);
    // A missing marker, or markers in the wrong order, throws DbError before anything is executed.
    if (tables < 0 || recording < tables) throw DbError(QStringLiteral("the schema script has no history part"));
    return {script.mid(tables, recording - tables), script.mid(recording)};
}

// SQLite has no CREATE OR REPLACE: what the recording part makes is dropped first.
QString sqliteDrops(const QString& recording)
{
    // For example, "CREATE TRIGGER T1" yields "DROP TRIGGER IF EXISTS T1;", so re-running the
    // recording part does not fail on objects that already exist.
    static const QRegularExpression created(QStringLiteral("CREATE (TRIGGER|VIEW) (\\w+)"));
    QString drops;
    for (auto it = created.globalMatch(recording); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        drops += QStringLiteral("DROP %1 IF EXISTS %2;\n").arg(match.captured(1), match.captured(2));
    }
    return drops;
}

// Every column of the outage table but the busy mark, as the triggers record
// an insert: {"COLUMN": [null, value]}.
QString beforeHistoryChanges(DbServerKind kind)
{
    const MirrorTable* outages = mirror_tables::find(QStringLiteral("KESTRUNS"));
    QStringList pairs;
    for (size_t i = 0; i < outages->columns.size(); ++i) {
        const QString column = outages->columnName(i);
        if (column == QLatin1String("HWO_EDIT")) continue;
        if (kind == DbServerKind::Postgres) {
            // On PostgreSQL, date columns become text in the stored history form; other columns go
            // in as they are. The old value is a NULL typed as text.
            const QString value = outages->columns[i].type == DbType::Date
                                      ? QStringLiteral("TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column)
                                      : column;
            pairs << QStringLiteral("'%1', jsonb_build_array(NULL::text, %2)").arg(column, value);
        } else {
            pairs << QStringLiteral("'%1', json_array(NULL, %1)").arg(column);
        }
    }
    const QString object = kind == DbServerKind::Postgres ? QStringLiteral("jsonb_strip_nulls(jsonb_build_object(%1))")
                                                          : QStringLiteral("json_object(%1)");
    return object.arg(pairs.join(QStringLiteral(", ")));
}

QString beforeHistoryVersions(DbServerKind kind)
{
    const QString changes = beforeHistoryChanges(kind);
    const QString operation = QLatin1String(kBeforeHistoryOperation);
    // On PostgreSQL, one DO block appends each outage in ID order with the key '[id]'. It then
    // moves the head row to the highest SEQ written, but only if the head lags behind.
    if (kind == DbServerKind::Postgres)
        return QStringLiteral(
                   "DO $$ BEGIN PERFORM outage_history_append('%1', 'KESTRUNS', '[' || ID_KESTRUNS || ']', (%2)::text) "
                   "FROM KESTRUNS ORDER BY ID_KESTRUNS; "
                   "UPDATE OUTAGE_HISTORY_HEAD SET (SEQ, ROW_HASH) = (SELECT h.SEQ, h.ROW_HASH FROM OUTAGE_HISTORY h "
                   "ORDER BY h.SEQ DESC LIMIT 1) WHERE SEQ < (SELECT max(h.SEQ) FROM OUTAGE_HISTORY h); END $$;\n")
            .arg(operation, changes);
    // SQLite builds the key with json_array(ID_KESTRUNS), which gives the same "[42]" form.
    return QStringLiteral(
               "INSERT INTO OUTAGE_HISTORY_ENTRY (OPERATION, TABLE_NAME, ROW_KEY, CHANGES) "
               "SELECT '%1', 'KESTRUNS', json_array(ID_KESTRUNS), %2 FROM KESTRUNS ORDER BY ID_KESTRUNS;\n")
        .arg(operation, changes);
}

}  // namespace

bool AddHistory(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    DbDriver& driver = session.driver();
    const DbServerKind kind = driver.kind();
    const HistoryScript script = historyScript(kind);
    // made is decided before anything runs, so existing outages are recorded only on the first
    // call. Later calls re-run only the recording part and return false.
    const bool made = !driver.tableExists(QLatin1String(kHistoryTable));
    // The parts run in this order: drops (SQLite only), tables, recording, and finally the
    // existing outages.
    QString run = kind == DbServerKind::Sqlite ? sqliteDrops(script.recording) : QString();
    if (made) run += script.tables;
    run += script.recording;
    if (made) run += beforeHistoryVersions(kind);
    driver.executeScript(run);
    return made;
}
