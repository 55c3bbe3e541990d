/*
 * Runs a PostgreSQL cluster in a temporary folder through scripts/pg_cluster.sh. The constructor
 * asks the script for a free port, initialises the data directory and turns synchronous_commit on.
 * Only then does it start the server; ok() tells whether all of it succeeded. freeze and thaw
 * signal the postmaster named in postmaster.pid and every descendant found in /proc, and frozen_
 * lets the destructor thaw before it stops the cluster. runAdminTool runs the admin tool against
 * the cluster as user postgres.
 */
#include "drill_cluster.h"

#include <sys/types.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstdio>

namespace {

// The pids of the process and of all its descendants, from /proc.
QList<qint64> processTree(qint64 root)
{
    // found grows while it is walked, so each pass over /proc adds the children of found[i].
    // Example: root 100, child 101, grandchild 105. Pass 0 adds 101, pass 1 adds 105, and pass 2
    // finds nothing, so the loop ends with three pids.
    QList<qint64> found{root};
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // A process that ended after the listing has no stat file left and is skipped.
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            // "pid (name) state ppid ...": the name may hold blanks, so read after the last ')'.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == found[i] && !found.contains(pid)) found << pid;
        }
    }
    return found;
}

}  // namespace

QString runClusterScript(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh"), arguments);
    // The script gets two minutes; a timeout, a crash or a nonzero exit all return a null string.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "pg_cluster.sh %s: %s\n", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return {};
    }
    // The trailing blank keeps a successful but silent run non-null, since callers tell failure by
    // isNull().
    return QString::fromUtf8(process.readAllStandardOutput()) + QStringLiteral(" ");
}

bool runAdminTool(const QStringList& arguments)
{
    QProcess process;
    // Every call gets "--user postgres" appended after the caller's arguments.
    process.start(QStringLiteral(OUTAGE_ADMIN_TOOL),
                  arguments + QStringList{QStringLiteral("--user"), QStringLiteral("postgres")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "outage-admin %s: %s\n", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

DrillCluster::DrillCluster()
{
    // Read and search rights for others on the temporary folder, so that processes of other
    // accounts can reach the cluster directory inside it.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
    port_ = runClusterScript({QStringLiteral("free-port")}).trimmed();
    // init runs only once a port was found; the data directory is the folder's "cluster"
    // subdirectory.
    ok_ = !port_.isEmpty() && !runClusterScript({QStringLiteral("init"), dataDir(), port_}).isNull();
    if (ok_) {
        // The test clusters acknowledge commits before they reach the log; a
        // drill that crashes the server must not lose what it acknowledged.
        QFile config(dataDir() + QStringLiteral("/postgresql.conf"));
        ok_ = config.open(QIODevice::Append) && config.write("synchronous_commit = on\n") > 0;
    }
    // The server is started only when the setup before it succeeded.
    ok_ = ok_ && start();
}

DrillCluster::~DrillCluster()
{
    // Stopped processes cannot shut down, so a frozen cluster is woken first; thaw does nothing
    // otherwise.
    thaw();
    runClusterScript({QStringLiteral("stop"), dataDir()});
}

QString DrillCluster::connectId(const QString& database) const
{
    // connect_timeout=3 makes a logon to a frozen or dead server give up after three seconds.
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 connect_timeout=3").arg(port_, database);
}

bool DrillCluster::start() { return !runClusterScript({QStringLiteral("start"), dataDir()}).isNull(); }

void DrillCluster::crash() { runClusterScript({QStringLiteral("kill"), dataDir()}); }

void DrillCluster::freeze()
{
    signalAll(SIGSTOP);
    // Set even when no pid file could be read; thaw then sends SIGCONT to whatever runs.
    frozen_ = true;
}

void DrillCluster::thaw()
{
    if (!frozen_) return;
    signalAll(SIGCONT);
    frozen_ = false;
}

QString DrillCluster::dataDir() const { return dir_.filePath(QStringLiteral("cluster")); }

void DrillCluster::signalAll(int signal)
{
    QFile pidFile(dataDir() + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return;
    // The first line of postmaster.pid holds the postmaster's pid. An unreadable number gives 0
    // and stops here.
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    if (postmaster <= 0) return;
    // The tree is listed once, before any signal is sent.
    for (const qint64 pid : processTree(postmaster)) ::kill(static_cast<pid_t>(pid), signal);
}
