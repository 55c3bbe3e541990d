#pragma once
// Copies of an SQLite register by SQLite's online backup API, and the check
// that a copy is whole.
//
// The copy is taken inside one read transaction of the source, in which
// every table is counted first: the counts and the copy are the same
// snapshot.  Workstations keep reading meanwhile; a save that comes while
// the copy is being read waits for it, up to the workstation's lock timeout,
// and is then stored, in the database but not in this copy.

#include "admin/backup_contents.h"

#include <QString>

// True when the file starts as an SQLite database does.
bool isSqliteFile(const QString& path);

// What the copy is written into: a new empty file, synced and renamed by the
// caller; or a database in use, whose every page the copy replaces in one
// write transaction of its own (connections open on it see the new contents,
// and a copy broken off is rolled back from the journal).
enum class CopyInto { NewFile, DatabaseInUse };

// Copies the database at sourcePath into targetPath and returns the counts
// of every table as the copy holds them.  Throws AdminFailure when the source
// cannot be read or the copy cannot be written.
TableCounts copySqliteDatabase(const QString& sourcePath, const QString& targetPath, CopyInto into = CopyInto::NewFile);

// Opens a database file read-only, checks that it is whole (its size is what
// its header says, and SQLite's quick check finds nothing wrong) and counts
// every table.  Throws AdminFailure naming what is wrong.
TableCounts checkSqliteFile(const QString& path);
