#include "platform/sql/sqlite_length_checks.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <QRegularExpression>

namespace {

struct TableDefinition {
    QString name;
    QString createText;  // "CREATE TABLE NAME (...)"
};

// The tables of the schema script that carry length checks.
QList<TableDefinition> checkedTables()
{
    // Non-greedy up to a newline followed by ");", so each match ends at its own table, provided
    // the script closes every definition on a line of its own.
    static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+) \\((.*?)\\n\\);"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QList<TableDefinition> tables;
    const QString script = schemaScript(QStringLiteral("sqlite"));
    for (auto it = create.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // chopped(1) removes the trailing semicolon of the match; the rebuild script appends its
        // own.
        if (match.captured(2).contains(QLatin1String("_MAX_")))
            tables.push_back({match.captured(1), match.captured(0).chopped(1)});
    }
    return tables;
}

QStringList texts(DbSession& session, const QString& sql, const QString& table)
{
    DbStatement query(&session);
    query.setSql(sql);
    query.declareVariable(QStringLiteral("T"), DbType::Text);
    query.setText(QStringLiteral("T"), table);
    query.open();
    QStringList out;
    for (; !query.eof(); query.next()) out << query.fieldAsText(0);
    return out;
}

QStringList columnsOf(DbSession& session, const QString& table)
{
    return texts(session, QStringLiteral("SELECT name FROM pragma_table_info(:T) ORDER BY cid"), table);
}

}  // namespace

QStringList AddSqliteLengthChecks(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    if (session.serverKind() != DbServerKind::Sqlite) return {};
    QStringList rebuilt;
    QString script;
    for (const TableDefinition& table : checkedTables()) {
        const QStringList stored = texts(
            session, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :T"), table.name);
        // A table missing from the database is skipped, and so is one whose stored definition
        // already names _MAX_, so a second run rebuilds nothing.
        if (stored.isEmpty() || stored.first().contains(QLatin1String("_MAX_"))) continue;

        const QString fresh = table.name + QStringLiteral("__CHECKED");
        QString createFresh = table.createText;
        createFresh.replace(QStringLiteral("CREATE TABLE ") + table.name, QStringLiteral("CREATE TABLE ") + fresh);
        // The new definition must hold every stored column, or rows would lose data.
        const QStringList columns = columnsOf(session, table.name);
        for (const QString& column : columns) {
            // A column counts as present only where its name starts a line of the definition after
            // indentation, case-insensitively: stored NOTE matches "\n    note TEXT".
            static const QString line = QStringLiteral("\\n\\s+%1\\s");
            if (!createFresh.contains(QRegularExpression(line.arg(QRegularExpression::escape(column)),
                                                         QRegularExpression::CaseInsensitiveOption)))
                throw DbError(QStringLiteral("Таблица %1 содержит столбец %2, которого нет в схеме программы: "
                                             "ограничения длины не добавлены, ничего не изменено.")
                                  .arg(table.name, column));
        }
        // Indexes and triggers go with the old table: made again afterwards.
        const QStringList dependants =
            texts(session,
                  QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                 "AND tbl_name = :T AND sql IS NOT NULL ORDER BY type, name"),
                  table.name);
        // Dropping any leftover __CHECKED table lets the rebuild start over; the INSERT lists only
        // the stored columns, so columns new to the schema take the new table's defaults.
        script += QStringLiteral("DROP TABLE IF EXISTS %1;\n%2;\n").arg(fresh, createFresh);
        script +=
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;\nDROP TABLE %3;\nALTER TABLE %1 RENAME TO %3;\n")
                .arg(fresh, columns.join(QStringLiteral(", ")), table.name);
        // The saved index and trigger texts name the old table, so after the rename they attach to
        // the copy.
        for (const QString& sql : dependants) script += sql + QStringLiteral(";\n");
        rebuilt << table.name;
    }
    if (script.isEmpty()) return {};
    // A rename checks the whole schema in SQLite's newer manner; the old
    // one only renames, which is all that is needed here.
    DbDriver& driver = session.driver();
    try {
        driver.executeScript(QStringLiteral("PRAGMA legacy_alter_table = ON;\n") + script);
    } catch (const DbError&) {
        // Switched off before rethrowing, so the connection does not keep the legacy rename
        // behaviour after a failure.
        driver.executeScript(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    driver.executeScript(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    return rebuilt;
}
