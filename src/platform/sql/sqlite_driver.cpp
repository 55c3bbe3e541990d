#include "platform/sql/sqlite_driver.h"

#include "platform/chunked_buffer.h"
#include "platform/sql/db_error.h"
#include "platform/sql/fetch_progress.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sql_dialect.h"
#include "platform/sql/sqlite_statement_cache.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <mutex>

namespace {

// Enough for the statements a window or a bulk write repeats.
constexpr std::size_t kKeptStatements = 16;

// SQLSTATE-like codes for the failures callers tell apart.
QString sqlStateOf(int extendedCode)
{
    switch (extendedCode) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return QStringLiteral("23505");
        case SQLITE_CONSTRAINT_NOTNULL:
            return QStringLiteral("23502");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return QStringLiteral("23503");
        case SQLITE_CONSTRAINT_CHECK:
            return QStringLiteral("23514");
        default:
            break;
    }
    switch (extendedCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("55P03");
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return QStringLiteral("08001");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("23000");
        default:
            return QStringLiteral("HY000");
    }
}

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

// The library keeps no count of its memory: the count takes a process-wide
// lock on every allocation, which a long read makes many thousand times.
// Must come before the first connection; later it is refused, harmlessly.
void configureLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

bool isDateDeclType(const char* declType)
{
    if (!declType) return false;
    const QByteArray t = QByteArray(declType).toUpper();
    return t.contains("DATE") || t.contains("TIME");
}

// The rows of a result, kept compactly: one small fixed cell per value,
// texts in a chunked buffer as SQLite delivers them (UTF-8), converted only
// when a caller asks for them.  No per-value heap object is made while rows
// are fetched.
class SqliteCursor : public DbCursor {
public:
    struct Column {
        QString name;
        bool isDate = false;
    };
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Blob };
    struct Cell {
        Kind kind = Kind::Null;
        std::uint32_t bytes = 0;  // length of a text or blob
        union {
            qint64 integer;
            double real;
            std::uint64_t position;  // of a text or blob in bytes_
        };
    };
    std::vector<Column> columns;
    // Row after row, each row one run of cells.  The rows are read forward
    // only: the blocks of rows passed are given back as the reader moves on,
    // so a long result does not hold its whole fetched form while the caller
    // builds its own.
    ChunkedBuffer<Cell> cells;
    std::vector<std::uint64_t> rowCells;  // position of each row's cells
    ChunkedBuffer<char> bytes;
    std::vector<std::uint64_t> rowBytes;  // no text of a row lies before its entry
    std::vector<Cell> fetching;           // the row being fetched
    size_t rowCount = 0;
    size_t row = 0;

    void addRow(sqlite3_stmt* stmt, int columnCount)
    {
        fetching.assign(size_t(columnCount), Cell{});
        rowBytes.push_back(bytes.end());
        for (int c = 0; c < columnCount; ++c) addValue(stmt, c, fetching[size_t(c)]);
        rowCells.push_back(cells.append(fetching.data(), fetching.size()));
        ++rowCount;
    }

    void addValue(sqlite3_stmt* stmt, int c, Cell& cell)
    {
        // One look-up of the value; the sqlite3_value_* readers need no
        // further locking (the session's mutex keeps other threads out).
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                cell.kind = Kind::Integer;
                cell.integer = sqlite3_value_int64(value);
                break;
            case SQLITE_FLOAT:
                cell.kind = Kind::Float;
                cell.real = sqlite3_value_double(value);
                break;
            case SQLITE_TEXT: {
                cell.kind = Kind::Text;
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                storeBytes(cell, text, sqlite3_value_bytes(value));
                break;
            }
            case SQLITE_BLOB: {
                cell.kind = Kind::Blob;
                const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
                storeBytes(cell, blob, sqlite3_value_bytes(value));
                break;
            }
            default:
                break;
        }
    }

    int columnCount() const override { return static_cast<int>(columns.size()); }
    QString columnName(int c) const override { return columns[c].name; }
    bool atEnd() const override { return row >= rowCount; }
    void next() override
    {
        if (row >= rowCount) return;
        ++row;
        if (row % 1024 != 0) return;
        // Give back what the rows passed held.
        if (row < rowCount) {
            cells.releaseBefore(rowCells[row]);
            bytes.releaseBefore(rowBytes[row]);
        }
    }
    bool isNull(int c) const override { return cell(c).kind == Kind::Null; }
    qint64 asInteger(int c) const override
    {
        const Cell& v = cell(c);
        if (v.kind == Kind::Integer) return v.integer;
        if (v.kind == Kind::Float) return qRound64(v.real);
        const QString text = textOf(v).trimmed();
        bool ok = false;
        const qint64 i = text.toLongLong(&ok);
        return ok ? i : qRound64(text.toDouble());
    }
    double asFloat(int c) const override
    {
        const Cell& v = cell(c);
        switch (v.kind) {
            case Kind::Integer:
                return double(v.integer);
            case Kind::Float:
                return v.real;
            case Kind::Text:
                return textOf(v).trimmed().toDouble();
            case Kind::Blob:
                return QByteArray(view(v).data(), view(v).size()).toDouble();
            case Kind::Null:
                break;
        }
        return 0;
    }
    QString asText(int c) const override
    {
        const Cell& v = cell(c);
        switch (v.kind) {
            case Kind::Null:
                return {};
            case Kind::Integer:
                return QString::number(v.integer);
            case Kind::Float:
                return QVariant(v.real).toString();
            case Kind::Text:
                if (columns[c].isDate) {
                    if (const auto d = sql_date_text::toDayDate(view(v))) return sql_date_text::displayText(*d);
                }
                return textOf(v);
            case Kind::Blob:
                return textOf(v);
        }
        return {};
    }
    DayDate asDate(int c) const override
    {
        const Cell& v = cell(c);
        switch (v.kind) {
            case Kind::Null:
                return 0;
            case Kind::Integer:
                return double(v.integer);
            case Kind::Float:
                return v.real;
            case Kind::Text:
            case Kind::Blob:
                return sql_date_text::toDayDate(view(v)).value_or(0);
        }
        return 0;
    }

