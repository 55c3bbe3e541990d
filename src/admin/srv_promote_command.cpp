// srv promote STANDBY_DATABASE [--old-main MAIN_DATABASE] [--force]: makes the
// hot standby the main server and tells the workstations so through the SRV
// rows.  Without an old main server that answers, what the standby lacks is
// not known, and it is promoted only with --force.
//
// The order matters.  While the old main server still runs, it is fenced first
// (read-only for every new transaction, its sessions ended) and the standby
// is let catch up, so nothing a workstation saved there can be missing.  Then
// the standby is promoted and its row is set before the old main's: a
// workstation moves only when the new main server already accepts its changes,
// and never back.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/replica_tools.h"
#include "admin/srv_row.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <memory>

namespace {

constexpr int kDefaultTimeoutSeconds = 120;
// A promoted server is the main one; the other server is its reserve, which a
// workstation will see as a former member of the pair until it is rebuilt as
// this server's standby.
constexpr SrvRow kNewMainRow{0, 1, 0};
// The old main server: a read-only reserve.
constexpr SrvRow kOldMainRow{1, 0, 2};

void execute(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
    if (session.inTransaction()) session.commit();
}

// New transactions on the old main server are read-only from now on, and the
// sessions that might still be writing are ended; what they committed is in
// its WAL by the time this returns.
void fenceOldMain(DbSession& oldMain)
{
    execute(oldMain, QStringLiteral("ALTER SYSTEM SET default_transaction_read_only = on"));
    firstText(oldMain, QStringLiteral("SELECT CAST(pg_reload_conf() AS text)"));
    QThread::msleep(300);  // the server's processes take the new setting
    firstText(oldMain, QStringLiteral("SELECT CAST(COUNT(pg_terminate_backend(pid)) AS text) FROM pg_stat_activity "
                                      "WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()"));
}

void waitForReplay(DbSession& standby, qint64 target, const QDeadlineTimer& deadline)
{
    while (readReplicationFacts(standby).walPosition < target) {
        if (deadline.hasExpired())
            throw AdminFailure(QStringLiteral("the standby did not replay up to %1 in time; nothing was promoted")
                                   .arg(describeWalPosition(target)));
        QThread::msleep(100);
    }
}

void promote(DbSession& standby, const QDeadlineTimer& deadline)
{
    const int waitSeconds = int(std::max<qint64>(1, deadline.remainingTime() / 1000));
    const QString done =
        firstText(standby, QStringLiteral("SELECT CASE WHEN pg_promote(true, %1) THEN 1 ELSE 0 END").arg(waitSeconds));
    if (done != QLatin1String("1"))
        throw AdminFailure(QStringLiteral("the standby did not finish its promotion within %1 s").arg(waitSeconds));
    while (readReplicationFacts(standby).inRecovery) {
        if (deadline.hasExpired())
            throw AdminFailure(QStringLiteral("the promoted standby still does not accept writes"));
        QThread::msleep(100);
    }
}

// A promoted server that still names synchronous standbys would make every
// commit wait for a standby that is not there: the workstations would hang.
void dropMissingSynchronousStandbys(DbSession& newMain)
{
    if (firstText(newMain, QStringLiteral("SELECT current_setting('synchronous_standby_names')")).trimmed().isEmpty())
        return;
    if (firstText(newMain, QStringLiteral("SELECT CAST(COUNT(*) AS text) FROM pg_stat_replication")) != "0") return;
    execute(newMain, QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = ''"));
    firstText(newMain, QStringLiteral("SELECT CAST(pg_reload_conf() AS text)"));
    printResultLine(
        QStringLiteral("srv promote: synchronous_standby_names cleared on the new main server (it has no standby yet); "
                       "set it again once a standby follows it"));
}

QString describeRow(const SrvRow& row)
{
    return QStringLiteral("MAIN %1, SECOND %2, RO %3").arg(row.main).arg(row.second).arg(row.ro);
}

int runSrvPromote(const AdminArguments& args)
{
    const QString user = args.text(QStringLiteral("user"));
    const int timeout = args.optionalInteger(QStringLiteral("timeout"), 5, 3600).value_or(kDefaultTimeoutSeconds);
    const QDeadlineTimer deadline(qint64(timeout) * 1000);

    DbSession standby;
    logOnPairServer(standby, args.operand(), user);
    const ReplicationFacts standbyFacts = readReplicationFacts(standby);

    std::unique_ptr<DbSession> oldMain;
    ReplicationFacts mainFacts;
    if (args.has(QStringLiteral("old-main"))) {
        oldMain = std::make_unique<DbSession>();
        try {
            logOnPairServer(*oldMain, args.text(QStringLiteral("old-main")), user);
            mainFacts = readReplicationFacts(*oldMain);
        } catch (const DbError&) {
            printResultLine(QStringLiteral("srv promote: the old main server %1 does not answer; promoting without it")
                                .arg(describeDatabase(args.text(QStringLiteral("old-main")))));
            oldMain.reset();
        }
    }
    if (oldMain && mainFacts.systemId != standbyFacts.systemId)
        throw AdminFailure(QStringLiteral("%1 is not a copy of %2 (different PostgreSQL clusters)")
                               .arg(describeDatabase(args.operand()), describeDatabase(args.text("old-main"))));

    const bool oldMainFenced = oldMain && !mainFacts.inRecovery;
    if (standbyFacts.inRecovery && !oldMainFenced) {
        // Without the old main server answering, nothing tells whether it
        // committed more than it sent: an asynchronous standby may lack the
        // last acknowledged saves.
        const QString text =
            QStringLiteral("srv promote: what %1 lacks is not known: %2; it has replayed the main server's WAL up to %3")
                .arg(describeDatabase(args.operand()),
                     oldMain ? QStringLiteral("the old main server does not answer")
                             : QStringLiteral("no old main server is named (--old-main)"),
                     describeWalPosition(standbyFacts.walPosition));
        if (!args.has(QStringLiteral("force")))
            throw AdminFailure(text + QStringLiteral("; give --force to promote it anyway; nothing changed"));
        printResultLine(text + QStringLiteral(" (--force: going on)"));
    }

    if (standbyFacts.inRecovery) {
        if (oldMainFenced) {
            fenceOldMain(*oldMain);
            const qint64 written = readReplicationFacts(*oldMain).walPosition;
            waitForReplay(standby, written, deadline);
            printResultLine(
                QStringLiteral("srv promote: old main server made read-only; the standby has replayed it up to %1")
                    .arg(describeWalPosition(written)));
        }
        promote(standby, deadline);
        printResultLine(
            QStringLiteral("srv promote: %1 promoted, it accepts changes").arg(describeDatabase(args.operand())));
    } else {
        printResultLine(QStringLiteral("srv promote: %1 is already a primary; only the SRV rows are set")
                            .arg(describeDatabase(args.operand())));
    }
    dropMissingSynchronousStandbys(standby);

    writeSrvRow(standby, kNewMainRow);
    standby.commit();
    printResultLine(QStringLiteral("srv promote: SRV row of the new main server is %1").arg(describeRow(kNewMainRow)));
    if (oldMain && !mainFacts.inRecovery) {
        // This session only: it may write although the server is fenced, and
        // its commit waits for no synchronous standby (the old one is gone).
        execute(*oldMain, QStringLiteral("SET default_transaction_read_only = off"));
        execute(*oldMain, QStringLiteral("SET synchronous_commit = local"));
        writeSrvRow(*oldMain, kOldMainRow);
        oldMain->commit();
        printResultLine(
            QStringLiteral("srv promote: SRV row of the old main server is %1; rebuild it as a standby with "
                           "'outage-admin replica init'")
                .arg(describeRow(kOldMainRow)));
    }
    return 0;
}

}  // namespace

AdminCommand srvPromoteCommand()
{
    return AdminCommand{
        {"srv", "promote"},
        "STANDBY_DATABASE",
        "Promote the PostgreSQL hot standby to main server and set the SRV rows so that every workstation moves to it.",
        withDatabaseOptions(
            {{"old-main", "MAIN_DATABASE", false,
              "the current main server: when it answers it is made read-only first and the standby catches up"},
             {"timeout", "SECONDS", false, "how long to wait for the standby (default 120)"},
             {"force", "", false,
              "promote even when the old main server does not answer, so that what the standby lacks is not known"}}),
        runSrvPromote};
}
