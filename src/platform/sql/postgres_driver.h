#pragma once
// The real server: PostgreSQL through libpq.  The connect identifier is a
// libpq key=value string or URI; the user and password are passed beside it,
// never inside a text that could reach a message.  Values travel with their
// declared types; results are fetched whole; a failed statement inside a
// transaction is undone alone (a savepoint), as in Oracle.

#include "platform/sql/db_driver.h"

struct pg_conn;
typedef struct pg_conn PGconn;

class PostgresDriver : public DbDriver {
public:
    // Connects within a few seconds or throws DbError (SQLSTATE 08001).
    PostgresDriver(const QString& connectId, const QString& user, const QString& password);
    ~PostgresDriver() override;

    DbServerKind kind() const override { return DbServerKind::Postgres; }
    std::unique_ptr<DbCursor> execute(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                      qint64* rowsAffected) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void executeScript(const QString& script) override;
    bool tableExists(const QString& name) override;
    void setApplicationName(const QString& name) override;

private:
    void run(const char* sql, const QString& statementText = {});
    QString connectionMessage() const;

    PGconn* conn_ = nullptr;
    QStringList secrets_;  // kept out of every message
};
