#pragma once
// How messages to the user name a database server: the PostgreSQL host, port
// and database, or the SQLite file name.  Nothing else of the connect
// identifier is shown: it may carry a password.

#include <QString>

QString serverLabel(const QString& connectId);

// One value of a PostgreSQL connect identifier (URI or key=value); empty when
// absent or unparsable.
QString connectValue(const QString& connectId, const char* keyword);
