#pragma once
// The upkeep of the copying between the two servers that the server checks
// do besides the catch-up: telling what is set aside, pruning the marks of
// changes both servers hold, settling the servers' numbers.  The last two
// run now and then, not at every check.

#include <QString>

class DbSession;

namespace mirror_upkeep {

// What the two servers hold set aside (conflicts, refused changes), for the
// warning line; empty when nothing is.  Throws DbError.
QString setAsideWarning(DbSession& main, DbSession& other);

// True at most once in its period for each pair of servers (named by their
// connect identifiers).
bool timeToPruneMarks(const QString& pair);     // every ten minutes
bool timeToSettleNumbers(const QString& pair);  // every minute

}  // namespace mirror_upkeep
