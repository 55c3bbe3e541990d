#pragma once
// The PostgreSQL databases a benchmark makes for itself on a cluster.

#include <QString>
#include <QStringList>

namespace bench {

// Drops the database when it exists; a failure is only reported on stderr
// (the cluster is thrown away with the benchmark's folder anyway).
void dropPostgresDatabase(const QString& clusterId, const QString& user, const QString& name,
                          const QStringList& logins = {});

// The database's own command-line client (sqlite3 or psql) running one
// statement, its rows as plain text: what the benchmarks time the program
// against.
struct ClientCommand {
    QString program;
    QStringList arguments;
};
ClientCommand clientCommand(bool postgres, const QString& user, const QString& connectId, const QString& statement);

// Writes a freshly built register to disk before anything is timed: a
// gigabyte of dirty pages the kernel writes back meanwhile would slow
// whichever run it falls on, and the runs are compared with each other.
// PostgreSQL's own buffers are written by a checkpoint first (clusterId
// empty: SQLite only).  Returns the seconds it took.
double settleFreshRegister(const QString& clusterId = {}, const QString& user = {});

}  // namespace bench
