#pragma once
// What the replica commands of the admin tool share: the PostgreSQL programs
// (pg_basebackup, pg_ctl) and sessions on the two servers of a replicated pair.

#include "admin/srv_row.h"
#include "db/standby_status.h"

#include <QString>
#include <QStringList>
#include <chrono>

class DbSession;

// The newest installed PostgreSQL program of that name (Debian keeps pg_ctl
// out of PATH, in /usr/lib/postgresql/VERSION/bin); throws AdminFailure when
// there is none.
QString postgresProgram(const QString& name);

// Runs a program with its arguments (no shell), its output passed through;
// throws AdminFailure naming what failed when it does not end with status 0.
void runProgram(const QString& program, const QStringList& arguments, std::chrono::seconds timeout);

// Logs a session on to a server of the pair: connect id, --user, password from
// OUTAGE_DB_PASSWORD.  Throws DbError when the server does not answer.
void logOnPairServer(DbSession& session, const QString& connectId, const QString& user);

// Runs one statement that the dialect must not touch, and returns the first
// column of its first row as text (empty for none).
QString firstText(DbSession& session, const QString& sql);

// "primary", "standby" or "unreachable", for the status table.
QString describeRole(const ReplicationFacts& facts);
// A WAL position as PostgreSQL writes it ("0/3000148").
QString describeWalPosition(qint64 position);
