/*
 * Keeps a journal of row changes on one server and replays it onto another. record() writes a
 * change; replay() reads the whole journal in SEQ order and decodes and checks each row. It
 * applies changes to the target in batches, putting a mark for each change key on the target in
 * the same transaction as the rows. Changes that cannot be stored are moved to the set-aside
 * table, and the batch's journal rows are then deleted. ensureTables() must succeed first: it
 * creates the three tables and takes over a journal of the older statement-text format.
 * pruneApplied() later removes old marks whose changes have left the journal.
 */
#include "db/mirror_journal.h"

#include "db/change_statement.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <mutex>

namespace mirror_journal {

namespace {

// Table names are put into statement texts with arg(), never bound.
QString journal() { return QString::fromLatin1(kJournalTable); }
QString applied() { return QString::fromLatin1(kAppliedTable); }
QString setAsideTable() { return QString::fromLatin1(kSetAsideTable); }
QString oldJournal() { return QString::fromLatin1(kOldJournalTable); }

// The CREATE TABLE statement of one table as the schema script of the server
// gives it.
QString createStatement(DbServerKind kind, const QString& table)
{
    // A Postgres server reads the "postgresql" script; every other kind reads the sqlite one.
    const QString script =
        schemaScript(kind == DbServerKind::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    // The text must read exactly "CREATE TABLE <name> (". The statement runs to the first ");"
    // after it, and end + 2 keeps those two characters: with first at 100 and ");" at 180,
    // mid(100, 82) ends in ");".
    const qsizetype first = script.indexOf(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ("));
    const qsizetype end = first < 0 ? -1 : script.indexOf(QStringLiteral(");"), first);
    if (end < 0) throw DbError(QStringLiteral("the schema script has no table %1").arg(table));
    return script.mid(first, end + 2 - first);
}

// Keys are made by newChangeKey(); anything else is never put into a statement.
bool isChangeKey(const QString& key)
{
    // Only lowercase hex digits and hyphens, 36 of them, which is the form newChangeKey gives. No
    // quote can pass, so keyList may put matching keys straight into the text.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f-]{36}$"));
    return pattern.match(key).hasMatch();
}

QString keyList(const QStringList& keys)
{
    QStringList quoted;
    for (const QString& key : keys) {
        // One key of any other form throws, so no partial list is ever returned.
        if (!isChangeKey(key)) throw DbError(QStringLiteral("not a change key: %1").arg(key));
        quoted << QLatin1Char('\'') + key + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(','));
}

void bindText(DbStatement& statement, const QString& name, const QString& value)
{
    statement.declareVariable(name, DbType::Text);
    statement.setText(name, value);
}

// A journal row as stored: plain texts, checked only when decoded.
struct JournalRow {
    qint64 seq = 0;
    QString key, table, rowKey, operation, oldValues, newValues;
};

// The whole journal is held in memory, oldest SEQ first, and the statement is closed before
// returning.
std::vector<JournalRow> readJournal(DbSession& session)
{
    DbStatement statement(&session);
    statement.setSql(
        QStringLiteral("SELECT SEQ, CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, OLD_VALUES, NEW_VALUES FROM %1 "
                       "ORDER BY SEQ")
            .arg(journal()));
    statement.open();
    std::vector<JournalRow> rows;
    for (; !statement.eof(); statement.next())
        rows.push_back({statement.fieldAsInteger(0), statement.fieldAsText(1), statement.fieldAsText(2),
                        statement.fieldAsText(3), statement.fieldAsText(4), statement.fieldAsText(5),
                        statement.fieldAsText(6)});
    statement.close();
    return rows;
}

// The change a journal row describes, checked against the copied tables;
// nullopt with the reason otherwise.
std::optional<MirrorChange> decode(const JournalRow& row, QString* why)
{
    MirrorChange change;
    change.changeKey = row.key;
    change.table = mirror_tables::find(row.table);
    // Only tables that mirror_tables knows are replayed. The stored name is cut to 64 characters
    // in the reason.
    if (!change.table) {
        *why = QStringLiteral("таблица «%1» не копируется на другой сервер").arg(row.table.left(64));
        return std::nullopt;
    }
    const auto key = mirror_rows::keyFromText(*change.table, row.rowKey, why);
    if (!key) return std::nullopt;
    change.key = *key;
    change.operation = row.operation;
    // Earlier rows are left unknown only for a "copy" row with empty OLD_VALUES. Empty OLD_VALUES
    // under any other operation is parsed and must decode.
    if (!row.oldValues.isEmpty() || row.operation != QLatin1String("copy")) {
        auto before = mirror_rows::rowsFromText(*change.table, row.oldValues, why);
        if (!before) return std::nullopt;
        change.before = std::move(*before);
    }
    auto after = mirror_rows::rowsFromText(*change.table, row.newValues, why);
    if (!after) return std::nullopt;
    change.after = std::move(*after);
    auto keyed = [&change](const MirrorRows& rows) {
        for (const MirrorRow& r : rows)
            if (mirror_rows::keyOf(*change.table, r) != change.key) return false;
        return true;
    };
    // Every row before and after must carry the change's own key, so a journal row cannot touch
    // rows it does not name.
    if (!keyed(change.after) || (change.before && !keyed(*change.before))) {
        *why = QStringLiteral("значения строки не подходят к её ключу");
        return std::nullopt;
    }
    if (!mirror_change::operationFits(change)) {
        *why = QStringLiteral("операция «%1» не подходит к значениям строки").arg(row.operation.left(32));
        return std::nullopt;
    }
    return change;
}

// markApplied runs through here. When the mark's insert reports a unique violation, the key was
// marked already, and the error becomes MarkClash so replayOnce can tell contention from other
// failures.
void markFirst(DbSession& to, const QString& key)
{
    try {
        markApplied(to, key);
    } catch (const DbError& error) {
        if (error.isUniqueViolation()) throw MarkClash(error);
        throw;
    }
}

bool isMarked(DbSession& session, const QString& key)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1 WHERE CHANGE_KEY = :K").arg(applied()));
    bindText(statement, QStringLiteral("K"), key);
    statement.open();
    return !statement.eof() && statement.fieldAsInteger(0) > 0;
}

// Swallows any error so that, inside a catch, the first error is the one reported or rethrown.
void rollbackQuietly(DbSession& session)
{
    try {
        if (session.inTransaction()) session.rollback();
    } catch (...) {
    }
}

QString messageOf(const std::exception& error)
{
    // Database errors give their own message; anything else gives what() in the local 8-bit
    // encoding.
    if (const auto* dbError = dynamic_cast<const DbError*>(&error)) return dbError->message();
    return QString::fromLocal8Bit(error.what());
}

// The row is not committed here. SET_ASIDE takes the server's SYSDATE.
void insertSetAside(DbSession& session, const SetAsideEntry& entry)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("INSERT INTO %1 (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, OLD_VALUES, "
                                    "NEW_VALUES, TARGET_VALUES, TARGET_SERVER, REASON, SET_ASIDE) "
                                    "VALUES (:K, :T, :R, :O, :B, :A, :V, :S, :W, SYSDATE)")
                         .arg(setAsideTable()));
    bindText(statement, QStringLiteral("K"), entry.changeKey);
    bindText(statement, QStringLiteral("T"), entry.table);
    bindText(statement, QStringLiteral("R"), entry.rowKey);
    bindText(statement, QStringLiteral("O"), entry.operation);
    bindText(statement, QStringLiteral("B"), entry.oldValues);
    bindText(statement, QStringLiteral("A"), entry.newValues);
    bindText(statement, QStringLiteral("V"), entry.targetValues);
    bindText(statement, QStringLiteral("S"), entry.targetServer);
    bindText(statement, QStringLiteral("W"), entry.reason);
    statement.execute();
}

// Deletes the journal row of the change, uncommitted; false when another
// workstation took it first (it sets it aside itself), so that a change is
// set aside once however many workstations meet it at the same moment.
bool takeFromJournal(DbSession& session, const QString& changeKey)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("DELETE FROM %1 WHERE CHANGE_KEY = :K").arg(journal()));
    bindText(statement, QStringLiteral("K"), changeKey);
    statement.execute();
    // Zero rows deleted means the journal row was already gone.
    return statement.rowsAffected() > 0;
}

