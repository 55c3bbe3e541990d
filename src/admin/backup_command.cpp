// backup DATABASE FILE: a copy of the register that a restore can bring back,
// taken while workstations keep working.  SQLite: the engine's online backup;
// PostgreSQL: pg_dump's custom format.  The copy is written under a temporary
// name beside FILE, read back and compared with the counts of every table
// taken in the same snapshot, and only then renamed to FILE.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/backup_contents.h"
#include "admin/backup_file.h"
#include "admin/postgres_archive.h"
#include "admin/postgres_link.h"
#include "admin/sqlite_backup.h"
#include "platform/sql/db_session.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

TableCounts backUpPostgres(const AdminArguments& args, const QString& database, const QString& archivePath)
{
    const PostgresTarget target{database, args.text(QStringLiteral("user")),
                                qEnvironmentVariable("OUTAGE_DB_PASSWORD")};
    PostgresLink link(target);
    // pg_dump reads in the snapshot this transaction exports, so the counts
    // taken here are the counts of the archive.
    link.execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const QString snapshot = link.firstText("SELECT pg_export_snapshot()");
    const TableCounts counts = link.countTables();
    requireRegisterTables(counts, describeDatabase(database));
    dumpDatabase(target, link.serverMajorVersion(), snapshot, archivePath);
    link.execute("COMMIT");

    requireSameCounts(counts, readArchiveCounts(archivePath), QStringLiteral("the backup"));
    // The archive cannot be queried: the history's chain is verified when it is restored.
    return counts;
}

TableCounts backUpSqlite(const QString& database, const QString& copyPath)
{
    const QString path = QDir::cleanPath(DbSession::sqliteFilePath(database, QDir::currentPath()));
    if (!QFileInfo(path).isFile()) throw AdminFailure(QStringLiteral("database file '%1' does not exist").arg(path));
    const TableCounts counts = copySqliteDatabase(path, copyPath);
    requireRegisterTables(counts, describeDatabase(database));
    requireSameCounts(counts, checkSqliteFile(copyPath), QStringLiteral("the backup"));
    DbSession copy;
    copy.setLogon(copyPath, {}, {});
    copy.logOn();
    verifyRecordChain(copy);
    copy.logOff();
    return counts;
}

int runBackup(const AdminArguments& args)
{
    const QString database = args.operand();
    const QString target = args.operands().value(1);
    // The register renamed over by its own copy would leave the workstations
    // writing into a file that no longer has a name.
    if (DbSession::kindOf(database) == DbServerKind::Sqlite &&
        sameFile(DbSession::sqliteFilePath(database, QDir::currentPath()), target))
        throw AdminFailure(QStringLiteral("'%1' is the database itself").arg(target));
    PendingFile file(target, args.has(QStringLiteral("force")));
    const TableCounts counts = DbSession::kindOf(database) == DbServerKind::Postgres
                                   ? backUpPostgres(args, database, file.path())
                                   : backUpSqlite(database, file.path());
    file.publish();
    printResultLine(QStringLiteral("backup: %1 written to '%2' and checked; it holds %3 tables:")
                        .arg(describeDatabase(database), file.finalPath())
                        .arg(counts.size()));
    std::fputs(describeTableCounts(counts).toUtf8().constData(), stdout);
    return 0;
}

}  // namespace

AdminCommand backupCommand()
{
    return AdminCommand{
        {"backup"},
        "DATABASE FILE",
        "Back up the register into FILE while workstations keep working (SQLite: online backup; PostgreSQL: "
        "pg_dump's custom format), check the copy against the counts of every table, and list what it holds.",
        withDatabaseOptions({{"force", "", false, "replace FILE when it exists"}}),
        runBackup};
}
