#pragma once
// Rewrites Oracle's "(+)" outer-join notation into LEFT JOINs:
//
//   FROM a, b, c WHERE a.x = 0 AND a.id = b.id(+) AND b.k = c.k(+)
//   FROM a LEFT JOIN b ON a.id = b.id LEFT JOIN c ON b.k = c.k WHERE a.x = 0
//
// Handles a comma-separated FROM list of tables (with optional aliases) and a
// WHERE clause of AND-ed conditions, in the main query and in sub-queries.
// Each condition carrying "(+)" marks the columns of exactly one table, which
// becomes the optional side; it may refer to any number of other tables, all
// of which must be joined before it.  Forms beyond that (OR in the WHERE
// clause, "(+)" on several tables in one condition, a FROM list already using
// JOIN) throw DbError rather than guess.

#include "platform/sql/sql_tokens.h"

namespace sql_outer_join {

// crossJoin is the text placed between two tables that are not outer-joined
// (", " where the server accepts a comma before a LEFT JOIN, " CROSS JOIN "
// where it does not).
sql_tokens::Tokens rewrite(const sql_tokens::Tokens& tokens, const QString& crossJoin);

}  // namespace sql_outer_join