// The stored texts go over unchanged. targetValues stays empty for the caller to fill.
SetAsideEntry entryOf(const JournalRow& row, const QString& targetServer, const QString& reason)
{
    SetAsideEntry entry;
    entry.changeKey = row.key;
    entry.table = row.table;
    entry.rowKey = row.rowKey;
    entry.operation = row.operation;
    entry.oldValues = row.oldValues;
    entry.newValues = row.newValues;
    entry.targetServer = targetServer;
    entry.reason = reason;
    return entry;
}

// ---- the journal of an older version: statement texts with their binds ----

bool hasOldFormat(DbSession& session)
{
    DbStatement probe(&session);
    // WHERE 1 = 0 returns no rows but still exposes the column list, and an SQL_TEXT column marks
    // the older format.
    probe.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(journal()));
    probe.open();
    const bool old = probe.fieldIndex(QStringLiteral("SQL_TEXT")) >= 0;
    probe.close();
    return old;
}

// The bind variables of an old row, as values only.
std::vector<DbStatement::Variable> oldVariables(const QString& text)
{
    std::vector<DbStatement::Variable> variables;
    // BINDS holds a JSON array of objects with n, t and v. Text that is not such an array gives no
    // variables.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue& value : document.array()) {
        const QJsonObject item = value.toObject();
        DbStatement::Variable variable;
        variable.name = item.value(QStringLiteral("n")).toString().toUpper();
        variable.type = static_cast<DbType>(item.value(QStringLiteral("t")).toInt());
        const QJsonValue stored = item.value(QStringLiteral("v"));
        // A string value becomes an integer for DbType::Integer and text otherwise. A number
        // becomes a double. Any other value leaves the variable without a value.
        if (stored.isString())
            variable.value = variable.type == DbType::Integer ? QVariant(stored.toString().toLongLong())
                                                              : QVariant(stored.toString());
        else if (stored.isDouble())
            variable.value = stored.toDouble();
        variables.push_back(std::move(variable));
    }
    return variables;
}

