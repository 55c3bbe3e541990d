#pragma once
// The register's tables on a fresh database, and the creation of the
// database itself (the admin tool's and the tests' job; the program never
// creates a database).  The scripts are schema/sqlite.sql and
// schema/postgresql.sql, built into the core library.

#include <QString>

class DbSession;

// True when the session's database holds the outage table KESTRUNS.
bool schemaExists(DbSession& session);

// Creates every table of the register on the session's database and commits.
// Throws DbError (also when the tables exist already).
void createSchema(DbSession& session);

// The script createSchema runs for a server: "sqlite" or "postgresql".
QString schemaScript(const QString& serverName);

// Creates an empty SQLite database file.  Throws DbError.
void createSqliteDatabase(const QString& filePath);
