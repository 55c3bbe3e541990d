/*
 * Reads the history tables through a DbSession. ForEachHistoryRow builds one SELECT with a WHERE
 * made only from the filter fields that are set, binds each value as a text parameter, and streams
 * rows forward-only to a callback; ReadHistory collects them all. ReadHistoryHead reads the head
 * table, which must hold exactly one row. HistoryPresent checks for the table while holding the
 * session's mutex.
 */
#include "db/history_rows.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <mutex>

namespace {

std::optional<QString> optionalText(const DbStatement& statement, const QString& name)
{
    // NULL becomes nullopt, so an empty text and NULL stay distinct.
    if (statement.fieldIsNull(name)) return std::nullopt;
    return statement.fieldAsText(name);
}

}  // namespace

// For example, 42 gives "[42]", the same form the setup script writes for ROW_KEY.
QString OutageRowKey(qint64 outageId) { return QStringLiteral("[%1]").arg(outageId); }

bool HistoryPresent(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    return session.driver().tableExists(QLatin1String(kHistoryTable));
}

void ForEachHistoryRow(DbSession& session, const HistoryFilter& filter,
                       const std::function<bool(const HistoryRow&)>& take)
{
    // The time as text of one form on both servers: it is part of the hash.
    const QString time = session.serverKind() == DbServerKind::Postgres
                             ? QStringLiteral("TO_CHAR(CHANGED_AT, 'YYYY-MM-DD HH24:MI:SS')")
                             : QStringLiteral("CAST(CHANGED_AT AS TEXT)");  // as stored, not as a date shown
    // The same tests decide the conditions here and the binds below, so every placeholder in the
    // SQL gets a value.
    QStringList where;
    if (filter.outageId) where << QStringLiteral("TABLE_NAME = 'KESTRUNS' AND ROW_KEY = :K");
    // Both sides are upper-cased, so the login match ignores case.
    if (!filter.login.isEmpty()) where << QStringLiteral("UPPER(LOGIN) = UPPER(:L)");
    // The bounds compare the time text as strings. This works because 'YYYY-MM-DD HH:MM:SS' sorts
    // in time order; both ends are inclusive.
    if (!filter.fromUtc.isEmpty()) where << time + QStringLiteral(" >= :F");
    if (!filter.toUtc.isEmpty()) where << time + QStringLiteral(" <= :T");
    DbStatement query(&session);
    query.setSql(
        QStringLiteral("SELECT SEQ, %1 AT_TEXT, LOGIN, WORKSTATION, CLIENT_ADDR, OPERATION, TABLE_NAME, "
                       "ROW_KEY, CHANGES, PREV_HASH, ROW_HASH FROM %2%3 ORDER BY SEQ")
            .arg(time, QLatin1String(kHistoryTable),
                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
    const auto bindText = [&query](const QString& name, const QString& value) {
        query.declareVariable(name, DbType::Text);
        query.setText(name, value);
    };
    if (filter.outageId) bindText(QStringLiteral("K"), OutageRowKey(*filter.outageId));
    if (!filter.login.isEmpty()) bindText(QStringLiteral("L"), filter.login);
    if (!filter.fromUtc.isEmpty()) bindText(QStringLiteral("F"), filter.fromUtc);
    if (!filter.toUtc.isEmpty()) bindText(QStringLiteral("T"), filter.toUtc);
    // The rows are read once, in SEQ order, with no moving back.
    query.setForwardOnly(true);
    query.open();
    for (; !query.eof(); query.next()) {
        HistoryRow row;
        row.seq = query.fieldAsInteger(QStringLiteral("SEQ"));
        row.changedAt = query.fieldAsText(QStringLiteral("AT_TEXT"));
        row.login = optionalText(query, QStringLiteral("LOGIN"));
        row.workstation = optionalText(query, QStringLiteral("WORKSTATION"));
        row.clientAddress = optionalText(query, QStringLiteral("CLIENT_ADDR"));
        row.operation = query.fieldAsText(QStringLiteral("OPERATION"));
        row.table = query.fieldAsText(QStringLiteral("TABLE_NAME"));
        row.rowKey = query.fieldAsText(QStringLiteral("ROW_KEY"));
        row.changes = query.fieldAsText(QStringLiteral("CHANGES"));
        row.prevHash = query.fieldAsText(QStringLiteral("PREV_HASH"));
        row.rowHash = query.fieldAsText(QStringLiteral("ROW_HASH"));
        // A false answer stops the loop early; the statement is still closed after it.
        if (!take(row)) break;
    }
    query.close();
}

std::vector<HistoryRow> ReadHistory(DbSession& session, const HistoryFilter& filter)
{
    std::vector<HistoryRow> rows;
    // The callback always answers true, so every matching row is collected.
    ForEachHistoryRow(session, filter, [&rows](const HistoryRow& row) {
        rows.push_back(row);
        return true;
    });
    return rows;
}

std::optional<HistoryHead> ReadHistoryHead(DbSession& session)
{
    DbStatement query(&session);
    // The head table is read without WHERE or ORDER; it is expected to hold exactly one row.
    query.setSql(QStringLiteral("SELECT SEQ, ROW_HASH FROM %1").arg(QLatin1String(kHistoryHeadTable)));
    query.open();
    if (query.eof()) return std::nullopt;
    // Fields are read by position: 0 is SEQ and 1 is ROW_HASH.
    HistoryHead head{query.fieldAsInteger(0), query.fieldAsText(1)};
    query.next();
    // A second row gives nullopt, just like an empty table.
    if (!query.eof()) return std::nullopt;  // a head of two rows is no head
    return head;
}
