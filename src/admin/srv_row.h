#pragma once
// The server state row SRV (MAIN, SECOND, RO), one per database server.

class DbSession;

struct SrvRow {
    int main = 0;
    int second = 0;
    int ro = 0;
};

// The row as stored; nothing when the table has no row.
bool readSrvRow(DbSession& session, SrvRow& row);
// Replaces whatever the table holds by exactly this one row (not committed).
void writeSrvRow(DbSession& session, const SrvRow& row);

// Option ranges: MAIN and SECOND are mode codes (0 main, 1 reserve,
// 2 autonomous); RO 0 or 1 allows changes, any other value makes the server read-only.
constexpr int kSrvModeMax = 2;
constexpr int kSrvRoMax = 9;
