/*
 * Reads and replaces the single SRV row through DbStatement; writeSrvRow leaves the transaction
 * open for the caller to commit.
 */
#include "admin/srv_row.h"

#include "platform/sql/db_statement.h"

bool readSrvRow(DbSession& session, SrvRow& row)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT MAIN,SECOND,RO FROM SRV"));
    statement.open();
    // Only the first row is read. When the table is empty, row keeps whatever the caller passed
    // in.
    const bool found = !statement.eof();
    if (found)
        row = {int(statement.fieldAsInteger(0)), int(statement.fieldAsInteger(1)), int(statement.fieldAsInteger(2))};
    statement.close();
    return found;
}

void writeSrvRow(DbSession& session, const SrvRow& row)
{
    DbStatement statement(&session);
    // Deleting first leaves exactly one row afterwards, even when the table held several.
    statement.setSql(QStringLiteral("DELETE FROM SRV"));
    statement.execute();
    statement.setSql(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (:main_, :second_, :ro_)"));
    statement.declareVariable(QStringLiteral("main_"), DbType::Integer);
    statement.declareVariable(QStringLiteral("second_"), DbType::Integer);
    statement.declareVariable(QStringLiteral("ro_"), DbType::Integer);
    statement.setInteger(QStringLiteral("main_"), row.main);
    statement.setInteger(QStringLiteral("second_"), row.second);
    statement.setInteger(QStringLiteral("ro_"), row.ro);
    statement.execute();
}
