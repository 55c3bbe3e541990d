// sync FROM TO: compares the register's tables of two servers by identifier
// and copies to TO the rows it lacks; rows present on both with different
// values are listed, and overwritten from FROM only with --update.  For an
// operator who brings two servers level by hand (after a conflict the catch-up
// journal could not settle, or a server restored from a backup).  It lists
// the changes the catch-up set aside on either server (conflicts, refusals),
// with both versions; --forget-set-aside drops them once settled.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "db/mirror_journal.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QMap>
#include <QVariant>
#include <vector>

namespace {

// One column of a compared table: its SQL name and the type that readValue uses to read it and
// bindRow uses to bind it.
struct Column {
    const char* name;
    DbType type;
};

// The columns are listed in the one order used by the SELECT, by readRows's field indices and by
// the :V0..:Vn placeholders of insertRow and updateRow. The first keyColumns of them make the
// identifier in readRows and the WHERE clause in updateRow.
struct TableSpec {
    const char* name;
    int keyColumns;  // the identifier: the first keyColumns columns
    std::vector<Column> columns;
    // Not compared, and left empty in copied rows (a busy mark belongs to a
    // workstation of the server it was taken on).
    const char* ignored = nullptr;
};

// The list is built once, on the first call, and the same static vector is returned each time.
const std::vector<TableSpec>& registerTables()
{
    // Tables are compared and copied in this order, so on TO the group and resource rows are
    // inserted before the membership and KESTRUNS rows that carry their ID_GRRES and ID_RES. For
    // KESTRUN_RES_IN_GR every column is a key column, so two rows with the same identifier are
    // always equal and such rows are never listed as differing or passed to updateRow.
    static const std::vector<TableSpec> tables = {
        {"KESTRUN_GRRES",
         1,
         {{"ID_GRRES", DbType::Integer},
          {"NAME_GRRES", DbType::Text},
          {"CREATE_DATE", DbType::Date},
          {"DEL_PROP", DbType::Integer},
          {"DELETE_DATE", DbType::Date}}},
        {"KESTRUN_RES",
         1,
         {{"ID_RES", DbType::Integer},
          {"NAME_RES", DbType::Text},
          {"CREATE_DATE", DbType::Date},
          {"DEL_PROP", DbType::Integer},
          {"DELETE_DATE", DbType::Date}}},
        // Membership rows have no identifier of their own: a row is the same
        // when all its values are.
        {"KESTRUN_RES_IN_GR",
         5,
         {{"ID_GRRES", DbType::Integer},
          {"ID_RES", DbType::Integer},
          {"DEL_PROP", DbType::Integer},
          {"CREATE_DATE", DbType::Date},
          {"DELETE_DATE", DbType::Date}}},
        {"KESTRUNS",
         1,
         {{"ID_KESTRUNS", DbType::Integer},
          {"ID_GRRES", DbType::Integer},
          {"ID_RES", DbType::Integer},
          {"SPECIES", DbType::Integer},
          {"DATE_TIME_OFF", DbType::Date},
          {"DATE_TIME_ON", DbType::Date},
          {"NAME_PODST", DbType::Text},
          {"NAME_RP_TP", DbType::Text},
          {"FIDER", DbType::Text},
          {"REGION_OFF", DbType::Text},
          {"REASON", DbType::Text},
          {"POWER_NOT_GIVE", DbType::Float},
          {"DEL_PROP", DbType::Integer}},
         "HWO_EDIT"},
    };
    return tables;
}

using Row = std::vector<QVariant>;  // null QVariant: SQL NULL

// The null test comes before the typed read, so SQL NULL becomes an invalid QVariant rather than 0
// or empty text. Row comparison and bindRow both depend on telling the two apart.
QVariant readValue(const DbStatement& statement, int index, DbType type)
{
    const QString name = statement.fieldName(index);
    // fieldIsNull takes the field's name, so the name is looked up from the index first.
    if (statement.fieldIsNull(name)) return {};
    switch (type) {
        case DbType::Integer:
            return statement.fieldAsInteger(index);
        case DbType::Text:
            return statement.fieldAsText(index);
        case DbType::Date:
            return statement.fieldAsDate(index);
        case DbType::Float:
            return statement.fieldAsFloat(index);
    }
    // Reached only when type holds none of the four enumerators; the value then counts as NULL.
    return {};
}

// Column names in spec order, joined by ", ": for KESTRUN_RES this gives "ID_RES, NAME_RES,
// CREATE_DATE, DEL_PROP, DELETE_DATE".
QString columnList(const TableSpec& table)
{
    QStringList names;
    for (const Column& column : table.columns) names << QLatin1String(column.name);
    return names.join(QStringLiteral(", "));
}

// All rows by identifier (the key columns' values joined).
QMap<QString, Row> readRows(DbSession& session, const TableSpec& table)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT %1 FROM %2").arg(columnList(table), QLatin1String(table.name)));
    statement.open();
    QMap<QString, Row> rows;
    for (; !statement.eof(); statement.next()) {
        Row row;
        QStringList key;
        for (int i = 0; i < int(table.columns.size()); ++i) {
            row.push_back(readValue(statement, i, table.columns[i].type));
            // Each key column adds its text, or the word NULL, and the parts are joined by '|'.
            // KESTRUN_GRRES row 7 gets the key "7". A membership row gets all five values, for
            // example "3|12|0|…|NULL".
            if (i < table.keyColumns) key << (row.back().isNull() ? QStringLiteral("NULL") : row.back().toString());
        }
        // QMap::insert replaces an earlier row with the same key, so rows that share an identifier
        // collapse into the last one read and are counted once.
        rows.insert(key.join(QLatin1Char('|')), row);
    }
    statement.close();
    return rows;
}

