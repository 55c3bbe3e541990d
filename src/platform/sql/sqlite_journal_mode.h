#pragma once
// Write-ahead logging for the database files several workstations share:
// readers no longer wait for a writer, and a writer waits only for another
// writer.  It needs memory shared between the processes that open the file,
// which a network file system does not give: there the rollback journal stays.

#include <QString>

struct sqlite3;

// Whether the folder holding filePath is on a file system known to be local
// (false for NFS, SMB/CIFS and the like, and when it cannot be told).
bool SqliteFileSystemIsLocal(const QString& filePath);

// Switches the open database to write-ahead logging when its file system
// allows it and it is not in that mode yet.  The mode is kept in the file;
// a switch refused because other workstations hold the file is tried again
// by the next one that opens it.  Returns the journal mode in force.
QString UseWriteAheadLogWhereSafe(sqlite3* db, const QString& filePath);
