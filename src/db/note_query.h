#pragma once
// Statement wrappers bound to the main session of a database module.  They
// route statements that change data by MainWritable / MirrorToReserve, and
// turn database failures into a false result (with rollback for NoteExecSQL)
// and, when ShowDbErrors is on, the error dialog (unless a DbFailureCapture
// of the calling thread takes the failure: db_failure.h).

#include "platform/sql/db_statement.h"

#include <QString>
#include <exception>

class TFOracleBase;

// SELECT ... (after trimming, first six letters upper-cased), or a text
// naming RMT_QUERY or AUTO_HOUR anywhere.
bool IsMainOnlyStatement(const QString& text);

class TNoteQuery : public DbStatement {
public:
    explicit TNoteQuery(TFOracleBase* base = nullptr);  // nullptr: the default module
    TFOracleBase& base() const { return *base_; }

    // The routed execution; errors pass to the caller.
    void Execute();
    // Routed execution, CommitAll when commit; false after RollbackAll on failure.
    bool NoteExecSQL(bool commit);

private:
    TFOracleBase* base_;
};

class TNoteDataSet : public DbStatement {
public:
    explicit TNoteDataSet(TFOracleBase* base = nullptr);
    TFOracleBase& base() const { return *base_; }

    void RoutedExecSQL();  // errors pass
    bool NoteExecSQL(bool commit);
    void OpenOnMain();  // errors pass
    bool NoteOpen();    // false on failure, no rollback
    bool NoteNext();    // false on failure

private:
    TFOracleBase* base_;
};

// Largest key + 1 from a "SELECT MAX(x) ID FROM t" query; 0 when no row came
// back, -1 when the query failed.
int NextId(const QString& text, TFOracleBase* base = nullptr);

// The failure report of the capturing operations: to the calling thread's
// DbFailureCapture when there is one, else, when ShowDbErrors is on, the error
// dialog with prefix and the error's message as main text and the statement
// as details.
void ReportDbFailure(TFOracleBase& base, const char* prefix, const std::exception& error, const QString& statementText);
