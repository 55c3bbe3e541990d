#pragma once
// The catch-up journal of the two-server mode.
//
// Every change that runs on the main server while the state rows ask for a
// copy on the other server is recorded in the main server's
// OUTAGE_MIRROR_JOURNAL, in the change's own transaction, as data: table,
// key, operation, the rows before and the rows as the main server stored them
// (change_capture.h).  The other server takes a change through the program's
// own statements (mirror_rows.h) and marks it in OUTAGE_MIRROR_APPLIED in the
// same transaction; only then is its journal row deleted.  So whatever stops
// a copy half-way, the next replay skips what was stored and copies the rest,
// in the order the main server took the changes, and never applies a change
// twice.  Nothing read from a journal is ever run as a statement.
//
// A change that finds the rows on the other server not as they were before
// it (a conflict), or that the other server refuses, is moved to
// OUTAGE_MIRROR_SET_ASIDE with both versions and the reason, and the rest
// goes on.

#include "db/mirror_change.h"
#include "platform/sql/db_error.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

namespace mirror_journal {

inline constexpr const char* kJournalTable = "OUTAGE_MIRROR_JOURNAL";
inline constexpr const char* kAppliedTable = "OUTAGE_MIRROR_APPLIED";
inline constexpr const char* kSetAsideTable = "OUTAGE_MIRROR_SET_ASIDE";
// Where an older version's journal of statement texts goes while its rows
// are taken over (ensureTables).
inline constexpr const char* kOldJournalTable = "OUTAGE_MIRROR_JOURNAL_OLD";

// Creates the tables on a database made before they existed and takes over
// a journal of an older version: its rows are never run; a row whose
// statement is one of the program's own changes of a copied table, with its
// key given, becomes a "copy" of that row as this server holds it now; any
// other row is set aside with the reason.  Runs only when the session has no
// open transaction (it commits); false when the tables are missing and could
// not be made.
bool ensureTables(DbSession& session);

// A key that names one change on both servers.
QString newChangeKey();

// Records the change (its changeKey set) on the session's server, uncommitted.
void record(DbSession& session, const MirrorChange& change);
// Marks the change as stored on the session's server, uncommitted.  Fails
// (unique key) when another workstation marked it first.
void markApplied(DbSession& session, const QString& key);

// Journal rows on the server, leaving out the given keys.
qint64 pendingCount(DbSession& session, const QStringList& exceptKeys = {});

// Deletes the journal rows of the keys and commits.
void forget(DbSession& session, const QStringList& keys);

// Another workstation marked the change first: it is storing it right now.
class MarkClash : public DbError {
public:
    explicit MarkClash(const DbError& error) : DbError(error) {}
};

// What applying one change on the other server found.
struct ApplyResult {
    enum Outcome { Stored, AlreadyThere, Conflict } outcome = Stored;
    MirrorRows target;  // the rows the other server held
};
// Within the session's transaction: reads the rows under the change's key
// (locked); when they are as the change found them, stores the change and
// marks it; when they are as the change left them, only marks it; otherwise
// a conflict (nothing written).  Throws MarkClash when another workstation
// marked it first, DbError when the server refuses or fails.
ApplyResult apply(DbSession& to, const MirrorChange& change);
// A failure of apply() that is the server refusing these values (a
// constraint, a text too long), not the server failing.
bool isRefusal(const std::exception& error);

struct SetAsideEntry {
    qint64 seq = 0;
    QString changeKey, table, rowKey, operation, oldValues, newValues, targetValues, targetServer, reason;
    // "KESTRUNS ID_KESTRUNS=17 (update): reason; here: {...}; there: {...}"
    QString describe() const;
};
std::vector<SetAsideEntry> setAside(DbSession& session);
qint64 setAsideCount(DbSession& session);
// Deletes the entries (settled by an operator) and commits.
void forgetSetAside(DbSession& session, const std::vector<qint64>& seqs);

struct ReplayResult {
    int applied = 0;        // changes stored on the target by this replay
    int skipped = 0;        // changes the target had stored already
    int setAside = 0;       // conflicts and refusals moved to the set-aside table
    QString firstSetAside;  // the first of them, described
    bool complete = true;
    QString failure;  // why the replay stopped, when it is not complete
    // It stopped because other workstations kept storing the same changes at
    // the same moment: they are doing the work.
    bool contended = false;
};

// Copies to `to`, in order, every change of `from`'s journal that `to` has not
// stored, a batch per transaction, then deletes them from `from`'s journal.
// Neither session may have an open transaction.  A conflict or refusal is set
// aside on `from` and the rest goes on; any other failure stops the replay
// and leaves the rest for the next one.  `targetName` names `to` in what is
// set aside.
ReplayResult replay(DbSession& from, DbSession& to, const QString& targetName = {}, int batchSize = 200);

// Deletes marks on `to` of changes `from` no longer holds in its journal,
// older than an hour (a replay reading the journal at this moment still
// meets its marks).  Commits; failures are ignored.
void pruneApplied(DbSession& from, DbSession& to);

}  // namespace mirror_journal
