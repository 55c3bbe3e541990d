// init: tables and SRV row on a new database, refusal of a database that has
// the tables, and --force rewriting only the SRV row.
#include "admin/admin_process.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// One SRV row as it is read back. The defaulted equality compares all three fields in order, which
// lets EXPECT_EQ compare whole vectors of rows.
struct Srv {
    qint64 main, second, ro;
    bool operator==(const Srv&) const = default;
};

// The SRV rows of a database, in no particular order.
std::vector<Srv> srvRows(const QString& connectId, const QString& user)
{
    // A fresh session with an empty password on every call, so each read sees what the separate
    // admin process committed.
    DbSession session;
    session.setLogon(connectId, user, {});
    session.logOn();
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT MAIN,SECOND,RO FROM SRV"));
    std::vector<Srv> rows;
    // Collects every row rather than the first, so an extra SRV row makes the comparison with a
    // one-element vector fail.
    for (statement.open(); !statement.eof(); statement.next())
        rows.push_back({statement.fieldAsInteger(0), statement.fieldAsInteger(1), statement.fieldAsInteger(2)});
    return rows;
}

// Logs on afresh and asks schemaExists. For SQLite the connect identifier is the file path and the
// user is empty, as in the file-creation test.
bool hasTables(const QString& connectId, const QString& user)
{
    DbSession session;
    session.setLogon(connectId, user, {});
    session.logOn();
    return schemaExists(session);
}

// Each test runs once for every backend in allBackends(). SetUp does the availability check on
// that backend before any test body runs.
class AdminInit : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam()); }
};

TEST_P(AdminInit, CreatesTablesAndSrvRowOnAnEmptyDatabase)
{
    TestDatabase db(GetParam(), false, /*withSchema=*/false);
    const AdminResult result =
        runAdmin(QStringList{"init"} + databaseArgs(db) + QStringList{"--main", "1", "--second", "2", "--ro", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(hasTables(db.connectId(), db.user()));
    EXPECT_EQ(srvRows(db.connectId(), db.user()), (std::vector<Srv>{{1, 2, 1}}));
    // init also has to leave DUAL in place, holding exactly one row.
    EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM DUAL")), 1);
}

TEST_P(AdminInit, RefusesADatabaseWithTablesAndForceRewritesOnlySrv)
{
    // The default database already has the tables. One KESTRUNS row and an SRV row 1,1,1 are added
    // so the test can see what --force touches.
    TestDatabase db(GetParam());
    db.exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES) VALUES (1, 0)"));
    db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (1, 1, 1)"));

    const AdminResult refused = runAdmin(QStringList{"init"} + databaseArgs(db));
    // A refusal is exit code 1 with a single outage-admin error line, and it leaves SRV at
    // {1,1,1}.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(refused.err)) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("already has the register tables")));
    EXPECT_EQ(srvRows(db.connectId(), db.user()), (std::vector<Srv>{{1, 1, 1}}));

    // With --force and only --ro 2, the expected row is {0,0,2}: MAIN and SECOND become 0 instead
    // of keeping 1, so the row is rewritten from the options rather than merged.
    const AdminResult forced = runAdmin(QStringList{"init"} + databaseArgs(db) + QStringList{"--force", "--ro", "2"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(srvRows(db.connectId(), db.user()), (std::vector<Srv>{{0, 0, 2}}));
    // The KESTRUNS row inserted earlier survives, so --force rewrote SRV alone.
    EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminInit, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(AdminInitSqlite, CreatesAMissingFileWithDbExtension)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // This is a bare name with no extension and no user, run in an empty temporary folder; init
    // must create SERVER_OIK.db there.
    const AdminResult result = runAdmin({"init", "SERVER_OIK"}, {}, folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString file = folder.filePath(QStringLiteral("SERVER_OIK.db"));
    EXPECT_TRUE(hasTables(file, {}));
    // Given no SRV options, the row is all zeros.
    EXPECT_EQ(srvRows(file, {}), (std::vector<Srv>{{0, 0, 0}}));
}

// A database the connect identifier names but the server lacks is created
// through the server's "postgres" database, in UTF-8 with C.UTF-8 case rules.
TEST(AdminInitPostgres, CreatesAMissingDatabase)
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
    // generate() & 0xffffff keeps 24 bits, formatted in base 16 and zero-padded to 6 digits. For
    // example 0xa3f1 gives t_admin_00a3f1, so repeated runs do not meet a leftover database.
    const QString name =
        QStringLiteral("t_admin_%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    const QString connectId = TestDatabase::withDatabaseName(TestDatabase::clusterConnectId(), name);
    const QString user = TestDatabase::clusterUser();

    const AdminResult result = runAdmin({"init", connectId, "--user", user});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(hasTables(connectId, user));
    {
        DbSession session;
        session.setLogon(connectId, user, {});
        session.logOn();
        DbStatement statement(&session);
        // UPPER on a Cyrillic word checks the case rules in effect. The other two columns read
        // back the encoding and collation the database was created with.
        statement.setSql(
            QStringLiteral("SELECT UPPER('ёлка'), pg_encoding_to_char(encoding) ENC, datcollate "
                           "FROM pg_database WHERE datname = current_database()"));
        statement.open();
        ASSERT_FALSE(statement.eof());
        EXPECT_EQ(statement.fieldAsText(0), QStringLiteral("ЁЛКА"));
        EXPECT_EQ(statement.fieldAsText(1), QStringLiteral("UTF8"));
        EXPECT_EQ(statement.fieldAsText(2), QStringLiteral("C.UTF-8"));
    }

    // The cleanup connects through libpq to the cluster's own database, because PostgreSQL cannot
    // drop the database a session is connected to. WITH (FORCE) ends any sessions still attached.
    const QByteArray cluster = TestDatabase::clusterConnectId().toUtf8();
    const QByteArray userUtf8 = user.toUtf8();
    const char* keys[] = {"dbname", "user", nullptr};
    // libpq ignores a null value, so an empty cluster user falls back to its default user.
    // expand_dbname 1 lets the dbname value be a whole connection string.
    const char* values[] = {cluster.constData(), userUtf8.isEmpty() ? nullptr : userUtf8.constData(), nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 1);
    PQclear(PQexec(connection, ("DROP DATABASE IF EXISTS " + name.toUtf8() + " WITH (FORCE)").constData()));
    PQfinish(connection);
}

}  // namespace
