#pragma once
// The reading part of a register selection, without a grid: runs the
// selection statement through the dataset wrapper, fills the working record
// from each row in switch-off order and hands the identifier of every row that
// passes the filter to the caller.  The main window writes those rows into its
// grid; the admin tool's reports can write them elsewhere.

#include "editing/work_record.h"
#include "register/selection_inputs.h"

#include <functional>

class TFOracleBase;

enum class RegisterReadResult {
    Read,        // all rows were read
    NotOpened,   // the statement could not be opened (the wrapper reported it)
    Interrupted  // a failure ended the reading; the rows handed over so far stay
};

// Reads the outages of inputs.species on base (the default module when null).
// addRow runs for every kept row while record holds its values.
RegisterReadResult ReadRegister(const SelectionInputs& inputs, TFOracleBase* base, Undersupply& record,
                                const std::function<void(int recordId)>& addRow);