// Takes over the rows of an older journal, in one transaction; true when the
// old table is empty afterwards.
bool convertOldRows(DbSession& session)
{
    // All old rows are read and the reader closed before any of them is deleted.
    DbStatement read(&session);
    read.setSql(QStringLiteral("SELECT SEQ, CHANGE_KEY, SQL_TEXT, BINDS FROM %1 ORDER BY SEQ").arg(oldJournal()));
    read.open();
    struct OldRow {
        qint64 seq;
        QString key, text, binds;
    };
    std::vector<OldRow> rows;
    for (; !read.eof(); read.next())
        rows.push_back({read.fieldAsInteger(0), read.fieldAsText(1), read.fieldAsText(2), read.fieldAsText(3)});
    read.close();

    for (const OldRow& row : rows) {
        // Taken first: a row another workstation converted meanwhile is gone.
        DbStatement remove(&session);
        remove.setSql(QStringLiteral("DELETE FROM %1 WHERE SEQ = :S").arg(oldJournal()));
        remove.declareVariable(QStringLiteral("S"), DbType::Integer);
        remove.setInteger(QStringLiteral("S"), row.seq);
        remove.execute();
        // No row deleted means another workstation converted it; the row is skipped.
        if (remove.rowsAffected() == 0) continue;
        const auto variables = oldVariables(row.binds);
        QString why;
        std::optional<MirrorRow> key;
        // Inserts carry their key in insertKey; updates and deletes must name it in the condition,
        // or the row has no key.
        const auto statement = change_statement::parse(row.text, variables, &why);
        if (statement) {
            key = statement->kind == ChangeStatement::Kind::Insert
                      ? statement->insertKey
                      : change_statement::keyFromCondition(*statement->table, statement->condition, variables);
            if (!key) why = QStringLiteral("строка не названа ключом");
        }
        // A row converts only when a key was found and its change key has the program's form.
        // Every other row is set aside with the statement text as new values and the binds as old
        // values, and is not run.
        if (key && isChangeKey(row.key)) {
            MirrorChange change;
            change.changeKey = row.key;  // the other server's marks still name it
            change.table = statement->table;
            change.key = *key;
            // Converted rows have no earlier values, so apply() stores them only where the target
            // has no rows under the key.
            change.operation = QStringLiteral("copy");
            // After-values are the rows as they stand now on this same server.
            change.after = mirror_rows::readByKey(session, *change.table, *key, true);
            record(session, change);
        } else {
            SetAsideEntry entry;
            entry.changeKey = row.key;
            entry.operation = QStringLiteral("statement");
            entry.newValues = row.text;
            entry.oldValues = row.binds;
            entry.reason = QStringLiteral("запись журнала прежней версии (текст оператора), не выполняется: %1")
                               .arg(why.isEmpty() ? QStringLiteral("не изменение копируемой таблицы") : why);
            insertSetAside(session, entry);
        }
    }
    // The true result is only returned after all rows are handled. Any exception reaches
    // ensureTables, which rolls back and then reports false.
    if (session.inTransaction()) session.commit();
    return true;
}

}  // namespace

