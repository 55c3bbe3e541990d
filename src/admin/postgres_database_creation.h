#pragma once
// Creating a PostgreSQL database for the register, through the "postgres"
// maintenance database of the same server (libpq directly: CREATE DATABASE
// cannot run inside the transaction that the access pack opens).

#include <QString>

// Creates the database that connectId names when the server does not have it,
// with ENCODING UTF8, LC_CTYPE and LC_COLLATE 'C.UTF-8' (Cyrillic case folding)
// and TEMPLATE template0.  Returns true when it created it; false when the
// database exists, connectId names none or the maintenance database cannot
// be reached.  Throws AdminFailure when the server refuses the creation.
bool createPostgresDatabaseIfMissing(const QString& connectId, const QString& user, const QString& password);

// "PostgreSQL database 'name' on host:port" from the connect identifier,
// without any other of its values.
QString postgresDescription(const QString& connectId);