void bindRow(DbStatement& statement, const TableSpec& table, const Row& row)
{
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const QString name = QStringLiteral("V%1").arg(i);
        statement.declareVariable(name, table.columns[i].type);
        const QVariant& value = row[i];
        if (value.isNull()) {
            statement.setNull(name);
            continue;
        }
        switch (table.columns[i].type) {
            case DbType::Integer:
                statement.setInteger(name, value.toLongLong());
                break;
            case DbType::Text:
                statement.setText(name, value.toString());
                break;
            case DbType::Date:
                statement.setDate(name, value.toDouble());
                break;
            case DbType::Float:
                statement.setFloat(name, value.toDouble());
                break;
        }
    }
}

// The placeholders are built in column order, as in "INSERT INTO KESTRUN_RES (ID_RES, NAME_RES, …)
// VALUES (:V0, :V1, :V2, :V3, :V4)". Nothing is committed here: runSync commits TO once, at the
// end.
void insertRow(DbSession& session, const TableSpec& table, const Row& row)
{
    QStringList values;
    for (size_t i = 0; i < table.columns.size(); ++i) values << QStringLiteral(":V%1").arg(i);
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(QLatin1String(table.name), columnList(table), values.join(QStringLiteral(", "))));
    bindRow(statement, table, row);
    statement.execute();
}

// Key columns go into the WHERE clause, joined by AND, and all other columns into SET. For
// KESTRUN_GRRES this gives "UPDATE KESTRUN_GRRES SET NAME_GRRES = :V1, CREATE_DATE = :V2, DEL_PROP
// = :V3, DELETE_DATE = :V4 WHERE ID_GRRES = :V0".
void updateRow(DbSession& session, const TableSpec& table, const Row& row)
{
    QStringList sets, where;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const QString assignment = QStringLiteral("%1 = :V%2").arg(QLatin1String(table.columns[i].name)).arg(i);
        (int(i) < table.keyColumns ? where : sets) << assignment;
    }
    DbStatement statement(&session);
    statement.setSql(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(QLatin1String(table.name), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))));
    bindRow(statement, table, row);
    statement.execute();
}

