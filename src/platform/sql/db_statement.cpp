/*
 * Builds a statement's text and typed bind variables, runs them through the session's driver and
 * reads the resulting rows through a cursor. execute first lets the session reconnect. Then, under
 * the session's recursive mutex, it drops any earlier cursor, refuses NUL characters and hands the
 * text and variables to the driver, which returns the cursor. next, close and the destructor touch
 * that cursor under the same mutex, and column reads check each index against it.
 */
#include "platform/sql/db_statement.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"

DbStatement::DbStatement(DbSession* session) : session_(session) {}

// A cursor may still be reading from the connection: it ends under the
// session's lock, as next() runs.
DbStatement::~DbStatement() { close(); }

// The old cursor is closed under the old session's lock before the pointer changes.
void DbStatement::setSession(DbSession* session)
{
    close();
    session_ = session;
}

void DbStatement::clearLines()
{
    close();
    lines_.clear();
}

void DbStatement::addLine(const QString& line) { lines_ << line; }

void DbStatement::setSql(const QString& text)
{
    close();
    lines_ = QStringList{text};
}

QString DbStatement::sql() const { return lines_.join(QStringLiteral("\r\n")); }

void DbStatement::declareVariable(const QString& name, DbType type)
{
    // Names are stored upper case without colons, so ":id", "Id" and "ID" all name one variable.
    const QString key = name.toUpper().remove(u':');
    for (Variable& v : variables_) {
        // Redeclaring keeps the variable's place in the list, takes the new type and resets the
        // value to NULL.
        if (v.name == key) {
            v.type = type;
            v.value = QVariant();
            return;
        }
    }
    variables_.push_back({key, type, QVariant()});
}

void DbStatement::clearVariables() { variables_.clear(); }

DbStatement::Variable& DbStatement::variable(const QString& name)
{
    const QString key = name.toUpper().remove(u':');
    for (Variable& v : variables_) {
        if (v.name == key) return v;
    }
    // Setting a variable that was never declared throws with the statement text; nothing is added.
    throw DbError(QStringLiteral("Variable :%1 is not declared").arg(key), sql());
}

void DbStatement::setNull(const QString& name) { variable(name).value = QVariant(); }
void DbStatement::setInteger(const QString& name, qint64 value) { variable(name).value = QVariant::fromValue(value); }
void DbStatement::setText(const QString& name, const QString& value) { variable(name).value = value; }
void DbStatement::setDate(const QString& name, DayDate value) { variable(name).value = QVariant::fromValue(value); }
void DbStatement::setFloat(const QString& name, double value) { variable(name).value = QVariant::fromValue(value); }

namespace {

// A NUL ends a text wherever it passes as a C string (libpq does so): the
// server would get, and store, only the part before it.  Such texts are
// refused before anything reaches a server, on every server alike.
void refuseNulCharacters(const QString& sql, const std::vector<DbStatement::Variable>& variables)
{
    const QChar nul(u'\0');
    if (sql.contains(nul))
        throw DbError(QStringLiteral("Текст запроса содержит символ с кодом 0; запрос не выполнен"), sql,
                      QStringLiteral("22021"));
    for (const DbStatement::Variable& variable : variables) {
        // Only variables declared as Text are searched.
        if (variable.type == DbType::Text && variable.value.toString().contains(nul))
            throw DbError(QStringLiteral("Текст в :%1 содержит символ с кодом 0; он не сохраняется").arg(variable.name),
                          sql, QStringLiteral("22021"));
    }
}

}  // namespace

