#include "db/standby_status.h"

#include "platform/ini_file.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <algorithm>

namespace {

// One statement for both kinds of server.  The CASE keeps the primary-only
// functions away from a standby, where they would fail.  A primary's position
// is where its WAL is inserted, not where it is written: with asynchronous
// commits a committed change may not be written yet.
const QString kFactsSql = QStringLiteral(
    "SELECT CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END AS IN_RECOVERY, "
    "CAST(c.system_identifier AS text) AS SYSTEM_ID, "
    "CASE WHEN pg_is_in_recovery() THEN '' ELSE substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8) END AS TIMELINE, "
    "CAST(COALESCE(pg_wal_lsn_diff(CASE WHEN pg_is_in_recovery() THEN pg_last_wal_replay_lsn() "
    "ELSE pg_current_wal_insert_lsn() END, '0/0'), 0) AS bigint) AS WAL_POSITION "
    "FROM pg_control_system() c");

constexpr int kModeMainCode = 0;
constexpr int kModeReserveCode = 1;
constexpr int kModeNotReadCode = -10;

}  // namespace

ReplicationFacts readReplicationFacts(DbSession& session)
{
    ReplicationFacts facts;
    std::lock_guard lock(session.mutex());
    if (session.serverKind() != DbServerKind::Postgres || !session.isLoggedOn()) return facts;
    DbStatement statement(&session);
    statement.setSql(kFactsSql);
    statement.open();
    if (!statement.eof()) {
        facts.known = true;
        facts.inRecovery = statement.fieldAsInteger(QStringLiteral("IN_RECOVERY")) != 0;
        facts.systemId = statement.fieldAsText(QStringLiteral("SYSTEM_ID"));
        bool ok = false;
        const int timeline = statement.fieldAsText(QStringLiteral("TIMELINE")).toInt(&ok, 16);
        facts.timeline = ok ? timeline : 0;
        facts.walPosition = statement.fieldAsInteger(QStringLiteral("WAL_POSITION"));
    }
    statement.close();
    return facts;
}

bool serverIsStandby(DbSession& session)
{
    if (session.serverKind() != DbServerKind::Postgres || !session.isLoggedOn()) return false;
    try {
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END AS IN_RECOVERY"));
        statement.open();
        const bool standby = !statement.eof() && statement.fieldAsInteger(0) != 0;
        statement.close();
        return standby;
    } catch (...) {
        return false;
    }
}

void applyStandbyRole(DbSession& session, int& main, int& second, int& ro)
{
    if (main == kModeNotReadCode || !serverIsStandby(session)) return;
    // The copied row is the primary's: its MAIN is what the primary is.
    second = main;
    main = kModeReserveCode;
    (void)ro;  // the primary's RO applies to the pair as a whole
}

ReserveKind classifyReserve(const ReplicationFacts& main, const ReplicationFacts& reserve)
{
    if (!reserve.known) return ReserveKind::Independent;
    const bool sameCluster = main.known && main.systemId == reserve.systemId;
    if (reserve.inRecovery) return sameCluster ? ReserveKind::Standby : ReserveKind::ForeignStandby;
    if (!sameCluster) return ReserveKind::Independent;
    // Two primaries born of one cluster: after a promotion the timelines
    // differ.  A copy made by hand and run on its own keeps timeline 1 on both:
    // that is an independent server and client mirroring may use it.
    if (main.inRecovery || main.timeline != reserve.timeline) return ReserveKind::Diverged;
    return ReserveKind::Independent;
}

void StandbyWatch::readSettings(const QString& iniPath)
{
    const IniFile ini(iniPath);
    const int kilobytes = ini.readInteger(QStringLiteral("Replica"), QStringLiteral("MaxLagKB"), kDefaultMaxLagKB);
    std::lock_guard lock(mutex_);
    maxLagBytes_ = qint64(std::max(kilobytes, 0)) * 1024;
}

qint64 StandbyWatch::maxLagBytes() const
{
    std::lock_guard lock(mutex_);
    return maxLagBytes_;
}

