#pragma once
// The fail-over drills: two PostgreSQL clusters of their own, workstations
// as processes (drill_worker.h) or threads, servers stopped as by a crash,
// frozen, switched by the operator's SRV rows; afterwards every outage a
// workstation was told was saved is looked for on the server the users work on.

#include <QString>
#include <vector>

struct DrillTally {
    QString name;
    int attempted = 0;
    int acknowledged = 0;
    int lost = 0;        // acknowledged, missing on the server the users work on
    int duplicated = 0;  // stored more than once there
    int refused = 0;     // the workstation was told it was not saved
    qint64 longestWaitMs = 0;
    // The longest a workstation's user-interface thread spent in the server
    // checks (the auto-connect tick and the warning line).
    qint64 longestUiBlockMs = 0;
    int faults = 0;  // broken promises that are not losses, such as a race with two editors
    QString note;
};

struct DrillSettings {
    bool shortRun = false;  // the bounded version the test suite runs
    int stations = 8;
    QString only;  // when set, only the drills whose name contains it
    // Breaks the merge-back drill on purpose (the old main's journal is
    // emptied behind the program's back), to show that the run then fails.
    bool breakOnPurpose = false;
};

// Runs the drills (all of them, or the short set) and returns one tally each;
// nothing when the two clusters could not be started.
std::vector<DrillTally> runDrills(const DrillSettings& settings);
