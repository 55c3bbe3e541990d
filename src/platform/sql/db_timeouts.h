#pragma once
// How long a session may wait on its server.  A frozen server, a lock held by
// another workstation or a connection that died without a word must not hold
// the program longer than these: the caller gets a DbError instead.

struct DbTimeouts {
    int statementSeconds = 5;  // longest run of one statement on the server; 0: no limit
    int lockSeconds = 3;       // longest wait for another session's lock (SQLite: busy timeout); 0: no limit
    int connectSeconds = 3;    // longest log-on (at least 2 on PostgreSQL)
    int keepAliveSeconds = 5;  // silence on a connection before the system probes it

    // How long the client waits for a server that does not answer at all
    // (frozen or unreachable): the statement limit plus the time the server
    // needs to report its own timeout; 0 when statements have no limit.
    int answerWaitMs() const { return statementSeconds > 0 ? statementSeconds * 1000 + 2000 : 0; }

    // No limits at all, for bulk work of the administration tool.
    static DbTimeouts none() { return {0, 0, 10, 30}; }
};
