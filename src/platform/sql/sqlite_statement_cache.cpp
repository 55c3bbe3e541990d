/*
 * Keeps compiled statements in a vector ordered by use and searched linearly: a hit in find moves
 * to the back, and keep finalizes the front entry when full.
 */
#include "platform/sql/sqlite_statement_cache.h"

#include <sqlite3.h>
#include <algorithm>

const SqliteStatementCache::Entry* SqliteStatementCache::find(const QString& oracleSql)
{
    const auto found =
        std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.oracleSql == oracleSql; });
    if (found == entries_.rend()) return nullptr;
    // Move it to the most recent end.
    std::rotate(found.base() - 1, found.base(), entries_.end());
    return &entries_.back();
}

const SqliteStatementCache::Entry* SqliteStatementCache::keep(Entry entry)
{
    if (!entries_.empty() && entries_.size() >= capacity_) {
        sqlite3_finalize(entries_.front().stmt);
        entries_.erase(entries_.begin());
    }
    entries_.push_back(std::move(entry));
    return &entries_.back();
}

void SqliteStatementCache::clear()
{
    for (Entry& e : entries_) sqlite3_finalize(e.stmt);
    entries_.clear();
}
