/*
 * Runs one drill workstation: it reads folder, tag, time limit, count and pause from its
 * arguments, opens the program's database module on that folder, then saves outages until the
 * count or the time limit runs out. Each pass first times the auto-connect tick and the warning
 * read as the window's thread would feel them, then saves one outage and prints the outcome line
 * the drill parses.
 */
#include "drill_worker.h"

#include "db/oracle_base.h"
#include "editing/save_outage.h"
#include "platform/day_date.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {

// Flushing after each line lets the drill read every report at once, even from a worker it kills
// afterwards.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int runDrillWorker(const QStringList& arguments)
{
    if (arguments.size() < 5) {
        std::fputs("usage: outage-drill worker FOLDER TAG SECONDS COUNT PAUSE_MS\n", stderr);
        return 2;
    }
    const QString folder = arguments[0], tag = arguments[1];
    // Seconds may be fractional: "1.5" gives 1500 ms.
    const qint64 limitMs = static_cast<qint64>(arguments[2].toDouble() * 1000);
    const int count = arguments[3].toInt();
    const int pauseMs = arguments[4].toInt();

    TFOracleBase base(folder);
    base.ShowDbErrors = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastCheck = 0;
    // Starting at -1 makes the first pass report a UIBLOCK line even when it took 0 ms.
    qint64 longestUiBlockMs = -1;
    QString lastWarning;
    for (int i = 0; i < count && clock.elapsed() < limitMs; ++i) {
        QCoreApplication::processEvents();
        // What the window's thread does for the server checks: the tick, and
        // the warning line it formats.  Whatever of it waits for a server
        // would freeze the window.
        QElapsedTimer uiBlock;
        uiBlock.start();
        // The tick runs at most once per 250 ms, as the window's timer would, while the warning is
        // read on every pass.
        if (clock.elapsed() - lastCheck >= 250) {
            base.TimerAutoConnectTimer();
            lastCheck = clock.elapsed();
        }
        const QString warning = base.ServerWarning();
        const qint64 blockedMs = uiBlock.elapsed();
        if (blockedMs > longestUiBlockMs) {
            longestUiBlockMs = blockedMs;
            say(QStringLiteral("UIBLOCK %1").arg(blockedMs));
        }
        if (warning != lastWarning) {
            // Only the warning's first line is reported, and an empty warning is reported as "-".
            say(QStringLiteral("WARN ") + (warning.isEmpty() ? QStringLiteral("-") : warning.section('\n', 0, 0)));
            lastWarning = warning;
        }

        const QString name = QStringLiteral("%1-%2").arg(tag).arg(i);
        Undersupply record;
        record.Species = 1;
        // The day cycles through 1 to 28, so every date is valid: i = 30 gives 3 January.
        record.DateOff = day_date::fromParts(2026, 1, 1 + i % 28);
        // The reason carries the tag and index, so the drill can find each acknowledged outage on
        // the server.
        record.ReasonText = name + QLatin1Char('#');
        QElapsedTimer wait;
        wait.start();
        const SaveOutageResult result = SaveOutage(0, record, tag, &base);
        const qint64 ms = wait.elapsed();
        if (result.saved()) {
            say(QStringLiteral("ACK %1 %2").arg(name).arg(ms));
            if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
        } else {
            say(QStringLiteral("FAIL %1 %2 %3").arg(name).arg(ms).arg(static_cast<int>(result.status)));
            // After a refused save the worker waits 200 ms instead of the usual pause.
            QThread::msleep(200);
        }
    }
    say(QStringLiteral("DONE"));
    return 0;
}