// Holds the session mutex throughout. The fast path returns true when the old table is absent, all
// three tables exist and the journal has the new columns. Any exception makes the result false.
bool ensureTables(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    try {
        if (!session.isLoggedOn()) return false;
        DbDriver& driver = session.driver();
        const QStringList tables{journal(), applied(), setAsideTable()};
        bool ready = !driver.tableExists(oldJournal());
        for (const QString& table : tables) ready = ready && driver.tableExists(table);
        if (ready && !hasOldFormat(session)) return true;
        // With a transaction open on the session, the work is left undone and false is returned.
        if (session.inTransaction()) return false;
        // An old-format journal is renamed to the older journal's name, but not when a table of
        // that name exists already.
        if (driver.tableExists(journal()) && hasOldFormat(session) && !driver.tableExists(oldJournal()))
            driver.executeScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(journal(), oldJournal()));
        for (const QString& table : tables)
            if (!driver.tableExists(table)) driver.executeScript(createStatement(driver.kind(), table));
        if (driver.tableExists(oldJournal())) {
            try {
                // Conversion commits its rows before the old table is dropped. On failure the
                // rollback undoes whatever was not yet committed.
                convertOldRows(session);
                driver.executeScript(QStringLiteral("DROP TABLE %1;").arg(oldJournal()));
            } catch (...) {
                rollbackQuietly(session);
                throw;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// 36 lowercase characters, matching isChangeKey.
QString newChangeKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Inserts one uncommitted journal row. Unknown earlier rows are stored as empty text, which decode
// reads back as unknown only under "copy".
void record(DbSession& session, const MirrorChange& change)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("INSERT INTO %1 (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, OLD_VALUES, "
                                    "NEW_VALUES, CREATED) VALUES (:K, :T, :R, :O, :B, :A, SYSDATE)")
                         .arg(journal()));
    bindText(statement, QStringLiteral("K"), change.changeKey);
    bindText(statement, QStringLiteral("T"), change.table->tableName());
    bindText(statement, QStringLiteral("R"), mirror_rows::keyText(*change.table, change.key));
    bindText(statement, QStringLiteral("O"), change.operation);
    bindText(statement, QStringLiteral("B"),
             change.before ? mirror_rows::rowsText(*change.table, *change.before) : QString());
    bindText(statement, QStringLiteral("A"), mirror_rows::rowsText(*change.table, change.after));
    statement.execute();
}

// Uncommitted, so the mark takes effect together with the rows written in the same transaction on
// the target.
void markApplied(DbSession& session, const QString& key)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("INSERT INTO %1 (CHANGE_KEY, APPLIED) VALUES (:K, SYSDATE)").arg(applied()));
    bindText(statement, QStringLiteral("K"), key);
    statement.execute();
}

qint64 pendingCount(DbSession& session, const QStringList& exceptKeys)
{
    DbStatement statement(&session);
    QString text = QStringLiteral("SELECT COUNT(*) N FROM %1").arg(journal());
    // An empty list counts the whole journal. Otherwise keyList throws on any key not of the
    // program's form.
    if (!exceptKeys.isEmpty()) text += QStringLiteral(" WHERE CHANGE_KEY NOT IN (%1)").arg(keyList(exceptKeys));
    statement.setSql(text);
    statement.open();
    return statement.eof() ? 0 : statement.fieldAsInteger(0);
}

