#pragma once
// The version of the register's tables, kept in OUTAGE_SCHEMA by
// outage-admin init and upgrade.  The window works only on tables of its own
// version: an older database is brought up by the administrator with
// outage-admin upgrade, a newer one needs a newer program.

#include <QString>

class DbSession;

// The tables this program makes and expects.
inline constexpr int kSchemaVersion = 3;

// The version recorded in the database; 2 when OUTAGE_SCHEMA is missing (a
// database made before versions were recorded).  Throws DbError when it
// cannot be read.
int ReadSchemaVersion(DbSession& session);

// Records the version, making OUTAGE_SCHEMA when it is missing; uncommitted
// where the server allows.
void WriteSchemaVersion(DbSession& session, int version = kSchemaVersion);

// What the window says when the database's tables are not of its version,
// naming the database as `database`; empty when they are.
QString SchemaVersionProblem(int storedVersion, const QString& database);
