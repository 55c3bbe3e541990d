#pragma once
// Replicated PostgreSQL pairs for the tests of the reserve kept by streaming
// replication: the pair ./test.sh starts (OUTAGE_PG_PRIMARY streaming to the hot
// standby OUTAGE_PG_STANDBY), and private pairs that a test may crash and
// promote, made with scripts/pg_cluster.sh.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class DbSession;

// A primary and its hot standby.
class ReplicatedClusters {
public:
    // The pair ./test.sh started; not ok() when it is not configured.
    static ReplicatedClusters shared();
    // A pair of its own in a temporary folder, stopped at the end.  With
    // synchronous, every commit on the primary waits until the standby has
    // applied it (synchronous_commit = remote_apply).
    static std::unique_ptr<ReplicatedClusters> makePrivate(bool synchronous);
    ~ReplicatedClusters();
    ReplicatedClusters(ReplicatedClusters&&) = default;

    bool ok() const { return ok_; }
    QString primaryId() const { return primaryId_; }  // "host=127.0.0.1 port=... dbname=postgres"
    QString standbyId() const { return standbyId_; }
    QString primaryDir() const;
    QString standbyDir() const;

    // pg_ctl stop -m immediate on the primary, as a crash would.
    bool killPrimary();
    // pg_ctl promote on the standby; returns when it accepts writes.
    bool promoteStandby();
    // Starts the (killed) primary again.
    bool startPrimary();

    // The script and its output (null on failure, with a test failure added).
    static QString script();
    static QString run(const QStringList& arguments);

private:
    ReplicatedClusters() = default;
    std::unique_ptr<QTemporaryDir> dir_;
    QString primaryId_, standbyId_;
    bool ok_ = false;
};

// A register database made on the primary, the same database read on the standby.
class ReplicatedDatabase {
public:
    explicit ReplicatedDatabase(const ReplicatedClusters& clusters);
    ~ReplicatedDatabase();

    QString primaryId() const { return primaryId_; }
    QString standbyId() const { return standbyId_; }
    static QString user();

    // Runs one statement on the primary and commits.
    void exec(const QString& sql);
    // One integer from a query on either server.
    qint64 queryPrimary(const QString& sql);
    qint64 queryStandby(const QString& sql);
    // Waits until the standby has replayed all the primary has written; false
    // after the timeout.
    bool waitForStandby(int timeoutMs = 60000);

private:
    QString name_, clusterPrimaryId_, primaryId_, standbyId_;
};

// The database named in a connect string replaced by another.
QString withDatabase(const QString& connectId, const QString& name);
// One integer from a query on a connect string (logged on and off again).
qint64 queryInteger(const QString& connectId, const QString& sql);