void forget(DbSession& session, const QStringList& keys)
{
    // Nothing to delete and nothing committed. With keys, the commit at the end also commits any
    // other uncommitted work on the session.
    if (keys.isEmpty()) return;
    // Keys read from a journal may be anything: bound one by one when any is
    // not of the program's own form.
    bool plain = true;
    for (const QString& key : keys) plain = plain && isChangeKey(key);
    if (plain) {
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("DELETE FROM %1 WHERE CHANGE_KEY IN (%2)").arg(journal(), keyList(keys)));
        statement.execute();
    } else {
        for (const QString& key : keys) {
            DbStatement statement(&session);
            statement.setSql(QStringLiteral("DELETE FROM %1 WHERE CHANGE_KEY = :K").arg(journal()));
            bindText(statement, QStringLiteral("K"), key);
            statement.execute();
        }
    }
    session.commit();
}

// Reads the target's rows under the key and compares them with the change. If they already equal
// the after-rows, only the mark is written (AlreadyThere). If they equal the earlier rows, the
// mark and the rows are written (Stored). Anything else is a Conflict and writes nothing.
ApplyResult apply(DbSession& to, const MirrorChange& change)
{
    const MirrorTable& table = *change.table;
    ApplyResult result;
    result.target = mirror_rows::readByKey(to, table, change.key, true);
    // Rows as the change left them: stored already (a row missing for a
    // delete is not: the other server lacked it).
    const bool vanished = change.after.empty() && change.before && !change.before->empty();
    if (!vanished && mirror_rows::sameRows(table, result.target, change.after)) {
        markFirst(to, change.changeKey);
        result.outcome = ApplyResult::AlreadyThere;
        return result;
    }
    // A change whose earlier rows are not known is taken only where the
    // rows are missing: it can never tell which of two versions is newer.
    const MirrorRows* before = change.before ? &*change.before : nullptr;
    const bool asFound = before ? mirror_rows::sameRows(table, result.target, *before) : result.target.empty();
    if (!asFound) {
        result.outcome = ApplyResult::Conflict;
        return result;
    }
    // The mark goes in before the rows, so a clash with another workstation throws before
    // writeRows changes anything.
    markFirst(to, change.changeKey);
    mirror_rows::writeRows(to, table, change.key, result.target, change.after);
    result.outcome = ApplyResult::Stored;
    return result;
}

bool isRefusal(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const DbError*>(&error);
    if (!dbError) return false;
    const QString state = dbError->sqlState();
    // SQLSTATE classes 22 (data exception) and 23 (integrity constraint violation) count as the
    // target refusing this change. Other errors stop the pass.
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"));
}

QString SetAsideEntry::describe() const
{
    // For a known table: the key, operation and reason, then the values here and on the target
    // where they parse. `why` only collects parse reasons, which are ignored. For an unknown
    // table, the operation is cut to 32 characters.
    QString text = table.isEmpty() ? QStringLiteral("?") : table;
    if (const MirrorTable* known = mirror_tables::find(table)) {
        QString why;
        if (const auto key = mirror_rows::keyFromText(*known, rowKey, &why))
            text += QLatin1Char(' ') + mirror_rows::describeKey(*known, *key);
        text += QStringLiteral(" (%1): %2").arg(operation, reason);
        const auto here = mirror_rows::rowsFromText(*known, newValues, &why);
        const auto there = mirror_rows::rowsFromText(*known, targetValues, &why);
        if (here) text += QStringLiteral("; здесь: ") + mirror_rows::describeRows(*known, *here);
        if (there)
            text += QStringLiteral("; на сервере %1: %2").arg(targetServer, mirror_rows::describeRows(*known, *there));
        return text;
    }
    return text + QStringLiteral(" (%1): %2").arg(operation.left(32), reason);
}

std::vector<SetAsideEntry> setAside(DbSession& session)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT SEQ, CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, OLD_VALUES, NEW_VALUES, "
                                    "TARGET_VALUES, TARGET_SERVER, REASON FROM %1 ORDER BY SEQ")
                         .arg(setAsideTable()));
    statement.open();
    std::vector<SetAsideEntry> entries;
    for (; !statement.eof(); statement.next()) {
        SetAsideEntry entry;
        entry.seq = statement.fieldAsInteger(0);
        entry.changeKey = statement.fieldAsText(1);
        entry.table = statement.fieldAsText(2);
        entry.rowKey = statement.fieldAsText(3);
        entry.operation = statement.fieldAsText(4);
        entry.oldValues = statement.fieldAsText(5);
        entry.newValues = statement.fieldAsText(6);
        entry.targetValues = statement.fieldAsText(7);
        entry.targetServer = statement.fieldAsText(8);
        entry.reason = statement.fieldAsText(9);
        entries.push_back(std::move(entry));
    }
    statement.close();
    return entries;
}

