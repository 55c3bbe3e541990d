/*
 * Holds SQLite result rows for the two cursor forms. SqliteValues reads column names and date-like
 * declared types once, and converts a stored cell to integer, float, text or date on request; each
 * subclass supplies cell() and bytesAt() to say where the current row's cells and bytes live.
 * readValue, shared by both, fills a Cell from the statement and hands text or blob bytes to a
 * store callback that picks their storage: chunked buffers over all rows for the buffered cursor,
 * one vector reused per row for the streaming one. The streaming cursor steps its statement under
 * the connection lock and finalizes it at the end, on failure or in its destructor.
 */
#include "platform/sql/sqlite_cursors.h"

#include "platform/sql/db_error.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sqlite_sql_state.h"

#include <sqlite3.h>
#include <QVariant>

namespace {

// Any declared type containing DATE or TIME in any case counts, so DATETIME and TIMESTAMP do too;
// an expression column has no declared type and never counts.
bool isDateDeclType(const char* declType)
{
    if (!declType) return false;
    const QByteArray t = QByteArray(declType).toUpper();
    return t.contains("DATE") || t.contains("TIME");
}

}  // namespace

// The connection's mutex is held from construction until destruction.
SqliteConnectionLock::SqliteConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }

SqliteConnectionLock::~SqliteConnectionLock() { sqlite3_mutex_leave(mutex_); }

// ---------------------------------------------------------------------------
// SqliteValues

SqliteValues::SqliteValues(sqlite3_stmt* stmt)
{
    const int columns = sqlite3_column_count(stmt);
    columns_.reserve(std::size_t(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c)
        columns_.push_back(
            {QString::fromUtf8(sqlite3_column_name(stmt, c)), isDateDeclType(sqlite3_column_decltype(stmt, c))});
}

template <typename Store>
void SqliteValues::readValue(sqlite3_stmt* stmt, int c, Cell& cell, Store&& store)
{
    // One look-up of the value; the sqlite3_value_* readers need no further
    // locking (the caller holds the connection's lock).
    sqlite3_value* value = sqlite3_column_value(stmt, c);
    // Resetting first leaves kind Null and bytes 0 for SQLITE_NULL and any other type code.
    cell = Cell{};
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            cell.kind = Kind::Integer;
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            cell.kind = Kind::Float;
            cell.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
            cell.kind = Kind::Text;
            store(cell, reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
            break;
        case SQLITE_BLOB:
            cell.kind = Kind::Blob;
            store(cell, static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
            break;
        default:
            break;
    }
}

QByteArrayView SqliteValues::view(const Cell& cell) const
{
    // An empty value never calls bytesAt, whose positions exist only for stored bytes.
    if (cell.bytes == 0) return QByteArrayView("", 0);
    return QByteArrayView(bytesAt(cell.position), qsizetype(cell.bytes));
}

bool SqliteValues::isNull(int c) const { return cell(c).kind == Kind::Null; }

qint64 SqliteValues::asInteger(int c) const
{
    const Cell& v = cell(c);
    if (v.kind == Kind::Integer) return v.integer;
    // A float is rounded; text and blobs are parsed as an integer first, otherwise as a double and
    // rounded, so " 2.6 " gives 3, while NULL and unparsable text give 0.
    if (v.kind == Kind::Float) return qRound64(v.real);
    const QString text = textOf(v).trimmed();
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    return ok ? i : qRound64(text.toDouble());
}

double SqliteValues::asFloat(int c) const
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

QString SqliteValues::asText(int c) const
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
            // Text in a date column is shown in display form when it parses as a date; otherwise
            // the raw text is returned.
            if (columns_[std::size_t(c)].isDate) {
                if (const auto d = sql_date_text::toDayDate(view(v))) return sql_date_text::displayText(*d);
            }
            return textOf(v);
        case Kind::Blob:
            return textOf(v);
    }
    return {};
}

