#pragma once
// SQLite databases made before the text columns had their length checks
// (CHECK constraints COLUMN_MAX_N): SQLite cannot add a constraint to a
// table, so each table whose stored definition lacks them is made anew from
// the schema script and its rows, indexes and triggers copied over, all in
// one transaction.  For the admin tool's upgrade of an existing database.

#include <QStringList>

class DbSession;

// Rebuilds the tables that lack their length checks; returns their names
// (empty when none did).  Throws DbError, with nothing changed, when a
// stored text is already longer than its column allows (the message says
// which column and limit) or when a table has columns the schema does not
// know.  Does nothing on PostgreSQL, whose columns carry their lengths.
QStringList AddSqliteLengthChecks(DbSession& session);
