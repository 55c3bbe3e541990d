#pragma once
// Takes down, as values, what one changing statement of the program does on
// the main server: the rows it will touch are read (and locked) before it
// runs, and read back by key after it ran, in the same transaction, so that
// whatever the server computed (its time, defaults) is recorded as stored.

#include "db/mirror_change.h"

#include <functional>
#include <vector>

class DbSession;
class DbStatement;

namespace change_capture {

// Runs `run` (which executes the statement on the session) between the two
// reads; returns one change per key whose rows changed.  Throws DbError,
// before anything ran, for a statement the journal cannot describe.
std::vector<MirrorChange> around(DbSession& session, const DbStatement& statement, const std::function<void()>& run);

}  // namespace change_capture
