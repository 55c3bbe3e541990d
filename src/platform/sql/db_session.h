#pragma once
// A database session: logon values, log on / off, commit, rollback and the
// open-transaction test, with Oracle's transaction rules on every server.
//
// The connect identifier chooses the driver: "postgresql://...",
// "postgres://..." or a libpq key=value string ("host=... dbname=...") use
// PostgreSQL with the user and password passed separately; anything else is an
// SQLite database file, relative to the base folder, with ".db" appended when
// it has no extension.  Logging on to a missing SQLite file fails like an
// unreachable server.
//
// Every public call locks the session's own (recursive) mutex, so single calls
// from several threads are serialised.  The logon values, timeouts and TLS
// settings have a small lock of their own, never held across a call to the
// server: reading them never waits for another thread's log-on or statement.
// Failures throw DbError.

#include "platform/sql/db_timeouts.h"
#include "platform/sql/db_tls.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class DbDriver;

enum class DbServerKind { None, Sqlite, Postgres };

class DbSession {
public:
    DbSession();
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    void setLogon(const QString& database, const QString& user, const QString& password);
    void setDatabase(const QString& database);
    void setUser(const QString& user);
    void setPassword(const QString& password);
    QString database() const;
    QString user() const;
    QString password() const;

    // Limits of every wait on the server; they take effect at the next log-on.
    void setTimeouts(const DbTimeouts& timeouts);
    DbTimeouts timeouts() const;

    // TLS of a PostgreSQL connection; takes effect at the next log-on.
    void setTls(const DbTls& tls);
    DbTls tls() const;

    // Folder against which a relative SQLite file name is resolved; the
    // process's current directory when empty.
    void setBaseFolder(const QString& folder);

    // Which driver the current connect identifier selects.
    DbServerKind serverKind() const;
    static DbServerKind kindOf(const QString& database);
    // The SQLite file a connect identifier names (empty for PostgreSQL).
    static QString sqliteFilePath(const QString& database, const QString& baseFolder);

    // Logs on (throws DbError on failure), then runs the after-logon callback.
    // A connection that was lost or given up is replaced.
    void logOn();
    // Logs off; never throws.  An open transaction is rolled back.  On a
    // session that reconnects, that transaction counts as cut off: whoever
    // logs the session on again (another thread's server check), its owner's
    // commit fails and the session waits for its rollback, so that no half of
    // the operation is stored.
    void logOff();
    // Logged on over a connection that is still usable.
    bool isLoggedOn() const;

    // What the session does when a statement finds it without a usable
    // connection (it was lost, the last log-on failed, or the session was
    // logged off): the action logs on again, or chooses where to, and throws
    // DbError when that is not possible now.  It does not run while a
    // transaction lost with the connection waits for the caller's rollback
    // (what it held is gone, and the caller must hear of it), nor for the
    // statements the action itself runs.  Empty (the default): a statement
    // without a connection fails.
    void setReconnect(std::function<void(DbSession&)> action);
    // The plain action: log on again to the same server.
    void setReconnectWhenLost(bool on);
    // Runs the reconnect action when the session has no usable connection.
    // Throws DbError when the server still cannot be reached.
    void reconnectIfLost();
    // After a failed statement: on a session that reconnects, a connection
    // lost with a transaction open is not replaced until the caller has
    // rolled back (or logged off).
    void noteFailure(bool wasInTransaction);

    void commit();
    void rollback();
    // True from the first changing statement until commit or rollback (also
    // when the connection was lost meanwhile: commit() then fails).
    bool inTransaction() const;

    void setAfterLogon(std::function<void(DbSession&)> callback);

    // Labels the session on the server: PostgreSQL's application name; nothing on SQLite.
    void setModule(const QString& module, const QString& action);
    void setClientInfo(const QString& clientInfo);

    std::recursive_mutex& mutex() const { return mutex_; }
    // The live driver connection; for DbStatement only. Throws when logged off.
    DbDriver& driver();

private:
    void applyLabel();

    mutable std::recursive_mutex mutex_;
    // Guards the values below up to driver_; taken alone or inside mutex_.
    mutable std::mutex valuesMutex_;
    QString database_;
    QString user_;
    QString password_;
    QString baseFolder_;
    DbTimeouts timeouts_;
    DbTls tls_;
    std::unique_ptr<DbDriver> driver_;
    std::function<void(DbSession&)> afterLogon_;
    std::function<void(DbSession&)> reconnect_;
    bool transactionLost_ = false;
    // A transaction cut off by a log-off (see logOff); only rollback() ends it.
    bool transactionCut_ = false;
    QString module_;
    QString action_;
    QString clientInfo_;
};
