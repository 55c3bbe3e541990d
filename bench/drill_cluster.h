#pragma once
// A PostgreSQL cluster of the drills' own, in a temporary folder, driven by
// scripts/pg_cluster.sh: started, stopped as by a crash, frozen and thawed.

#include <QString>
#include <QTemporaryDir>

class DrillCluster {
public:
    DrillCluster();
    ~DrillCluster();  // stops the cluster

    bool ok() const { return ok_; }
    QString port() const { return port_; }
    // A libpq connect string for a database of this cluster.
    QString connectId(const QString& database) const;

    bool start();
    void crash();  // pg_ctl stop -m immediate
    // SIGSTOP / SIGCONT to the postmaster and every server process under it.
    void freeze();
    void thaw();

private:
    QString dataDir() const;
    void signalAll(int signal);

    QTemporaryDir dir_;
    QString port_;
    bool ok_ = false;
    bool frozen_ = false;
};

// Runs scripts/pg_cluster.sh; its standard output, or a null string on failure.
QString runClusterScript(const QStringList& arguments);
// Runs the admin tool with the logon user "postgres"; false (and the tool's
// message on stderr) on failure.
bool runAdminTool(const QStringList& arguments);
