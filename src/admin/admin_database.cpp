/*
 * Opens register databases for the admin commands. setLogonValues fills in the connect identifier,
 * --user, the password from OUTAGE_DB_PASSWORD, no timeouts and the history author.
 * openRegisterDatabase then requires an existing database that holds the schema.
 * openOrCreateDatabase creates a missing SQLite file or PostgreSQL database and reports what it
 * made, so discardCreatedStore can undo it after a failed init.
 */
#include "admin/admin_database.h"

#include "admin/admin_command.h"
#include "admin/postgres_database_creation.h"
#include "platform/host_info.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/history_author.h"
#include "platform/sql/schema_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void setLogonValues(DbSession& session, const AdminArguments& args, const QString& connectId = {})
{
    // An empty connectId means the command's operand.
    session.setLogon(connectId.isEmpty() ? args.operand() : connectId, args.text(QStringLiteral("user")),
                     qEnvironmentVariable("OUTAGE_DB_PASSWORD"));
    // Reports and demo registers of a million outages may run long; the
    // operator, not a timer, decides when to stop them.
    session.setTimeouts(DbTimeouts::none());
    // What the admin tool changes, the history ascribes to the account that
    // ran it (PostgreSQL records its own session user instead).
    const QString account = qEnvironmentVariable("USER");
    // With USER=admin the author is "outage-admin:admin". Without USER it is just "outage-admin".
    SetHistoryAuthor(session,
                     QStringLiteral("outage-admin") + (account.isEmpty() ? QString() : QLatin1Char(':') + account),
                     computerName());
}

QString sqlitePath(const QString& connectId)
{
    // A relative name resolves against the current folder and is cleaned, so the existence checks
    // and the messages use one path.
    return QDir::cleanPath(DbSession::sqliteFilePath(connectId, QDir::currentPath()));
}

}  // namespace

QString describeDatabase(const QString& connectId)
{
    if (DbSession::kindOf(connectId) == DbServerKind::Postgres) return postgresDescription(connectId);
    return QStringLiteral("'%1'").arg(sqlitePath(connectId));
}

void openRegisterDatabase(DbSession& session, const AdminArguments& args, const QString& connectId)
{
    const QString database = connectId.isEmpty() ? args.operand() : connectId;
    setLogonValues(session, args, database);
    // A missing file is refused before log-on, with the hint to run init.
    if (session.serverKind() == DbServerKind::Sqlite && !QFileInfo::exists(sqlitePath(database)))
        throw AdminFailure(QStringLiteral("database file %1 does not exist; create it with 'outage-admin init'")
                               .arg(describeDatabase(database)));
    session.logOn();
    // A database without the register tables is refused even though log-on succeeded.
    if (!schemaExists(session))
        throw AdminFailure(QStringLiteral("%1 has no register tables; create them with 'outage-admin init'")
                               .arg(describeDatabase(database)));
}

CreatedStore openOrCreateDatabase(DbSession& session, const AdminArguments& args)
{
    setLogonValues(session, args);
    if (session.serverKind() == DbServerKind::Sqlite) {
        const QString path = sqlitePath(args.operand());
        CreatedStore created = CreatedStore::Nothing;
        // Only a file that did not exist counts as created, so the removal below never touches an
        // existing file.
        if (!QFileInfo::exists(path)) {
            if (!QFileInfo(path).dir().exists())
                throw AdminFailure(
                    QStringLiteral("cannot create database file '%1': its folder does not exist").arg(path));
            createSqliteDatabase(path);
            created = CreatedStore::SqliteFile;
        }
        try {
            session.logOn();
        } catch (...) {
            // If log-on fails on a file made here, the file is removed before the error goes on.
            if (created == CreatedStore::SqliteFile) QFile::remove(path);
            throw;
        }
        return created;
    }
    try {
        session.logOn();
        return CreatedStore::Nothing;
    } catch (const DbError&) {
        // The usual reason on a fresh server is that the named database does
        // not exist yet; anything else makes the creation attempt fail too.
        if (!createPostgresDatabaseIfMissing(session.database(), session.user(), session.password())) throw;
    }
    // Second log-on after creating the database; its failure reaches the caller.
    session.logOn();
    return CreatedStore::PostgresDatabase;
}

void discardCreatedStore(DbSession& session, CreatedStore created)
{
    session.logOff();
    // A created PostgreSQL database stays in place.
    if (created == CreatedStore::SqliteFile) QFile::remove(sqlitePath(session.database()));
}

qint64 firstInteger(DbStatement& statement)
{
    statement.open();
    // No row gives 0.
    const qint64 value = statement.eof() ? 0 : statement.fieldAsInteger(0);
    statement.close();
    return value;
}
