#pragma once
// Opening the databases the admin tool works on, and the few query helpers
// its commands share.
//
// The PostgreSQL logon user comes from --user, the password from the
// environment variable OUTAGE_DB_PASSWORD: never from the command line, where
// other users of the machine could read it, and never printed.

#include "admin/admin_arguments.h"

#include <QString>

class DbSession;
class DbStatement;

// What init had to create before it could log on.
enum class CreatedStore { Nothing, SqliteFile, PostgresDatabase };

// Logs on to an existing database that already holds the register's tables:
// the command's operand, or the given connect identifier.
void openRegisterDatabase(DbSession& session, const AdminArguments& args, const QString& connectId = {});

// Logs on for init: creates a missing SQLite file, or a missing PostgreSQL
// database (UTF-8, C.UTF-8 collation) through the server's "postgres" database.
CreatedStore openOrCreateDatabase(DbSession& session, const AdminArguments& args);
// Undoes what openOrCreateDatabase created when the run then failed: logs off
// and removes a new SQLite file.  A new PostgreSQL database is left in place
// (dropping databases is not this tool's business).
void discardCreatedStore(DbSession& session, CreatedStore created);

// How messages name the database: the file path, or the PostgreSQL database
// and host without anything else from the connect identifier (it may hold a password).
QString describeDatabase(const QString& connectId);

// The first column of the first row as an integer (0 for no row or NULL).
qint64 firstInteger(DbStatement& statement);
