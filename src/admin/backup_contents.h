#pragma once
// What a backup holds, as the admin tool checks and prints it: every table
// with its number of rows.  A backup is trusted only when the copy, read back,
// holds exactly the counts that were read from the database in the same
// snapshot the copy was taken from.

#include <QString>
#include <vector>

class DbSession;

struct TableCount {
    QString table;  // as the database names it ("KESTRUNS", "public.kestruns")
    qint64 rows = 0;
};
using TableCounts = std::vector<TableCount>;

// Sorted by table name, compared without regard to case.
void sortTableCounts(TableCounts& counts);

// Throws AdminFailure naming the first table whose count in found differs
// from expected, or that found lacks.  Tables found holds beyond expected are
// allowed only when extraAllowed is true (a restore over an existing
// database keeps tables the backup does not hold).
void requireSameCounts(const TableCounts& expected, const TableCounts& found, const QString& what,
                       bool extraAllowed = false);

// Throws AdminFailure unless the counts name the outage table: a file without
// it is no backup of a register.
void requireRegisterTables(const TableCounts& counts, const QString& what);

// The lines that show what a backup holds: one table per line, indented, its
// name without PostgreSQL's "public." schema, then the count.
QString describeTableCounts(const TableCounts& counts);

// Further checks of a database's own records, run on a copy that can be
// queried (an SQLite backup, a restored database): the history's hash chain,
// when the database has one, must verify; AdminFailure says where it breaks.
void verifyRecordChain(DbSession& session);
