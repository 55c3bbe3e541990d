// The register selection at real size, against the database's own limit.
//
// For each register size (by default 200,000 outages with a page of about
// 50,000 rows, and 1,000,000 outages with a page of about 250,000 rows; made
// by the admin tool's demo generator) and on SQLite and PostgreSQL
// (OUTAGE_PG_MAIN, user OUTAGE_PG_USER) it times, in one run on one database:
//   client - the database's own command-line client (sqlite3, psql) running
//            the page's selection statement with its rows sent to /dev/null;
//   raw    - the same statement through the database pack alone, every column
//            of every row fetched into strings;
//   full   - SelectRegister filling and showing the page's grid offscreen;
// the full read's median is judged against the client's best run;
// and, in processes of their own, the memory of the register window before
// and after reading the page twice, and the program's start-up to a usable
// main window.  On the larger register a page of about 50,000 rows is read
// beside the large one, run for run, for the linear growth of the time per
// row.  Every figure is printed with its target; the last line says
// "all targets met" or which were missed.
//
// With --versions N every outage is changed N - 1 times after the register is
// built (one UPDATE of the whole table each time, recorded by the history's
// triggers), so that the page is read beside a history of N versions per
// outage.
//
// register_bench [--sizes OUTAGES:ROWS[,OUTAGES:ROWS...]] [--repeat N] [--versions N] [--admin PATH]

#include "bench_databases.h"
#include "bench_measure.h"
#include "bench_probes.h"
#include "db/oracle_base.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/sql_dialect.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"
#include "register/selection_statement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::median;

struct Size {
    int outages = 0;
    int rows = 0;
};

struct Options {
    std::vector<Size> sizes = {{200000, 50000}, {1000000, 250000}};
    int repeat = 5;
    int versions = 1;  // history versions per outage
    QString admin = QStringLiteral(OUTAGE_ADMIN_TOOL);
};

struct Case {
    QString name;
    QString connectId;
    QString user;
    bool postgres = false;
};

// Targets.
constexpr double kMaxFullOverClient = 1.5;
constexpr long kMaxPeakKbSmallPage = 100 * 1024;
constexpr long kMaxGrowthKbOnReread = 1024;
constexpr double kMaxBytesPerRowLargePage = 1024;
constexpr double kMaxPerRowGrowth = 1.25;  // per-row cost at the large size over the small one
constexpr int kLinearBaseRows = 50000;     // the small page of the linear-growth check
constexpr double kMaxStartupMs = 500;
constexpr double kMaxDemoSecondsMillion = 60;

struct Verdict {
    QString figure;
    bool met;
};
std::vector<Verdict> verdicts;

void judge(const QString& figure, bool met)
{
    verdicts.push_back({figure, met});
    std::printf("  %s  [%s]\n", qPrintable(figure), met ? "met" : "MISSED");
}