void StandbyWatch::probe(DbSession& main, DbSession& reserve)
{
    ReplicationFacts mainFacts, reserveFacts;
    if (reserve.serverKind() != DbServerKind::Postgres) {
        // Only a PostgreSQL server can be a standby.
        reset();
        return;
    }
    try {
        // The main server first: a standby's replay read afterwards can only
        // have moved on, so the lag is never overstated.
        mainFacts = readReplicationFacts(main);
    } catch (...) {
        // The main server's own check deals with it; its identity is kept below.
    }
    try {
        reserveFacts = readReplicationFacts(reserve);
    } catch (...) {
        reserveLost();
        return;
    }
    if (!reserveFacts.known) {
        reserveLost();  // logged off meanwhile
        return;
    }
    std::lock_guard lock(mutex_);
    reachable_ = reserveFacts.known;
    if (!mainFacts.known) {
        // The main server cannot be read just now (its own check deals with
        // that): a standby is judged by the identity seen before, anything
        // else keeps its last judgement, and the lag cannot be measured.
        if (reserveFacts.inRecovery)
            kind_ = !mainSystemId_.isEmpty() && mainSystemId_ == reserveFacts.systemId ? ReserveKind::Standby
                                                                                       : ReserveKind::ForeignStandby;
        return;
    }
    mainSystemId_ = mainFacts.systemId;
    kind_ = classifyReserve(mainFacts, reserveFacts);
    mainSuperseded_ = kind_ == ReserveKind::Diverged && !mainFacts.inRecovery && !reserveFacts.inRecovery &&
                      reserveFacts.timeline > mainFacts.timeline;
    lagBytes_ = kind_ == ReserveKind::Standby && !mainFacts.inRecovery
                    ? std::max<qint64>(0, mainFacts.walPosition - reserveFacts.walPosition)
                    : -1;
}

void StandbyWatch::reserveLost()
{
    std::lock_guard lock(mutex_);
    reachable_ = false;
}

void StandbyWatch::reset()
{
    std::lock_guard lock(mutex_);
    kind_ = ReserveKind::Independent;
    reachable_ = false;
    lagBytes_ = -1;
    mainSystemId_.clear();
    mainSuperseded_ = false;
}

void StandbyWatch::serversSwapped()
{
    // The kind of pair stays until the next look: a standby pair stays
    // excluded from client mirroring.
    std::lock_guard lock(mutex_);
    lagBytes_ = -1;
    mainSystemId_.clear();
    mainSuperseded_ = false;
}

bool StandbyWatch::mainSuperseded() const
{
    std::lock_guard lock(mutex_);
    return mainSuperseded_;
}

bool StandbyWatch::excludesMirroring() const
{
    std::lock_guard lock(mutex_);
    return kind_ != ReserveKind::Independent;
}

bool StandbyWatch::standbyWithinLag() const { return state() == ReplicaReserveState::Current; }

ReplicaReserveState StandbyWatch::state() const
{
    std::lock_guard lock(mutex_);
    switch (kind_) {
        case ReserveKind::Independent:
            return ReplicaReserveState::NotReplicated;
        case ReserveKind::Diverged:
            return ReplicaReserveState::Diverged;
        case ReserveKind::ForeignStandby:
            return reachable_ ? ReplicaReserveState::Behind : ReplicaReserveState::Unreachable;
        case ReserveKind::Standby:
            break;
    }
    if (!reachable_) return ReplicaReserveState::Unreachable;
    return lagBytes_ >= 0 && lagBytes_ <= maxLagBytes_ ? ReplicaReserveState::Current : ReplicaReserveState::Behind;
}

qint64 StandbyWatch::lagBytes() const
{
    std::lock_guard lock(mutex_);
    return lagBytes_;
}

QString describeWalBytes(qint64 bytes)
{
    if (bytes < 1024 * 1024) return QStringLiteral("%1 КБ").arg((bytes + 1023) / 1024);
    // One decimal with a comma, without the process locale.
    const qint64 tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return QStringLiteral("%1,%2 МБ").arg(tenths / 10).arg(tenths % 10);
}

QString StandbyWatch::stateText() const
{
    switch (state()) {
        case ReplicaReserveState::NotReplicated:
            return {};
        case ReplicaReserveState::Current:
            return QStringLiteral("Резервный сервер: реплика PostgreSQL, отставание %1")
                .arg(describeWalBytes(lagBytes()));
        case ReplicaReserveState::Behind:
            if (lagBytes() < 0) return QStringLiteral("Резервный сервер отстаёт: реплика другого сервера");
            return QStringLiteral("Резервный сервер отстаёт: отставание реплики %1").arg(describeWalBytes(lagBytes()));
        case ReplicaReserveState::Unreachable:
            return QStringLiteral("Резервный сервер недоступен: реплика не отвечает");
        case ReplicaReserveState::Diverged:
            return QStringLiteral("Резервный сервер отстаёт: бывший участник пары, изменения не получает");
    }
    return {};
}
