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

}  // namespace bench
