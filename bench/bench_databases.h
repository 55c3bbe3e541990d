#pragma once
// The PostgreSQL databases a benchmark makes for itself on a cluster.

#include <QString>

namespace bench {

// Drops the database when it exists; a failure is only reported on stderr
// (the cluster is thrown away with the benchmark's folder anyway).
void dropPostgresDatabase(const QString& clusterId, const QString& user, const QString& name);

}  // namespace bench