void fail(const QString& message)
{
    std::fprintf(stderr, "register_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void runAdmin(const Options& options, const Case& c, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess admin;
    QStringList all = arguments;
    if (!c.user.isEmpty()) all << QStringLiteral("--user") << c.user;
    admin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    admin.start(options.admin, all);
    if (!input.isEmpty()) admin.write(input);
    admin.closeWriteChannel();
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
    long faults = 0;  // minor page faults
};

QString selectionText(const SelectionInputs& inputs)
{
    return SelectionStatementLines(inputs.species, inputs.intervalStart, inputs.intervalEnd, inputs.mode)
        .join(QStringLiteral("\r\n"));
}

// The command-line client of the database running the statement in its own
// dialect, rows to /dev/null.  The CPU time is the client's.
Timing clientFetch(const Case& c, const QString& translatedSql)
{
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setProcessChannelMode(QProcess::SeparateChannels);
    const auto [program, arguments] = bench::clientCommand(c.postgres, c.user, c.connectId, translatedSql);
    const double cpuStart = bench::cpuMs(RUSAGE_CHILDREN);
    const long faultsStart = bench::minorFaults(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    client.start(program, arguments);
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        fail(QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(client.readAllStandardError())));
    return {clock.nsecsElapsed() / 1e6, bench::cpuMs(RUSAGE_CHILDREN) - cpuStart,
            bench::minorFaults(RUSAGE_CHILDREN) - faultsStart};
}

Timing rawFetch(DbSession& session, const SelectionInputs& inputs, qint64& rowCount)
{
    const double cpuStart = bench::cpuMs();
    const long faultsStart = bench::minorFaults();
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
    return {clock.nsecsElapsed() / 1e6, bench::cpuMs() - cpuStart, bench::minorFaults() - faultsStart};
}

Timing fullSelect(RegisterPages& pages, TFOracleBase& base, const SelectionInputs& inputs, int& rowCount)
{
    pages.setCurrentIndex(inputs.species);
    pages.setCurrentGrid(inputs.species);
    QApplication::processEvents();
    const double cpuStart = bench::cpuMs();
    const long faultsStart = bench::minorFaults();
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
    const Timing timing{clock.nsecsElapsed() / 1e6, bench::cpuMs() - cpuStart, bench::minorFaults() - faultsStart};
    rowCount = grid->rowCount() - 1;
    return timing;
}

QByteArray runSelf(const QStringList& arguments, const QString& folder, const char* tag)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!folder.isEmpty()) probe.setWorkingDirectory(folder);
    probe.start(QCoreApplication::applicationFilePath(), arguments);
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0)
        fail(QStringLiteral("the %1 probe failed").arg(QLatin1String(tag)));
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
        if (line.startsWith(tag)) return line.mid(int(qstrlen(tag))).trimmed();
    fail(QStringLiteral("the %1 probe printed nothing").arg(QLatin1String(tag)));
    return {};
}

struct Memory {
    long emptyKb = 0, firstKb = 0, secondKb = 0, peakKb = 0;
    int rows = 0;
    double bytesPerRow() const { return rows > 0 ? (firstKb - emptyKb) * 1024.0 / rows : 0; }
};

Memory memoryProbe(const Case& c, const SelectionInputs& inputs)
{
    const QList<QByteArray> f =
        runSelf({QStringLiteral("--probe-memory"), c.connectId, c.user.isEmpty() ? QStringLiteral("USER_OIK") : c.user,
                 QString::number(inputs.species), QString::number(inputs.intervalStart, 'g', 17),
                 QString::number(inputs.intervalEnd, 'g', 17)},
                {}, "MEMORY")
            .split(' ');
    if (f.size() < 5) fail(QStringLiteral("the memory probe printed too little"));
    return {f[0].toLong(), f[1].toLong(), f[2].toLong(), f[3].toLong(), f[4].toInt()};
}

double startupProbe(const Options& options, const Case& c, const QString& folder)
{
    std::vector<double> times;
    for (int i = 0; i < options.repeat; ++i)
        times.push_back(runSelf({QStringLiteral("--probe-startup")}, folder, "STARTUP").toDouble());
    return median(times);
}

// Per-size figures kept for the linear-growth comparison.
struct CaseFigures {
    int rows = 0;
    double fullCpuMs = 0;
    double bytesPerRow = 0;
};
std::map<QString, std::vector<CaseFigures>> figuresByDatabase;

