#pragma once
// Walks the history's hash chain and names the first place where it breaks:
// a row whose content no longer gives its hash (altered), a row that does
// not follow the one before (inserted, or rows removed before it), rows
// removed from the end (the chain head names a later row).

#include <QString>

class DbSession;

struct HistoryVerdict {
    bool intact = false;
    qint64 rows = 0;      // rows walked
    qint64 brokenAt = 0;  // SEQ of the first row found wrong (0 when intact or at the end)
    QString problem;      // one line; empty when intact
};

// Throws DbError when the history cannot be read.
HistoryVerdict VerifyHistory(DbSession& session);
