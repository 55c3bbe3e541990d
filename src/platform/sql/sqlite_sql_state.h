#pragma once
// SQLSTATE-like codes for the SQLite failures callers tell apart (a unique
// key, a lock that was not granted, a file that is not a database...).

#include <QString>

QString sqliteSqlState(int extendedCode);
