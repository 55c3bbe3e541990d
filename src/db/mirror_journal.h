#pragma once
// The catch-up journal of the two-server mode.
//
// Every change that runs on the main server while the state rows ask for a
// reserve copy is also recorded in the main server's OUTAGE_MIRROR_JOURNAL, in
// the change's own transaction.  A change the other server has stored is
// marked there in OUTAGE_MIRROR_APPLIED, in the same transaction as the
// change itself; only then is its journal row deleted.  So whatever stops a
// copy half-way (a dead server, a workstation killed), the next replay skips
// what was stored and copies the rest, in the order the main server took the
// changes, and never applies a change twice.

#include "platform/sql/db_statement.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

namespace mirror_journal {

inline constexpr const char* kJournalTable = "OUTAGE_MIRROR_JOURNAL";
inline constexpr const char* kAppliedTable = "OUTAGE_MIRROR_APPLIED";

// Creates the two tables on a database made before they existed.  Runs only
// when the session has no open transaction (the creation commits); false
// when the tables are missing and could not be made.
bool ensureTables(DbSession& session);

// A key that names one change on both servers.
QString newChangeKey();

// The statement's bind variables as text, and back.
QString encodeVariables(const std::vector<DbStatement::Variable>& variables);
void decodeVariables(const QString& text, DbStatement& into);

// Records the change on the session's server, uncommitted.
void record(DbSession& session, const QString& key, const DbStatement& change);
// Marks the change as stored on the session's server, uncommitted.  Fails
// (unique key) when another workstation marked it first.
void markApplied(DbSession& session, const QString& key);

// Journal rows on the server, leaving out the given keys.
qint64 pendingCount(DbSession& session, const QStringList& exceptKeys = {});

// Deletes the journal rows of the keys and commits.
void forget(DbSession& session, const QStringList& keys);

struct ReplayResult {
    int applied = 0;  // changes stored on the target by this replay
    int skipped = 0;  // changes the target had stored already
    bool complete = true;
    QString failure;  // why the replay stopped, when it is not complete
    // It stopped because other workstations kept storing the same changes at
    // the same moment: they are doing the work.
    bool contended = false;
};

// Copies to `to`, in order, every change of `from`'s journal that `to` has not
// stored, a batch per transaction, then deletes them from `from`'s journal.
// Neither session may have an open transaction.  Stops at the first failure
// and leaves the rest for the next replay.
ReplayResult replay(DbSession& from, DbSession& to, int batchSize = 200);

}  // namespace mirror_journal
