#pragma once
// Measurements that need a process of their own, so that nothing else the
// benchmark did inflates them.  The benchmark starts itself with one of these
// first arguments:
//
//   --probe-memory CONNECT USER SPECIES START END
//       the register window alone, then the page of that selection read
//       twice; prints "MEMORY <empty KB> <first KB> <second KB> <peak KB> <rows>"
//   --probe-startup
//       the whole program started in the current folder (sdku.ini there) and
//       logged on as bench/bench; prints "STARTUP <ms>" once the main window
//       is shown, painted and taking events, and leaves.

#include <QStringList>

class QApplication;

// Runs the probe named by args[1]; returns the process exit code, or -1 when
// args name no probe.
int RunBenchProbe(QApplication& app, const QStringList& args);
