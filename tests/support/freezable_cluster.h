#pragma once
// A PostgreSQL cluster of a test's own in a temporary folder (scripts/pg_cluster.sh
// creates, starts and stops it), which the test can freeze with SIGSTOP (the
// server process and all its backends) and thaw again, or stop and start
// again as an administrator would.  The destructor thaws
// and stops it, so a failed test never leaves a frozen server behind.

#include <sys/types.h>
#include <QString>
#include <QTemporaryDir>
#include <vector>

class FreezableCluster {
public:
    FreezableCluster();  // initialises and starts it; check ok()
    ~FreezableCluster();
    FreezableCluster(const FreezableCluster&) = delete;
    FreezableCluster& operator=(const FreezableCluster&) = delete;

    bool ok() const { return ok_; }
    QString connectId() const;

    void freeze();
    void thaw();
    // Fast shutdown (every connection is ended) and a start on the same port;
    // true when the script succeeded.
    bool stop();
    bool start();

private:
    // The server process and its children, the server first.
    std::vector<pid_t> processes() const;
    QString dataDir() const;

    QTemporaryDir dir_;
    QString port_;
    bool ok_ = false;
    std::vector<pid_t> frozen_;
};

// Scoped freeze: thaws when it goes, whatever the test did.
class FrozenScope {
public:
    explicit FrozenScope(FreezableCluster& cluster) : cluster_(cluster) { cluster_.freeze(); }
    ~FrozenScope() { cluster_.thaw(); }

private:
    FreezableCluster& cluster_;
};
