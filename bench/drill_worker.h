#pragma once
// One workstation of a drill, run as a process of its own so that a drill can
// kill it: it adds outages through the program's own save, runs the
// auto-connect tick between saves as the window's timer would, and reports
// each save on its standard output:
//   ACK <tag> <ms>            saved (the program told the user so)
//   FAIL <tag> <ms> <status>  not saved (the user was told so)
//   WARN <text>               what the server warning says, when it changes
//   UIBLOCK <ms>              a new longest time this (user-interface) thread
//                             spent in the tick and reading the warning line
//   DONE

#include <QStringList>

// worker FOLDER TAG SECONDS COUNT PAUSE_MS
int runDrillWorker(const QStringList& arguments);