// FROM is operand 0 and TO is operand 1. The set-aside changes of both sides are listed first,
// then each table is compared. All writes to TO wait for the single commit at the end, which a dry
// run skips.
int runSync(const AdminArguments& args)
{
    const bool update = args.has(QStringLiteral("update"));
    const bool dryRun = args.has(QStringLiteral("dry-run"));
    DbSession from, to;
    openRegisterDatabase(from, args, args.operands().value(0));
    openRegisterDatabase(to, args, args.operands().value(1));

    int differences = 0;
    const bool forgetSetAside = args.has(QStringLiteral("forget-set-aside"));
    for (DbSession* session : {&from, &to}) {
        // A side for which ensureTables returns false is skipped: its set-aside changes are
        // neither listed nor counted.
        if (!mirror_journal::ensureTables(*session)) continue;
        const auto entries = mirror_journal::setAside(*session);
        const QString side = session == &from ? QStringLiteral("FROM") : QStringLiteral("TO");
        printResultLine(
            QStringLiteral("sync: %1 changes set aside on %2%3")
                .arg(entries.size())
                .arg(side)
                .arg(entries.empty() || !forgetSetAside || dryRun ? QString() : QStringLiteral(" (forgotten)")));
        std::vector<qint64> seqs;
        for (const mirror_journal::SetAsideEntry& entry : entries) {
            printResultLine(QStringLiteral("  #%1 %2").arg(entry.seq).arg(entry.describe()));
            seqs.push_back(entry.seq);
        }
        // Set-aside changes count as differences, so a dry run exits with 3 even when every table
        // matches.
        differences += int(entries.size());
        // Only the sequence numbers that were just listed are passed on, so changes set aside
        // after the read are kept.
        if (forgetSetAside && !dryRun) mirror_journal::forgetSetAside(*session, seqs);
    }
    // Each table is read whole from both sides into memory before anything is written.
    for (const TableSpec& table : registerTables()) {
        const QMap<QString, Row> source = readRows(from, table);
        const QMap<QString, Row> target = readRows(to, table);
        int copied = 0, updated = 0;
        QStringList differing;
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            const auto found = target.constFind(it.key());
            // A row missing on TO counts as copied even in a dry run; the report then names it
            // "missing on TO".
            if (found == target.cend()) {
                if (!dryRun) insertRow(to, table, it.value());
                ++copied;
            } else if (*found != it.value()) {
                differing << it.key();
                if (update && !dryRun) {
                    updateRow(to, table, it.value());
                    ++updated;
                }
            }
        }
        // Rows found only on TO are counted and reported but never deleted.
        int onlyOnTarget = 0;
        for (auto it = target.cbegin(); it != target.cend(); ++it)
            if (!source.contains(it.key())) ++onlyOnTarget;
        // For example, 2 rows missing on TO, 1 differing and 3 only on TO add 6 to the count.
        differences += copied + int(differing.size()) + onlyOnTarget;
        QString line = QStringLiteral("sync: %1: %2 rows on FROM, %3 on TO; %4 %5")
                           .arg(QLatin1String(table.name))
                           .arg(source.size())
                           .arg(target.size())
                           .arg(copied)
                           .arg(dryRun ? QStringLiteral("missing on TO") : QStringLiteral("copied"));
        if (!differing.isEmpty()) {
            line += QStringLiteral("; %1 differ").arg(differing.size());
            if (update) line += dryRun ? QStringLiteral(" (would be overwritten)") : QStringLiteral(" (overwritten)");
            // At most 20 identifiers are shown, in QMap order. That order is textual, so "10"
            // comes before "9".
            line += QStringLiteral(": ") + QStringList(differing.mid(0, 20)).join(QStringLiteral(", "));
            if (differing.size() > 20) line += QStringLiteral(", ...");
        }
        if (onlyOnTarget > 0) line += QStringLiteral("; %1 only on TO (kept)").arg(onlyOnTarget);
        printResultLine(line);
        Q_UNUSED(updated);
    }
    if (!dryRun) to.commit();
    // The exit code is 3 only for a dry run that found something; a real run returns 0 even after
    // copying or overwriting rows.
    return dryRun && differences > 0 ? 3 : 0;
}

}  // namespace

// The TableSpec list is not part of the command: the command gives the two operands and three
// flags on top of the database options, and runSync does the work.
AdminCommand syncCommand()
{
    return AdminCommand{
        {"sync"},
        "FROM TO",
        "Compare the register's tables of two servers by identifier and copy to TO the rows it "
        "lacks; rows that differ are listed (and overwritten from FROM with --update).",
        withDatabaseOptions({{"update", "", false, "overwrite rows of TO that differ from FROM"},
                             {"dry-run", "", false, "only compare; exit code 3 when they differ"},
                             {"forget-set-aside", "", false, "drop the listed set-aside changes (settled by hand)"}}),
        runSync};
}