void runCase(const Options& options, const Size& size, const Case& c)
{
    std::printf("\n== %s, %d outages, page of about %d rows ==\n", qPrintable(c.name), size.outages, size.rows);
    QElapsedTimer build;
    build.start();
    runAdmin(options, c, {QStringLiteral("init"), c.connectId});
    QElapsedTimer demoClock;
    demoClock.start();
    runAdmin(options, c,
             {QStringLiteral("demo"), c.connectId, QStringLiteral("--outages"), QString::number(size.outages)});
    const double demoSeconds = demoClock.elapsed() / 1000.0;
    runAdmin(
        options, c,
        {QStringLiteral("user"), QStringLiteral("add"), c.connectId, QStringLiteral("--tabnum"), QStringLiteral("1"),
         QStringLiteral("--login"), QStringLiteral("bench"), QStringLiteral("--name"), QStringLiteral("Bench"),
         QStringLiteral("--level"), QStringLiteral("3"), QStringLiteral("--password-stdin")},
        "bench\n");
    std::printf("  register built in %.1f s (demo %.1f s)\n", build.elapsed() / 1000.0, demoSeconds);

    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write sdku.ini"));
    ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                  .arg(c.connectId, c.user.isEmpty() ? QStringLiteral("USER_OIK") : c.user)
                  .toUtf8());
    ini.close();
    TFOracleBase base(folder.path());
    if (!base.ADatabase.isLoggedOn()) fail(QStringLiteral("the database module could not log on"));
    if (options.versions > 1) {
        QElapsedTimer versionsClock;
        versionsClock.start();
        // A session of its own without time limits: a workstation's are not
        // for changing a whole register.
        DbSession maker;
        maker.setTimeouts(DbTimeouts::none());
        maker.setLogon(c.connectId, c.user, qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
        maker.logOn();
        for (int version = 2; version <= options.versions; ++version) {
            // Changes every outage's undersupply and back: each pass is one version.
            DbStatement change(&maker);
            change.setSql(QStringLiteral("UPDATE KESTRUNS SET POWER_NOT_GIVE = POWER_NOT_GIVE %1 1")
                              .arg(version % 2 ? QLatin1Char('-') : QLatin1Char('+')));
            change.execute();
            maker.commit();
        }
        DbStatement count(&maker);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_HISTORY"));
        count.open();
        std::printf("  %d versions per outage: %lld history rows, made in %.1f s\n", options.versions,
                    static_cast<long long>(count.fieldAsInteger(0)), versionsClock.elapsed() / 1000.0);
    }

    std::printf("  written to disk in %.1f s before timing\n",
                bench::settleFreshRegister(c.postgres ? c.connectId : QString(), c.user));

    const SelectionInputs inputs = chooseSelection(base.ADatabase, size.rows);
    std::printf("  selection: species %d, interval %s\n", inputs.species, qPrintable(inputs.intervalCaption));
    const QString clientSql = sql_dialect::translate(selectionText(inputs), c.postgres ? sql_dialect::Target::Postgres
                                                                                       : sql_dialect::Target::Sqlite)
                                  .text;

    // On a register with a page larger than the smallest, a page of the
    // smallest size is read too, run for run beside the large one: the time
    // per row of the two, taken in the same moments, tells whether the time
    // grows linearly even when the machine's speed drifts between sizes.
    const bool alsoSmallPage = size.rows > kLinearBaseRows;
    const SelectionInputs smallInputs = alsoSmallPage ? chooseSelection(base.ADatabase, kLinearBaseRows) : inputs;

    qint64 rawRows = 0;
    clientFetch(c, clientSql);  // warm the caches once
    rawFetch(base.ADatabase, inputs, rawRows);
    std::vector<double> client, raw, full, clientCpu, rawCpu, fullCpu, smallCpuPerRow;
    int fullRows = 0;
    {
        RegisterPages pages;
        pages.resize(1280, 800);
        pages.show();
        // The small page has a window of its own, so that the large page is
        // read again over itself as in the other cases.
        std::unique_ptr<RegisterPages> smallPages;
        if (alsoSmallPage) {
            smallPages = std::make_unique<RegisterPages>();
            smallPages->resize(1280, 800);
            smallPages->show();
        }
        for (int i = 0; i < options.repeat; ++i) {
            const Timing k = clientFetch(c, clientSql);
            const Timing r = rawFetch(base.ADatabase, inputs, rawRows);
            if (alsoSmallPage) {
                int smallRows = 0;
                const Timing small = fullSelect(*smallPages, base, smallInputs, smallRows);
                if (smallRows > 0) smallCpuPerRow.push_back(small.cpuMs / smallRows);
            }
            const Timing f = fullSelect(pages, base, inputs, fullRows);
            client.push_back(k.wallMs);
            raw.push_back(r.wallMs);
            full.push_back(f.wallMs);
            clientCpu.push_back(k.cpuMs);
            rawCpu.push_back(r.cpuMs);
            fullCpu.push_back(f.cpuMs);
            std::printf(
                "  run %d: client %.0f ms (cpu %.0f, %ld faults), raw %.0f ms (cpu %.0f, %ld faults), full %.0f ms "
                "(cpu %.0f, %ld faults)\n",
                i + 1, k.wallMs, k.cpuMs, k.faults, r.wallMs, r.cpuMs, r.faults, f.wallMs, f.cpuMs, f.faults);
        }
    }
    // The program is judged by its median against the client's best run:
    // neither a slow moment of the machine makes the client look slower nor
    // a lucky one the program faster.
    const double clientMs = *std::min_element(client.begin(), client.end()), rawMs = median(raw), fullMs = median(full);
    std::printf("  rows: raw %lld, grid %d\n", static_cast<long long>(rawRows), fullRows);
    std::printf(
        "  client best %.0f ms (median %.0f ms); medians: raw %.0f ms (raw/client %.2f), full %.0f ms "
        "(full/raw %.2f)\n",
        clientMs, median(client), rawMs, rawMs / clientMs, fullMs, fullMs / rawMs);
    std::printf(
        "  medians of cpu time: client %.0f ms, raw %.0f ms, full %.0f ms (the client's server share is "
        "not in its cpu)\n",
        median(clientCpu), median(rawCpu), median(fullCpu));
    const QString where = QStringLiteral("%1 %2/%3").arg(c.name).arg(size.outages).arg(fullRows);
    judge(QStringLiteral("%1: full/client %2 (full median %3 ms, client best %4 ms; target <= %5)")
              .arg(where)
              .arg(fullMs / clientMs, 0, 'f', 2)
              .arg(fullMs, 0, 'f', 0)
              .arg(clientMs, 0, 'f', 0)
              .arg(kMaxFullOverClient, 0, 'f', 1),
          fullMs <= kMaxFullOverClient * clientMs);

    const Memory memory = memoryProbe(c, inputs);
    std::printf("  memory: empty window %ld KB, after the first read %ld KB, after the second %ld KB, peak %ld KB\n",
                memory.emptyKb, memory.firstKb, memory.secondKb, memory.peakKb);
    judge(QStringLiteral("%1: memory growth on reading the page again %2 KB (target <= %3 KB)")
              .arg(where)
              .arg(memory.secondKb - memory.firstKb)
              .arg(kMaxGrowthKbOnReread),
          memory.secondKb - memory.firstKb <= kMaxGrowthKbOnReread);
    if (size.rows <= 50000)
        judge(QStringLiteral("%1: peak resident memory %2 MB (target <= %3 MB)")
                  .arg(where)
                  .arg(memory.peakKb / 1024)
                  .arg(kMaxPeakKbSmallPage / 1024),
              memory.peakKb <= kMaxPeakKbSmallPage);
    if (size.rows >= 250000)
        judge(QStringLiteral("%1: %2 bytes per shown row above the empty window (target <= %3)")
                  .arg(where)
                  .arg(memory.bytesPerRow(), 0, 'f', 0)
                  .arg(kMaxBytesPerRowLargePage, 0, 'f', 0),
              memory.bytesPerRow() <= kMaxBytesPerRowLargePage);
    else
        std::printf("  %.0f bytes per shown row above the empty window\n", memory.bytesPerRow());

    if (size.outages >= 1000000) {
        const double startupMs = startupProbe(options, c, folder.path());
        judge(QStringLiteral("%1: start-up to a usable main window %2 ms (target <= %3 ms)")
                  .arg(where)
                  .arg(startupMs, 0, 'f', 0)
                  .arg(kMaxStartupMs, 0, 'f', 0),
              startupMs <= kMaxStartupMs);
        if (!c.postgres)
            judge(QStringLiteral("%1: outage-admin demo --outages %2 took %3 s (target <= %4 s)")
                      .arg(c.name)
                      .arg(size.outages)
                      .arg(demoSeconds, 0, 'f', 1)
                      .arg(kMaxDemoSecondsMillion, 0, 'f', 0),
                  demoSeconds <= kMaxDemoSecondsMillion);
        else
            std::printf("  outage-admin demo --outages %d took %.1f s\n", size.outages, demoSeconds);
    }
    figuresByDatabase[c.name].push_back({fullRows, median(fullCpu), memory.bytesPerRow()});

    if (alsoSmallPage && !smallCpuPerRow.empty() && fullRows > 0) {
        const double growth = (median(fullCpu) / fullRows) / median(smallCpuPerRow);
        judge(QStringLiteral("%1: full cpu time per row at %2 rows over a page of about %3 rows read beside it: "
                             "%4 (target <= %5)")
                  .arg(where)
                  .arg(fullRows)
                  .arg(kLinearBaseRows)
                  .arg(growth, 0, 'f', 2)
                  .arg(kMaxPerRowGrowth, 0, 'f', 2),
              growth <= kMaxPerRowGrowth);
    }
}

