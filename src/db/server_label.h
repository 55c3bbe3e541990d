#pragma once
// How messages to the user name a database server: the PostgreSQL host, port
// and database, or the SQLite file name.  Nothing else of the connect
// identifier is shown: it may carry a password.

#include <QString>

QString serverLabel(const QString& connectId);
