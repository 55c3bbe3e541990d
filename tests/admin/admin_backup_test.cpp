// backup and restore: a copy taken while a workstation keeps saving holds
// every outage saved before it began and exactly the counts it lists; a
// damaged copy is refused before anything is written; nothing existing is
// replaced without --force.
#include "admin/admin_process.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_statement.h"
#include "support/tls_cluster.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

namespace {

// A workstation saving outages in a process of its own (admin/saver).
class SavingWorkstation {
public:
    explicit SavingWorkstation(const TestDatabase& db)
    {
        QFile ini(folder_.filePath(QStringLiteral("sdku.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n").arg(db.connectId(), db.user()).toUtf8());
        ini.close();
        process_.start(QStringLiteral(OUTAGE_TEST_SAVER), {folder_.path(), stopFile()});
    }
    ~SavingWorkstation()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits until the writer has said that count outages were saved (or it
    // ended), and returns the identifiers it has said so far.
    const std::set<int>& savedAtLeast(size_t count)
    {
        while (saved_.size() < count && process_.state() != QProcess::NotRunning && process_.waitForReadyRead(60000))
            readLines();
        readLines();
        return saved_;
    }
    // Stops the writer; true when every save it tried succeeded.
    bool stop()
    {
        QFile(stopFile()).open(QIODevice::WriteOnly);
        process_.waitForFinished(120000);
        readLines();
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
            ADD_FAILURE() << process_.readAllStandardError().toStdString();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QString stopFile() const { return folder_.filePath(QStringLiteral("stop")); }
    void readLines()
    {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("saved ")) saved_.insert(line.mid(6).toInt());
        }
    }

    QTemporaryDir folder_;
    QProcess process_;
    std::set<int> saved_;
};

// The tables and counts a backup or restore lists, one "  NAME  COUNT" line each.
std::map<QString, qint64> listedCounts(const QString& out)
{
    static const QRegularExpression line(QStringLiteral("^  (\\S+)\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    std::map<QString, qint64> counts;
    for (auto match = line.globalMatch(out); match.hasNext();) {
        const auto found = match.next();
        counts[found.captured(1).toUpper()] = found.captured(2).toLongLong();
    }
    return counts;
}

// Where a test restores to: a new SQLite file, or an empty PostgreSQL
// database (dropped with the object).
class RestoreTarget {
public:
    explicit RestoreTarget(Backend backend)
    {
        if (backend == Backend::Postgres)
            db_ = std::make_unique<TestDatabase>(Backend::Postgres, false, false);
        else
            path_ = folder_.filePath(QStringLiteral("restored.db"));
    }
    QString connectId() const { return db_ ? db_->connectId() : path_; }
    QStringList args() const
    {
        return db_ && !db_->user().isEmpty() ? QStringList{connectId(), QStringLiteral("--user"), db_->user()}
                                             : QStringList{connectId()};
    }
    bool holdsTables()
    {
        if (!db_) return QFileInfo::exists(path_);
        return db_->queryInteger(
                   QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'")) > 0;
    }
    void logOn(DbSession& session) const
    {
        session.setLogon(connectId(), db_ ? db_->user() : QString(), {});
        session.logOn();
    }

private:
    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<TestDatabase> db_;
};

std::set<int> outageIds(DbSession& session)
{
    DbStatement rows(&session);
    rows.setSql(QStringLiteral("SELECT ID_KESTRUNS FROM KESTRUNS"));
    std::set<int> ids;
    for (rows.open(); !rows.eof(); rows.next()) ids.insert(int(rows.fieldAsInteger(0)));
    return ids;
}

// Counted on a session of its own: a restore with --force drops PostgreSQL
// tables, which a session's open transaction would hold.
qint64 outageCount(const TestDatabase& db)
{
    DbSession session;
    db.logOn(session);
    DbStatement count(&session);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS"));
    count.open();
    const qint64 rows = count.fieldAsInteger(0);
    count.close();
    session.rollback();
    return rows;
}

class AdminBackup : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        db->exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"));
        const AdminResult demo = runAdmin(QStringList{"demo"} + databaseArgs(*db) + QStringList{"--outages", "300"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        backupFile = folder.filePath(QStringLiteral("register.backup"));
    }

    AdminResult backUp(const QStringList& extra = {})
    {
        return runAdmin(QStringList{"backup"} + databaseArgs(*db).mid(0, 1) + QStringList{backupFile} +
                        databaseArgs(*db).mid(1) + extra);
    }

    QTemporaryDir folder;
    QString backupFile;
};

TEST_P(AdminBackup, CopyTakenWhileSavingHoldsEverySavedOutage)
{
    SavingWorkstation workstation(*db);
    const std::set<int> savedBefore = workstation.savedAtLeast(20);
    ASSERT_GE(savedBefore.size(), 20u);

    const AdminResult backup = backUp();
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const std::map<QString, qint64> backedUp = listedCounts(backup.out);
    ASSERT_TRUE(backedUp.count(QStringLiteral("KESTRUNS"))) << backup.out.toStdString();
    EXPECT_GE(backedUp.at(QStringLiteral("KESTRUNS")), qint64(300 + savedBefore.size()));
    EXPECT_TRUE(QFileInfo(backupFile).permissions() ==
                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
    // The workstation went on saving after the copy, and no save of its failed.
    workstation.savedAtLeast(savedBefore.size() + 10);
    EXPECT_TRUE(workstation.stop());
    EXPECT_GT(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")),
              backedUp.at(QStringLiteral("KESTRUNS")));

    RestoreTarget target(GetParam());
    const AdminResult restore = runAdmin(QStringList{"restore", backupFile} + target.args());
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(listedCounts(restore.out), backedUp);

    DbSession restored;
    target.logOn(restored);
    const std::set<int> ids = outageIds(restored);
    EXPECT_EQ(qint64(ids.size()), backedUp.at(QStringLiteral("KESTRUNS")));
    for (int id : savedBefore) EXPECT_TRUE(ids.count(id)) << "outage " << id << " saved before the backup is missing";
}

TEST_P(AdminBackup, DamagedBackupIsRefusedAndNothingIsWritten)
{
    ASSERT_EQ(backUp().exitCode, 0);
    QFile whole(backupFile);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"cut short by one block", bytes.left(bytes.size() - 4096)},
        {"empty", {}},
        {"not a backup", QByteArrayLiteral("KESTRUNS 1\n")},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const QString path = folder.filePath(QStringLiteral("damaged.backup"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged.content);
        file.close();
        RestoreTarget target(GetParam());
        const AdminResult restore = runAdmin(QStringList{"restore", path} + target.args());
        EXPECT_EQ(restore.exitCode, 1) << restore.out.toStdString();
        EXPECT_TRUE(isOneErrorLine(restore.err)) << restore.err.toStdString();
        EXPECT_FALSE(target.holdsTables());
    }
}

// A history row altered by someone with the owner's rights: the copy does
// not pass its check (SQLite when it is made; a PostgreSQL archive, which no
// server reads, when it is restored).
TEST_P(AdminBackup, AHistoryThatDoesNotVerifyFailsTheCheck)
{
    db->exec(QStringLiteral("UPDATE OUTAGE_HISTORY SET LOGIN = 'someone_else' WHERE SEQ = 5"));
    const AdminResult backup = backUp();
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(backup.exitCode, 1);
        EXPECT_TRUE(backup.err.contains(QStringLiteral("does not verify"))) << backup.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(backupFile));
        return;
    }
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    RestoreTarget target(GetParam());
    const AdminResult restored = runAdmin(QStringList{"restore", backupFile} + target.args());
    EXPECT_EQ(restored.exitCode, 1);
    EXPECT_TRUE(restored.err.contains(QStringLiteral("does not verify"))) << restored.err.toStdString();
}

TEST_P(AdminBackup, ExistingFilesAndDatabasesAreReplacedOnlyWithForce)
{
    session.logOff();
    ASSERT_EQ(backUp().exitCode, 0);
    const QByteArray firstBackup = [&] {
        QFile file(backupFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    db->exec(QStringLiteral("DELETE FROM KESTRUNS WHERE ID_KESTRUNS > 100"));

    // A second backup under the same name.
    const AdminResult again = backUp();
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(again.err)) << again.err.toStdString();
    QFile kept(backupFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == firstBackup);
    kept.close();
    // Restoring over the register itself, which now holds 100 outages.
    const AdminResult refused = runAdmin(QStringList{"restore", backupFile} + databaseArgs(*db));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(refused.err)) << refused.err.toStdString();
    EXPECT_EQ(outageCount(*db), 100);

    const AdminResult replaced =
        runAdmin(QStringList{"restore", backupFile} + databaseArgs(*db) + QStringList{"--force"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_EQ(outageCount(*db), 300);
    // A connection that stayed open on an SQLite register reads what was restored into it.
    if (GetParam() == Backend::Sqlite)
        EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 300);
    if (GetParam() == Backend::Sqlite) {
        // Not even --force lets a copy replace the register it was made from.
        const AdminResult ontoItself = runAdmin({"backup", db->connectId(), db->connectId(), "--force"});
        EXPECT_EQ(ontoItself.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(ontoItself.err)) << ontoItself.err.toStdString();
    }
    const AdminResult forced = backUp({QStringLiteral("--force")});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(listedCounts(forced.out).at(QStringLiteral("KESTRUNS")), 300);
}

// pg_dump gets the password in its environment: from OUTAGE_DB_PASSWORD or
// from the connect identifier, which reaches it without one.  A server that
// takes the role only with its password over TLS checked against the
// authority (verify-full) shows that both reach it; a wrong password leaves
// no file behind.
TEST(AdminBackupPassword, ReachesPgDumpOffTheCommandLine)
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
    TlsCluster cluster;
    ASSERT_TRUE(cluster.ok());
    const QString plain = QStringLiteral("host=127.0.0.1 sslmode=disable port=%1 dbname=reg").arg(cluster.port());
    ASSERT_EQ(runAdmin({"init", plain, "--user", "postgres"}).exitCode, 0);
    ASSERT_EQ(runAdmin({"demo", plain, "--user", "postgres", "--outages", "50"}).exitCode, 0);
    {
        DbSession owner;
        owner.setLogon(plain, QStringLiteral("postgres"), {});
        owner.logOn();
        owner.driver().executeScript(
            QStringLiteral("GRANT pg_read_all_data TO tls_user; GRANT CONNECT ON DATABASE reg TO tls_user"));
    }
    const QString secure = QStringLiteral("host=localhost port=%1 dbname=reg sslmode=verify-full sslrootcert=%2")
                               .arg(cluster.port(), cluster.caFile());
    const QString user = TlsCluster::scramUser();
    const QString password = TlsCluster::scramPassword();
    QTemporaryDir folder;
    const struct {
        const char* name;
        QString connectId;
        QString environmentPassword;
        int exitCode;
    } cases[] = {
        {"password in OUTAGE_DB_PASSWORD", secure, password, 0},
        {"password in the connect identifier", secure + QStringLiteral(" password=") + password, {}, 0},
        {"wrong password", secure, QStringLiteral("wrong"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        const AdminResult backup =
            runAdminWithPassword({"backup", c.connectId, file, "--user", user}, c.environmentPassword);
        EXPECT_EQ(backup.exitCode, c.exitCode) << backup.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.exitCode == 0);
        if (c.exitCode == 0) EXPECT_EQ(listedCounts(backup.out).at(QStringLiteral("KESTRUNS")), 50);
        EXPECT_FALSE(backup.err.contains(password)) << backup.err.toStdString();
    }
    // Nothing but the finished backups in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminBackup, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
