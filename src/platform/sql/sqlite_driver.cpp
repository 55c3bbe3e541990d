#include "platform/sql/sqlite_driver.h"

#include "platform/private_file.h"
#include "platform/sql/db_error.h"
#include "platform/sql/fetch_progress.h"
#include "platform/sql/history_hash.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sql_dialect.h"
#include "platform/sql/sqlite_cursors.h"
#include "platform/sql/sqlite_journal_mode.h"
#include "platform/sql/sqlite_sql_state.h"
#include "platform/sql/sqlite_statement_cache.h"
#include "platform/sql/text_length_error.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <mutex>

namespace {

// Enough for the statements a window or a bulk write repeats.
constexpr std::size_t kKeptStatements = 16;

QString fromUtf8(const unsigned char* text, int bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text), bytes);
}

// UPPER and LOWER over all of Unicode (SQLite's own fold ASCII only).
void foldCase(sqlite3_context* context, int, sqlite3_value** args, bool upper)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = fromUtf8(sqlite3_value_text(args[0]), sqlite3_value_bytes(args[0]));
    const QByteArray folded = (upper ? text.toUpper() : text.toLower()).toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* c, int n, sqlite3_value** a) { foldCase(c, n, a, true); }
void lowerFunction(sqlite3_context* c, int n, sqlite3_value** a) { foldCase(c, n, a, false); }

// TO_DATE(text, mask) for arguments the translator could not fold.
void toDateFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = fromUtf8(sqlite3_value_text(args[0]), sqlite3_value_bytes(args[0]));
    const QString mask = fromUtf8(sqlite3_value_text(args[1]), sqlite3_value_bytes(args[1]));
    const auto iso = sql_date_text::oracleToDate(value, mask);
    if (!iso) {
        sqlite3_result_error(context, "date does not match its format", -1);
        return;
    }
    const QByteArray bytes = iso->toUtf8();
    sqlite3_result_text(context, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// outage_history_hash(10 fields): the history chain's link (history_hash.h).
void historyHashFunction(sqlite3_context* context, int count, sqlite3_value** args)
{
    HistoryHashFields fields;
    for (int i = 0; i < count && i < int(fields.size()); ++i) {
        if (sqlite3_value_type(args[i]) == SQLITE_NULL) continue;
        fields[size_t(i)] = fromUtf8(sqlite3_value_text(args[i]), sqlite3_value_bytes(args[i]));
    }
    const QByteArray hash = HistoryRowHash(fields).toLatin1();
    sqlite3_result_text(context, hash.constData(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
}

void resultOrNull(sqlite3_context* context, const QByteArray& text)
{
    if (text.isNull())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// outage_login() and outage_workstation(): the author the program named for
// this connection, NULL when it named none.
void historyLoginFunction(sqlite3_context* context, int, sqlite3_value**)
{
    resultOrNull(context, static_cast<const SqliteDriver*>(sqlite3_user_data(context))->historyLogin());
}

void historyWorkstationFunction(sqlite3_context* context, int, sqlite3_value**)
{
    resultOrNull(context, static_cast<const SqliteDriver*>(sqlite3_user_data(context))->historyWorkstation());
}

// The library keeps no count of its memory: the count takes a process-wide
// lock on every allocation, which a long read makes many thousand times.
// Must come before the first connection; later it is refused, harmlessly.
void configureLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// The failure of a statement; a text over its column's length constraint
// speaks as PostgreSQL's "value too long" does.
DbError statementError(int code, const QString& message, const QString& statementText)
{
    if (code == SQLITE_CONSTRAINT_CHECK) {
        const QString tooLong = SqliteTextTooLongMessage(message);
        if (!tooLong.isEmpty()) return DbError(tooLong, statementText, kTextTooLongState);
    }
    return DbError(message, statementText, sqliteSqlState(code));
}

}  // namespace

SqliteDriver::SqliteDriver(const QString& filePath, const DbTimeouts& timeouts)
{
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("Cannot open database \"%1\": the file does not exist").arg(filePath), {},
                      QStringLiteral("08001"));
    configureLibraryOnce();
    const int rc =
        sqlite3_open_v2(filePath.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("Cannot open database \"%1\": %2").arg(filePath, message), {},
                      QStringLiteral("08001"));
    }
    sqlite3_extended_result_codes(db_, 1);
    // No limit would let another writer hold this one for ever.
    const int busyMs = timeouts.lockSeconds > 0 ? timeouts.lockSeconds * 1000 : 60000;
    sqlite3_busy_timeout(db_, busyMs);
    statements_ = std::make_unique<SqliteStatementCache>(kKeptStatements);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db_, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "to_date", 2, flags, nullptr, toDateFunction, nullptr, nullptr, nullptr);
    // Used by the history triggers, which run whatever the statement.
    const int triggerFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db_, "outage_history_hash", 10, triggerFlags | SQLITE_DETERMINISTIC, nullptr,
                               historyHashFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "outage_login", 0, triggerFlags, this, historyLoginFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db_, "outage_workstation", 0, triggerFlags, this, historyWorkstationFunction, nullptr,
                               nullptr, nullptr);
    try {
        run("PRAGMA case_sensitive_like = ON");
        // Reading the catalogue fails at once when the file is not a database.
        run("SELECT count(*) FROM sqlite_master");
    } catch (const DbError& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("Cannot open database \"%1\": %2").arg(filePath, e.message()), {},
                      QStringLiteral("08001"));
    }
    // Tried without waiting: a file other workstations hold keeps its mode
    // for now rather than make this one wait.
    sqlite3_busy_timeout(db_, 0);
    UseWriteAheadLogWhereSafe(db_, filePath);
    sqlite3_busy_timeout(db_, busyMs);
}