qint64 setAsideCount(DbSession& session)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1").arg(setAsideTable()));
    statement.open();
    return statement.eof() ? 0 : statement.fieldAsInteger(0);
}

void forgetSetAside(DbSession& session, const std::vector<qint64>& seqs)
{
    // Deletes by SEQ one at a time and commits only when a transaction is open.
    for (const qint64 seq : seqs) {
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("DELETE FROM %1 WHERE SEQ = :S").arg(setAsideTable()));
        statement.declareVariable(QStringLiteral("S"), DbType::Integer);
        statement.setInteger(QStringLiteral("S"), seq);
        statement.execute();
    }
    if (session.inTransaction()) session.commit();
}

namespace {

// One pass over the journal.  contended: the pass stopped because another
// workstation was storing the same change at that moment.
ReplayResult replayOnce(DbSession& from, DbSession& to, const QString& targetName, int batchSize, bool& contended)
{
    // Passes always start as not contended; only a MarkClash sets the flag.
    contended = false;
    ReplayResult result;
    std::vector<JournalRow> rows;
    try {
        rows = readJournal(from);
    } catch (const std::exception& error) {
        result.complete = false;
        result.failure = messageOf(error);
        return result;
    }

    // Example: 250 rows in batches of 100 give [0,100), [100,200) and [200,250). Each batch
    // commits on the target, then on the source, before the next one starts.
    for (size_t start = 0; start < rows.size(); start += static_cast<size_t>(batchSize)) {
        const size_t end = std::min(rows.size(), start + static_cast<size_t>(batchSize));
        // Changes the target refused: the batch runs again without them.
        std::map<QString, SetAsideEntry> refused;
        QStringList keys;
        std::vector<SetAsideEntry> asides;
        int applied = 0, skipped = 0;
        // A refusal rolls back the target's work for the batch and reruns it, sending each refused
        // key straight to the set-aside list. Each rerun follows a key new to `refused`, so a
        // batch of n rows runs at most n + 1 times.
        for (bool again = true; again;) {
            again = false;
            keys.clear();
            asides.clear();
            applied = skipped = 0;
            const JournalRow* current = nullptr;
            try {
                for (size_t i = start; i < end; ++i) {
                    current = &rows[i];
                    // Every key of the batch is collected, whether applied, skipped, set aside or
                    // in conflict, and all of them leave the journal at the end of the batch.
                    keys << current->key;
                    if (const auto found = refused.find(current->key); found != refused.end()) {
                        asides.push_back(found->second);
                        continue;
                    }
                    // A marked key was stored by an earlier replay; it counts as skipped and is
                    // not applied again.
                    if (isMarked(to, current->key)) {
                        ++skipped;
                        continue;
                    }
                    QString why;
                    const auto change = decode(*current, &why);
                    if (!change) {
                        asides.push_back(entryOf(*current, targetName, QStringLiteral("не принято: ") + why));
                        continue;
                    }
                    ApplyResult outcome;
                    try {
                        outcome = apply(to, *change);
                    } catch (const MarkClash&) {
                        // The target work of this batch is rolled back in the outer catch.
                        // replay() then starts a new pass from the journal.
                        contended = true;
                        throw;
                    } catch (const DbError& error) {
                        // Any other database error, or a lost connection, ends the pass through
                        // the outer catch.
                        if (!isRefusal(error) || !to.isLoggedOn()) throw;
                        SetAsideEntry entry =
                            entryOf(*current, targetName,
                                    QStringLiteral("сервер %1 не принял: %2").arg(targetName, error.message()));
                        // The target's current rows are saved with the entry before the rollback.
                        entry.targetValues = mirror_rows::rowsText(
                            *change->table, mirror_rows::readByKey(to, *change->table, change->key, false));
                        refused.emplace(current->key, entry);
                        rollbackQuietly(to);
                        again = true;
                        break;
                    }
                    // Conflicts are set aside with the target's rows and write nothing; the batch
                    // goes on.
                    if (outcome.outcome == ApplyResult::Conflict) {
                        SetAsideEntry entry =
                            entryOf(*current, targetName,
                                    QStringLiteral("конфликт: строка на сервере %1 не такая, какой её нашло изменение")
                                        .arg(targetName));
                        entry.targetValues = mirror_rows::rowsText(*change->table, outcome.target);
                        asides.push_back(entry);
                        continue;
                    }
                    ++applied;
                }
                // Cleared so that a failing commit is not reported against the batch's last row.
                current = nullptr;
                // The target commits only after a run with no refusal.
                if (!again && to.inTransaction()) to.commit();
            } catch (const std::exception& error) {
                rollbackQuietly(to);
                result.complete = false;
                result.failure = messageOf(error);
                if (current)
                    result.failure += QStringLiteral("\n") + current->table + QLatin1Char(' ') + current->rowKey;
                return result;
            }
        }
        result.applied += applied;
        result.skipped += skipped;
        try {
            for (const SetAsideEntry& entry : asides)
                if (takeFromJournal(from, entry.changeKey)) insertSetAside(from, entry);
            forget(from, keys);
        } catch (const std::exception& error) {
            // The marks on the target keep the next replay from applying
            // these changes again; what was set aside is met again.
            rollbackQuietly(from);
            result.complete = false;
            result.failure = messageOf(error);
            return result;
        }
        // Counts are added only for batches that finished. A batch that failed adds nothing,
        // though earlier batches stay committed.
        result.setAside += int(asides.size());
        if (result.firstSetAside.isEmpty() && !asides.empty()) result.firstSetAside = asides.front().describe();
    }
    return result;
}

}  // namespace

