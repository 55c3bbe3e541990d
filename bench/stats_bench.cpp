// The outage statistics at real size: a register of 1,000,000 outages (made by
// the admin tool's demo generator, spread over five years) and the statistics
// of the last whole year, every breakdown, all pages and the largest page.  On
// SQLite and on PostgreSQL (OUTAGE_PG_MAIN, user OUTAGE_PG_USER) it prints the
// median wall time of each (target: under 1 s) and checks that the year's
// count equals the outages the register selection shows for that year.
//
// stats_bench [--outages N] [--repeat N] [--sqlite FILE] [--admin PATH]
//   --sqlite FILE measures an existing SQLite register instead of building one.

#include "bench_databases.h"
#include "editing/interval_rules.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "statistics/page_columns.h"
#include "statistics/statistics_query.h"

#include <sys/resource.h>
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
};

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

// CPU time of this process (user + system), in ms: on SQLite all the work is
// the program's own, and it is less disturbed than the wall clock by other
// work on the machine.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
            ReadStatistics(session, request);  // warm the caches once
            std::vector<double> times, cpuTimes;
            StatisticsResult result;
            for (int i = 0; i < options.repeat; ++i) {
                QElapsedTimer clock;
                clock.start();
                const double cpuStart = cpuMs();
                result = ReadStatistics(session, request);
                times.push_back(clock.nsecsElapsed() / 1e6);
                cpuTimes.push_back(cpuMs() - cpuStart);
            }
            const double ms = median(times);
            worst = std::max(worst, ms);
            std::printf(
                "  %d, page %-3s by %-6s: %6.0f ms (client cpu %4.0f ms), %lld outages in %lld rows, %lld "
                "with reversed times\n",
                year, species == kAllSpecies ? "all" : qPrintable(QString::number(species)),
                qPrintable(BreakdownWord(b)), ms, median(cpuTimes), static_cast<long long>(result.total.outages),
                static_cast<long long>(result.rows.size()), static_cast<long long>(result.reversed.size()));
            if (species == kAllSpecies && b != StatisticsBreakdown::Protection) {
                const qint64 shown = registerCount(session, year);
                if (result.total.outages + result.reversed.size() != shown) {
                    std::printf("  MISMATCH: the register shows %lld outages\n", static_cast<long long>(shown));
                    ok = false;
                }
            }
        }
    }
    std::printf("  RESULT %s: slowest statistics of %d over %d outages %.0f ms (target < 1000)\n", qPrintable(c.name),
                year, options.outages, worst);
    session.logOff();
    return ok && worst < 1000;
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
    ok &= runCase(options, {QStringLiteral("SQLite"), sqlite, {}});

    const QString cluster = qEnvironmentVariable("OUTAGE_PG_MAIN").trimmed();
    if (cluster.isEmpty()) {
        std::printf("\n== PostgreSQL ==\n  skipped: OUTAGE_PG_MAIN is not set (run_stats_bench.sh starts a cluster)\n");
    } else {
        const QString user = qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres"));
        const QString name = QStringLiteral("bench_stats_%1").arg(QCoreApplication::applicationPid());
        QString id = cluster;
        id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
        id = id.simplified() + QStringLiteral(" dbname=") + name;
        ok &= runCase(options, {QStringLiteral("PostgreSQL"), id, user});
        bench::dropPostgresDatabase(cluster, user, name);
    }
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