SqliteDriver::~SqliteDriver()
{
    if (statements_) statements_->clear();
    if (db_) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
}

void SqliteDriver::createDatabaseFile(const QString& filePath)
{
    configureLibraryOnce();
    // The file holds the users' table: only its owner may read it.  SQLite
    // gives its journal files the database file's permissions.
    QString createError;
    if (!QFileInfo::exists(filePath) && !CreateOwnerOnlyFile(filePath, &createError))
        throw DbError(QStringLiteral("Cannot create database \"%1\": %2").arg(filePath, createError), {},
                      QStringLiteral("08001"));
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(filePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString message;
    if (rc == SQLITE_OK) {
        // Writing the header makes the file a real (empty) database at once.
        if (sqlite3_exec(db, "PRAGMA user_version = 0; VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
            message = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
    sqlite3_close(db);
    if (!message.isEmpty())
        throw DbError(QStringLiteral("Cannot create database \"%1\": %2").arg(filePath, message), {},
                      QStringLiteral("08001"));
}

void SqliteDriver::setHistoryAuthor(const QString& login, const QString& workstation)
{
    historyLogin_ = login.isEmpty() ? QByteArray() : login.toUtf8();
    historyWorkstation_ = workstation.isEmpty() ? QByteArray() : workstation.toUtf8();
}

void SqliteDriver::fail(int code, const QString& statementText) const
{
    throw statementError(code, QString::fromUtf8(sqlite3_errmsg(db_)), statementText);
}

void SqliteDriver::run(const char* sql, const QString& statementText)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(db_), statementText.isEmpty() ? QString(sql) : statementText);
}

std::unique_ptr<DbCursor> SqliteDriver::execute(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                                qint64* rowsAffected)
{
    using sql_dialect::StatementKind;
    if (rowsAffected) *rowsAffected = 0;

    // A text run before reuses its translation and compiled statement.
    const SqliteStatementCache::Entry* kept = statements_->find(sql);
    StatementKind kind = kept ? kept->kind : sql_dialect::classify(sql);
    if (!kept && runTransactionControl(kind)) return nullptr;
    sql_dialect::Translation translation;
    if (!kept) translation = sql_dialect::translate(sql, sql_dialect::Target::Sqlite);
    // Every variable is looked up before anything runs.
    const std::vector<QVariant> values = boundValues(kept ? kept->bindNames : translation.bindNames, variables, sql);
    sqlite3_stmt* stmt = kept ? kept->stmt : nullptr;
    int rc = SQLITE_OK;
    if (!kept) {
        if (kind == StatementKind::Ddl && inTransaction()) commit();  // DDL commits, as in Oracle
        // Schema changes run once; queries and data changes are worth keeping.
        const bool keep = kind == StatementKind::Query || kind == StatementKind::Change;
        const QByteArray text = translation.text.toUtf8();
        const char* tail = nullptr;
        rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
        if (rc != SQLITE_OK) fail(sqlite3_extended_errcode(db_), sql);
        if (!stmt) return nullptr;  // only blanks or comments
        if (keep) kept = statements_->keep({sql, kind, std::move(translation.bindNames), stmt});
    }
    // A kept statement is reset for its next run (which also ends its read of
    // the database); any other is finalized.
    struct Release {
        sqlite3_stmt* s;
        bool kept;
        ~Release()
        {
            if (!kept) {
                sqlite3_finalize(s);
                return;
            }
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } release{stmt, kept != nullptr};

    bind(stmt, values, sql);

    // Oracle's transaction begins with the first statement that changes data.
    // A PRAGMA (a checkpoint, say) is never part of a transaction.
    const bool pragma = sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
    const bool changes =
        kind == StatementKind::Change || (kind == StatementKind::Query && !pragma && !sqlite3_stmt_readonly(stmt));
    bool began = false;
    if (changes && kind != StatementKind::Ddl && !inTransaction()) {
        // The write lock is taken at once, where the wait for it is bounded by
        // the busy timeout: a transaction that read first and then found
        // another writer's commit would fail at once instead of waiting.
        run("BEGIN IMMEDIATE", sql);
        began = true;
    }

    // The connection's own lock is taken once for the whole run: every call
    // below takes it again, which for the owner is only a count.
    const SqliteConnectionLock connectionLock(db_);
    rc = sqlite3_step(stmt);
    // Columns are read after the first step: a kept statement is compiled
    // again there when the schema changed since (SELECT * may have grown).
    std::unique_ptr<SqliteBufferedCursor> cursor;
    if (sqlite3_column_count(stmt) > 0) cursor = std::make_unique<SqliteBufferedCursor>(stmt);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        if (!cursor) continue;
        cursor->addRow(stmt);
        if (cursor->rowCount() % fetch_progress::kReportEvery == 0)
            fetch_progress::report(static_cast<qint64>(cursor->rowCount()));
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db_);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        // The statement that opened the transaction failed: nothing else is in it.
        if (began && inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw statementError(code, message, sql);
    }
    if (rowsAffected && !sqlite3_stmt_readonly(stmt)) *rowsAffected = sqlite3_changes64(db_);
    return cursor;
}

std::vector<QVariant> SqliteDriver::boundValues(const QStringList& bindNames,
                                                const std::vector<DbStatement::Variable>& variables, const QString& sql)
{
    std::vector<QVariant> values;
    values.reserve(size_t(bindNames.size()));
    for (const QString& name : bindNames)
        values.push_back(db_driver::bindValue(db_driver::boundVariable(variables, name, sql)));
    return values;
}

void SqliteDriver::bind(sqlite3_stmt* stmt, const std::vector<QVariant>& values, const QString& sql)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
        } else {
            const QByteArray bytes = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(rc, sql);
    }
}

