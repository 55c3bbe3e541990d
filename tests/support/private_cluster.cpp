/*
 * Runs a throw-away PostgreSQL cluster through pg_cluster.sh. runScript runs one action and
 * returns null after it reports a failure to Google Test. The constructor picks a free port,
 * initialises the data folder and starts the server; start and stop rerun the script on the same
 * folder and port.
 */
#include "support/private_cluster.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

namespace {

QString clusterScript()
{
    const QString fromEnvironment = qEnvironmentVariable("OUTAGE_PG_CLUSTER_SCRIPT");
    return fromEnvironment.isEmpty() ? QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh") : fromEnvironment;
}

// Standard output of the script; a null string when it failed.
QString runScript(const QStringList& arguments)
{
    QProcess process;
    process.start(clusterScript(), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "pg_cluster.sh " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    // The appended blank keeps an empty but successful output non-null, so isNull alone tells a
    // failure.
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral(" ");
}

}  // namespace

PrivateCluster::PrivateCluster()
{
    // The server runs as postgres and must reach its folder.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
    port_ = runScript({QStringLiteral("free-port")}).trimmed();
    // ok_ is true only when the port, init and start all succeeded; each failure skips the later
    // steps.
    ok_ = !port_.isEmpty() && !runScript({QStringLiteral("init"), dataDir(), port_}).isNull() && start();
}

PrivateCluster::~PrivateCluster() { stop(); }

QString PrivateCluster::connectId() const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres").arg(port_);
}

bool PrivateCluster::start() { return !runScript({QStringLiteral("start"), dataDir()}).isNull(); }

void PrivateCluster::stop() { runScript({QStringLiteral("stop"), dataDir()}); }

QString PrivateCluster::dataDir() const { return dir_.filePath(QStringLiteral("cluster")); }
