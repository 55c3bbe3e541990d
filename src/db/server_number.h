#pragma once
// Which server this is, for the identifiers it gives out.
//
// Each server keeps its own number, 1 to 9, in OUTAGE_SERVER (a table of the
// program's own, never copied).  A server gives out only identifiers whose
// remainder modulo 10 is its number, always above the largest stored one, so
// two servers that worked apart (in whatever order they failed) never give
// out the same identifier, and what one kept can always come over to the
// other.  Identifiers stored before keep their values.
//
// Numbers are settled by the program: a server without one takes 1 when its
// own state row says main (or there is only one server), 2 when it says
// reserve, and otherwise the first number the other server does not have; a
// reserve found with the main server's number (a copy of its database) takes
// another one.

#include <QString>

class DbSession;

namespace server_number {

inline constexpr int kModulus = 10;
inline constexpr const char* kTable = "OUTAGE_SERVER";

// Creates the table when it is missing (outage-admin upgrade: the users'
// roles may not create tables).  Only with no transaction open; false when
// it is missing and could not be made.
bool ensureTable(DbSession& session);

// The server's number; 0 when it has none (no table, no row, out of range).
int read(DbSession& session);

// The smallest identifier above `largest` that the server of this number
// gives out.
qint64 nextAbove(qint64 largest, int number);

// Gives the main server a number when it has none, and the other one (when
// given: both are reachable) one of its own when it has none or the main
// server's.  ownModeOfMain: the main server's own mode in its state row.
// Only with no transaction open on either session (it creates the table
// when missing, and commits).  Failures are left for the next time.
void settle(DbSession& main, DbSession* other, int ownModeOfMain);

}  // namespace server_number
