#pragma once
// Fresh, empty register databases for tests, on SQLite (a file in a temporary
// folder) and on the PostgreSQL clusters that ./test.sh starts (named by
// OUTAGE_PG_MAIN / OUTAGE_PG_RESERVE as libpq key=value strings, logged on to
// as OUTAGE_PG_USER).  Each TestDatabase is its own database with the schema
// applied, dropped again when the object goes.
//
// Parameterised tests over both servers:
//
//   class MyTest : public BackendTest {};
//   TEST_P(MyTest, Works) { ... session is logged on to db->connectId() ... }
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, ::testing::ValuesIn(allBackends()), backendParamName);
//
// PostgreSQL cases skip (GTEST_SKIP) when no cluster is configured.

#include "platform/sql/db_session.h"

#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

enum class Backend { Sqlite, Postgres };

const char* backendName(Backend backend);
// Both servers; use with OUTAGE_SKIP_UNLESS_AVAILABLE (or BackendTest) so that
// PostgreSQL cases show as skipped where no cluster runs.
std::vector<Backend> allBackends();
// Only the servers that can run here.
std::vector<Backend> availableBackends();
bool backendAvailable(Backend backend, bool reserve = false);
// Parameter names for INSTANTIATE_TEST_SUITE_P: "Sqlite", "Postgres".
std::string backendParamName(const ::testing::TestParamInfo<Backend>& info);

#define OUTAGE_SKIP_UNLESS_AVAILABLE(backend, ...)   \
    if (!backendAvailable((backend), ##__VA_ARGS__)) \
    GTEST_SKIP() << "no PostgreSQL cluster configured (OUTAGE_PG_MAIN / OUTAGE_PG_RESERVE)"

class TestDatabase {
public:
    // Creates the database (on the reserve cluster when reserve is true) and,
    // unless withSchema is false, the register's tables.  Throws DbError, or
    // std::runtime_error when the PostgreSQL cluster is not configured.
    explicit TestDatabase(Backend backend = Backend::Sqlite, bool reserve = false, bool withSchema = true);
    // A PostgreSQL database on the cluster of the given admin connect string
    // (a cluster of the test's own: FreezableCluster).
    explicit TestDatabase(const QString& clusterConnectId, bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return backend_; }
    // What goes into sdku.ini as SERVER_NAME: the SQLite file's absolute path,
    // or the libpq string "host=... port=... dbname=t_...".
    QString connectId() const { return connectId_; }
    QString user() const { return user_; }
    QString password() const { return {}; }
    // The folder holding the SQLite file (empty for PostgreSQL).
    QString folder() const;

    // Sets the session's logon values to this database and logs it on.
    void logOn(DbSession& session) const;
    // Runs one statement (the system's Oracle SQL, translated like any other)
    // on a session of its own and commits.  Throws DbError.
    void exec(const QString& sql);
    // One integer from a query ("SELECT COUNT(*) FROM ..."), 0 for no row.
    qint64 queryInteger(const QString& sql);
    // PostgreSQL: ends a session's connection from the server's side, as a
    // server restart does (the session learns of it at its next statement);
    // true when the server ended it.
    bool endConnectionOf(DbSession& session);

    static bool postgresAvailable(bool reserve = false);
    // The admin connect string of a cluster (OUTAGE_PG_MAIN / OUTAGE_PG_RESERVE).
    static QString clusterConnectId(bool reserve = false);
    static QString clusterUser();
    // A connect string for another database on the same cluster.
    static QString withDatabaseName(const QString& clusterConnectId, const QString& name);

private:
    DbSession& execSession();
    // Runs on the helper session; once more on a new one when the server
    // ended the connection (a cluster stopped and started again).
    template <typename Run>
    auto withSession(Run run);
    void createOnCluster(const QString& clusterConnectId, bool withSchema);

    Backend backend_;
    QString cluster_;  // PostgreSQL: the admin connect string of the cluster
    std::unique_ptr<QTemporaryDir> dir_;
    QString databaseName_;
    QString connectId_;
    QString user_;
    std::unique_ptr<DbSession> execSession_;
};

// A test fixture parameterised by Backend: SetUp skips an unavailable server,
// creates `db` and logs `session` on to it.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestDatabase> db;
    DbSession session;
};
