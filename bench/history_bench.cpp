// What the history of changes costs a save.  On SQLite and on PostgreSQL
// (OUTAGE_PG_MAIN, user OUTAGE_PG_USER) it builds a demo register, then
// times saves of outages as the entry form makes them, through the
// program's own functions (take the busy mark, save, free the mark; each
// committed) with the history's triggers on and with them off, in
// alternating rounds on the same database (with, without, without, with, ...),
// and prints the median time per save of each and their ratio against the
// target (at most 1.2).  For scale it also times one statement that inserts
// many outages at once, with and without the triggers (no target).
//
// history_bench [--outages N] [--saves N] [--rounds N] [--bulk N] [--admin PATH]

#include "bench_databases.h"
#include "bench_measure.h"
#include "db/oracle_base.h"
#include "editing/busy_marks.h"
#include "editing/save_outage.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

constexpr double kMaxSaveRatio = 1.2;

struct Options {
    int outages = 20000;
    int saves = 300;   // saves per round
    int rounds = 7;    // rounds with and without the triggers, alternating
    int bulk = 16000;  // outages of the bulk insert
    QString admin = QStringLiteral(OUTAGE_ADMIN_TOOL);
};

struct Case {
    QString name;
    QString connectId;
    QString user;
    bool postgres = false;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "history_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void runAdmin(const Options& options, const Case& c, const QStringList& arguments)
{
    QProcess admin;
    QStringList all = arguments;
    if (!c.user.isEmpty()) all << QStringLiteral("--user") << c.user;
    admin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    admin.start(options.admin, all);
    admin.closeWriteChannel();
    if (!admin.waitForFinished(-1) || admin.exitCode() != 0)
        fail(QStringLiteral("outage-admin %1 failed").arg(arguments.join(QLatin1Char(' '))));
}

void exec(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
    session.commit();
}

// Switches the history's triggers on the outage table off and on again.
class HistoryTriggers {
public:
    HistoryTriggers(DbSession& session, bool postgres) : session_(session), postgres_(postgres)
    {
        if (postgres_) return;
        // SQLite cannot disable a trigger: keep their texts to make them again.
        DbStatement query(&session_);
        query.setSql(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'KESTRUNS' "
                           "AND name LIKE 'KESTRUNS_HISTORY%'"));
        query.open();
        for (; !query.eof(); query.next()) texts_ << query.fieldAsText(0);
        query.close();
        if (texts_.isEmpty()) fail(QStringLiteral("the SQLite register has no history triggers"));
    }

    void set(bool on)
    {
        if (postgres_) {
            const QString verb = on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
            for (const char* trigger : {"KESTRUNS_HISTORY", "KESTRUNS_HISTORY_UPDATE", "KESTRUNS_HISTORY_HEAD"})
                exec(session_, QStringLiteral("ALTER TABLE KESTRUNS %1 TRIGGER %2").arg(verb, QLatin1String(trigger)));
            return;
        }
        for (const QString& text : texts_) {
            if (on) {
                exec(session_, text);
            } else {
                const QString name =
                    QRegularExpression(QStringLiteral("TRIGGER\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption)
                        .match(text)
                        .captured(1);
                exec(session_, QStringLiteral("DROP TRIGGER ") + name);
            }
        }
    }

private:
    DbSession& session_;
    bool postgres_;
    QStringList texts_;
};

struct Outage {
    int id = 0, group = 0, res = 0, species = 0;
    DayDate off = 0, on = 0;
};

std::vector<Outage> someOutages(DbSession& session, int count)
{
    DbStatement query(&session);
    query.setSql(
        QStringLiteral("SELECT ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON "
                       "FROM KESTRUNS WHERE DEL_PROP = 0 ORDER BY ID_KESTRUNS"));
    query.open();
    std::vector<Outage> outages;
    for (; !query.eof() && int(outages.size()) < count; query.next())
        outages.push_back({int(query.fieldAsInteger(0)), int(query.fieldAsInteger(1)), int(query.fieldAsInteger(2)),
                           int(query.fieldAsInteger(3)), query.fieldAsDate(4), query.fieldAsDate(5)});
    query.close();
    if (outages.empty()) fail(QStringLiteral("the demo register is empty"));
    return outages;
}

// Saves as the entry form makes them, through the program's own functions:
// the busy mark taken, the outage written (its reason and undersupply
// changed, so that the history has something to record) and the mark
// freed, each committed.  Returns the milliseconds per save.
double timeSaves(TFOracleBase& base, const std::vector<Outage>& outages, int saves, int& serial)
{
    const QString mark = QStringLiteral("BENCH-WS");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < saves; ++i) {
        const Outage& outage = outages[size_t(serial++) % outages.size()];
        Undersupply record;
        record.Species = outage.species;
        record.DateOff = day_date::datePart(outage.off);
        record.TimeOff = outage.off;
        record.DateOn = outage.on;
        record.TimeOn = outage.on;
        record.PodstText = QStringLiteral("ПС Южная#");
        record.RpTpText = QStringLiteral("ТП-12#");
        record.FiderText = QStringLiteral("Ф-3#");
        record.RegionText = QStringLiteral("Заречье#");
        record.ReasonText = QStringLiteral("Гроза, проверка %1#").arg(serial);
        record.PowerNotGiven = 1.25 + serial % 7;
        record.Stored.outageId = outage.id;  // the identifiers read with the outage: no name is looked up
        record.Stored.groupId = outage.group;
        record.Stored.resId = outage.res;
        if (TakeBusyMark(outage.id, mark, &base).result != MarkTake::Taken)
            fail(QStringLiteral("the busy mark of %1 was not taken").arg(outage.id));
        const SaveOutageResult saved = SaveOutage(outage.id, record, mark, &base);
        if (!saved.saved()) fail(QStringLiteral("outage %1 was not saved: %2").arg(outage.id).arg(saved.detail));
        FreeOwnBusyMark(outage.id, mark, &base);
    }
    return double(clock.nsecsElapsed()) / 1e6 / saves;
}

// One statement inserting `count` outages; returns its milliseconds.  The
// rows are removed again (with the triggers off, so the history keeps only
// the inserts of the runs with them on).
double timeBulkInsert(DbSession& session, HistoryTriggers& triggers, bool triggersOn, int count, int& firstId)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ").arg(count);
    const QString insert = QStringLiteral(
                               "INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, POWER_NOT_GIVE, DEL_PROP) %1"
                               "SELECT %2 + I, 0, 'Гроза#', 1.5, 0 FROM N")
                               .arg(numbers)
                               .arg(firstId);
    QElapsedTimer clock;
    clock.start();
    exec(session, insert);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (triggersOn) triggers.set(false);
    exec(session, QStringLiteral("DELETE FROM KESTRUNS WHERE ID_KESTRUNS > %1").arg(firstId));
    if (triggersOn) triggers.set(true);
    firstId += count;
    return ms;
}

