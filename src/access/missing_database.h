#pragma once
// What the login says when the register database is not there yet, as on the
// first start of a freshly installed program: the main server is an SQLite
// file that does not exist or that holds no register tables.  The text names
// the file, the commands that create it and the setting that chooses another
// database, instead of the driver's bare message.

#include <QString>

// connectId: the main session's SERVER_NAME; startFolder: the folder it is
// resolved against; settingsFile: the sdku.ini that names it.  Empty when the
// database is there, cannot be judged, or is a PostgreSQL server (whose
// failures its own message explains).
QString MissingDatabaseAdvice(const QString& connectId, const QString& startFolder, const QString& settingsFile);
