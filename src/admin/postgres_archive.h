#pragma once
// PostgreSQL backups in pg_dump's custom format: taking one, reading back
// what it holds, and restoring it, with the engine's own programs from
// Debian's postgresql-client-N packages.
//
// pg_dump refuses a server newer than itself, and pg_restore is sure to
// write statements a server understands only when it is of that server's
// version: each is taken from the installed client of the server's major
// version, else from a newer one; an older one alone is refused with the
// package to install.

#include "admin/backup_contents.h"

#include <QString>
#include <QStringList>

struct PostgresTarget;

// True when the file starts as a pg_dump archive in the custom format does.
bool isPostgresArchive(const QString& path);

// The program ("pg_dump", "pg_restore") fit for a server of that major
// version.  Throws AdminFailure when none is installed or all are older.
QString postgresClientProgram(const QString& name, int serverMajor);

// Writes the database into archivePath (an existing empty file) as it was in
// the snapshot that a transaction exported (pg_export_snapshot) and holds open
// until this returns.
void dumpDatabase(const PostgresTarget& target, int serverMajor, const QString& snapshot, const QString& archivePath);

// Reads the whole archive (pg_restore, no server needed) and counts the rows
// it holds for every table.  Throws AdminFailure when it cannot be read to
// its end: a damaged or truncated archive.
TableCounts readArchiveCounts(const QString& archivePath);

// Restores the archive into the database in one transaction, which either
// holds all of it afterwards or is left as it was.  replacing drops the
// objects of the archive that the database holds first.
void restoreArchive(const PostgresTarget& target, int serverMajor, const QString& archivePath, bool replacing);
