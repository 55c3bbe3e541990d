#pragma once
// Writing the working record into the outage table: one UPDATE of the outage
// with the given identifier, or one INSERT under a new identifier (the largest
// identifier plus one), every value through a bind variable.
//
// Two workstations that insert at the same moment can take the same new
// identifier; the one whose insert then fails as a duplicate takes a new
// identifier and tries again, a few times, before it reports the failure.
// Nothing is written, and that is said, while the main server takes no changes.

#include "editing/work_record.h"

#include <QString>
#include <functional>

class TFOracleBase;

enum class SaveStatus {
    Saved,           // written and committed
    ServerReadOnly,  // the main server takes no changes now; nothing was tried
    NoIdentifier,    // no new identifier could be taken; nothing was written
    Failed,          // the statement failed (rolled back and reported as a database error)
};

struct SaveOutageResult {
    SaveStatus status = SaveStatus::Failed;
    int id = 0;      // the outage written (the new identifier of an insert)
    QString detail;  // the database's message of a failure
    bool saved() const { return status == SaveStatus::Saved; }
};

struct SaveOutageOptions {
    int insertAttempts = 5;  // new identifiers tried when an insert meets a duplicate
    // Runs after a new identifier is taken and before the insert (lets tests
    // put a second workstation exactly there).
    std::function<void(int newId)> identifierTaken;
};

// The statement lines of an update (id not 0) or an insert (id 0).
QStringList SaveOutageStatementLines(int id);

// Writes record: id 0 inserts a new outage, any other id updates that outage.
SaveOutageResult SaveOutage(int id, const Undersupply& record, TFOracleBase* base = nullptr,
                            const SaveOutageOptions& options = {});
// The same for WorkRecord.
SaveOutageResult SaveOutage(int id, TFOracleBase* base = nullptr);