DayDate SqliteValues::asDate(int c) const
{
    const Cell& v = cell(c);
    switch (v.kind) {
        case Kind::Null:
            return 0;
        case Kind::Integer:
            // A number is taken as the day value as it stands; text is parsed, and NULL or
            // unparsable text gives 0.
            return double(v.integer);
        case Kind::Float:
            return v.real;
        case Kind::Text:
        case Kind::Blob:
            return sql_date_text::toDayDate(view(v)).value_or(0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// SqliteBufferedCursor

void SqliteBufferedCursor::addRow(sqlite3_stmt* stmt)
{
    fetching_.assign(std::size_t(columnCount()), Cell{});
    // The byte buffer's end is recorded before this row's texts are appended, so nothing of the
    // row lies before it and next() may release up to it.
    rowBytes_.push_back(bytes_.end());
    const auto store = [this](Cell& cell, const char* data, int size) {
        cell.bytes = static_cast<std::uint32_t>(std::max(size, 0));
        cell.position = cell.bytes > 0 && data ? bytes_.append(data, cell.bytes) : 0;
        // A position of 0 marks no stored bytes; the length is cleared with it so view() takes its
        // empty branch.
        if (cell.position == 0) cell.bytes = 0;
    };
    for (int c = 0; c < columnCount(); ++c) readValue(stmt, c, fetching_[std::size_t(c)], store);
    rowCells_.push_back(cells_.append(fetching_.data(), fetching_.size()));
    ++rowCount_;
}

void SqliteBufferedCursor::next()
{
    // Past the end this does nothing; row_ stops at rowCount_, which atEnd reports.
    if (row_ >= rowCount_) return;
    ++row_;
    // Memory is given back only every 1024 rows, e.g. on reaching row 2048 everything before that
    // row's cells and bytes is released; once the last row is passed nothing is, since
    // rowCells_[row_] would be out of range.
    if (row_ % 1024 != 0) return;
    // Give back what the rows passed held.
    if (row_ < rowCount_) {
        cells_.releaseBefore(rowCells_[row_]);
        bytes_.releaseBefore(rowBytes_[row_]);
    }
}

// ---------------------------------------------------------------------------
// SqliteStreamingCursor

SqliteStreamingCursor::SqliteStreamingCursor(sqlite3* db, std::shared_ptr<const bool> alive, sqlite3_stmt* stmt,
                                             int firstStep, QString statementText)
    : SqliteValues(stmt), db_(db), alive_(std::move(alive)), stmt_(stmt), statementText_(std::move(statementText))
{
    row_.resize(std::size_t(columnCount()));
    // A first step without a row finalizes at once, so the cursor starts at its end.
    if (firstStep == SQLITE_ROW)
        loadRow();
    else
        finish();
}

SqliteStreamingCursor::~SqliteStreamingCursor()
{
    if (!stmt_) return;
    // A closed connection waits for this statement to be finalized; nobody
    // else uses it any more.
    if (!*alive_) {
        // With the alive token false the lock is not taken; finalizing is the only step left.
        finish();
        return;
    }
    const SqliteConnectionLock lock(db_);
    finish();
}

void SqliteStreamingCursor::next()
{
    if (!stmt_) return;
    if (!*alive_) {
        finish();
        // Reading on after the connection closed ends the cursor and throws.
        throw db_driver::closedUnderRead(statementText_);
    }
    const SqliteConnectionLock lock(db_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        loadRow();
        return;
    }
    // The code and message are taken before finalizing, which can change the connection's error
    // state.
    const int code = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    finish();
    // SQLITE_DONE is the normal end: the statement is finalized and atEnd turns true without an
    // error.
    if (rc != SQLITE_DONE) throw DbError(message, statementText_, sqliteSqlState(code));
}

void SqliteStreamingCursor::loadRow()
{
    // Each row replaces the previous row's bytes, so only the current row is held.
    rowBytes_.clear();
    const auto store = [this](Cell& cell, const char* data, int size) {
        cell.bytes = data ? static_cast<std::uint32_t>(std::max(size, 0)) : 0;
        // Positions are index + 1, so a text at offset 0 still has a non-zero position: a first
        // text of 3 bytes gets 1 (index 0), the next gets 4 (index 3). Being indices, they stay
        // valid when the vector grows.
        cell.position = rowBytes_.size() + 1;
        rowBytes_.insert(rowBytes_.end(), data, data + cell.bytes);
    };
    for (int c = 0; c < columnCount(); ++c) readValue(stmt_, c, row_[std::size_t(c)], store);
}

void SqliteStreamingCursor::finish()
{
    // Finalizing ends the statement's read of the database at once.
    sqlite3_finalize(stmt_);
    // A null stmt_ is what atEnd reports and what makes next() and the destructor stop, so the
    // statement is finalized once.
    stmt_ = nullptr;
    rowBytes_.clear();
}