// Memory per row at the largest page against the smallest.  The time per
// row is judged within the large register's own case (see runCase); from one
// register to the other it is shown only, as the two are measured minutes
// apart on a machine whose speed may drift meanwhile.
void judgeLinearGrowth()
{
    for (const auto& [name, figures] : figuresByDatabase) {
        if (figures.size() < 2) continue;
        const CaseFigures& small = figures.front();
        const CaseFigures& large = figures.back();
        if (small.rows <= 0 || large.rows <= small.rows) continue;
        const double time = (large.fullCpuMs / large.rows) / (small.fullCpuMs / small.rows);
        const double memory = large.bytesPerRow / small.bytesPerRow;
        std::printf("\n== %s, %d rows against %d ==\n", qPrintable(name), large.rows, small.rows);
        std::printf("  %s: full cpu time per row, register against register: %.2f\n", qPrintable(name), time);
        judge(QStringLiteral("%1: memory per row grows by %2 (target <= %3)")
                  .arg(name)
                  .arg(memory, 0, 'f', 2)
                  .arg(kMaxPerRowGrowth, 0, 'f', 2),
              memory <= kMaxPerRowGrowth);
    }
}

Options parseOptions(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = !value.isEmpty();
        if (arg == QLatin1String("--sizes")) {
            options.sizes.clear();
            for (const QString& pair : value.split(QLatin1Char(','))) {
                const QStringList parts = pair.split(QLatin1Char(':'));
                bool outagesOk = false, rowsOk = false;
                const Size size{parts.value(0).toInt(&outagesOk), parts.value(1).toInt(&rowsOk)};
                ok = ok && parts.size() == 2 && outagesOk && rowsOk && size.outages > 0 && size.rows > 0;
                options.sizes.push_back(size);
            }
        } else if (arg == QLatin1String("--repeat")) {
            options.repeat = value.toInt(&ok);
            ok = ok && options.repeat > 0;
        } else if (arg == QLatin1String("--versions")) {
            options.versions = value.toInt(&ok);
            ok = ok && options.versions > 0;
        } else if (arg == QLatin1String("--admin")) {
            options.admin = value;
        } else {
            fail(QStringLiteral(
                     "unknown argument %1 (--sizes OUTAGES:ROWS[,...], --repeat N, --versions N, --admin PATH)")
                     .arg(arg));
        }
        if (!ok) fail(QStringLiteral("%1 needs a valid value").arg(arg));
        ++i;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const int probe = RunBenchProbe(app, app.arguments()); probe >= 0) return probe;
    const Options options = parseOptions(app.arguments());

    const QString cluster = qEnvironmentVariable("OUTAGE_PG_MAIN").trimmed();
    const QString pgUser = qEnvironmentVariable("OUTAGE_PG_USER", QStringLiteral("postgres"));
    for (const Size& size : options.sizes) {
        QTemporaryDir work;
        runCase(options, size, {QStringLiteral("SQLite"), work.filePath(QStringLiteral("bench.db")), {}, false});
        if (cluster.isEmpty()) continue;
        const QString name =
            QStringLiteral("bench_register_%1_%2").arg(QCoreApplication::applicationPid()).arg(size.outages);
        QString id = cluster;
        id.remove(QRegularExpression(QStringLiteral("\\bdbname\\s*=\\s*\\S+")));
        id = id.simplified() + QStringLiteral(" dbname=") + name;
        runCase(options, size, {QStringLiteral("PostgreSQL"), id, pgUser, true});
        bench::dropPostgresDatabase(cluster, pgUser, name, {QStringLiteral("bench")});
    }
    if (cluster.isEmpty())
        std::printf("\n== PostgreSQL ==\n  skipped: OUTAGE_PG_MAIN is not set (run_bench.sh starts a cluster)\n");
    judgeLinearGrowth();

    QStringList missed;
    for (const Verdict& v : verdicts)
        if (!v.met) missed << v.figure;
    if (cluster.isEmpty()) missed << QStringLiteral("PostgreSQL was not measured");
    std::printf("\n%s\n", missed.isEmpty() ? "all targets met"
                                           : qPrintable(QStringLiteral("targets missed:\n  ") +
                                                        missed.join(QStringLiteral("\n  "))));
    return missed.isEmpty() ? 0 : 1;
}
