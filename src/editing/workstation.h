#pragma once
// Where one workstation's editing lives: its working record and editing
// state, the database module it talks to, its computer name (the busy-mark
// value) and its access level.  The program is one workstation and uses the
// defaults (the process-wide record, state, module and session values); tests
// make two over one database to play two workstations side by side.

#include "editing/editing_state.h"
#include "editing/work_record.h"

#include <QString>
#include <optional>

class TFOracleBase;

struct Workstation {
    TFOracleBase* base = nullptr;  // the default module when null
    Undersupply* record = &WorkRecord;
    EditingState* state = &editingState();
    std::optional<QString> computerName;  // session().ComputerName when unset
    std::optional<int> accessLevel;       // session().AccessLevel when unset

    // The module in use (throws std::logic_error when there is none).
    TFOracleBase& module() const;
    // The busy-mark value; never empty (the workstation's address stands in
    // for a missing host name).
    QString ComputerName() const;
    int AccessLevel() const;
    // The main server takes changes now (a main session that lost its
    // connection logs on again first).
    bool mainWritable() const;
};
