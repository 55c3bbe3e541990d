/*
 * Runs a throw-away PostgreSQL cluster through pg_cluster.sh and can suspend its processes. Each
 * script action goes through runScript, whose null result marks a failure already reported to
 * Google Test. freeze sends SIGSTOP to the server and its direct children and records in frozen_
 * the ones it reached; thaw resumes those and empties the list. The destructor thaws before it
 * stops the cluster, because a suspended server cannot handle the stop request.
 */
#include "support/freezable_cluster.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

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
    // The appended blank keeps a successful run with no output non-null, so callers can tell
    // success by isNull alone; the port is trimmed afterwards.
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral(" ");
}

}  // namespace

FreezableCluster::FreezableCluster()
{
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
    port_ = runScript({QStringLiteral("free-port")}).trimmed();
    // Short-circuit: an empty port skips init, and a failed init skips start, so ok_ is true only
    // when all three script runs succeeded.
    ok_ = !port_.isEmpty() && !runScript({QStringLiteral("init"), dataDir(), port_}).isNull() &&
          !runScript({QStringLiteral("start"), dataDir()}).isNull();
}

bool FreezableCluster::stop() { return !runScript({QStringLiteral("stop"), dataDir()}).isNull(); }

bool FreezableCluster::start() { return !runScript({QStringLiteral("start"), dataDir()}).isNull(); }

FreezableCluster::~FreezableCluster()
{
    thaw();
    if (ok_) runScript({QStringLiteral("stop"), dataDir()});
}

QString FreezableCluster::dataDir() const { return dir_.filePath(QStringLiteral("cluster")); }

QString FreezableCluster::connectId() const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres").arg(port_);
}

std::vector<pid_t> FreezableCluster::processes() const
{
    QFile pidFile(dataDir() + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return {};
    // The first line of postmaster.pid holds the server's PID; an unreadable or non-numeric line
    // gives 0 and an empty list.
    const pid_t server = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    if (server <= 0) return {};
    std::vector<pid_t> found{server};
    // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold blanks.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == server) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0) continue;
        // Skipping past ") " leaves "state ppid ...", so fields[1] is the parent PID; e.g. "77
        // (postgres: walwriter ) S 70 ..." gives "70". Only direct children of the server are
        // matched.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == server) found.push_back(pid);
    }
    return found;
}

void FreezableCluster::freeze()
{
    // The server first, so that it starts no new backend meanwhile.
    for (pid_t pid : processes()) {
        // A PID that kill refuses, such as a child that has already exited, is not recorded, so
        // thaw signals only the processes it stopped.
        if (::kill(pid, SIGSTOP) == 0) frozen_.push_back(pid);
    }
}

void FreezableCluster::thaw()
{
    // Reverse order resumes the children before the server; clearing makes a repeated thaw, as
    // from FrozenScope and then the destructor, do nothing.
    for (auto pid = frozen_.rbegin(); pid != frozen_.rend(); ++pid) ::kill(*pid, SIGCONT);
    frozen_.clear();
}
