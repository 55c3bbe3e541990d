/*
 * Runs the benchmark's probes in a process of their own, chosen by args[1] through RunBenchProbe.
 * The memory probe writes a temporary sdku.ini and logs on through TFOracleBase. It then shows
 * RegisterPages and reads one selection twice, printing resident memory before and after each
 * read. The startup probe arms a one-minute watchdog and a zero-delay timer, then runs the whole
 * application. The timer reports once a visible TMainForm is found.
 */
#include "bench_probes.h"

#include "app/forms/application_startup.h"
#include "app/forms/main_form.h"
#include "bench_measure.h"
#include "db/oracle_base.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_pages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

int memoryProbe(const QStringList& args)
{
    // args[0] is the program and args[1] the probe name; the five values after them are needed, so
    // fewer than 7 exits with 2.
    if (args.size() < 7) return 2;
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("sdku.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return 2;
    ini.write(
        QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n").arg(args[2], args[3]).toUtf8());
    ini.close();
    // The base reads the sdku.ini just written in the temporary folder; a failed logon exits with
    // 2.
    TFOracleBase base(folder.path());
    if (!base.ADatabase.isLoggedOn()) return 2;

    SelectionInputs inputs;
    inputs.species = args[4].toInt();
    inputs.mode = SelectionMode::InInterval;
    inputs.intervalStart = args[5].toDouble();
    inputs.intervalEnd = args[6].toDouble();

    RegisterPages pages;
    pages.resize(1280, 800);
    pages.show();
    pages.setCurrentIndex(inputs.species);
    pages.setCurrentGrid(inputs.species);
    // The window is laid out and painted before the first reading, so "empty" already includes the
    // shown window with no rows.
    QApplication::processEvents();
    const long empty = bench::currentRssKb();
    long after[2] = {0, 0};
    // Each pass resets the saved row positions, so both reads of the selection start alike. The
    // second figure shows what reading the same page again adds.
    for (long& rss : after) {
        pages.SavedRow = 0;
        pages.SavedTopRow = 0;
        pages.SelectRegister(inputs, &base);
        pages.CurrentGrid()->viewport()->repaint();
        QApplication::processEvents();
        rss = bench::currentRssKb();
    }
    std::printf("MEMORY %ld %ld %ld %ld %d\n", empty, after[0], after[1], bench::peakRssKb(),
                pages.CurrentGrid()->rowCount() - 1);
    return 0;
}

int startupProbe(QApplication& app)
{
    QElapsedTimer clock;
    clock.start();
    // A start-up that hangs (a dialog waiting for an answer) ends the probe.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "startup probe: the main window did not come up\n");
        std::_Exit(3);
    });
    watchdog.start(60000);
    // The first turn of the main event loop: the window is up and takes events.
    QTimer::singleShot(0, &app, [&clock] {
        // Looks among the top-level widgets for a visible TMainForm. repaint() paints
        // synchronously, so the time includes the first paint.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TMainForm*>(widget);
            if (form == nullptr || !form->isVisible()) continue;
            form->repaint();
            // Nanoseconds to milliseconds, e.g. 1234567890 ns prints "STARTUP 1234.6".
            std::printf("STARTUP %.1f\n", clock.nsecsElapsed() / 1e6);
            // Flushed before the form closes and the program shuts down, so the line is out
            // already.
            std::fflush(stdout);
            form->close();
            return;
        }
        std::fprintf(stderr, "startup probe: no main window\n");
        std::_Exit(3);
    });
    MainFormEnvironment environment;
    // The command line logs on as bench/bench with the sdku.ini of the current folder.
    environment.commandLine = QStringList{QStringLiteral("bench/bench@bench")};
    environment.programExeName = QStringLiteral("OUTAGE-REGISTER");
    return RunApplication(app, std::move(environment));
}

}  // namespace

int RunBenchProbe(QApplication& app, const QStringList& args)
{
    // Without a probe name the answer is -1, like an unknown name.
    if (args.size() < 2) return -1;
    if (args[1] == QLatin1String("--probe-memory")) return memoryProbe(args);
    if (args[1] == QLatin1String("--probe-startup")) return startupProbe(app);
    return -1;
}
