/*
 * Maps an SQLite extended result code to an SQLSTATE-style string: the constraint subtypes callers
 * tell apart are matched exactly first, and any other code falls back to its primary code in the
 * low byte.
 */
#include "platform/sql/sqlite_sql_state.h"

#include <sqlite3.h>

QString sqliteSqlState(int extendedCode)
{
    switch (extendedCode) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return QStringLiteral("23505");
        case SQLITE_CONSTRAINT_NOTNULL:
            return QStringLiteral("23502");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return QStringLiteral("23503");
        case SQLITE_CONSTRAINT_CHECK:
            return QStringLiteral("23514");
        default:
            break;
    }
    // E.g. SQLITE_BUSY_SNAPSHOT masks to SQLITE_BUSY and gives 55P03; a trigger's constraint
    // failure masks to SQLITE_CONSTRAINT and gives 23000; anything unlisted gives HY000.
    switch (extendedCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("55P03");
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return QStringLiteral("08001");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("23000");
        case SQLITE_READONLY:
            return QStringLiteral("25006");  // as PostgreSQL's read-only transaction
        case SQLITE_TOOBIG:
            return QStringLiteral("22001");
        case SQLITE_MISMATCH:
            return QStringLiteral("22000");
        default:
            return QStringLiteral("HY000");
    }
}
