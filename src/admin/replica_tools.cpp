/*
 * Helpers shared by the replica commands: finding and running PostgreSQL server programs, logging
 * on to a server of a pair, reading one value from a query, and turning replication facts and WAL
 * positions into table text. The functions keep no shared state, and each can be called on its
 * own. Failures to find or run a program, or a server that is not PostgreSQL, are reported as
 * AdminFailure.
 */
#include "admin/replica_tools.h"

#include "admin/admin_command.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

// Versions are tried newest first, then PATH. For version folders "9.6", "13" and "16", numeric
// collation sorts them 16, 13, 9.6, where plain text order would put 9.6 first. A missing
// /usr/lib/postgresql gives an empty list, so only PATH is searched.
QString postgresProgram(const QString& name)
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(found.begin(), found.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& version : found) {
        const QString path = versions.filePath(version + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable()) return path;
    }
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty()) return inPath;
    throw AdminFailure(QStringLiteral("%1 not found: install the PostgreSQL server package").arg(name));
}

// The child's output goes straight to this process's stdout and stderr. A crash or any non-zero
// exit code fails, and so does a timeout.
void runProgram(const QString& program, const QStringList& arguments, std::chrono::seconds timeout)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    const QString name = QFileInfo(program).fileName();
    if (!process.waitForStarted()) throw AdminFailure(QStringLiteral("cannot start %1").arg(name));
    if (!process.waitForFinished(int(std::chrono::milliseconds(timeout).count()))) {
        // The kill is followed by a wait so that the process has ended before the error is thrown.
        process.kill();
        process.waitForFinished();
        throw AdminFailure(QStringLiteral("%1 did not finish within %2 s").arg(name).arg(timeout.count()));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw AdminFailure(QStringLiteral("%1 failed (exit status %2)").arg(name).arg(process.exitCode()));
}

void logOnPairServer(DbSession& session, const QString& connectId, const QString& user)
{
    session.setLogon(connectId, user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
    // The server kind comes from the connect id, so a non-PostgreSQL id is refused before any
    // connection is tried.
    if (session.serverKind() != DbServerKind::Postgres)
        throw AdminFailure(
            QStringLiteral("'%1' is not a PostgreSQL connect string: replication is PostgreSQL's").arg(connectId));
    session.logOn();
}

QString firstText(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.open();
    // A query with no rows gives an empty string, not an error.
    const QString value = statement.eof() ? QString() : statement.fieldAsText(0);
    statement.close();
    return value;
}

QString describeRole(const ReplicationFacts& facts)
{
    if (!facts.known) return QStringLiteral("unreachable");
    return facts.inRecovery ? QStringLiteral("standby") : QStringLiteral("primary");
}

// The high 32 bits and the low 32 bits are written in uppercase hex, split by a slash. For
// example, 0x100000010 becomes "1/10". A negative position stands for a server that did not answer
// and prints "-".
QString describeWalPosition(qint64 position)
{
    if (position < 0) return QStringLiteral("-");
    return QStringLiteral("%1/%2")
        .arg(quint64(position) >> 32, 0, 16)
        .arg(quint64(position) & 0xffffffffu, 0, 16)
        .toUpper();
}