std::unique_ptr<DbCursor> SqliteDriver::openForwardOnly(const QString& sql,
                                                        const std::vector<DbStatement::Variable>& variables)
{
    qint64 ignored = 0;
    if (sql_dialect::classify(sql) != sql_dialect::StatementKind::Query) return execute(sql, variables, &ignored);
    const sql_dialect::Translation translation = sql_dialect::translate(sql, sql_dialect::Target::Sqlite);
    const QByteArray text = translation.text.toUtf8();
    const std::vector<QVariant> values = boundValues(translation.bindNames, variables, sql);

    const SqliteConnectionLock connectionLock(db_);
    // Its own compiled statement, not a kept one: the cursor holds it for as
    // long as the reader takes, and another run of the same text must not
    // reset it meanwhile.
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt, &tail) != SQLITE_OK)
        fail(sqlite3_extended_errcode(db_), sql);
    if (!stmt) return nullptr;  // only blanks or comments
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    // A query that writes runs the usual way, inside its transaction.
    if (!sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0) return execute(sql, variables, &ignored);
    bind(stmt, values, sql);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(sqlite3_extended_errcode(db_), sql);
    finalize.s = nullptr;
    return std::make_unique<SqliteStreamingCursor>(db_, aliveToken(), stmt, rc, sql);
}

void SqliteDriver::commit()
{
    if (inTransaction()) run("COMMIT");
}

void SqliteDriver::rollback()
{
    if (inTransaction()) run("ROLLBACK");
}

bool SqliteDriver::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void SqliteDriver::executeScript(const QString& script)
{
    if (inTransaction()) commit();
    run("BEGIN");
    const QByteArray bytes = script.toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db_, bytes.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db_);
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw statementError(code, message, script);
    }
    run("COMMIT");
}

bool SqliteDriver::tableExists(const QString& name)
{
    qint64 affected = 0;
    DbStatement::Variable v{QStringLiteral("NAME"), DbType::Text, name};
    auto cursor =
        execute(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(:NAME)"),
                {v}, &affected);
    return cursor && !cursor->atEnd();
}
