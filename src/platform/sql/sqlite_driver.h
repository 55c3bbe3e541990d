#pragma once
// The embedded server: an SQLite database file.  Never creates the file
// (createDatabaseFile does, for the admin tool and tests); dates are stored as
// 'YYYY-MM-DD HH:MM:SS' text; UPPER and LOWER fold all of Unicode; LIKE is
// case-sensitive as in Oracle; a second connection to the same file waits for
// a lock as long as the lock timeout allows, then fails (SQLSTATE 55P03).

#include "platform/sql/db_driver.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class SqliteStatementCache;

class SqliteDriver : public DbDriver {
public:
    // Opens an existing database file; throws DbError (SQLSTATE 08001) when it
    // is missing or not a database.
    explicit SqliteDriver(const QString& filePath, const DbTimeouts& timeouts = {});
    ~SqliteDriver() override;

    // Creates an empty database file (the admin tool's and tests' job only).
    static void createDatabaseFile(const QString& filePath);

    DbServerKind kind() const override { return DbServerKind::Sqlite; }
    bool isConnected() const override { return db_ != nullptr; }
    std::unique_ptr<DbCursor> execute(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                      qint64* rowsAffected) override;
    std::unique_ptr<DbCursor> openForwardOnly(const QString& sql,
                                              const std::vector<DbStatement::Variable>& variables) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void executeScript(const QString& script) override;
    bool tableExists(const QString& name) override;
    void setApplicationName(const QString&) override {}
    void setHistoryAuthor(const QString& login, const QString& workstation) override;
    const QByteArray& historyLogin() const { return historyLogin_; }
    const QByteArray& historyWorkstation() const { return historyWorkstation_; }

private:
    void run(const char* sql, const QString& statementText = {});
    [[noreturn]] void fail(int code, const QString& statementText) const;
    static std::vector<QVariant> boundValues(const QStringList& bindNames,
                                             const std::vector<DbStatement::Variable>& variables, const QString& sql);
    void bind(sqlite3_stmt* stmt, const std::vector<QVariant>& values, const QString& sql);

    sqlite3* db_ = nullptr;
    std::unique_ptr<SqliteStatementCache> statements_;
    QByteArray historyLogin_;  // UTF-8; null when not named
    QByteArray historyWorkstation_;
};
