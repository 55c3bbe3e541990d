#pragma once
// The client-side tests a register row must pass after the statement: the
// species, the name text (only for "Выборка ПС или ВЛ"), the group or RES,
// and the mode against the interval.

#include "editing/work_record.h"
#include "register/selection_inputs.h"

// The row values are those of the working record as the selection fills it.
bool RowPassesFilter(const Undersupply& record, int pageIndex, const SelectionInputs& inputs);
