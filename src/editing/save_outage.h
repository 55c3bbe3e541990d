#pragma once
// Writing the working record into the outage table: one UPDATE of the outage
// with the given identifier, or one INSERT under a new identifier (the largest
// identifier plus one), every value through a bind variable.
//
// Workstations that insert at the same moment can take the same new
// identifier; the one whose insert then fails as a duplicate waits a random
// moment (growing with each clash) and tries again under a new identifier, so
// that even many workstations adding at once all get their outage stored.
// An update is guarded by the busy mark inside its own statement: it changes
// the row only while the mark is the workstation's own, and a statement that
// changed no row is reported as such, never as a save.
// Nothing is written, and that is said, while the main server takes no changes.
//
// A save reports no failure itself (no error dialog): its result says what
// happened, for the form to tell in its own words.  An insert whose commit
// got no answer (the connection broke at that moment) may be stored or not;
// the next try names its identifier, and finds it stored instead of storing
// the outage a second time.

#include "db/db_failure.h"
#include "editing/work_record.h"

#include <QString>
#include <functional>
#include <optional>

class TFOracleBase;

enum class SaveStatus {
    Saved,           // written and committed
    ServerReadOnly,  // the main server takes no changes now; nothing was tried
    NoIdentifier,    // no new identifier could be taken; nothing was written
    UnknownGroup,    // no group bears the group name the user gave; nothing was written
    UnknownRes,      // no RES bears the RES name the user gave; nothing was written
    Failed,          // a statement failed (rolled back; failure says why)
    MarkLost,        // an update found the busy mark no longer ours; nothing was written
    Missing,         // an update found no live outage (deleted meanwhile); nothing was written
};

struct SaveOutageResult {
    SaveStatus status = SaveStatus::Failed;
    int id = 0;      // the outage written (the new identifier of an insert)
    QString detail;  // the database's message of a failure; the name not found
    // The database failure behind Failed or NoIdentifier, when there was one.
    std::optional<DbFailure> failure;
    // Failed while its commit was under way: the insert of id may be stored.
    bool unconfirmed = false;
    bool saved() const { return status == SaveStatus::Saved; }
};

struct SaveOutageOptions {
    int insertAttempts = 40;  // new identifiers tried when an insert meets a duplicate
    // The longest random pause before a retry, in milliseconds; the pause
    // range doubles with each clash from 4 ms up to this.
    int maxBackOffMs = 200;
    // Runs after a new identifier is taken and before the insert (lets tests
    // put a second workstation exactly there).
    std::function<void(int newId)> identifierTaken;
    // The identifier of an earlier insert of the same outage whose commit got
    // no answer (SaveOutageResult::unconfirmed): when a live outage with the
    // record's values stands under it, that is the saved outage.
    int unconfirmedId = 0;
};

// The statement lines of an update (id not 0: the outage bound as :ID_, guarded
// by the bind :MARK_) or an insert (id 0).  The update's text is the same for
// every outage, so that a connection compiles it (and the history's triggers
// with it) once rather than on every save.
QStringList SaveOutageStatementLines(int id);

// Writes record: id 0 inserts a new outage, any other id updates that outage
// provided busyMark (the workstation's own mark) still stands in it.
// The group and RES identifiers come from their names; an update of the outage
// record.Stored was read from keeps the stored identifiers of names the record
// still holds unchanged.  A name given but not found stops the save (except
// the RES name of species 2, which holds the group: that page has no RES).
SaveOutageResult SaveOutage(int id, const Undersupply& record, const QString& busyMark, TFOracleBase* base = nullptr,
                            const SaveOutageOptions& options = {});
// The same for WorkRecord.
SaveOutageResult SaveOutage(int id, const QString& busyMark, TFOracleBase* base = nullptr);
