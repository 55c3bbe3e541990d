// What the pack refuses or gives up rather than let it hurt: texts with a NUL
// (which a C string would cut), a lock held by another session, a server that
// ends a statement running too long, and a server frozen with SIGSTOP.

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "support/freezable_cluster.h"
#include "support/test_database.h"

#include <QElapsedTimer>

namespace {

const QString kNul = QStringLiteral("demo") + QChar(u'\0') + QStringLiteral("x");

// Quick limits, so that the waits below stay short.
DbTimeouts quickTimeouts()
{
    DbTimeouts timeouts;
    timeouts.statementSeconds = 1;
    timeouts.lockSeconds = 1;
    timeouts.connectSeconds = 2;
    timeouts.keepAliveSeconds = 1;
    return timeouts;
}

// Runs sql on session and returns the failure it must end in, and how long
// the call took.
struct Failure {
    QString sqlState;
    qint64 elapsedMs = 0;
};
Failure expectFailure(DbSession& session, const QString& sql)
{
    QElapsedTimer timer;
    timer.start();
    try {
        DbStatement statement(&session);
        statement.setSql(sql);
        statement.execute();
    } catch (const DbError& error) {
        return {error.sqlState(), timer.elapsed()};
    }
    ADD_FAILURE() << "no failure: " << sql.toStdString();
    return {{}, timer.elapsed()};
}

class DbGuards : public BackendTest {};

TEST_P(DbGuards, TextWithANulIsRefusedAndNothingIsStored)
{
    DbStatement insert(&session);
    insert.setSql("INSERT INTO KESTRUNS (ID_KESTRUNS, NAME_PODST) VALUES (1, :T)");
    insert.declareVariable("T", DbType::Text);
    insert.setText("T", kNul);
    try {
        insert.execute();
        FAIL() << "a text with a NUL was accepted";
    } catch (const DbError& error) {
        EXPECT_EQ(error.sqlState(), QStringLiteral("22021"));
    }
    EXPECT_EQ(
        expectFailure(session, "INSERT INTO KESTRUNS (ID_KESTRUNS, NAME_PODST) VALUES (2, '" + kNul + "')").sqlState,
        QStringLiteral("22021"));
    session.commit();
    EXPECT_EQ(db->queryInteger("SELECT COUNT(*) FROM KESTRUNS"), 0);

    // The same text without the NUL goes through.
    insert.setText("T", QStringLiteral("demo x"));
    EXPECT_NO_THROW(insert.execute());
}

TEST_P(DbGuards, ALockHeldByAnotherSessionEndsTheWaitWithAnError)
{
    db->exec("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
    DbStatement hold(&session);
    hold.setSql("UPDATE SRV SET RO = 1");
    hold.execute();  // open transaction: the row (SQLite: the file) stays locked

    DbSession waiting;
    DbTimeouts timeouts = quickTimeouts();
    timeouts.statementSeconds = 3;  // the lock wait ends first
    waiting.setTimeouts(timeouts);
    db->logOn(waiting);
    const Failure failure = expectFailure(waiting, "UPDATE SRV SET RO = 2");
    EXPECT_EQ(failure.sqlState, QStringLiteral("55P03"));
    EXPECT_LT(failure.elapsedMs, 5000);
    EXPECT_FALSE(waiting.inTransaction());
    EXPECT_TRUE(waiting.isLoggedOn());
    session.commit();
    EXPECT_EQ(db->queryInteger("SELECT RO FROM SRV"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, DbGuards, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(DbGuardsLogon, ALogonValueWithANulIsRefused)
{
    if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
    for (int which = 0; which < 2; ++which) {
        DbSession session;
        const QString user = TestDatabase::clusterUser();
        session.setLogon(TestDatabase::clusterConnectId(), which == 0 ? user + QChar(u'\0') + "x" : user,
                         which == 1 ? kNul : QString());
        EXPECT_THROW(session.logOn(), DbError) << which;
        EXPECT_FALSE(session.isLoggedOn());
    }
}

}  // namespace

// One cluster for the tests that freeze it or keep it busy.
class FrozenServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (TestDatabase::postgresAvailable()) cluster = new FreezableCluster;
    }
    static void TearDownTestSuite()
    {
        delete cluster;
        cluster = nullptr;
    }
    void SetUp() override
    {
        if (!cluster) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
        ASSERT_TRUE(cluster->ok());
        session.setTimeouts(quickTimeouts());
        session.setLogon(cluster->connectId(), TestDatabase::clusterUser(), {});
        session.logOn();
    }

    static FreezableCluster* cluster;
    DbSession session;
};
FreezableCluster* FrozenServer::cluster = nullptr;

TEST_F(FrozenServer, TheServerEndsAStatementThatRunsTooLong)
{
    const Failure failure = expectFailure(session, "SELECT pg_sleep(30)");
    EXPECT_EQ(failure.sqlState, QStringLiteral("57014"));
    EXPECT_LT(failure.elapsedMs, quickTimeouts().answerWaitMs());
    // The session goes on.
    DbStatement next(&session);
    next.setSql("SELECT 1 ONE");
    EXPECT_NO_THROW(next.execute());
}

TEST_F(FrozenServer, AFrozenServerIsGivenUpWithinTheAnswerWait)
{
    const DbTimeouts timeouts = quickTimeouts();
    {
        FrozenScope frozen(*cluster);
        const Failure failure = expectFailure(session, "SELECT 1 ONE");
        EXPECT_EQ(failure.sqlState, QStringLiteral("08006"));
        EXPECT_LT(failure.elapsedMs, timeouts.answerWaitMs() + 3000);
        EXPECT_FALSE(session.isLoggedOn());
        // Later calls fail at once; a new log-on gives up after the connect timeout.
        EXPECT_FALSE(expectFailure(session, "SELECT 1 ONE").sqlState.isEmpty());
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(session.logOn(), DbError);
        EXPECT_LT(timer.elapsed(), timeouts.connectSeconds * 1000 + 3000);
        session.logOff();  // never waits on the frozen server
    }
    // Thawed, the server is worked with again.
    session.logOn();
    DbStatement next(&session);
    next.setSql("SELECT 1 ONE");
    EXPECT_NO_THROW(next.execute());
}
