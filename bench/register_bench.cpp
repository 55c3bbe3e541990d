// The register selection at real size: a register of 200,000 outages (made by
// the admin tool's demo generator) and an interval that brings back about
// 50,000 rows of one species.  On SQLite and on PostgreSQL (OUTAGE_PG_MAIN,
// user OUTAGE_PG_USER) it times, in one run:
//   raw  - the selection statement run through the database pack alone, every
//          column of every row fetched into strings;
//   full - SelectRegister filling and showing the page's grid offscreen;
// and prints both, their ratio (target: full within 2 x raw) and the peak
// resident memory of the program (target: under 300 MB).
//
// register_bench [--outages N] [--rows N] [--repeat N] [--admin PATH]

#include "db/oracle_base.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/selection_statement.h"

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Options {
    int outages = 200000;
    int rows = 50000;
    int repeat = 3;
    QString admin = QStringLiteral(OUTAGE_ADMIN_TOOL);
};

struct Case {
    QString name;
    QString connectId;
    QString user;
};

// CPU time of this process (user + system), in ms: less disturbed than the
// wall clock by other work on the machine (the PostgreSQL server's share of
// a fetch is not in it).
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void fail(const QString& message)
{
    std::fprintf(stderr, "register_bench: %s\n", qPrintable(message));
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

// The species with the most outages and an interval holding about `rows`
// of them: the last `rows` switch-offs up to the newest.
SelectionInputs chooseSelection(DbSession& session, int rows)
{
    DbStatement counts(&session);
    counts.setSql(QStringLiteral("SELECT SPECIES, COUNT(*) CNT FROM KESTRUNS WHERE DEL_PROP = 0 GROUP BY SPECIES"));
    counts.open();
    int species = 0;
    qint64 best = -1;
    for (; !counts.eof(); counts.next()) {
        if (counts.fieldAsInteger(QStringLiteral("CNT")) > best) {
            best = counts.fieldAsInteger(QStringLiteral("CNT"));
            species = static_cast<int>(counts.fieldAsInteger(QStringLiteral("SPECIES")));
        }
    }
    DbStatement times(&session);
    times.setSql(QStringLiteral("SELECT DATE_TIME_OFF FROM KESTRUNS WHERE DEL_PROP = 0 AND SPECIES = %1 "
                                "ORDER BY DATE_TIME_OFF")
                     .arg(species));
    times.open();
    std::vector<DayDate> offs;
    for (; !times.eof(); times.next()) offs.push_back(times.fieldAsDate(0));
    if (offs.empty()) fail(QStringLiteral("the demo register is empty"));
    const size_t first = offs.size() > size_t(rows) ? offs.size() - size_t(rows) : 0;

    SelectionInputs inputs;
    inputs.species = species;
    inputs.mode = SelectionMode::InInterval;
    // The register's day runs from 06:00: start on the day of the first
    // wanted switch-off, end the day after the newest.
    inputs.intervalStart = day_date::datePart(offs[first] - 0.25);
    inputs.intervalEnd = day_date::datePart(offs.back()) + 1;
    inputs.intervalCaption =
        day_date::formatShort(inputs.intervalStart) + QStringLiteral(" - ") + day_date::formatShort(inputs.intervalEnd);
    return inputs;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

Timing rawFetch(DbSession& session, const SelectionInputs& inputs, qint64& rowCount)
{
    const double cpuStart = cpuMs();
    QElapsedTimer clock;
    clock.start();
    DbStatement query(&session);
    for (const QString& line :
         SelectionStatementLines(inputs.species, inputs.intervalStart, inputs.intervalEnd, inputs.mode))
        query.addLine(line);
    query.open();
    std::vector<std::vector<QString>> rows;
    const int columns = query.fieldCount();
    for (; !query.eof(); query.next()) {
        std::vector<QString> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row[size_t(c)] = query.fieldAsText(c);
        rows.push_back(std::move(row));
    }
    query.close();
    rowCount = static_cast<qint64>(rows.size());
    return {clock.nsecsElapsed() / 1e6, cpuMs() - cpuStart};
}

Timing fullSelect(RegisterPages& pages, TFOracleBase& base, const SelectionInputs& inputs, int& rowCount)
{
    pages.setCurrentIndex(inputs.species);
    pages.setCurrentGrid(inputs.species);
    QApplication::processEvents();
    const double cpuStart = cpuMs();
    QElapsedTimer clock;
    clock.start();
    pages.SavedRow = 0;
    pages.SavedTopRow = 0;
    pages.SelectRegister(inputs, &base);
    // Show it: lay out and paint the visible rows (rows grow as they are drawn).
    StringGrid* grid = pages.CurrentGrid();
    grid->viewport()->repaint();
    QApplication::processEvents();
    grid->viewport()->repaint();
    const Timing timing{clock.nsecsElapsed() / 1e6, cpuMs() - cpuStart};
    rowCount = grid->rowCount() - 1;
    return timing;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool runCase(const Options& options, const Case& c)
{
    std::printf("\n== %s ==\n", qPrintable(c.name));
    QElapsedTimer build;
    build.start();
    runAdmin(options, c, {QStringLiteral("init"), c.connectId});
    runAdmin(options, c,
             {QStringLiteral("demo"), c.connectId, QStringLiteral("--outages"), QString::number(options.outages)});
    std::printf("  register of %d outages built in %.1f s\n", options.outages, build.elapsed() / 1000.0);

    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write sdku.ini"));
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\n")
                  .arg(c.connectId, c.user.isEmpty() ? QStringLiteral("USER_OIK") : c.user)
                  .toUtf8());
    ini.close();
    TFOracleBase base(folder.path());
    if (!base.ADatabase.isLoggedOn()) fail(QStringLiteral("the database module could not log on"));

    const SelectionInputs inputs = chooseSelection(base.ADatabase, options.rows);
    std::printf("  selection: species %d, interval %s\n", inputs.species, qPrintable(inputs.intervalCaption));

    qint64 rawRows = 0;
    rawFetch(base.ADatabase, inputs, rawRows);  // warm the caches once
    std::vector<double> raw, full, rawCpu, fullCpu;
    int fullRows = 0;
    RegisterPages pages;
    pages.resize(1280, 800);
    pages.show();
    for (int i = 0; i < options.repeat; ++i) {
        const Timing r = rawFetch(base.ADatabase, inputs, rawRows);
        const Timing f = fullSelect(pages, base, inputs, fullRows);
        raw.push_back(r.wallMs);
        full.push_back(f.wallMs);
        rawCpu.push_back(r.cpuMs);
        fullCpu.push_back(f.cpuMs);
        std::printf("  run %d: raw %.0f ms (cpu %.0f), full %.0f ms (cpu %.0f), peak RSS %ld MB\n", i + 1, r.wallMs,
                    r.cpuMs, f.wallMs, f.cpuMs, peakRssMb());
    }
    const double rawMs = median(raw);
    const double fullMs = median(full);
    const double ratio = fullMs / rawMs;
    std::printf("  rows: raw %lld, grid %d; medians of the client's cpu time: raw %.0f ms, full %.0f ms\n",
                static_cast<long long>(rawRows), fullRows, median(rawCpu), median(fullCpu));
    std::printf(
        "  RESULT %s: raw fetch %.0f ms, full SelectRegister %.0f ms, ratio %.2f (target <= 2.00), "
        "peak RSS %ld MB (target < 300)\n",
        qPrintable(c.name), rawMs, fullMs, ratio, peakRssMb());
    return ratio <= 2.0 && peakRssMb() < 300;
}

void dropPostgresDatabase(const QString& clusterId, const QString& user, const QString& name)
{
    try {
        DbSession admin;
        admin.setLogon(clusterId, user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
        admin.logOn();
        DbStatement drop(&admin);
        drop.setSql(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        drop.execute();
        admin.logOff();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "register_bench: could not drop %s: %s\n", qPrintable(name), error.what());
    }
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
        else if (arg == QLatin1String("--rows"))
            options.rows = value.toInt(&ok);
        else if (arg == QLatin1String("--repeat"))
            options.repeat = value.toInt(&ok);
        else if (arg == QLatin1String("--admin"))
            options.admin = value;
        else
            fail(QStringLiteral("unknown argument %1 (--outages N, --rows N, --repeat N, --admin PATH)").arg(arg));
        if (!ok || value.isEmpty()) fail(QStringLiteral("%1 needs a value").arg(arg));
        ++i;
    }
    if (options.outages < 1 || options.rows < 1 || options.repeat < 1) fail(QStringLiteral("values must be positive"));
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseOptions(app.arguments());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bool ok = true;
    QTemporaryDir work;
    ok &= runCase(options, {QStringLiteral("SQLite"), work.filePath(QStringLiteral("bench.db")), {}});

    const QString cluster = qEnvironmentVariable("OUTAGE_PG_MAIN").trimmed();
    if (cluster.isEmpty()) {
        std::printf("\n== PostgreSQL ==\n  skipped: OUTAGE_PG_MAIN is not set (run_bench.sh starts a cluster)\n");
    } else {
        const QString user = qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres"));
        const QString name = QStringLiteral("bench_register_%1").arg(QCoreApplication::applicationPid());
        QString id = cluster;
        id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
        id = id.simplified() + QStringLiteral(" dbname=") + name;
        ok &= runCase(options, {QStringLiteral("PostgreSQL"), id, user});
        dropPostgresDatabase(cluster, user, name);
    }
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
