#pragma once
// The compiled statements an SQLite connection keeps for the texts it runs
// again and again (the register's selection, a bulk write's one-row INSERT):
// the dialect translation and the compiling are done once per text instead of
// on every execute.  The least recently used statement is given up first.

#include "platform/sql/sql_dialect.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

struct sqlite3_stmt;

class SqliteStatementCache {
public:
    struct Entry {
        QString oracleSql;
        sql_dialect::StatementKind kind = sql_dialect::StatementKind::Query;
        QStringList bindNames;
        sqlite3_stmt* stmt = nullptr;  // owned by the cache
    };

    explicit SqliteStatementCache(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}
    ~SqliteStatementCache() { clear(); }
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // The entry for a statement text, or nullptr.
    const Entry* find(const QString& oracleSql);
    // Takes the entry (and its compiled statement) in; returns where it is kept.
    const Entry* keep(Entry entry);
    // Finalizes every kept statement.
    void clear();

private:
    std::size_t capacity_;
    std::vector<Entry> entries_;  // the most recently used last
};
