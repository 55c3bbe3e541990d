// replica status MAIN_DATABASE STANDBY_DATABASE: both servers side by side:
// role, cluster identity, WAL position, replay lag and SRV row.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/replica_tools.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// What one server of the pair reported. A DbError anywhere in the read, the logon included, leaves
// facts.known false, and the other fields then keep their defaults.
struct ServerStatus {
    ReplicationFacts facts;
    bool srvFound = false;
    // Set only when reading the SRV row throws; srvFound is readSrvRow's own answer when the read
    // succeeds.
    bool srvMissing = false;  // no SRV table: not a register database
    SrvRow srv;
    QString sync;  // the standbys the primary streams to, with their sync state
};

// Never lets a DbError escape; it catches it and returns the status instead. The inner try keeps a
// failed SRV read from marking the server unreachable.
ServerStatus readStatus(const QString& connectId, const QString& user)
{
    ServerStatus status;
    try {
        DbSession session;
        logOnPairServer(session, connectId, user);
        status.facts = readReplicationFacts(session);
        try {
            status.srvFound = readSrvRow(session, status.srv);
        } catch (const DbError&) {
            status.srvMissing = true;
        }
        // The streamed-to standbys are queried only on a primary. pg_stat_replication lists the
        // standbys that this server sends WAL to.
        if (!status.facts.inRecovery)
            status.sync = firstText(session, QStringLiteral("SELECT string_agg(application_name || ' ' || state || ' ' "
                                                            "|| sync_state, ', ') FROM pg_stat_replication"));
    } catch (const DbError&) {
        status.facts.known = false;
    }
    return status;
}

// Unreachable is checked first, and then a missing table. When the table is missing, srvFound
// stays false, so this order keeps it from reading as "no row".
QString srvText(const ServerStatus& status)
{
    if (!status.facts.known) return QStringLiteral("-");
    if (status.srvMissing) return QStringLiteral("no SRV table");
    if (!status.srvFound) return QStringLiteral("no row");
    return QStringLiteral("MAIN %1 SECOND %2 RO %3").arg(status.srv.main).arg(status.srv.second).arg(status.srv.ro);
}

// The second operand is read with value(1), so a missing one becomes an empty connect id. The exit
// code is 1 when either server did not answer, even though the table is still printed.
int runReplicaStatus(const AdminArguments& args)
{
    const QString user = args.text(QStringLiteral("user"));
    const ServerStatus main = readStatus(args.operand(), user);
    const ServerStatus standby = readStatus(args.operands().value(1), user);
    const ReserveKind kind = classifyReserve(main.facts, standby.facts);

    QString lag = QStringLiteral("-");
    // Lag is shown only for a true standby of a reachable primary. The two positions come from
    // separate sessions read at different moments, so a negative difference is clamped to 0. For
    // example, main 0x3000148 and standby 0x3000100 give 72 bytes.
    if (kind == ReserveKind::Standby && main.facts.known && !main.facts.inRecovery)
        lag = describeWalBytes(std::max<qint64>(0, main.facts.walPosition - standby.facts.walPosition));
    QString pair;
    switch (kind) {
        case ReserveKind::Independent:
            // Independent is also what a pair with an unanswering server is classified as, so
            // reachability decides which text is shown.
            pair = main.facts.known && standby.facts.known
                       ? QStringLiteral("two independent servers (client mirroring)")
                       : QStringLiteral("unknown: a server does not answer");
            break;
        case ReserveKind::Standby:
            pair = QStringLiteral("the standby replays the main server's WAL");
            break;
        case ReserveKind::ForeignStandby:
            pair = QStringLiteral("the standby follows another server");
            break;
        case ReserveKind::Diverged:
            pair = QStringLiteral("diverged: same cluster, both primaries or roles reversed");
            break;
    }
    // A timeline is shown only for a reachable primary; a standby or an unreachable server shows
    // "-".
    const auto timeline = [](const ServerStatus& s) {
        return s.facts.known && !s.facts.inRecovery ? QString::number(s.facts.timeline) : QStringLiteral("-");
    };
    // An empty third column marks a row with one value spanning both columns. Such a row does not
    // count toward the column width and is not padded.
    const std::vector<std::array<QString, 3>> rows{
        {QString(), QStringLiteral("main"), QStringLiteral("standby")},
        {QStringLiteral("server"), describeDatabase(args.operand()), describeDatabase(args.operands().value(1))},
        {QStringLiteral("role"), describeRole(main.facts), describeRole(standby.facts)},
        {QStringLiteral("system id"), main.facts.systemId, standby.facts.systemId},
        {QStringLiteral("timeline"), timeline(main), timeline(standby)},
        {QStringLiteral("WAL"), describeWalPosition(main.facts.known ? main.facts.walPosition : -1),
         describeWalPosition(standby.facts.known ? standby.facts.walPosition : -1)},
        {QStringLiteral("SRV row"), srvText(main), srvText(standby)},
        {QStringLiteral("streams to"), main.sync.isEmpty() ? QStringLiteral("-") : main.sync, QString()},
        {QStringLiteral("pair"), pair, QString()},
        {QStringLiteral("replay lag"), lag, QString()},
    };
    // The main column is as wide as its widest text among the two-column rows. With "primary" and
    // "unreachable", the width is 11, and the standby column then starts after 12 + 1 + 13
    // characters.
    qsizetype width = 0;
    for (const auto& row : rows)
        if (!row[2].isEmpty()) width = std::max(width, row[1].size());
    for (const auto& row : rows) {
        const QString text = row[0].leftJustified(12) + QLatin1Char(' ') +
                             (row[2].isEmpty() ? row[1] : row[1].leftJustified(width + 2) + row[2]);
        printResultLine(text);
    }
    return main.facts.known && standby.facts.known ? 0 : 1;
}

}  // namespace

AdminCommand replicaStatusCommand()
{
    AdminCommand command{{"replica", "status"},
                         "MAIN_DATABASE STANDBY_DATABASE",
                         "Show both servers of a replicated pair side by side: role, WAL position, lag and SRV rows.",
                         withDatabaseOptions({}),
                         runReplicaStatus};
    return command;
}
