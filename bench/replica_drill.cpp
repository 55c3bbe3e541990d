// Replicated-pair drill: workstations add and change outages through the
// program's own save code while the main server of a PostgreSQL replicated pair
// is killed (pg_ctl stop -m immediate) and its hot standby promoted with
// `outage-admin srv promote`; the workstations carry on on the promoted server.
// Afterwards every acknowledged change is looked for on the new main server.
//
//   replica_drill --primary ID --standby ID --primary-dir DIR --mode sync|async
//                 [--workstations 8] [--seconds 20] [--user postgres]
//
// Figures: changes attempted, acknowledged, lost (acknowledged but missing on
// the new main), duplicated (stored twice: an insert whose acknowledgement was
// lost with the server and that the workstation saved again), refused (save
// attempts that did not succeed), the longest wait of one change, and in
// asynchronous mode the loss window.

#include "db/oracle_base.h"
#include "editing/busy_marks.h"
#include "editing/save_outage.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Only primary, standby and primaryDir have no default; parse fails unless all three are given,
// and mode is compared later as the text "sync" or "async".
struct Options {
    QString primary, standby, primaryDir, mode = QStringLiteral("sync"), user = QStringLiteral("postgres");
    int workstations = 8;
    int seconds = 20;
};

// Flushing after every line keeps these reports in order with the output of the cluster script and
// the admin tool, which run forwards straight to the same terminal.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Exit code 2 keeps a broken setup apart from a drill that ran and failed, for which main returns
// 1.
[[noreturn]] void fail(const QString& message)
{
    std::fputs(("replica_drill: " + message + '\n').toUtf8().constData(), stderr);
    std::exit(2);
}

// Every option takes the next argument as its value, consumed by ++i; a text that is not a number
// reads as 0 and is clamped, so "--workstations x" gives 1 and "--seconds x" gives 4.
Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) fail("option " + a + " needs a value");
        const QString v = args[++i];
        if (a == "--primary")
            o.primary = v;
        else if (a == "--standby")
            o.standby = v;
        else if (a == "--primary-dir")
            o.primaryDir = v;
        else if (a == "--mode")
            o.mode = v;
        else if (a == "--user")
            o.user = v;
        else if (a == "--workstations")
            o.workstations = std::clamp(v.toInt(), 1, 64);
        else if (a == "--seconds")
            o.seconds = std::clamp(v.toInt(), 4, 3600);
        else
            fail("unknown option " + a);
    }
    if (o.primary.isEmpty() || o.standby.isEmpty() || o.primaryDir.isEmpty())
        fail("--primary, --standby and --primary-dir are required");
    return o;
}

// Any dbname=... is removed and the new name appended, so "host=a dbname=postgres port=5432" with
// "drill_42" becomes "host=a port=5432 dbname=drill_42" once simplified() collapses the gap.
QString withDatabase(const QString& connectId, const QString& name)
{
    QString id = connectId;
    id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
    return id.simplified() + QStringLiteral(" dbname=") + name;
}

// The password is left empty.
void logOn(DbSession& session, const QString& id, const Options& o)
{
    session.setLogon(id, o.user, {});
    session.logOn();
}

// A fresh session per call, so a query against a server that is down or still starting fails here
// and the callers' catch blocks can retry; a query with no row gives 0.
qint64 integerOf(const QString& id, const Options& o, const QString& sql)
{
    DbSession session;
    logOn(session, id, o);
    DbStatement s(&session);
    s.setSql(sql);
    s.open();
    return s.eof() ? 0 : s.fieldAsInteger(0);
}

// Waits up to 180 s; a timeout, a crash or a nonzero exit ends the drill through fail.
void run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(program + " " + args.join(' ') + " failed");
}

