#pragma once
// The reserve server kept by PostgreSQL's own streaming replication.
//
// When the reserve server is a hot standby of the main one, the engine copies
// every change: the workstations must not repeat their statements there (a
// standby refuses them anyway), and a standby must never pass for a main
// server, although the state row SRV it holds is the main server's own,
// copied with everything else.  After the standby is promoted its SRV row
// says "main" and the usual fail-over moves the workstations to it.
//
// StandbyWatch keeps what the last look at the reserve server found: whether
// it is a replica of the main server and how far its replay is behind.

#include <QString>
#include <mutex>

class DbSession;

// What one PostgreSQL server says of its place in replication.
struct ReplicationFacts {
    bool known = false;       // the server answered (false for SQLite)
    bool inRecovery = false;  // a standby replaying the WAL of a primary
    QString systemId;         // cluster identity, shared by a primary and its standbys
    int timeline = 0;         // a primary's current timeline (0 on a standby)
    qint64 walPosition = -1;  // primary: WAL written so far; standby: WAL replayed so far
};

// Reads the facts on a logged-on session (it does not log on: another thread
// may be exchanging the sessions' logon values); SQLite servers and sessions
// logged off give an unknown result.  Throws DbError.
ReplicationFacts readReplicationFacts(DbSession& session);

// Whether the server behind a logged-on session is a standby in recovery.
// False for SQLite and on any failure.
bool serverIsStandby(DbSession& session);

// Applies the standby's place to the SRV row read on it: a server in recovery
// is a reserve whatever its copied row says, and records as the other
// server's mode what the primary's row says of the primary.  Rows not read
// (MAIN = -10) are left alone.
void applyStandbyRole(DbSession& session, int& main, int& second, int& ro);

// How the reserve server relates to the main one.
enum class ReserveKind {
    Independent,     // a server of its own: client mirroring applies
    Standby,         // a standby replaying the main server's WAL
    ForeignStandby,  // a standby of some other server
    Diverged,        // same cluster, but both primaries on different timelines (a promoted
                     // standby beside its former primary) or the main server is the standby
};
ReserveKind classifyReserve(const ReplicationFacts& main, const ReplicationFacts& reserve);

// What the workstation should think of its reserve server.
enum class ReplicaReserveState {
    NotReplicated,  // client mirroring (or one server): nothing to say here
    Current,        // standby reached, its lag within the limit
    Behind,         // standby lags more than the limit, or follows another server
    Unreachable,    // standby did not answer the last look
    Diverged,       // a former member of the pair: no longer receives the main server's changes
};

// Lag limit from sdku.ini: section "Replica", key "MaxLagKB".
inline constexpr qint64 kDefaultMaxLagKB = 1024;

class StandbyWatch {
public:
    void readSettings(const QString& iniPath);
    qint64 maxLagBytes() const;

    // A look at both servers after the reserve answered its state check.
    // Never throws: a failure counts as the reserve not answering.
    void probe(DbSession& main, DbSession& reserve);
    // The reserve did not answer its state check.
    void reserveLost();
    // Forget everything (new sessions).
    void reset();
    // The sessions exchanged their servers: what was measured of the old main
    // server no longer applies.
    void serversSwapped();

    // The reserve is (or was at the last look) part of a replicated pair with
    // the main server: the workstations copy nothing to it.
    bool excludesMirroring() const;
    // The reserve is a standby of the main server whose lag is within the limit.
    bool standbyWithinLag() const;
    // The main server is a former primary whose standby was promoted after it
    // (the reserve runs on a later timeline of the same cluster): it holds an
    // old copy of the SRV row that still calls it the main server, and no
    // change may be stored there.
    bool mainSuperseded() const;
    ReplicaReserveState state() const;
    // Replay lag in bytes at the last look (-1 when not measured).
    qint64 lagBytes() const;
    // One line for the status bar or a report; empty when not replicated.
    QString stateText() const;

private:
    mutable std::mutex mutex_;
    qint64 maxLagBytes_ = kDefaultMaxLagKB * 1024;
    ReserveKind kind_ = ReserveKind::Independent;
    bool reachable_ = false;
    qint64 lagBytes_ = -1;
    bool mainSuperseded_ = false;
    QString mainSystemId_;  // the main server's identity, kept when it cannot be read
};

// Text of a byte count for people: "12 КБ", "3,4 МБ".
QString describeWalBytes(qint64 bytes);
