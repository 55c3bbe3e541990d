#pragma once
// A PostgreSQL cluster of a test's own in a temporary folder, which the test
// stops and starts as a server that goes away and comes back
// (scripts/pg_cluster.sh, or OUTAGE_PG_CLUSTER_SCRIPT).  Stopped again when
// the object goes.

#include <QString>
#include <QTemporaryDir>

class PrivateCluster {
public:
    PrivateCluster();  // initialises and starts it; check ok()
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool ok() const { return ok_; }
    // Its maintenance database "postgres", as a libpq key=value string.
    QString connectId() const;
    bool start();
    // Fast shutdown: the server ends every connection and is gone.
    void stop();

private:
    QString dataDir() const;

    QTemporaryDir dir_;
    QString port_;
    bool ok_ = false;
};
