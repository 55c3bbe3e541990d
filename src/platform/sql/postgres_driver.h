#pragma once
// The real server: PostgreSQL through libpq.  The connect identifier is a
// libpq key=value string or URI; the user and password are passed beside it,
// never inside a text that could reach a message.  Values travel with their
// declared types; results are fetched whole (a forward-only read in parts);
// a failed statement inside a transaction is undone alone (a savepoint), as
// in Oracle.
//
// Every wait is bounded: the server cancels a statement or a lock wait that
// runs past its timeout, TCP keep-alives find a dead peer, and a server that
// does not answer at all (frozen, unreachable) is given up by the client after
// DbTimeouts::answerWaitMs(): the connection is closed and the call fails.

#include "platform/sql/db_driver.h"
#include "platform/sql/db_tls.h"

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
typedef struct pg_result PGresult;

class PostgresDriver : public DbDriver {
public:
    // Connects within a few seconds or throws DbError (SQLSTATE 08001).  The
    // TLS settings win over what the connect identifier says.
    PostgresDriver(const QString& connectId, const QString& user, const QString& password,
                   const DbTimeouts& timeouts = {}, const DbTls& tls = {});
    ~PostgresDriver() override;

    DbServerKind kind() const override { return DbServerKind::Postgres; }
    bool isConnected() const override;
    std::unique_ptr<DbCursor> execute(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                      qint64* rowsAffected) override;
    // Rows read in parts of kRowsPerPart through a cursor on the server.
    std::unique_ptr<DbCursor> openForwardOnly(const QString& sql,
                                              const std::vector<DbStatement::Variable>& variables) override;
    static constexpr int kRowsPerPart = 8192;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void executeScript(const QString& script) override;
    bool tableExists(const QString& name) override;
    void setApplicationName(const QString& name) override;
    // The SCRAM-SHA-256 verifier of a role's password, computed here by
    // libpq: what ALTER ROLE ... PASSWORD takes so that the clear password
    // reaches neither the server nor its log.
    QString encryptPassword(const QString& role, const QString& password);
    void setHistoryAuthor(const QString& login, const QString& workstation) override;

private:
    // A transaction was begun and not yet committed or rolled back; kept
    // here, as libpq no longer knows once the connection broke.
    bool transactionOpen_ = false;
    // Sets a run-time parameter for the rest of the connection; throws DbError.
    void setSessionValue(const char* setting, const QString& value);
    // A statement's bound values as libpq takes them.
    struct Parameters {
        Parameters(const QStringList& bindNames, const std::vector<DbStatement::Variable>& variables,
                   const QString& sql);
        std::vector<unsigned int> types;  // Oid
        std::vector<QByteArray> buffers;
        std::vector<const char*> values;
    };
    PGresult* send(const QByteArray& text, const Parameters& parameters, const QString& statementText);
    // The failure a result (or, without one, the connection) reports.
    DbError errorOf(const PGresult* result, const QString& statementText) const;
    void run(const char* sql, const QString& statementText = {});
    // Runs sql and ignores any failure (undoing after a failure).
    void runQuietly(const char* sql);
    // Waits for the whole answer to what was just sent: the first failed
    // result, otherwise the last one (nullptr when the connection broke).
    // Gives the connection up and throws DbError when the server stays silent
    // past the answer wait.
    PGresult* awaitAnswer(bool sent, const QString& statementText);
    // The connection is given up: closed, and every later call fails at once.
    [[noreturn]] void abandon(const QString& statementText);
    QString connectionMessage() const;

    PGconn* conn_ = nullptr;
    qint64 cursorsOpened_ = 0;
    DbTimeouts timeouts_;
    QStringList secrets_;  // kept out of every message
};
