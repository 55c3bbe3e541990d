#pragma once
// Where NULLs go in a sorted result.  PostgreSQL (like Oracle) treats NULL as
// larger than every value: last when ascending, first when descending.  SQLite
// treats it as smaller, so an outage without a switch-off time would head the
// register on SQLite and end it on PostgreSQL.  For SQLite every item of every
// ORDER BY (sub-queries and window clauses included) that does not say where
// its NULLs go gets the PostgreSQL order written out.

#include "platform/sql/sql_tokens.h"

#include <QString>
#include <map>

namespace sql_null_order {

// Text to add after token i: " NULLS LAST" after an ascending item,
// " NULLS FIRST" after a descending one.
std::map<size_t, QString> postgresNullOrder(const sql_tokens::Tokens& tokens);

}  // namespace sql_null_order