void DbStatement::execute()
{
    if (!session_) throw DbError(QStringLiteral("The statement has no session"), sql());
    // Before the lock: logging on runs the session's after-logon callback.
    session_->reconnectIfLost();
    std::lock_guard lock(session_->mutex());
    // The previous result is dropped and the count zeroed first, so a failing run leaves no
    // earlier rows or count behind.
    cursor_.reset();
    rowsAffected_ = 0;
    refuseNulCharacters(sql(), variables_);
    bool inTransaction = false;
    try {
        // This is read before the statement runs, so noteFailure learns of a transaction that the
        // failure may have lost with the connection; if driver() throws here, the value stays
        // false.
        inTransaction = session_->driver().inTransaction();
        // A forward-only statement gets a cursor that fetches as next() moves; the other path runs
        // the statement at once and fills rowsAffected_.
        cursor_ = forwardOnly_ ? session_->driver().openForwardOnly(sql(), variables_)
                               : session_->driver().execute(sql(), variables_, &rowsAffected_);
    } catch (const DbError& e) {
        session_->noteFailure(inTransaction);
        // A driver error that lacks the statement text is thrown again with it; one that already
        // has it passes unchanged.
        if (e.statementText().isEmpty()) throw DbError(e.message(), sql(), e.sqlState());
        throw;
    }
}

void DbStatement::open() { execute(); }

bool DbStatement::isOpen() const { return cursor_ != nullptr; }

bool DbStatement::eof() const { return !cursor_ || cursor_->atEnd(); }

void DbStatement::next()
{
    // Without a result there is nothing to step through, and no lock is taken.
    if (!cursor_) return;
    std::lock_guard lock(session_->mutex());
    cursor_->next();
}

void DbStatement::close()
{
    if (!cursor_) return;
    // A statement without a session frees its cursor without any lock.
    std::unique_lock<std::recursive_mutex> lock;
    if (session_) lock = std::unique_lock(session_->mutex());
    cursor_.reset();
}

int DbStatement::fieldCount() const { return cursor_ ? cursor_->columnCount() : 0; }

QString DbStatement::fieldName(int index) const
{
    // An index out of range gives empty text rather than an error.
    return cursor_ && index >= 0 && index < cursor_->columnCount() ? cursor_->columnName(index) : QString();
}

int DbStatement::fieldIndex(const QString& name) const { return cursor_ ? cursor_->indexOf(name) : -1; }

int DbStatement::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0) throw DbError(QStringLiteral("Field \"%1\" does not exist").arg(name), sql());
    return index;
}

bool DbStatement::fieldIsNull(const QString& name) const
{
    const int index = requireField(name);
    // Past the last row every field reports NULL.
    return cursor_->atEnd() || cursor_->isNull(index);
}

// At the end of the rows every column reads as NULL: 0 or the empty text.
qint64 DbStatement::fieldAsInteger(int index) const
{
    if (!cursor_ || index < 0 || index >= cursor_->columnCount())
        throw DbError(QStringLiteral("Field %1 does not exist").arg(index), sql());
    // Only a missing result or a bad index throws; past the last row the value is 0 without asking
    // the cursor.
    return cursor_->atEnd() ? 0 : cursor_->asInteger(index);
}

QString DbStatement::fieldAsText(int index) const
{
    if (!cursor_ || index < 0 || index >= cursor_->columnCount())
        throw DbError(QStringLiteral("Field %1 does not exist").arg(index), sql());
    return cursor_->atEnd() ? QString() : cursor_->asText(index);
}

double DbStatement::fieldAsFloat(int index) const
{
    if (!cursor_ || index < 0 || index >= cursor_->columnCount())
        throw DbError(QStringLiteral("Field %1 does not exist").arg(index), sql());
    return cursor_->atEnd() ? 0 : cursor_->asFloat(index);
}

DayDate DbStatement::fieldAsDate(int index) const
{
    if (!cursor_ || index < 0 || index >= cursor_->columnCount())
        throw DbError(QStringLiteral("Field %1 does not exist").arg(index), sql());
    return cursor_->atEnd() ? 0 : cursor_->asDate(index);
}

qint64 DbStatement::fieldAsInteger(const QString& name) const { return fieldAsInteger(requireField(name)); }
QString DbStatement::fieldAsText(const QString& name) const { return fieldAsText(requireField(name)); }
double DbStatement::fieldAsFloat(const QString& name) const { return fieldAsFloat(requireField(name)); }
DayDate DbStatement::fieldAsDate(const QString& name) const { return fieldAsDate(requireField(name)); }
