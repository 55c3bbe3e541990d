#pragma once
// The rows of an SQLite result, in one of two forms:
//   SqliteBufferedCursor  - every row fetched while the statement runs; the
//                           statement is done (and its read of the database
//                           ended) before the caller sees the first row;
//   SqliteStreamingCursor - one row at a time, fetched as the caller moves
//                           on: a long forward-only read keeps only the row
//                           it is on, and holds its read of the database
//                           until the last row or until it is destroyed.
// Values are kept as SQLite delivers them (UTF-8 texts) and converted only
// when a caller asks for them.

#include "platform/chunked_buffer.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/utf8_text.h"

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;

// The connection's own lock, held for a scope: every library call takes it
// again, which for the owner is only a count.
class SqliteConnectionLock {
public:
    explicit SqliteConnectionLock(sqlite3* db);
    ~SqliteConnectionLock();
    SqliteConnectionLock(const SqliteConnectionLock&) = delete;
    SqliteConnectionLock& operator=(const SqliteConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

// Reading the values of the current row, whatever keeps them.
class SqliteValues : public DbCursor {
public:
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    QString columnName(int c) const override { return columns_[std::size_t(c)].name; }
    bool isNull(int c) const override;
    qint64 asInteger(int c) const override;
    double asFloat(int c) const override;
    QString asText(int c) const override;
    DayDate asDate(int c) const override;

protected:
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Blob };
    struct Cell {
        Kind kind = Kind::Null;
        std::uint32_t bytes = 0;  // length of a text or blob
        union {
            qint64 integer;
            double real;
            std::uint64_t position;  // of a text or blob, as bytesAt() takes it
        };
    };

    // The columns of a statement that has taken its first step (a kept
    // statement is compiled again there when the schema changed since).
    explicit SqliteValues(sqlite3_stmt* stmt);

    virtual const Cell& cell(int c) const = 0;
    virtual const char* bytesAt(std::uint64_t position) const = 0;

    // Reads column c of the statement's row into cell; a text or blob is
    // handed to store(cell, data, size), which sets the cell's position.
    template <typename Store>
    static void readValue(sqlite3_stmt* stmt, int c, Cell& cell, Store&& store);

private:
    struct Column {
        QString name;
        bool isDate = false;
    };
    QByteArrayView view(const Cell& cell) const;
    QString textOf(const Cell& cell) const { return utf8_text::decoded(view(cell)); }

    std::vector<Column> columns_;
};

class SqliteBufferedCursor final : public SqliteValues {
public:
    explicit SqliteBufferedCursor(sqlite3_stmt* stmt) : SqliteValues(stmt) {}

    // Appends the statement's current row.
    void addRow(sqlite3_stmt* stmt);
    std::size_t rowCount() const { return rowCount_; }

    bool atEnd() const override { return row_ >= rowCount_; }
    void next() override;

protected:
    const Cell& cell(int c) const override { return cells_.at(rowCells_[row_])[c]; }
    const char* bytesAt(std::uint64_t position) const override { return bytes_.at(position); }

private:
    // Row after row, each row one run of cells.  The rows are read forward
    // only: the blocks of rows passed are given back as the reader moves on,
    // so a long result does not hold its whole fetched form while the caller
    // builds its own.
    ChunkedBuffer<Cell> cells_;
    std::vector<std::uint64_t> rowCells_;  // position of each row's cells
    ChunkedBuffer<char> bytes_;
    std::vector<std::uint64_t> rowBytes_;  // no text of a row lies before its entry
    std::vector<Cell> fetching_;           // the row being fetched
    std::size_t rowCount_ = 0;
    std::size_t row_ = 0;
};

class SqliteStreamingCursor final : public SqliteValues {
public:
    // Takes over a statement of a read-only query that has taken its first
    // step with the result code firstStep (SQLITE_ROW or SQLITE_DONE); the
    // statement is finalized at the end of the rows or with the cursor.
    // alive: the driver's token; once it is false the connection is closed
    // and only finalizing the statement is left.
    SqliteStreamingCursor(sqlite3* db, std::shared_ptr<const bool> alive, sqlite3_stmt* stmt, int firstStep,
                          QString statementText);
    ~SqliteStreamingCursor() override;
    SqliteStreamingCursor(const SqliteStreamingCursor&) = delete;
    SqliteStreamingCursor& operator=(const SqliteStreamingCursor&) = delete;

    bool atEnd() const override { return stmt_ == nullptr; }
    // Fetches the next row; throws DbError when the database fails meanwhile
    // (the cursor is at its end then).
    void next() override;

protected:
    const Cell& cell(int c) const override { return row_[std::size_t(c)]; }
    const char* bytesAt(std::uint64_t position) const override { return rowBytes_.data() + (position - 1); }

private:
    void loadRow();
    void finish();

    sqlite3* db_;
    std::shared_ptr<const bool> alive_;
    sqlite3_stmt* stmt_;
    QString statementText_;
    std::vector<Cell> row_;
    std::vector<char> rowBytes_;  // the row's texts; a position is an index + 1
};
