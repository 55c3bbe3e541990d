/*
 * Helpers for the benchmarks' own databases. One drops a PostgreSQL database and its login roles
 * through an admin session. Another writes a freshly built register to disk and times it. A third
 * builds the sqlite3 or psql command line for one statement. Admin logons take their password from
 * OUTAGE_DB_PASSWORD.
 */
#include "bench_databases.h"

#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace bench {

void dropPostgresDatabase(const QString& clusterId, const QString& user, const QString& name,
                          const QStringList& logins)
{
    // The logon is inside the try as well, so an unreachable cluster only costs a line on stderr.
    try {
        DbSession admin;
        admin.setLogon(clusterId, user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
        admin.logOn();
        DbStatement drop(&admin);
        drop.setSql(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        drop.execute();
        // Login roles serve the whole cluster: the next database's user add
        // would find them taken.
        for (const QString& login : logins) {
            // The same statement object is reused for each role, after the database itself is
            // gone.
            drop.setSql(QStringLiteral("DROP ROLE IF EXISTS ") + login);
            drop.execute();
        }
        admin.logOff();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: could not drop %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(name), error.what());
    }
}

double settleFreshRegister(const QString& clusterId, const QString& user)
{
    QElapsedTimer clock;
    clock.start();
    // An empty clusterId means a SQLite register, which has no server buffers to checkpoint.
    if (!clusterId.isEmpty()) {
        DbSession admin;
        admin.setLogon(clusterId, user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
        admin.logOn();
        DbStatement checkpoint(&admin);
        checkpoint.setSql(QStringLiteral("CHECKPOINT"));
        checkpoint.execute();
        admin.logOff();
    }
    ::sync();
    // Milliseconds to seconds, e.g. 2350 ms gives 2.35; the checkpoint's time is counted in.
    return clock.elapsed() / 1000.0;
}

ClientCommand clientCommand(bool postgres, const QString& user, const QString& connectId, const QString& statement)
{
    // -X skips the user's psqlrc, and -A -t leave bare rows without headers or alignment.
    // ON_ERROR_STOP=1 turns a failing statement into a nonzero exit.
    if (postgres)
        return {QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-U"), user,
                 QStringLiteral("-d"), connectId, QStringLiteral("-c"), statement}};
    // connectId stands where sqlite3 expects the database file.
    return {QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-readonly"), connectId, statement}};
}

}  // namespace bench
