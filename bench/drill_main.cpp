// outage-drill: the fail-over drills of the two-server mode.
//   outage-drill [--short] [--stations N] [--only TEXT] [--break-on-purpose]
//                                     run the drills (those whose name contains
//                                     TEXT) and print the table; --break-on-purpose
//                                     empties the old main's journal in the
//                                     merge-back drill, which must then fail
//   outage-drill worker ...                 one workstation (started by the drills)
// Exit status 1 when any outage acknowledged as saved is missing from the
// server the users work on, stored twice, missing on the other server once
// they mirror again, when a drill could not be set up or another promise of a
// drill is broken (two mains not seen, users left on a server that is not main),
// when a save waited longer than the answer wait (the statement limit plus
// 2 s), when a workstation's user-interface thread spent longer than 200 ms
// in the server checks, or when the clusters did not start where the test suite set them up;
// 77 when no PostgreSQL clusters could be started elsewhere.

#include "drill_scenarios.h"
#include "drill_worker.h"

#include "platform/sql/db_timeouts.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void printTable(const std::vector<DrillTally>& tallies)
{
    std::printf("%-62s %9s %12s %5s %10s %7s %9s %11s  %s\n", "drill", "attempted", "acknowledged", "lost",
                "duplicated", "refused", "wait, ms", "UI block, ms", "notes");
    for (const DrillTally& t : tallies)
        std::printf("%-62s %9d %12d %5d %10d %7d %9lld %11lld  %s\n", qPrintable(t.name), t.attempted, t.acknowledged,
                    t.lost, t.duplicated, t.refused, static_cast<long long>(t.longestWaitMs),
                    static_cast<long long>(t.longestUiBlockMs), qPrintable(t.note.trimmed()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("worker")) return runDrillWorker(arguments.mid(1));

    DrillSettings settings;
    settings.shortRun = arguments.contains(QStringLiteral("--short"));
    const qsizetype stations = arguments.indexOf(QStringLiteral("--stations"));
    if (stations >= 0) settings.stations = std::max(1, arguments.value(stations + 1).toInt());
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only >= 0) settings.only = arguments.value(only + 1);
    settings.breakOnPurpose = arguments.contains(QStringLiteral("--break-on-purpose"));

    const std::vector<DrillTally> tallies = runDrills(settings);
    if (tallies.empty()) {
        // The suite's own run has clusters: there, clusters that do not start are a failure.
        if (qEnvironmentVariableIsSet("OUTAGE_PG_CLUSTER_SCRIPT")) return 1;
        return 77;  // no clusters here: the test suite counts the drills as skipped
    }
    printTable(tallies);
    // A workstation gives a server up after the answer wait; a little more is
    // the processes' own scheduling on a loaded machine.
    const qint64 waitLimitMs = DbTimeouts{}.answerWaitMs() + 500;
    // The window's thread never waits for a server check longer than this.
    constexpr qint64 uiBlockLimitMs = 200;
    int status = 0;
    for (const DrillTally& t : tallies) {
        if (t.lost > 0 || t.duplicated > 0 || t.faults > 0) status = 1;
        if (t.longestWaitMs > waitLimitMs) {
            std::printf("%s: a save waited %lld ms, longer than %lld ms\n", qPrintable(t.name),
                        static_cast<long long>(t.longestWaitMs), static_cast<long long>(waitLimitMs));
            status = 1;
        }
        if (t.longestUiBlockMs > uiBlockLimitMs) {
            std::printf("%s: the user-interface thread was held %lld ms by the server checks, longer than %lld ms\n",
                        qPrintable(t.name), static_cast<long long>(t.longestUiBlockMs),
                        static_cast<long long>(uiBlockLimitMs));
            status = 1;
        }
    }
    return status;
}
