#pragma once
// A PostgreSQL database as the backup commands reach it: a libpq connection
// of their own (for the snapshot and the counts), and what pg_dump and
// pg_restore are given to reach the same database.
//
// The password (OUTAGE_DB_PASSWORD, or one written in the connect identifier)
// never goes on a command line, where every user of the machine can read it:
// the programs get it in their environment (PGPASSWORD), which only the
// process's own user can read.

#include "admin/backup_contents.h"

#include <QProcessEnvironment>
#include <QString>

struct pg_conn;

struct PostgresTarget {
    QString connectId;  // the connect identifier as given
    QString user;       // --user; empty for libpq's default
    QString password;   // OUTAGE_DB_PASSWORD; empty for none

    // The connect identifier as a libpq key=value string without any
    // password, with the user added: what the programs get as --dbname.
    QString conninfoWithoutPassword() const;
    // The environment of a program that connects: this process's, with
    // PGPASSWORD set to the password when there is one.
    QProcessEnvironment programEnvironment() const;
    // The password in effect: OUTAGE_DB_PASSWORD, else the connect identifier's.
    QString effectivePassword() const;
};

class PostgresLink {
public:
    // Connects; throws AdminFailure with the server's message when it cannot.
    explicit PostgresLink(const PostgresTarget& target);
    ~PostgresLink();
    PostgresLink(const PostgresLink&) = delete;
    PostgresLink& operator=(const PostgresLink&) = delete;

    // The server's major version (15 for 15.4).
    int serverMajorVersion() const;
    // Runs a statement without result rows; throws AdminFailure.
    void execute(const char* sql);
    // The first column of the first row of a query; throws AdminFailure.
    QString firstText(const char* sql);
    // The rows of every table of the database outside the system schemas,
    // named "schema.table".
    TableCounts countTables();

private:
    [[noreturn]] void fail(const QString& what) const;

    pg_conn* connection_ = nullptr;
};
