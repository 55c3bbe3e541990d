/*
 * Helpers for tests against a PostgreSQL primary and its hot standby. ReplicatedClusters either
 * takes the connect strings of an already running pair from the environment, or builds a private
 * pair in a temporary folder by running the cluster script, and stops that pair when destroyed.
 * ReplicatedDatabase creates a uniquely named database on the primary, builds the schema there,
 * and reaches the same database on the standby through connect strings rewritten by withDatabase.
 * Each query opens, uses and closes its own session, so no connection outlives a call.
 */
#include "db/replica_support.h"

#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <atomic>

namespace {

QString clusterId(const QString& port) { return QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres").arg(port); }

void logOn(DbSession& session, const QString& connectId)
{
    session.setLogon(connectId, ReplicatedDatabase::user(), {});
    session.logOn();
}

}  // namespace

QString withDatabase(const QString& connectId, const QString& name)
{
    QString id = connectId;
    static const QRegularExpression dbname(QStringLiteral("\\bdbname\\s*=\\s*\\S+"));
    id.remove(dbname);
    return id.simplified() + QStringLiteral(" dbname=") + name;
}

qint64 queryInteger(const QString& connectId, const QString& sql)
{
    DbSession session;
    logOn(session, connectId);
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.open();
    // An empty result yields 0 instead of reading a field that is not there.
    const qint64 value = statement.eof() ? 0 : statement.fieldAsInteger(0);
    statement.close();
    return value;
}

QString ReplicatedClusters::script()
{
    // A set environment variable takes precedence; unset or empty falls back to the script in the
    // source tree.
    const QString fromEnvironment = qEnvironmentVariable("OUTAGE_PG_CLUSTER_SCRIPT");
    return fromEnvironment.isEmpty() ? QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh") : fromEnvironment;
}

QString ReplicatedClusters::run(const QStringList& arguments)
{
    QProcess process;
    process.start(script(), arguments);
    // A run that outlasts two minutes, crashes or exits non-zero adds a test failure and returns a
    // null string, which is what callers check with isNull.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "pg_cluster.sh " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    // The appended space keeps a successful run with no output distinguishable from a failure;
    // callers trim it away.
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral(" ");
}

ReplicatedClusters ReplicatedClusters::shared()
{
    ReplicatedClusters clusters;
    clusters.primaryId_ = qEnvironmentVariable("OUTAGE_PG_PRIMARY").trimmed();
    clusters.standbyId_ = qEnvironmentVariable("OUTAGE_PG_STANDBY").trimmed();
    // dir_ stays null for this pair, so the destructor leaves it running.
    clusters.ok_ = !clusters.primaryId_.isEmpty() && !clusters.standbyId_.isEmpty();
    return clusters;
}

std::unique_ptr<ReplicatedClusters> ReplicatedClusters::makePrivate(bool synchronous)
{
    std::unique_ptr<ReplicatedClusters> clusters(new ReplicatedClusters);
    clusters->dir_ = std::make_unique<QTemporaryDir>();
    const QString path = clusters->dir_->path();
    // Adds read and execute rights for other users on the temporary folder, so they can list and
    // enter it.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOther | QFile::ReadOther);
    const QString primaryPort = run({"free-port"}).trimmed();
    // Draws again until the two ports differ; an empty primary port ends the loop at once.
    QString standbyPort = run({"free-port"}).trimmed();
    while (standbyPort == primaryPort && !primaryPort.isEmpty()) standbyPort = run({"free-port"}).trimmed();
    // On a failed port lookup the pair is returned with ok() false and empty connect strings.
    if (primaryPort.isEmpty() || standbyPort.isEmpty()) return clusters;
    QStringList initPrimary{"init-primary", clusters->primaryDir(), primaryPort};
    if (synchronous) initPrimary << "sync";
    // The && chain runs the steps in order and stops at the first failure; the standby is
    // initialised from the primary's port, so the primary is started first.
    clusters->ok_ = !run(initPrimary).isNull() && !run({"start", clusters->primaryDir()}).isNull() &&
                    !run({"init-standby", clusters->standbyDir(), standbyPort, primaryPort}).isNull() &&
                    !run({"start", clusters->standbyDir()}).isNull();
    // The connect strings are set even when ok_ is false.
    clusters->primaryId_ = clusterId(primaryPort);
    clusters->standbyId_ = clusterId(standbyPort);
    return clusters;
}

ReplicatedClusters::~ReplicatedClusters()
{
    if (!dir_) return;  // the shared pair belongs to test.sh
    run({"stop", standbyDir()});
    run({"stop", primaryDir()});
}

// The shared pair has no folder, so both paths are empty for it.
QString ReplicatedClusters::primaryDir() const { return dir_ ? dir_->filePath(QStringLiteral("primary")) : QString(); }

QString ReplicatedClusters::standbyDir() const { return dir_ ? dir_->filePath(QStringLiteral("standby")) : QString(); }

bool ReplicatedClusters::killPrimary() { return !run({"kill", primaryDir()}).isNull(); }

bool ReplicatedClusters::promoteStandby() { return !run({"promote", standbyDir()}).isNull(); }

bool ReplicatedClusters::startPrimary() { return !run({"start", primaryDir()}).isNull(); }

QString ReplicatedDatabase::user() { return qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres")); }

ReplicatedDatabase::ReplicatedDatabase(const ReplicatedClusters& clusters)
{
    // Process id, a per-process counter and six hex digits of random bits, e.g. "r_4211_1_00ab12",
    // keep names distinct within one run and across runs.
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("r_%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(++counter)
                .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    clusterPrimaryId_ = clusters.primaryId();
    primaryId_ = withDatabase(clusters.primaryId(), name_);
    standbyId_ = withDatabase(clusters.standbyId(), name_);
    {
        DbSession maintenance;
        logOn(maintenance, clusters.primaryId());
        DbStatement create(&maintenance);
        create.setSql(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                                     "LC_CTYPE 'C.UTF-8'")
                          .arg(name_));
        create.execute();
    }
    DbSession session;
    logOn(session, primaryId_);
    // The schema is built on the primary only; the standby receives it through replication.
    createSchema(session);
    session.commit();
}

ReplicatedDatabase::~ReplicatedDatabase()
{
    try {
        DbSession maintenance;
        // Connects to the cluster's own database, since a database cannot be dropped by a session
        // connected to it.
        logOn(maintenance, clusterPrimaryId_);
        // A synchronous primary whose standby was promoted has nobody to wait for.
        DbStatement local(&maintenance);
        local.setSql(QStringLiteral("SET synchronous_commit = local"));
        local.execute();
        maintenance.commit();
        DbStatement drop(&maintenance);
        drop.setSql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        drop.execute();
    } catch (...) {
        // The primary is gone (crashed by the test): its folder goes with it.
    }
}

void ReplicatedDatabase::exec(const QString& sql)
{
    DbSession session;
    logOn(session, primaryId_);
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
    session.commit();
}

qint64 ReplicatedDatabase::queryPrimary(const QString& sql) { return queryInteger(primaryId_, sql); }

qint64 ReplicatedDatabase::queryStandby(const QString& sql) { return queryInteger(standbyId_, sql); }

bool ReplicatedDatabase::waitForStandby(int timeoutMs)
{
    // Taken once, so later writes on the primary are not waited for.
    const qint64 written =
        queryPrimary(QStringLiteral("SELECT CAST(pg_wal_lsn_diff(pg_current_wal_insert_lsn(), '0/0') AS bigint)"));
    // Only the sleeps count towards the timeout, so 60000 ms allows up to 1200 tries, however long
    // each query takes.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        try {
            const qint64 replayed =
                queryStandby(QStringLiteral("SELECT CAST(pg_wal_lsn_diff(pg_last_wal_replay_lsn(), '0/0') AS bigint)"));
            if (replayed >= written) return true;
        } catch (...) {
            // The database is not there yet.
        }
        QThread::msleep(50);
    }
    return false;
}
