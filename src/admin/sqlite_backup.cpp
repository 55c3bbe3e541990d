/*
 * The SQLite side of backup and restore. It opens files through handles that close themselves,
 * counts the rows of every user table, checks that a file is whole and passes quick_check, and
 * copies one database into another with SQLite's online backup. copySqliteDatabase and
 * checkSqliteFile both return counts sorted by sortTableCounts, so a caller can compare a source
 * with its copy table by table. Any SQLite failure becomes an AdminFailure that names the file.
 */
#include "admin/sqlite_backup.h"

#include "admin/admin_command.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// Another connection's lock is waited for up to 60 s before a statement fails with SQLITE_BUSY.
constexpr int kBusyMilliseconds = 60000;

// Database and Statement release their handles when they go out of scope, so a thrown AdminFailure
// leaks neither.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

QString errorOf(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// sqlite3_open_v2 can hand back a handle even when it fails, so the handle is wrapped before rc is
// checked and is always closed. A null handle means SQLite could not allocate one.
Database openFile(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        throw AdminFailure(
            QStringLiteral("cannot open '%1': %2").arg(path, db ? errorOf(db.get()) : QStringLiteral("out of memory")));
    sqlite3_busy_timeout(db.get(), kBusyMilliseconds);
    return db;
}

Statement prepare(sqlite3* db, const QString& sql, const QString& path)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw AdminFailure(QStringLiteral("cannot read '%1': %2").arg(path, errorOf(db)));
    return Statement(raw);
}

void run(sqlite3* db, const char* sql, const QString& path)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw AdminFailure(QStringLiteral("cannot read '%1': %2").arg(path, errorOf(db)));
}

// Embedded double quotes are doubled. For example, a"b becomes "a""b", so a table name cannot end
// the identifier early.
QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The user tables are listed first and then counted one by one. The ESCAPE clause makes the
// underscore literal, because in LIKE an underscore matches any character, and then a table such
// as "sqliteX" would also be skipped.
TableCounts countTables(sqlite3* db, const QString& path)
{
    QStringList tables;
    Statement list =
        prepare(db,
                QStringLiteral(
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
                path);
    int rc;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    if (rc != SQLITE_DONE) throw AdminFailure(QStringLiteral("cannot read '%1': %2").arg(path, errorOf(db)));

    TableCounts counts;
    for (const QString& table : tables) {
        Statement count = prepare(db, QStringLiteral("SELECT count(*) FROM ") + quotedName(table), path);
        if (sqlite3_step(count.get()) != SQLITE_ROW)
            throw AdminFailure(QStringLiteral("cannot read the table %1 of '%2': %3").arg(table, path, errorOf(db)));
        counts.push_back({table, sqlite3_column_int64(count.get(), 0)});
    }
    sortTableCounts(counts);
    return counts;
}

// Reads size bytes, most significant first. For example, the bytes 0x10 0x00 give 4096.
quint32 bigEndian(const QByteArray& bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// A file cut short (a full disk, a copy broken off) still opens, and SQLite
// reads the missing pages as empty: its header says how long it must be.
void requireWholeLength(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AdminFailure(QStringLiteral("cannot read '%1'").arg(path));
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3")))
        throw AdminFailure(QStringLiteral("'%1' is not an SQLite database").arg(path));
    // In the SQLite header, a stored page size of 1 stands for 65536, which does not fit in two
    // bytes.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    const quint32 pages = bigEndian(header, 28, 4);
    // The page count is valid only while the change counter and its copy agree.
    if (bigEndian(header, 24, 4) != bigEndian(header, 92, 4) || pages == 0) return;
    // The file must hold every page the header counts. For example, with 4096-byte pages and 10
    // pages, at least 40960 bytes are needed.
    if (file.size() < qint64(pageSize) * pages)
        throw AdminFailure(QStringLiteral("'%1' is cut short: %2 bytes of %3")
                               .arg(path)
                               .arg(file.size())
                               .arg(qint64(pageSize) * pages));
}

}  // namespace

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    // The 16 bytes compared include the string's closing NUL. An unreadable or shorter file gives
    // false.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("SQLite format 3\0");
}

TableCounts copySqliteDatabase(const QString& sourcePath, const QString& targetPath, CopyInto into)
{
    // Read-write only so that SQLite can roll back what a crashed writer left
    // half done; nothing is written through it.
    Database source = openFile(sourcePath, SQLITE_OPEN_READWRITE);
    // The target is opened without SQLITE_OPEN_CREATE, so targetPath must already exist.
    Database target = openFile(targetPath, SQLITE_OPEN_READWRITE);
    if (into == CopyInto::NewFile) {
        // A new file is synced before it gets its name: it needs no journal,
        // and the shorter the copy the sooner the savers go on.
        run(target.get(), "PRAGMA journal_mode = OFF", targetPath);
        run(target.get(), "PRAGMA synchronous = OFF", targetPath);
    }
    // The read transaction holds one snapshot from the counts to the end of the copy.
    run(source.get(), "BEGIN", sourcePath);
    const TableCounts counts = countTables(source.get(), sourcePath);
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
    if (!backup) throw AdminFailure(QStringLiteral("cannot copy to '%1': %2").arg(targetPath, errorOf(target.get())));
    // Passing -1 copies every page in one step. finish is always called to release the backup, and
    // the error shown is finish's code when it failed, otherwise the step's.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw AdminFailure(QStringLiteral("cannot copy '%1' to '%2': %3")
                               .arg(sourcePath, targetPath,
                                    QString::fromUtf8(sqlite3_errstr(finished != SQLITE_OK ? finished : stepped))));
    // Ends the read transaction. On a throw before this line, closing the source connection ends
    // it instead.
    run(source.get(), "COMMIT", sourcePath);
    return counts;
}

// The checks run cheapest first: existence, then the length from the header, then quick_check on a
// read-only connection. The counts come from that same connection.
TableCounts checkSqliteFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) throw AdminFailure(QStringLiteral("'%1' does not exist").arg(path));
    requireWholeLength(path);
    Database db = openFile(path, SQLITE_OPEN_READONLY);
    Statement check = prepare(db.get(), QStringLiteral("PRAGMA quick_check"), path);
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (rc != SQLITE_DONE) throw AdminFailure(QStringLiteral("'%1' is damaged: %2").arg(path, errorOf(db.get())));
    // A sound database gives exactly one row, "ok". Otherwise only the first reported problem
    // appears in the error.
    if (problems != QStringList{QStringLiteral("ok")})
        throw AdminFailure(QStringLiteral("'%1' is damaged: %2").arg(path, problems.value(0)));
    return countTables(db.get(), path);
}
