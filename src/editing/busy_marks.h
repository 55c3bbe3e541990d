#pragma once
// The busy mark of an outage and the single-outage operations around it.
// A workstation that opens an outage for change writes its computer name into
// the row's HWO_EDIT; only the workstation named there may save changes, and
// closing frees the mark again.  Deleting only marks the row (DEL_PROP = 1).
//
// Every read looks at live rows (DEL_PROP = 0) only.  All statements run
// through the wrappers of the database module (the default one when base is
// null): database failures are rolled back and reported there.  Failures of
// any other kind (no database module) pass to the caller as exceptions.

#include "editing/work_record.h"

#include <QString>
#include <optional>

class TFOracleBase;

// Reads the live outage with ID_KESTRUNS = id into record and readMark
// (SenderName untouched), its group and RES identifiers into record.Stored.  An identifier without a live row gives
// zeros and empty texts.  False, with record and readMark unchanged, when the query could not be opened or its row
// could not be read: no form may then open.
bool ReadOutage(int id, Undersupply& record, QString& readMark, TFOracleBase* base = nullptr);
// The same into WorkRecord and the editing state's ReadMark.
bool ReadOutage(int id, TFOracleBase* base = nullptr);

// Writes mark into HWO_EDIT of the outage (the empty mark frees it) and commits,
// whoever held it: the forced release.
void SetBusyMark(int id, const QString& mark, TFOracleBase* base = nullptr);

enum class MarkTake {
    Taken,    // the mark is now mark (it was free or already ours)
    Busy,     // another workstation holds it (holder says which)
    Missing,  // no live outage with this identifier: nothing to hold
    Failed,   // a statement failed or the main server takes no changes
};
struct BusyMarkTake {
    MarkTake result = MarkTake::Failed;
    QString holder;  // the mark that stands in the row when Busy
};

// Takes the outage for mark with one conditional UPDATE (only a free mark or
// our own is overwritten) and commits; the row count it changed decides, so
// of two workstations taking the same outage at once exactly one wins.
BusyMarkTake TakeBusyMark(int id, const QString& mark, TFOracleBase* base = nullptr);

// Frees the mark only while it is still mark (a mark another workstation took
// over stays), in one statement; true when a row changed.  Nothing happens
// without a database module.
bool FreeOwnBusyMark(int id, const QString& mark, TFOracleBase* base = nullptr);

// HWO_EDIT of the live outage; empty when it is free, when there is no such
// row or when the read fails.
QString ReadBusyMark(int id, TFOracleBase* base = nullptr);
// The same, telling a failed read (nothing) from a free or missing outage
// (the empty text).
std::optional<QString> ReadBusyMarkNow(int id, TFOracleBase* base = nullptr);

// Marks the outage deleted and commits; false when the statement failed.
bool DeleteOutage(int id, TFOracleBase* base = nullptr);
