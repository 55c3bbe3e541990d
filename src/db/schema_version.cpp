/*
 * Reads, writes and checks the schema version kept in table OUTAGE_SCHEMA. ReadSchemaVersion and
 * WriteSchemaVersion check for the table under the session's mutex, then run plain statements.
 * SchemaVersionProblem turns a version read this way into the window's message.
 */
#include "db/schema_version.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <mutex>

namespace {

constexpr const char* kTable = "OUTAGE_SCHEMA";
// Databases made before the version was recorded: the previous release.
constexpr int kUnrecordedVersion = 2;

}  // namespace

int ReadSchemaVersion(DbSession& session)
{
    {
        std::lock_guard lock(session.mutex());
        // A missing table is read as version 2.
        if (!session.driver().tableExists(QLatin1String(kTable))) return kUnrecordedVersion;
    }
    DbStatement query(&session);
    query.setSql(QStringLiteral("SELECT MAX(VERSION) V FROM %1").arg(QLatin1String(kTable)));
    query.open();
    // An empty table or a NULL maximum is also read as version 2.
    return query.eof() || query.fieldIsNull(QStringLiteral("V")) ? kUnrecordedVersion : int(query.fieldAsInteger(0));
}

void WriteSchemaVersion(DbSession& session, int version)
{
    bool exists = false;
    {
        std::lock_guard lock(session.mutex());
        exists = session.driver().tableExists(QLatin1String(kTable));
    }
    auto run = [&session](const QString& sql) {
        DbStatement statement(&session);
        statement.setSql(sql);
        statement.execute();
    };
    if (!exists) run(QStringLiteral("CREATE TABLE %1 (VERSION INTEGER NOT NULL)").arg(QLatin1String(kTable)));
    // Clearing before the insert leaves exactly one row, so MAX in ReadSchemaVersion returns the
    // version written last.
    run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(kTable)));
    run(QStringLiteral("INSERT INTO %1 (VERSION) VALUES (%2)").arg(QLatin1String(kTable)).arg(version));
}

QString SchemaVersionProblem(int storedVersion, const QString& database)
{
    // Matching versions give an empty text, meaning there is nothing to report.
    if (storedVersion == kSchemaVersion) return {};
    // For an older database the message names it, both versions and the upgrade command. In the
    // remaining case the stored version is newer, and the message asks for a newer program.
    if (storedVersion < kSchemaVersion)
        return QStringLiteral("База данных %1 создана прежней версией программы (таблицы версии %2, программе нужна "
                              "версия %3).\nПрограмма ничего в ней не меняет и закрывается.\nАдминистратор должен "
                              "обновить базу данных командой:\n    outage-admin upgrade %1")
            .arg(database)
            .arg(storedVersion)
            .arg(kSchemaVersion);
    return QStringLiteral("База данных %1 создана более новой версией программы (таблицы версии %2, эта программа "
                          "знает версии до %3).\nУстановите новую версию программы.")
        .arg(database)
        .arg(storedVersion)
        .arg(kSchemaVersion);
}