ReplayResult replay(DbSession& from, DbSession& to, const QString& targetName, int batchSize)
{
    // Workstations that replay at the same moment meet on the marks: the one
    // that waited finds the change stored and starts over from the journal,
    // which by then holds only what is left.
    ReplayResult total;
    // At most six passes, attempts 0 to 5. A new pass starts only when the last one stopped on
    // contention. Counts are summed over passes, while complete, failure and contended come from
    // the last pass.
    for (int attempt = 0;; ++attempt) {
        bool contended = false;
        const ReplayResult pass = replayOnce(from, to, targetName, batchSize, contended);
        total.applied += pass.applied;
        total.skipped += pass.skipped;
        total.setAside += pass.setAside;
        if (total.firstSetAside.isEmpty()) total.firstSetAside = pass.firstSetAside;
        if (pass.complete || !contended || attempt == 5) {
            total.complete = pass.complete;
            total.failure = pass.failure;
            total.contended = contended;
            return total;
        }
    }
}

void pruneApplied(DbSession& from, DbSession& to)
{
    try {
        DbStatement clock(&to);
        clock.setSql(QStringLiteral("SELECT SYSDATE D FROM DUAL"));
        clock.open();
        if (clock.eof()) return;
        // The cutoff comes from the target's own clock less 1.0/24, so it is compared with APPLIED
        // times the same server wrote.
        const DayDate cutoff = clock.fieldAsDate(0) - 1.0 / 24;
        clock.close();

        DbStatement old(&to);
        old.setSql(QStringLiteral("SELECT CHANGE_KEY FROM %1 WHERE APPLIED < :C").arg(applied()));
        old.declareVariable(QStringLiteral("C"), DbType::Date);
        old.setDate(QStringLiteral("C"), cutoff);
        old.open();
        QStringList marks;
        // At most 5000 marks are looked at per call.
        for (; !old.eof() && marks.size() < 5000; old.next()) marks << old.fieldAsText(0);
        old.close();
        if (marks.isEmpty()) return;

        QSet<QString> pending;
        // Marks of changes still in the source journal are kept, so a later replay skips those
        // changes instead of applying them again.
        for (const JournalRow& row : readJournal(from)) pending.insert(row.key);
        for (const QString& key : marks) {
            if (pending.contains(key)) continue;
            DbStatement remove(&to);
            remove.setSql(QStringLiteral("DELETE FROM %1 WHERE CHANGE_KEY = :K").arg(applied()));
            bindText(remove, QStringLiteral("K"), key);
            remove.execute();
        }
        if (to.inTransaction()) to.commit();
    } catch (...) {
        // Any failure rolls back the deletes not yet committed, and the error goes no further.
        rollbackQuietly(to);
    }
}

}  // namespace mirror_journal
