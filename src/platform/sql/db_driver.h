#pragma once
// The inside of the database pack: one live connection to a server (DbDriver)
// and the rows of one executed statement (DbCursor).  DbSession owns the
// driver; DbStatement owns its cursor.  Callers hold the session's mutex.

#include "platform/day_date.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/sql_dialect.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// All rows of a result, fetched when the statement ran, so that a session can
// run other statements (and commit) while a caller walks the rows.
class DbCursor {
public:
    virtual ~DbCursor() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool atEnd() const = 0;
    virtual void next() = 0;

    // Values of the current row; callers check atEnd() and the column index.
    virtual bool isNull(int column) const = 0;
    virtual qint64 asInteger(int column) const = 0;
    virtual double asFloat(int column) const = 0;
    virtual QString asText(int column) const = 0;
    virtual DayDate asDate(int column) const = 0;

    // Case-insensitive lookup, remembered per spelling; -1 when absent.
    int indexOf(const QString& name) const;

private:
    mutable QHash<QString, int> lookups_;
};

class DbError;

class DbDriver {
public:
    DbDriver() = default;
    virtual ~DbDriver() { *alive_ = false; }
    DbDriver(const DbDriver&) = delete;
    DbDriver& operator=(const DbDriver&) = delete;

    virtual DbServerKind kind() const = 0;
    // False once the connection was lost or given up after a wait ran out.
    virtual bool isConnected() const = 0;

    // Runs one statement of the system's Oracle SQL with the statement's
    // variables.  Returns the rows when the statement produces a result
    // (also an empty one), nullptr otherwise; rowsAffected receives the rows
    // changed by INSERT, UPDATE or DELETE.  Throws DbError.
    virtual std::unique_ptr<DbCursor> execute(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                              qint64* rowsAffected) = 0;
    // Runs a query whose rows are read once, forward, as the caller moves on:
    // a long read keeps only the row it is on.  The cursor may hold its read
    // of the database until its last row or its end.  A server that cannot
    // stream, or a statement that is no plain query, runs as execute() does.
    virtual std::unique_ptr<DbCursor> openForwardOnly(const QString& sql,
                                                      const std::vector<DbStatement::Variable>& variables)
    {
        qint64 ignored = 0;
        return execute(sql, variables, &ignored);
    }

    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Runs a script of several statements in the server's own dialect, as
    // one transaction.  Throws DbError.
    virtual void executeScript(const QString& script) = 0;
    virtual bool tableExists(const QString& name) = 0;
    // PostgreSQL's application_name; nothing elsewhere.
    virtual void setApplicationName(const QString& name) = 0;
    // Who makes the changes on this connection and from where, as the history
    // triggers record them.  PostgreSQL records its own session user and takes
    // only the workstation (outage.workstation); SQLite's triggers ask both.
    virtual void setHistoryAuthor(const QString& login, const QString& workstation) = 0;

protected:
    // A COMMIT or ROLLBACK statement text runs as the session's own commit
    // or rollback; true when the text was one of them.
    bool runTransactionControl(sql_dialect::StatementKind kind);

    // Shared with the cursors that go on using the connection after
    // openForwardOnly() returned: false once the driver is gone (the session
    // logged off under a read), so that they fail instead of using it.
    std::shared_ptr<const bool> aliveToken() const { return alive_; }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace db_driver {

// The variable for an upper-case bind name; throws DbError (Oracle's "not all
// variables bound") when the statement does not declare it.
const DbStatement::Variable& boundVariable(const std::vector<DbStatement::Variable>& variables, const QString& name,
                                           const QString& sql);

// A bound value after the Oracle rules: null when the variable is NULL, an
// empty text or a zero date.  Dates as 'YYYY-MM-DD HH:MM:SS' text.
QVariant bindValue(const DbStatement::Variable& variable);

// Replaces every occurrence of each secret by "***".
QString scrubbed(QString text, const QStringList& secrets);

// The failure of a cursor that reads on after its driver is gone.
DbError closedUnderRead(const QString& statementText);

}  // namespace db_driver
