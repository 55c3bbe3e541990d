#pragma once
// Reading the history the database writes (OUTAGE_HISTORY, see the schema
// scripts): the rows as stored, optionally only those of one outage, one
// login or a time span.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class DbSession;

inline constexpr const char* kHistoryTable = "OUTAGE_HISTORY";
inline constexpr const char* kHistoryHeadTable = "OUTAGE_HISTORY_HEAD";

struct HistoryRow {
    qint64 seq = 0;
    QString changedAt;  // UTC, 'YYYY-MM-DD HH:MM:SS'
    std::optional<QString> login, workstation, clientAddress;
    QString operation, table, rowKey, changes, prevHash, rowHash;
};

struct HistoryFilter {
    std::optional<qint64> outageId;  // only changes of this outage (KESTRUNS)
    QString login;                   // only changes by this login (as stored, case-insensitive)
    QString fromUtc, toUtc;          // 'YYYY-MM-DD HH:MM:SS', inclusive; empty: unbounded
};

// Calls `take` for each row in SEQ order; stops when it answers false.
// Throws DbError.
void ForEachHistoryRow(DbSession& session, const HistoryFilter& filter,
                       const std::function<bool(const HistoryRow&)>& take);
std::vector<HistoryRow> ReadHistory(DbSession& session, const HistoryFilter& filter = {});

// The chain head: the last SEQ and hash written; nullopt when the head table
// holds no row.
struct HistoryHead {
    qint64 seq = 0;
    QString rowHash;
};
std::optional<HistoryHead> ReadHistoryHead(DbSession& session);

// The history tables exist in this database.
bool HistoryPresent(DbSession& session);

// ROW_KEY of an outage, as the triggers write it.
QString OutageRowKey(qint64 outageId);
