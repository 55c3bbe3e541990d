#pragma once
// A statement on a session: text built line by line (joined with CR LF),
// named bind variables with declared types, execute / open, stepping through
// rows, and columns by name (case-insensitive).
//
// Oracle value rules hold on every server: a zero date and an empty text bind
// as NULL; a NULL date reads as 0, a NULL text as empty, a NULL number as 0.
// The text is the system's Oracle SQL; the driver translates what its server
// lacks (TO_DATE, SYSDATE, (+) joins, :name binds, from dual).
// Failures throw DbError carrying the server's message and the statement text.

#include "platform/day_date.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class DbSession;
class DbCursor;

enum class DbType { Integer, Text, Date, Float };

class DbStatement {
public:
    explicit DbStatement(DbSession* session = nullptr);
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    void setSession(DbSession* session);  // closes an open result
    DbSession* session() const { return session_; }

    void clearLines();
    void addLine(const QString& line);
    void setSql(const QString& text);  // replaces all lines
    QString sql() const;               // lines joined with CR LF
    const QStringList& lines() const { return lines_; }

    void declareVariable(const QString& name, DbType type);
    void clearVariables();
    void setNull(const QString& name);
    void setInteger(const QString& name, qint64 value);
    void setText(const QString& name, const QString& value);
    void setDate(const QString& name, DayDate value);
    void setFloat(const QString& name, double value);

    // Rows read once, forward: the rows of a query are fetched as next()
    // moves on instead of all while the statement runs, so a long read keeps
    // only the row it is on.  The statement may hold its read of the
    // database until its last row or close(); next() can fail then.
    void setForwardOnly(bool on) { forwardOnly_ = on; }

    // Runs the statement; a statement that returns rows is positioned on its
    // first row (eof() tells whether there was one), as open() does.
    void execute();
    void open();
    bool isOpen() const;
    bool eof() const;
    void next();
    void close();
    // Rows changed by the last execute of an INSERT, UPDATE or DELETE.
    qint64 rowsAffected() const { return rowsAffected_; }

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    bool fieldIsNull(const QString& name) const;
    qint64 fieldAsInteger(const QString& name) const;
    QString fieldAsText(const QString& name) const;
    double fieldAsFloat(const QString& name) const;
    DayDate fieldAsDate(const QString& name) const;

    qint64 fieldAsInteger(int index) const;
    QString fieldAsText(int index) const;
    double fieldAsFloat(int index) const;
    DayDate fieldAsDate(int index) const;

    struct Variable {
        QString name;  // upper case
        DbType type;
        QVariant value;  // null QVariant = SQL NULL
    };
    const std::vector<Variable>& variables() const { return variables_; }

private:
    Variable& variable(const QString& name);
    int requireField(const QString& name) const;

    DbSession* session_;
    QStringList lines_;
    std::vector<Variable> variables_;
    std::unique_ptr<DbCursor> cursor_;
    qint64 rowsAffected_ = 0;
    bool forwardOnly_ = false;
};
