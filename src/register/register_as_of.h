#pragma once
// A register page as it stood at an earlier moment, rebuilt from the history
// of changes: the outages that existed then (deleted since or not, never
// those added later), with their values then, picked and ordered as the
// selection statement picks and orders them now.  Read-only by nature: what
// it shows is no longer what the database holds.

#include "editing/work_record.h"
#include "register/selection_inputs.h"

#include <QDateTime>
#include <QString>
#include <vector>

class TFOracleBase;

struct RegisterAsOfRow {
    int id = 0;
    Undersupply record;  // as the register selection fills the working record, line lists too
};

// The rows of the page of inputs.species at moment (local time, to the
// second), in switch-off order, the group, RES and name texts of inputs
// applied.  Group and RES names are today's.  Throws DbError.
std::vector<RegisterAsOfRow> RegisterRowsAsOf(TFOracleBase& base, const SelectionInputs& inputs,
                                              const QDateTime& moment);

// "Ведомость на DD.MM.YYYY hh:mm (по истории изменений, только просмотр)",
// with the seconds when there are any.
QString RegisterAsOfCaption(const QDateTime& moment);