private:
    const Cell& cell(int c) const { return cells.at(rowCells[row])[c]; }
    void storeBytes(Cell& cell, const char* data, int size)
    {
        cell.bytes = static_cast<std::uint32_t>(std::max(size, 0));
        cell.position = cell.bytes > 0 && data ? bytes.append(data, cell.bytes) : 0;
        if (cell.position == 0) cell.bytes = 0;
    }
    QByteArrayView view(const Cell& cell) const
    {
        if (cell.bytes == 0) return QByteArrayView("", 0);
        return QByteArrayView(bytes.at(cell.position), qsizetype(cell.bytes));
    }
    QString textOf(const Cell& cell) const { return QString::fromUtf8(view(cell)); }
};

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
    statements_ = std::make_unique<SqliteStatementCache>(kKeptStatements);
    // No limit would let another writer hold this one for ever.
    sqlite3_busy_timeout(db_, timeouts.lockSeconds > 0 ? timeouts.lockSeconds * 1000 : 60000);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db_, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "to_date", 2, flags, nullptr, toDateFunction, nullptr, nullptr, nullptr);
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

void SqliteDriver::fail(int code, const QString& statementText) const
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)), statementText, sqlStateOf(code));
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
    const QStringList& bindNames = kept ? kept->bindNames : translation.bindNames;
    std::vector<QVariant> values;
    values.reserve(size_t(bindNames.size()));
    for (const QString& name : bindNames)
        values.push_back(db_driver::bindValue(db_driver::boundVariable(variables, name, sql)));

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

    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int index = static_cast<int>(i) + 1;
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

    // Oracle's transaction begins with the first statement that changes data.
    const bool changes =
        kind == StatementKind::Change || (kind == StatementKind::Query && !sqlite3_stmt_readonly(stmt));
    bool began = false;
    if (changes && kind != StatementKind::Ddl && !inTransaction()) {
        run("BEGIN", sql);
        began = true;
    }

    // The connection's own lock is taken once for the whole run: every call
    // below takes it again, which for the owner is only a count.
    struct ConnectionLock {
        sqlite3_mutex* m;
        ~ConnectionLock() { sqlite3_mutex_leave(m); }
    } connectionLock{sqlite3_db_mutex(db_)};
    sqlite3_mutex_enter(connectionLock.m);
    rc = sqlite3_step(stmt);
    // Columns are read after the first step: a kept statement is compiled
    // again there when the schema changed since (SELECT * may have grown).
    const int columns = sqlite3_column_count(stmt);
    std::unique_ptr<SqliteCursor> cursor;
    if (columns > 0) {
        cursor = std::make_unique<SqliteCursor>();
        for (int c = 0; c < columns; ++c)
            cursor->columns.push_back(
                {QString::fromUtf8(sqlite3_column_name(stmt, c)), isDateDeclType(sqlite3_column_decltype(stmt, c))});
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        if (!cursor) continue;
        cursor->addRow(stmt, columns);
        if (cursor->rowCount % fetch_progress::kReportEvery == 0)
            fetch_progress::report(static_cast<qint64>(cursor->rowCount));
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db_);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        // The statement that opened the transaction failed: nothing else is in it.
        if (began && inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError(message, sql, sqlStateOf(code));
    }
    if (rowsAffected && !sqlite3_stmt_readonly(stmt)) *rowsAffected = sqlite3_changes64(db_);
    return cursor;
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
        throw DbError(message, script, sqlStateOf(code));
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