bool runCase(const Options& options, const Case& c)
{
    std::printf("\n== %s, %d outages ==\n", qPrintable(c.name), options.outages);
    runAdmin(options, c, {QStringLiteral("init"), c.connectId});
    runAdmin(options, c,
             {QStringLiteral("demo"), c.connectId, QStringLiteral("--outages"), QString::number(options.outages)});

    DbSession session;  // switches the triggers
    session.setTimeouts(DbTimeouts::none());
    session.setLogon(c.connectId, c.user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
    session.logOn();
    HistoryTriggers triggers(session, c.postgres);
    const std::vector<Outage> outages = someOutages(session, 1000);

    // The program's database module, logged on as a workstation is.
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write sdku.ini"));
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                  .arg(c.connectId, c.user.isEmpty() ? QStringLiteral("USER_OIK") : c.user)
                  .toUtf8());
    ini.close();
    TFOracleBase base(folder.path());
    if (!base.ADatabase.isLoggedOn()) fail(QStringLiteral("the database module could not log on"));

    int serial = 0;
    timeSaves(base, outages, options.saves / 4 + 1, serial);  // warm the caches
    // Rounds in the order with, without, without, with, with, ...: each
    // kind as often first as second, so that a machine that slows down or
    // speeds up during the run favours neither.
    std::vector<double> with, without;
    bool on = true;
    for (int round = 0; round < 2 * options.rounds; ++round) {
        if (round % 2 == 1) triggers.set(on = !on);
        (on ? with : without).push_back(timeSaves(base, outages, options.saves, serial));
    }
    if (!on) triggers.set(true);
    const double withMs = bench::median(with), withoutMs = bench::median(without);
    const double ratio = withMs / withoutMs;
    const bool met = ratio <= kMaxSaveRatio;
    std::printf("  save with the history:    %.3f ms (median of %d rounds of %d saves)\n", withMs, options.rounds,
                options.saves);
    std::printf("  save without the history: %.3f ms\n", withoutMs);
    std::printf("  ratio %.2f (target <= %.1f)  [%s]\n", ratio, kMaxSaveRatio, met ? "met" : "MISSED");

    int firstId = 900000000;
    const double bulkWith = timeBulkInsert(session, triggers, true, options.bulk, firstId);
    triggers.set(false);
    const double bulkWithout = timeBulkInsert(session, triggers, false, options.bulk, firstId);
    triggers.set(true);
    std::printf("  one INSERT of %d outages: %.0f ms with the history, %.0f ms without (ratio %.1f; no target)\n",
                options.bulk, bulkWith, bulkWithout, bulkWith / bulkWithout);
    session.logOff();
    return met;
}

Options parseOptions(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--admin") && i + 1 < args.size()) {
            options.admin = args[++i];
            continue;
        }
        int* target = arg == QLatin1String("--outages")  ? &options.outages
                      : arg == QLatin1String("--saves")  ? &options.saves
                      : arg == QLatin1String("--rounds") ? &options.rounds
                      : arg == QLatin1String("--bulk")   ? &options.bulk
                                                         : nullptr;
        bool ok = false;
        if (target && i + 1 < args.size()) *target = args[++i].toInt(&ok);
        if (!ok || *target <= 0) fail(QStringLiteral("unknown or invalid option %1").arg(arg));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = parseOptions(app.arguments());

    bool ok = true;
    QTemporaryDir work;
    ok &= runCase(options, {QStringLiteral("SQLite"), work.filePath(QStringLiteral("history.db")), {}, false});
    const QString cluster = qEnvironmentVariable("OUTAGE_PG_MAIN").trimmed();
    if (cluster.isEmpty()) {
        std::printf(
            "\n== PostgreSQL ==\n  skipped: OUTAGE_PG_MAIN is not set (run_history_bench.sh starts a cluster)\n");
        ok = false;
    } else {
        const QString user = qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres"));
        const QString name = QStringLiteral("bench_history_%1").arg(QCoreApplication::applicationPid());
        QString id = cluster;
        id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
        id = id.simplified() + QStringLiteral(" dbname=") + name;
        ok &= runCase(options, {QStringLiteral("PostgreSQL"), id, user, true});
        bench::dropPostgresDatabase(cluster, user, name);
    }
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
