// The outage statistics at real size: a register of 1,000,000 outages (made by
// the admin tool's demo generator, spread over five years) and the statistics
// of the last whole year, every breakdown, all pages and the largest page.  On
// SQLite and on PostgreSQL (OUTAGE_PG_MAIN, user OUTAGE_PG_USER), run for run
// in one run of the benchmark, it times
//   program - ReadStatistics: the grouped statement, the outages with
//             reversed times and the structure names, merged into the table;
//   client  - the database's own command-line client (sqlite3, psql) running
//             the same GROUP BY statement, its values written in as literals,
//             rows to /dev/null;
// and judges the program's median (under 1 s, and at most 1.5 times the
// client's best run).  It also checks that the year's count equals the
// outages the register selection shows for that year.  The last line says
// "all targets met" or lists the cases that missed.
//
// stats_bench [--outages N] [--repeat N] [--sqlite FILE] [--admin PATH]
//   --sqlite FILE measures an existing SQLite register instead of building one.

#include "bench_databases.h"
#include "bench_measure.h"
#include "editing/interval_rules.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/sql_date_text.h"
#include "platform/sql/sql_dialect.h"
#include "statistics/page_columns.h"
#include "statistics/statistics_query.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Options {
    int outages = 1000000;
    int repeat = 3;
    QString sqliteFile;  // an existing register to measure instead of building one
    QString admin = QStringLiteral(OUTAGE_ADMIN_TOOL);
};

struct Case {
    QString name;
    QString connectId;
    QString user;
    bool postgres = false;
};

// Targets.
constexpr double kMaxProgramMs = 1000;
constexpr double kMaxProgramOverClient = 1.5;

QStringList missed;

