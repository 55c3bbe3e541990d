/*
 * Records a changing statement's effect as before-and-after row values. around first parses the
 * statement's text to find its table and the form of its key. It then collects the keys the
 * statement will touch: the INSERT's own key, or a locking SELECT that reuses the statement's
 * condition and bind variables. Each key's rows are read before run is called and again after it,
 * and only keys whose rows differ are kept. All reads and the run use one session, so the rows
 * locked by FOR UPDATE stay locked within its transaction until they have been read back.
 */
#include "db/change_capture.h"

#include "db/change_statement.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

namespace change_capture {

namespace {

// Redeclares every bind variable of the original statement on the SELECT, with its type and value,
// so that the copied WHERE condition sees the same values; a null value stays null whatever its
// type.
void copyVariables(const DbStatement& from, DbStatement& to)
{
    for (const DbStatement::Variable& variable : from.variables()) {
        to.declareVariable(variable.name, variable.type);
        if (variable.value.isNull()) {
            to.setNull(variable.name);
            continue;
        }
        switch (variable.type) {
            case DbType::Integer:
                to.setInteger(variable.name, variable.value.toLongLong());
                break;
            case DbType::Text:
                to.setText(variable.name, variable.value.toString());
                break;
            case DbType::Date:
                to.setDate(variable.name, variable.value.toDouble());
                break;
            case DbType::Float:
                to.setFloat(variable.name, variable.value.toDouble());
                break;
        }
    }
}

void addKey(std::vector<MirrorRow>& keys, MirrorRow key)
{
    // Keeps keys unique by a linear search, so a row matched more than once is read and recorded
    // only once.
    for (const MirrorRow& known : keys)
        if (known == key) return;
    keys.push_back(std::move(key));
}

// The keys of the rows the statement's condition picks, locked.
std::vector<MirrorRow> keysMatching(DbSession& session, const DbStatement& statement, const ChangeStatement& change)
{
    const MirrorTable& table = *change.table;
    QStringList keyColumns;
    for (int i = 0; i < table.keyColumns; ++i) keyColumns << table.columnName(size_t(i));
    DbStatement select(&session);
    // Example: for a table keyed by ID and CODE with the condition "ID = :ID", this gives "SELECT
    // ID, CODE FROM <table> WHERE ID = :ID FOR UPDATE". An empty condition selects and locks every
    // row.
    select.setSql(QStringLiteral("SELECT %1 FROM %2%3 FOR UPDATE")
                      .arg(keyColumns.join(QStringLiteral(", ")), table.tableName(),
                           change.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + change.condition));
    copyVariables(statement, select);
    select.open();
    std::vector<MirrorRow> keys;
    for (; !select.eof(); select.next()) {
        MirrorRow key;
        // Integer key columns are fetched as integers and all others as text, then passed through
        // mirror_rows::normalized for the column's type; keyOfValues puts INSERT keys into the
        // same form.
        for (int i = 0; i < table.keyColumns; ++i)
            key.push_back(
                mirror_rows::normalized(table.columns[size_t(i)].type, table.columns[size_t(i)].type == DbType::Integer
                                                                           ? QVariant(select.fieldAsInteger(i))
                                                                           : QVariant(select.fieldAsText(i))));
        addKey(keys, std::move(key));
    }
    select.close();
    return keys;
}

}  // namespace

std::vector<MirrorChange> around(DbSession& session, const DbStatement& statement, const std::function<void()>& run)
{
    QString why;
    const auto change = change_statement::parse(statement.sql(), statement.variables(), &why);
    if (!change)
        throw DbError(QStringLiteral("Изменение нельзя записать в журнал копирования: %1.").arg(why), statement.sql());
    const MirrorTable& table = *change->table;

    std::vector<MirrorRow> keys;
    // An INSERT's key comes from the statement itself, since there is no row yet to select.
    if (change->kind == ChangeStatement::Kind::Insert)
        keys.push_back(*change->insertKey);
    else
        keys = keysMatching(session, statement, *change);
    std::vector<MirrorRows> before;
    // before[i] belongs to keys[i]; the loop after run depends on that pairing.
    for (const MirrorRow& key : keys) before.push_back(mirror_rows::readByKey(session, table, key, true));

    // run must execute this same statement on this session; an exception from it passes straight
    // through and nothing is recorded.
    run();

    std::vector<MirrorChange> changes;
    for (size_t i = 0; i < keys.size(); ++i) {
        MirrorRows after = mirror_rows::readByKey(session, table, keys[i], false);
        // For example, an UPDATE that sets a column to the value it already holds leaves the rows
        // equal and records nothing.
        if (mirror_rows::sameRows(table, before[i], after)) continue;  // a condition that matched nothing new
        MirrorChange recorded;
        recorded.table = &table;
        recorded.key = keys[i];
        recorded.operation = mirror_change::operationOf(table, before[i], after);
        recorded.before = std::move(before[i]);
        recorded.after = std::move(after);
        changes.push_back(std::move(recorded));
    }
    return changes;
}

}  // namespace change_capture
