#pragma once
// Putting an outage back as an earlier version of it from its history.  The
// restore is a change like any other: it takes the busy mark, writes the
// version's values through the program's save (so the reserve's journal and
// the history record it, as a new version by whoever restores), and frees
// the mark.  Only an administrator may restore; an outage that another
// workstation holds, or that was deleted, is left as it is.

#include "db/db_failure.h"

#include <QString>
#include <optional>

struct Workstation;

enum class RestoreStatus {
    Restored,        // saved and committed as a new version
    NotAllowed,      // the user's level may not restore
    ServerReadOnly,  // the main server takes no changes now
    NoVersion,       // the version is not one of the outage's, or left no outage
    DeletedVersion,  // the version is the outage's deletion
    Missing,         // the outage is deleted (or gone) now
    Busy,            // another workstation holds the outage (holder names it)
    Failed,          // a statement failed or the server refused the change (failure says why)
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Failed;
    QString holder;
    std::optional<DbFailure> failure;
    bool restored() const { return status == RestoreStatus::Restored; }
};

RestoreResult RestoreOutageVersion(const Workstation& station, int outageId, qint64 seq);

// What the window says of a restore, in Russian.
QString RestoreResultText(const RestoreResult& result);