void fail(const QString& message)
{
    std::fprintf(stderr, "stats_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void runAdmin(const Options& options, const Case& c, const QStringList& arguments)
{
    QProcess admin;
    QStringList all = arguments;
    if (!c.user.isEmpty()) all << QStringLiteral("--user") << c.user;
    admin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    admin.start(options.admin, all);
    if (!admin.waitForFinished(-1) || admin.exitCode() != 0)
        fail(QStringLiteral("outage-admin %1 failed").arg(arguments.join(QLatin1Char(' '))));
    std::printf("  %s", admin.readAllStandardOutput().constData());
}

// What the register pages would show for the year, all six together: their
// own statement, counted by the server.
qint64 registerCount(DbSession& session, int year)
{
    const SelectionInterval interval = YearInterval(year);
    DbStatement count(&session);
    count.setSql(QStringLiteral("SELECT COUNT(*) CNT FROM KESTRUNS WHERE DEL_PROP = 0 AND SPECIES BETWEEN 0 AND 5 "
                                "AND DATE_TIME_OFF >= TO_DATE('%1 06:00','DD-MM-YYYY hh24:mi') "
                                "AND DATE_TIME_OFF <= TO_DATE('%2 05:59','DD-MM-YYYY hh24:mi')")
                     .arg(day_date::formatLong(interval.start), day_date::formatLong(interval.end)));
    count.open();
    return count.fieldAsInteger(QStringLiteral("CNT"));
}

// The grouped statement of the request in the server's dialect, its bind
// variables written in as the literals the program binds: what the client
// runs.
QString clientStatement(const StatisticsRequest& request, bool postgres)
{
    const sql_dialect::Translation translation = sql_dialect::translate(
        StatisticsStatementLines(request, postgres ? DbServerKind::Postgres : DbServerKind::Sqlite)
            .join(QStringLiteral("\r\n")),
        postgres ? sql_dialect::Target::Postgres : sql_dialect::Target::Sqlite);
    auto literal = [&](const QString& name) {
        if (name == QLatin1String("SPECIES")) return QString::number(request.species);
        const DayDate moment = name == QLatin1String("FIRST_MOMENT") ? IntervalFirstMoment(request.intervalStart)
                                                                     : IntervalLastMoment(request.intervalEnd);
        return (postgres ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + sql_date_text::fromDayDate(moment) +
               QLatin1Char('\'');
    };
    QString text = translation.text;
    // Highest numbers first, so that ?1 is not read as the start of ?12.
    for (qsizetype i = translation.bindNames.size(); i > 0; --i)
        text.replace((postgres ? QStringLiteral("$") : QStringLiteral("?")) + QString::number(i),
                     literal(translation.bindNames[i - 1]));
    return text;
}

// Wall time of the client running the statement, rows to /dev/null.
double clientRunMs(const Case& c, const QString& statement)
{
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    const auto [program, arguments] = bench::clientCommand(c.postgres, c.user, c.connectId, statement);
    QElapsedTimer clock;
    clock.start();
    client.start(program, arguments);
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        fail(QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(client.readAllStandardError())));
    return clock.nsecsElapsed() / 1e6;
}

bool runCase(const Options& options, const Case& c)
{
    std::printf("\n== %s ==\n", qPrintable(c.name));
    const bool existing = c.connectId == options.sqliteFile;
    if (existing) {
        std::printf("  register %s as it is\n", qPrintable(c.connectId));
    } else {
        QElapsedTimer build;
        build.start();
        runAdmin(options, c, {QStringLiteral("init"), c.connectId});
        runAdmin(options, c,
                 {QStringLiteral("demo"), c.connectId, QStringLiteral("--outages"), QString::number(options.outages)});
        std::printf("  register of %d outages built in %.1f s\n", options.outages, build.elapsed() / 1000.0);
        std::printf("  written to disk in %.1f s before timing\n",
                    bench::settleFreshRegister(c.postgres ? c.connectId : QString(), c.user));
    }

    DbSession session;
    session.setLogon(c.connectId, c.user.isEmpty() ? QStringLiteral("USER_OIK") : c.user,
                     qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
    session.logOn();
    const int year = QDate::currentDate().year() - 1;
    bool ok = true;
    double worst = 0;
    for (int species : {kAllSpecies, 0}) {
        for (StatisticsBreakdown b :
             {StatisticsBreakdown::Group, StatisticsBreakdown::Res, StatisticsBreakdown::Month,
              StatisticsBreakdown::Cause, StatisticsBreakdown::Element, StatisticsBreakdown::Protection}) {
            // Protections are read only on the pages that show them.
            if (b == StatisticsBreakdown::Protection && species != kAllSpecies && !HasProtectionColumn(species))
                continue;
            StatisticsRequest request;
            request.intervalStart = YearInterval(year).start;
            request.intervalEnd = YearInterval(year).end;
            request.species = species;
            request.breakdown = b;
            const QString statement = clientStatement(request, c.postgres);
            ReadStatistics(session, request);  // warm the caches once
            clientRunMs(c, statement);
            std::vector<double> times, cpuTimes, clientTimes;
            StatisticsResult result;
            for (int i = 0; i < options.repeat; ++i) {
                clientTimes.push_back(clientRunMs(c, statement));
                QElapsedTimer clock;
                clock.start();
                const double cpuStart = bench::cpuMs();
                result = ReadStatistics(session, request);
                times.push_back(clock.nsecsElapsed() / 1e6);
                cpuTimes.push_back(bench::cpuMs() - cpuStart);
            }
            // The program's median against the client's best run: neither a
            // slow moment of the machine makes the client look slower nor a
            // lucky one the program faster.
            const double ms = bench::median(times);
            const double clientMs = *std::min_element(clientTimes.begin(), clientTimes.end());
            worst = std::max(worst, ms);
            const QString where = QStringLiteral("%1 %2, page %3 by %4")
                                      .arg(c.name)
                                      .arg(year)
                                      .arg(species == kAllSpecies ? QStringLiteral("all") : QString::number(species))
                                      .arg(BreakdownWord(b));
            const bool met = ms < kMaxProgramMs && ms <= kMaxProgramOverClient * clientMs;
            std::printf(
                "  %s: program %.0f ms (cpu %.0f ms), client %.0f ms, program/client %.2f  [%s]\n"
                "      %lld outages in %lld rows, %lld with reversed times\n",
                qPrintable(where), ms, bench::median(cpuTimes), clientMs, ms / clientMs, met ? "met" : "MISSED",
                static_cast<long long>(result.total.outages), static_cast<long long>(result.rows.size()),
                static_cast<long long>(result.reversed.size()));
            if (!met)
                missed << QStringLiteral("%1: program %2 ms, client %3 ms, program/client %4 (targets < %5 ms, <= %6)")
                              .arg(where)
                              .arg(ms, 0, 'f', 0)
                              .arg(clientMs, 0, 'f', 0)
                              .arg(ms / clientMs, 0, 'f', 2)
                              .arg(kMaxProgramMs, 0, 'f', 0)
                              .arg(kMaxProgramOverClient, 0, 'f', 1);
            if (species == kAllSpecies && b != StatisticsBreakdown::Protection) {
                const qint64 shown = registerCount(session, year);
                if (result.total.outages + result.reversed.size() != shown) {
                    std::printf("  MISMATCH: the register shows %lld outages\n", static_cast<long long>(shown));
                    missed << QStringLiteral("%1: the register shows %2 outages").arg(where).arg(shown);
                    ok = false;
                }
            }
        }
    }
    std::printf("  RESULT %s: slowest statistics of %d over %d outages %.0f ms (target < %.0f)\n", qPrintable(c.name),
                year, options.outages, worst, kMaxProgramMs);
    session.logOff();
    return ok && worst < kMaxProgramMs;
}

Options parseOptions(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = true;
        if (arg == QLatin1String("--outages"))
            options.outages = value.toInt(&ok);
        else if (arg == QLatin1String("--repeat"))
            options.repeat = value.toInt(&ok);
        else if (arg == QLatin1String("--admin"))
            options.admin = value;
        else if (arg == QLatin1String("--sqlite"))
            options.sqliteFile = value;
        else
            fail(QStringLiteral("unknown argument %1 (--outages N, --repeat N, --sqlite FILE, --admin PATH)").arg(arg));
        if (!ok || value.isEmpty()) fail(QStringLiteral("%1 needs a value").arg(arg));
        ++i;
    }
    if (options.outages < 1 || options.repeat < 1) fail(QStringLiteral("values must be positive"));
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app.arguments());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bool ok = true;
    QTemporaryDir work;
    const QString sqlite =
        options.sqliteFile.isEmpty() ? work.filePath(QStringLiteral("stats.db")) : options.sqliteFile;
    ok &= runCase(options, {QStringLiteral("SQLite"), sqlite, {}, false});

    const QString cluster = qEnvironmentVariable("OUTAGE_PG_MAIN").trimmed();
    if (cluster.isEmpty()) {
        std::printf("\n== PostgreSQL ==\n  skipped: OUTAGE_PG_MAIN is not set (run_stats_bench.sh starts a cluster)\n");
    } else {
        const QString user = qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres"));
        const QString name = QStringLiteral("bench_stats_%1").arg(QCoreApplication::applicationPid());
        QString id = cluster;
        id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
        id = id.simplified() + QStringLiteral(" dbname=") + name;
        ok &= runCase(options, {QStringLiteral("PostgreSQL"), id, user, true});
        bench::dropPostgresDatabase(cluster, user, name);
    }
    if (cluster.isEmpty()) missed << QStringLiteral("PostgreSQL was not measured");
    ok = ok && missed.isEmpty();
    std::printf("\n%s\n", ok ? "all targets met"
                             : qPrintable(QStringLiteral("targets missed:\n  ") + missed.join(QStringLiteral("\n  "))));
    return ok ? 0 : 1;
}
