#include "platform/sql/sqlite_journal_mode.h"

#include <sqlite3.h>
#include <sys/vfs.h>
#include <QFileInfo>
#include <array>

namespace {

// Magic numbers of statfs(2) for file systems on another machine.
constexpr std::array<unsigned long, 9> kNetworkFileSystems = {
    0x6969UL,      // NFS
    0x517BUL,      // SMB
    0xFF534D42UL,  // CIFS
    0xFE534D42UL,  // SMB2
    0x564C0001UL,  // NCP
    0x65735546UL,  // FUSE (sshfs and the like: unknown where the data lives)
    0x01161970UL,  // GFS2
    0x7461636FUL,  // OCFS2
    0x47504653UL,  // GPFS
};

// The first column of the first row of a PRAGMA, as lower-case text.
QString pragmaText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).toLower();
    sqlite3_finalize(statement);
    return mode;
}

}  // namespace

bool SqliteFileSystemIsLocal(const QString& filePath)
{
    struct statfs facts {};
    const QByteArray folder = QFileInfo(filePath).absolutePath().toLocal8Bit();
    if (statfs(folder.constData(), &facts) != 0) return false;
    const auto type = static_cast<unsigned long>(facts.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long network : kNetworkFileSystems)
        if (type == network) return false;
    return true;
}

QString UseWriteAheadLogWhereSafe(sqlite3* db, const QString& filePath)
{
    // An empty file is left as it is: opening it only to look changes nothing.
    if (pragmaText(db, "PRAGMA page_count") == QLatin1String("0")) return {};
    const QString current = pragmaText(db, "PRAGMA journal_mode");
    if (current == QLatin1String("wal") || sqlite3_db_readonly(db, "main") == 1 || !SqliteFileSystemIsLocal(filePath))
        return current;
    // Refused (SQLITE_BUSY) while another connection reads or writes the file.
    const QString mode = pragmaText(db, "PRAGMA journal_mode = WAL");
    return mode.isEmpty() ? current : mode;
}
