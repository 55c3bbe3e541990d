#pragma once
// Translation of the system's Oracle statement texts into the dialect of the
// server behind a session.  Works on tokens, so nothing inside string
// literals, quoted names or comments is touched.
//
//   TO_DATE('01.02.2024 06:00','DD-MM-YYYY hh24:mi')  a timestamp literal
//                                         (other arguments: a conversion call)
//   SYSDATE                               the server's local time, to the second
//   a.x = b.y(+)                          LEFT JOIN (see sql_outer_join.h)
//   :name                                 ?N (SQLite) or $N (PostgreSQL); the same
//                                         name always gets the same number
//   NVL(a, b)                             COALESCE(a, b)
//   MINUS                                 EXCEPT
//   ''                                    NULL (Oracle's empty text is NULL)
//   from dual                             stays: the schema has a one-row DUAL
//   SELECT ... FOR UPDATE                 SQLite: FOR UPDATE dropped (the driver
//                                         takes the write lock instead)
//   ORDER BY a, b DESC                    SQLite: a NULLS LAST, b DESC NULLS FIRST
//                                         (NULLs sort as on PostgreSQL and Oracle)

#include <QString>
#include <QStringList>

namespace sql_dialect {

enum class Target { Sqlite, Postgres };

struct Translation {
    QString text;
    // Upper-case bind names; parameter i + 1 of text is bindNames[i].
    QStringList bindNames;
};

// Throws DbError for a TO_DATE literal that does not fit its mask and for
// outer joins the rewriter cannot express.
Translation translate(const QString& oracleSql, Target target);

// What a statement does to the session's transaction, by its first word.
enum class StatementKind {
    Query,     // SELECT, WITH, VALUES, EXPLAIN, SHOW, PRAGMA: no transaction begins
    Change,    // INSERT, UPDATE, DELETE, MERGE, SELECT ... FOR UPDATE, anything unknown
    Ddl,       // CREATE, ALTER, DROP, TRUNCATE, GRANT, REVOKE, COMMENT, RENAME, VACUUM:
               // like Oracle, commits what is pending and then runs on its own
    Commit,    // COMMIT [WORK]
    Rollback,  // ROLLBACK [WORK] (not ROLLBACK TO)
};
StatementKind classify(const QString& sql);

}  // namespace sql_dialect
