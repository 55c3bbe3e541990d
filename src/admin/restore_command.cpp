// restore FILE DATABASE: brings a backup made by the backup command back into
// a new SQLite file or a new (or empty) PostgreSQL database, then checks that
// the database holds every table of the backup with the same counts.
//
// The backup is read to its end before anything is written, so a damaged or
// truncated one is refused with the database untouched.  A new SQLite file is
// written beside its name and renamed onto it, an existing one (--force)
// replaced by SQLite's backup in one transaction; a PostgreSQL restore runs
// in one transaction too.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/backup_contents.h"
#include "admin/backup_file.h"
#include "admin/postgres_archive.h"
#include "admin/postgres_database_creation.h"
#include "admin/postgres_link.h"
#include "admin/sqlite_backup.h"
#include "platform/sql/db_session.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void requireBackupKind(const QString& file, bool postgres)
{
    if (postgres ? isPostgresArchive(file) : isSqliteFile(file)) return;
    if (postgres && isSqliteFile(file))
        throw AdminFailure(
            QStringLiteral("'%1' is a backup of an SQLite register: restore it into an SQLite file").arg(file));
    if (!postgres && isPostgresArchive(file))
        throw AdminFailure(
            QStringLiteral("'%1' is a backup of a PostgreSQL register: restore it into a PostgreSQL database")
                .arg(file));
    throw AdminFailure(QStringLiteral("'%1' is not a backup made by 'outage-admin backup'").arg(file));
}

TableCounts restorePostgres(const AdminArguments& args, const QString& file, const QString& database)
{
    const TableCounts held = readArchiveCounts(file);
    requireRegisterTables(held, QStringLiteral("'%1'").arg(file));

    const PostgresTarget target{database, args.text(QStringLiteral("user")),
                                qEnvironmentVariable("OUTAGE_DB_PASSWORD")};
    const QString where = describeDatabase(database);
    std::unique_ptr<PostgresLink> link;
    try {
        link = std::make_unique<PostgresLink>(target);
    } catch (const AdminFailure&) {
        // Most often the database does not exist yet; anything else makes
        // the creation fail too, and the first refusal says best why.
        if (!createPostgresDatabaseIfMissing(database, target.user, target.effectivePassword())) throw;
        link = std::make_unique<PostgresLink>(target);
    }
    const bool replacing = !link->countTables().empty();
    if (replacing && !args.has(QStringLiteral("force")))
        throw AdminFailure(
            QStringLiteral("%1 already holds tables; nothing changed (--force replaces what the backup holds)")
                .arg(where));
    restoreArchive(target, link->serverMajorVersion(), file, replacing);
    requireSameCounts(held, link->countTables(), where, replacing);

    DbSession session;
    openRegisterDatabase(session, args, database);
    verifyRecordChain(session);
    return held;
}

void checkRecordChain(const QString& sqlitePath)
{
    DbSession session;
    session.setLogon(sqlitePath, {}, {});
    session.logOn();
    verifyRecordChain(session);
    session.logOff();
}

TableCounts restoreSqlite(const AdminArguments& args, const QString& file, const QString& database)
{
    const TableCounts held = checkSqliteFile(file);
    requireRegisterTables(held, QStringLiteral("'%1'").arg(file));

    const QString targetPath = QDir::cleanPath(DbSession::sqliteFilePath(database, QDir::currentPath()));
    if (sameFile(file, targetPath)) throw AdminFailure(QStringLiteral("'%1' is the backup itself").arg(targetPath));
    const QString what = QStringLiteral("the restored database");
    if (QFileInfo(targetPath).isFile() && args.has(QStringLiteral("force")) && isSqliteFile(targetPath)) {
        // Copied into the file itself, not renamed over it: a workstation
        // still connected would otherwise go on writing into a file that no
        // longer has a name.
        requireSameCounts(held, copySqliteDatabase(file, targetPath, CopyInto::DatabaseInUse), what);
        requireSameCounts(held, checkSqliteFile(targetPath), what);
        checkRecordChain(targetPath);
        return held;
    }
    PendingFile target(targetPath, args.has(QStringLiteral("force")));
    requireSameCounts(held, copySqliteDatabase(file, target.path()), what);
    requireSameCounts(held, checkSqliteFile(target.path()), what);
    checkRecordChain(target.path());
    target.publish();
    return held;
}

int runRestore(const AdminArguments& args)
{
    const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(args.operand()));
    const QString database = args.operands().value(1);
    if (!QFileInfo(file).isFile()) throw AdminFailure(QStringLiteral("'%1' does not exist").arg(file));
    const bool postgres = DbSession::kindOf(database) == DbServerKind::Postgres;
    requireBackupKind(file, postgres);

    const TableCounts counts = postgres ? restorePostgres(args, file, database) : restoreSqlite(args, file, database);
    printResultLine(QStringLiteral("restore: '%1' restored into %2 and checked; it holds %3 tables:")
                        .arg(file, describeDatabase(database))
                        .arg(counts.size()));
    std::fputs(describeTableCounts(counts).toUtf8().constData(), stdout);
    return 0;
}

}  // namespace

AdminCommand restoreCommand()
{
    return AdminCommand{
        {"restore"},
        "FILE DATABASE",
        "Restore a backup into a new SQLite file or a new or empty PostgreSQL database (pg_restore), then check "
        "that it holds every table of the backup with the same counts.",
        withDatabaseOptions({{"force", "", false,
                              "replace an existing SQLite file or what the backup holds in a "
                              "PostgreSQL database that has tables"}}),
        runRestore};
}
