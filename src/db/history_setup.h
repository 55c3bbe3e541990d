#pragma once
// Brings the history to a database made before it: the history tables, the
// recording functions and triggers, and one "before history" version of
// every outage already stored (all its columns as they stand), so that the
// first change of an old outage shows what it changed from.
//
// Safe to run again: existing history is kept; the functions, the view and
// the triggers are made anew (rebuilding a table, as the SQLite length
// checks do, drops its triggers).  Run it after any such rebuild.

class DbSession;

// The operation of the versions recorded for outages stored before the history.
inline constexpr const char* kBeforeHistoryOperation = "before history";

// Returns true when it made the history tables (and recorded the outages).
// Commits.  Throws DbError.
bool AddHistory(DbSession& session);
