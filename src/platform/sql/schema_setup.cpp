/*
 * Loads the SQL schema script for a server kind from the Qt resource system and runs it through a
 * session's driver, and checks whether a schema is present by looking for one table. Both
 * schemaExists and createSchema hold the session's mutex for the whole driver call.
 */
#include "platform/sql/schema_setup.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/sqlite_driver.h"

#include <QFile>

// Resources of a static library must be registered by hand.
static void registerSchemaResources() { Q_INIT_RESOURCE(schema); }

QString schemaScript(const QString& serverName)
{
    // The static initialiser runs registration exactly once, on the first call, before any
    // ":/schema/" path is opened.
    static const bool registered = (registerSchemaResources(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/schema/%1.sql").arg(serverName));
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("No schema script for %1").arg(serverName));
    return QString::fromUtf8(file.readAll());
}

bool schemaExists(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    return session.driver().tableExists(QStringLiteral("KESTRUNS"));
}

void createSchema(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    DbDriver& driver = session.driver();
    // A Postgres driver gets the "postgresql" script and every other kind gets "sqlite". A missing
    // script throws from schemaScript before anything runs.
    driver.executeScript(schemaScript(driver.kind() == DbServerKind::Postgres ? QStringLiteral("postgresql")
                                                                              : QStringLiteral("sqlite")));
}

void createSqliteDatabase(const QString& filePath) { SqliteDriver::createDatabaseFile(filePath); }