QString clusterScript() { return QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh"); }

// Turns a WAL position into bytes since 0/0 so that positions on the two servers compare as plain
// integers; %1 is the PostgreSQL function giving the position.
const char* kWalPosition = "SELECT CAST(pg_wal_lsn_diff(%1, '0/0') AS bigint)";

// One change a workstation wants stored: a new outage (id 0) or a new version
// of one of its own.
struct Change {
    QString token;  // NAME_PODST of the outage: which workstation, which insert
    int id = 0;
    int version = 0;  // POWER_NOT_GIVE
};

struct Acknowledged {
    QString token;
    int id;
    int version;
    qint64 atMs;  // since the drill's start
};

struct Station {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TFOracleBase> base;
    std::vector<Acknowledged> acknowledged;
    // Outages this station has stored, keyed by id; the next change of an existing outage picks
    // one of them at random and raises its version.
    std::map<int, Change> own;  // id -> last stored version
    long attempted = 0, refused = 0;
    qint64 longestWaitMs = 0;
};

// Each pass of the outer loop makes one change and retries it until it is saved, found missing or
// stop is set. Seeding with number + 1 gives every station its own repeatable sequence.
void work(Station& st, int number, const std::atomic<bool>& stop, const QElapsedTimer& clock)
{
    QRandomGenerator random(number + 1);
    const QString mark = QStringLiteral("DRILL-W%1").arg(number);
    int inserts = 0;
    qint64 lastTick = clock.elapsed();
    while (!stop) {
        Change change;
        // One change in three (bounded(3) == 0) is a new outage, the rest new versions of an own
        // outage; a station with nothing stored yet always inserts.
        if (st.own.empty() || random.bounded(3) == 0) {
            change.token = QStringLiteral("W%1-%2#").arg(number).arg(++inserts);
            change.version = 1;
        } else {
            auto it = st.own.begin();
            std::advance(it, random.bounded(int(st.own.size())));
            change = it->second;
            ++change.version;
        }
        ++st.attempted;
        Undersupply record;
        record.Species = 0;
        record.DateOff = 45000 + number;
        record.TimeOff = 0.5;
        record.PodstText = change.token;
        record.ReasonText = QStringLiteral("Учения#");
        // The version is stored as the undersupply, so the final check can read back the newest
        // version each outage reached.
        record.PowerNotGiven = change.version;
        const qint64 started = clock.elapsed();
        while (true) {
            // The auto-connect tick of the program, once a second.
            if (clock.elapsed() - lastTick >= 1000) {
                st.base->CheckServers();
                lastTick = clock.elapsed();
            }
            // A change of an outage holds its busy mark first, as the entry form does.
            bool missing = false;
            SaveOutageResult result;
            if (change.id != 0) {
                // Any take result other than Taken or Missing leaves result default-constructed
                // and the attempt falls through to the retry path below.
                const BusyMarkTake take = TakeBusyMark(change.id, mark, st.base.get());
                missing = take.result == MarkTake::Missing;
                if (take.result == MarkTake::Taken) result = SaveOutage(change.id, record, mark, st.base.get());
            } else {
                result = SaveOutage(0, record, mark, st.base.get());
            }
            missing = missing || result.status == SaveStatus::Missing;
            if (missing) {
                // The outage itself was lost with the old main server: nothing to change.
                ++st.refused;
                // Dropping the id keeps this outage from being picked again; for an insert (id 0)
                // the erase does nothing.
                st.own.erase(change.id);
                break;
            }
            if (result.saved()) {
                change.id = result.id;
                // A saved insert gets its id here, so later versions of the same token update that
                // row.
                st.own[change.id] = change;
                st.acknowledged.push_back({change.token, change.id, change.version, clock.elapsed()});
                st.longestWaitMs = std::max(st.longestWaitMs, clock.elapsed() - started);
                break;
            }
            // Counts every failed attempt, not every change: a change that fails five times before
            // succeeding adds five.
            ++st.refused;
            if (stop) break;
            // Checking the servers before each retry lets the station move to the promoted standby
            // without waiting for the one-second tick; the 100 ms sleep bounds the retry rate.
            st.base->CheckServers();
            lastTick = clock.elapsed();
            QThread::msleep(100);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    // The process id keeps concurrent drills on the same cluster in separate databases.
    const QString dbName = QStringLiteral("drill_%1").arg(QCoreApplication::applicationPid());
    const QString primaryDb = withDatabase(o.primary, dbName), standbyDb = withDatabase(o.standby, dbName);

    {
        DbSession maintenance;
        logOn(maintenance, o.primary, o);
        DbStatement create(&maintenance);
        // PostgreSQL accepts an encoding and collation other than template1's only when copying
        // template0.
        create.setSql("CREATE DATABASE " + dbName +
                      " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                      "LC_CTYPE 'C.UTF-8'");
        create.execute();
        DbSession session;
        logOn(session, primaryDb, o);
        createSchema(session);
        DbStatement srv(&session);
        srv.setSql("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
        srv.execute();
        session.commit();
    }
    // The primary's WAL insert position after the schema is built; the loop below waits up to 600
    // × 100 ms = 60 s for the standby to replay at least that far, ignoring errors while the new
    // database is not yet visible there, and goes on regardless after that.
    const qint64 written = integerOf(primaryDb, o, QString(kWalPosition).arg("pg_current_wal_insert_lsn()"));
    for (int i = 0; i < 600; ++i) {
        try {
            if (integerOf(standbyDb, o, QString(kWalPosition).arg("pg_last_wal_replay_lsn()")) >= written) break;
        } catch (...) {
        }
        QThread::msleep(100);
    }

    // Each workstation gets its own folder and sdku.ini naming the primary first and the standby
    // as the second server, the same layout a real workstation would read.
    std::vector<Station> stations(o.workstations);
    for (Station& st : stations) {
        st.folder = std::make_unique<QTemporaryDir>();
        QFile ini(st.folder->filePath("sdku.ini"));
        if (!ini.open(QIODevice::WriteOnly)) fail("cannot write sdku.ini");
        ini.write(QStringLiteral(
                      "[Mode]\nN_Server=2\nShowDbErrors=0\n[Alias]\nSERVER_NAME=%1\nUSER_NAME=%3\nSharedAccount=1\n"
                      "[Alias_1]\nSERVER_NAME=%2\nUSER_NAME=%3\n")
                      .arg(primaryDb, standbyDb, o.user)
                      .toUtf8());
        ini.close();
        st.base = std::make_unique<TFOracleBase>(st.folder->path());
        if (!st.base->MainWritable) fail("a workstation cannot write on the main server");
    }
    const TFOracleBase& first = *stations.front().base;
    say(QStringLiteral("mode %1, %2 workstations, %3 s; reserve detected as a standby: %4, client mirroring: %5")
            .arg(o.mode)
            .arg(o.workstations)
            .arg(o.seconds)
            .arg(first.Standby.excludesMirroring() ? "yes" : "no")
            .arg(first.MirrorToReserve ? "on" : "off"));

    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // The threads hold references into stations, which is not resized afterwards, and each lambda
    // copies its own index i.
    for (int i = 0; i < o.workstations; ++i) threads.emplace_back([&, i] { work(stations[i], i, stop, clock); });

    // The primary is killed halfway through the run: 20 s gives 10,000 ms of normal work first.
    QThread::msleep(o.seconds * 500);
    run(clusterScript(), {"kill", o.primaryDir});
    const qint64 killedAt = clock.elapsed();
    say(QStringLiteral("main server killed at %1 ms").arg(killedAt));
    // For a second the workstations face a dead main server with no promoted replacement, so their
    // saves are refused and retried.
    QThread::msleep(1000);
    run(QStringLiteral(OUTAGE_ADMIN_TOOL), {"srv", "promote", standbyDb, "--user", o.user, "--force"});
    const qint64 promotedAt = clock.elapsed();
    say(QStringLiteral("standby promoted at %1 ms").arg(promotedAt));
    // Runs to the full duration but at least 3 s past promotion: with 20 s and promotion at 11,200
    // ms it sleeps 8,800 ms; with 4 s and promotion at 3,100 ms it sleeps 3,000 ms.
    QThread::msleep(std::max<qint64>(o.seconds * 1000 - promotedAt, 3000));
    // Each thread finishes its current attempt before join returns, so acknowledged lists are
    // complete when read below.
    stop = true;
    for (std::thread& t : threads) t.join();

    // What the new main server holds.
    std::map<int, std::pair<QString, int>> stored;  // id -> token, version
    QMap<QString, int> tokenCount;
    {
        DbSession session;
        // The standby database is now the main server, so it holds what survived the failover.
        logOn(session, standbyDb, o);
        DbStatement rows(&session);
        rows.setSql("SELECT ID_KESTRUNS, NAME_PODST, POWER_NOT_GIVE FROM KESTRUNS");
        rows.open();
        while (!rows.eof()) {
            const QString token = rows.fieldAsText(1);
            // POWER_NOT_GIVE is read as a float and truncated back to the version number written.
            stored[int(rows.fieldAsInteger(0))] = {token, int(rows.fieldAsFloat(2))};
            ++tokenCount[token];
            rows.next();
        }
    }
    long attempted = 0, acknowledged = 0, lost = 0, refused = 0, moved = 0;
    qint64 longest = 0, earliestLostMs = -1;
    for (const Station& st : stations) {
        attempted += st.attempted;
        refused += st.refused;
        acknowledged += long(st.acknowledged.size());
        longest = std::max(longest, st.longestWaitMs);
        // A station counts as moved only if its session now points at the standby database and it
        // may write there.
        if (st.base->ADatabase.database() == standbyDb && st.base->MainWritable) ++moved;
        for (const Acknowledged& a : st.acknowledged) {
            const auto found = stored.find(a.id);
            // A later version than the one acknowledged also counts as present, since the station
            // may have stored further changes of the same outage afterwards.
            const bool present =
                found != stored.end() && found->second.first == a.token && found->second.second >= a.version;
            if (!present) {
                ++lost;
                if (earliestLostMs < 0 || a.atMs < earliestLostMs) earliestLostMs = a.atMs;
            }
        }
    }
    long duplicated = 0;
    // Tokens are unique per insert, so every row beyond the first carrying a token is an insert
    // stored twice.
    for (int count : tokenCount) duplicated += std::max(0, count - 1);

    say(QStringLiteral("attempted %1, acknowledged %2, lost %3, duplicated %4, refused %5, longest wait %6 ms")
            .arg(attempted)
            .arg(acknowledged)
            .arg(lost)
            .arg(duplicated)
            .arg(refused)
            .arg(longest));
    say(QStringLiteral("workstations on the promoted standby: %1 of %2").arg(moved).arg(o.workstations));
    if (o.mode == QLatin1String("async")) {
        // The old main server, started again, tells how much WAL it had written
        // that the standby never replayed.
        const qint64 replayed = integerOf(standbyDb, o, QString(kWalPosition).arg("pg_last_wal_replay_lsn()"));
        QString walText = QStringLiteral("unknown");
        QProcess restart;
        restart.start(clusterScript(), {"start", o.primaryDir});
        // If the restart or the query fails, the WAL figure stays "unknown" rather than ending the
        // drill.
        if (restart.waitForFinished(120000) && restart.exitCode() == 0) {
            try {
                const qint64 oldEnd = integerOf(primaryDb, o, QString(kWalPosition).arg("pg_current_wal_lsn()"));
                walText = QStringLiteral("%1 bytes").arg(std::max<qint64>(0, oldEnd - replayed));
            } catch (...) {
            }
        }
        say(QStringLiteral("loss window: %1 acknowledged changes lost, acknowledged within the last %2 ms before the "
                           "crash; WAL written by the old main and never replayed: %3")
                .arg(lost)
                .arg(earliestLostMs < 0 ? 0 : killedAt - earliestLostMs)
                .arg(walText));
    }
    for (Station& st : stations) st.base.reset();
    // Passing needs every workstation on the promoted server and, in sync mode only, no lost
    // change; duplicates and refusals never fail the drill.
    const bool ok = moved == o.workstations && (o.mode != QLatin1String("sync") || lost == 0);
    say(ok ? QStringLiteral("drill passed") : QStringLiteral("drill FAILED"));
    return ok ? 0 : 1;
}
