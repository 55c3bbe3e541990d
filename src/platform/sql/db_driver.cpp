/*
 * Holds code shared by all drivers: a cursor's column lookup by name, plus helpers that find a
 * bound variable, convert it to the value a driver binds, hide secrets in texts and build the
 * error for a cursor read after its driver is gone.
 */
#include "platform/sql/db_driver.h"

#include "platform/sql/db_error.h"
#include "platform/sql/sql_date_text.h"

int DbCursor::indexOf(const QString& name) const
{
    const auto known = lookups_.constFind(name);
    // A remembered answer, -1 for an absent column included, is returned without scanning again;
    // the cache is keyed by the exact spelling asked for.
    if (known != lookups_.constEnd()) return *known;
    int found = -1;
    for (int i = 0; i < columnCount(); ++i) {
        // When a result has two columns of the same name, the first one wins.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    lookups_.insert(name, found);
    return found;
}

namespace db_driver {

const DbStatement::Variable& boundVariable(const std::vector<DbStatement::Variable>& variables, const QString& name,
                                           const QString& sql)
{
    for (const DbStatement::Variable& v : variables) {
        // Names are compared exactly, so callers pass the upper-case form.
        if (v.name == name) return v;
    }
    throw DbError(QStringLiteral("Not all variables bound: :%1 is not declared").arg(name), sql);
}

QVariant bindValue(const DbStatement::Variable& variable)
{
    const QVariant& v = variable.value;
    if (v.isNull() || !v.isValid()) return {};
    switch (variable.type) {
        case DbType::Integer: {
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            if (ok) return QVariant::fromValue<qint64>(i);
            // A value that does not convert as an integer is rounded from its floating value
            // instead: the text "2.5" gives 3.
            return QVariant::fromValue<qint64>(qRound64(v.toDouble()));
        }
        case DbType::Float:
            return QVariant::fromValue<double>(v.toDouble());
        case DbType::Text: {
            const QString s = v.toString();
            // An empty text binds as NULL, as in Oracle.
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case DbType::Date: {
            const double d = v.toDouble();
            // A day date of 0 counts as no date.
            return d == 0 ? QVariant() : QVariant(sql_date_text::fromDayDate(d));
        }
    }
    return {};
}

QString scrubbed(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets) {
        // An empty secret is skipped, because replacing an empty string would put "***" between
        // every two characters.
        if (!s.isEmpty()) text.replace(s, QStringLiteral("***"));
    }
    return text;
}

DbError closedUnderRead(const QString& statementText)
{
    // "08003" is the SQLSTATE for a connection that does not exist.
    return DbError(QStringLiteral("The connection was closed while its rows were read"), statementText,
                   QStringLiteral("08003"));
}

}  // namespace db_driver

bool DbDriver::runTransactionControl(sql_dialect::StatementKind kind)
{
    // COMMIT and ROLLBACK go through the driver's own commit and rollback so that its transaction
    // state stays in step; other kinds return false and the caller runs them.
    if (kind == sql_dialect::StatementKind::Commit) {
        commit();
        return true;
    }
    if (kind == sql_dialect::StatementKind::Rollback) {
        rollback();
        return true;
    }
    return false;
}
