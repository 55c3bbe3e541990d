// The limits of every wait on a server: read from sdku.ini, given to both
// sessions, and what a frozen server means to the module: a frozen reserve
// leaves the mirror, a frozen main fails the statement, neither holds the
// caller longer than the limits.

#include "db/db_test_support.h"
#include "db/note_query.h"
#include "db/server_timeouts.h"
#include "platform/ini_file.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "support/freezable_cluster.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>

namespace {

struct TimeoutCase {
    const char* what;
    const char* ini;
    DbTimeouts expected;
};

TEST(ServerTimeouts, ReadFromTheTimeoutsSectionWithSoundDefaults)
{
    const DbTimeouts defaults;
    const TimeoutCase cases[] = {
        {"no section", "", defaults},
        {"all four", "[Timeouts]\nStatement=20\nLock=7\nConnect=5\nKeepAlive=9\n", {20, 7, 5, 9}},
        {"no limits on the server", "[timeouts]\nstatement=0\nlock=0\n", {0, 0, 3, 5}},
        {"out of range or not numbers", "[Timeouts]\nStatement=-1\nLock=x\nConnect=1\nKeepAlive=99999\n", defaults},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartFolder folder;
        folder.writeIni(QString::fromUtf8(c.ini));
        const DbTimeouts read = ReadServerTimeouts(IniFile(folder.path() + "/sdku.ini"));
        EXPECT_EQ(read.statementSeconds, c.expected.statementSeconds);
        EXPECT_EQ(read.lockSeconds, c.expected.lockSeconds);
        EXPECT_EQ(read.connectSeconds, c.expected.connectSeconds);
        EXPECT_EQ(read.keepAliveSeconds, c.expected.keepAliveSeconds);
    }
    // Both sessions of the module get them.
    StartFolder folder;
    folder.writeIni("[Mode]\nN_Server=2\n[Timeouts]\nStatement=11\nLock=4\n");
    const auto module = startModule(folder, false);
    for (DbSession* session : {&module->ADatabase, &module->BDatabase}) {
        EXPECT_EQ(session->timeouts().statementSeconds, 11);
        EXPECT_EQ(session->timeouts().lockSeconds, 4);
    }
}

const char* const kQuickTimeouts = "[Timeouts]\nStatement=1\nLock=1\nConnect=2\nKeepAlive=1\n";
// The longest a call may take against a frozen server with kQuickTimeouts:
// the answer wait (3 s) plus the log-off and rollback of the given-up session.
constexpr qint64 kLongestCallMs = 6000;

class FrozenServerModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
        clusterOwner = std::make_unique<FreezableCluster>();
        ASSERT_TRUE(cluster().ok());
        DbSession setup;
        setup.setLogon(cluster().connectId(), TestDatabase::clusterUser(), {});
        setup.logOn();
        createSchema(setup);
        DbStatement row(&setup);
        row.setSql("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
        row.execute();
        setup.commit();
    }

    // Inserts one SRV-free row through the wrappers; its result and duration.
    std::pair<bool, qint64> insertThroughWrappers(TFOracleBase& module, int id)
    {
        QElapsedTimer timer;
        timer.start();
        TNoteQuery query(&module);
        query.setSql(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, NAME_PODST) VALUES (%1, 'x')").arg(id));
        const bool ok = query.NoteExecSQL(true);
        return {ok, timer.elapsed()};
    }

    FreezableCluster& cluster() { return *clusterOwner; }

    // Logs the session on to the cluster and gives it its own row of the
    // reserve, so that the pair agrees.
    void nameTheClusterTheReserve(DbSession& reserve)
    {
        reserve.setLogon(cluster().connectId(), TestDatabase::clusterUser(), {});
        reserve.logOn();
        DbStatement row(&reserve);
        row.setSql("UPDATE SRV SET MAIN = 1, SECOND = 0");
        row.execute();
        reserve.commit();
    }

    std::unique_ptr<FreezableCluster> clusterOwner;
    StartFolder folder;
};

TEST_F(FrozenServerModule, AFrozenReserveLeavesTheMirrorAndTheMainKeepsTheChange)
{
    TestDatabase main(Backend::Postgres);
    setSrv(main, 0, 1, 0);
    {
        DbSession reserve;
        nameTheClusterTheReserve(reserve);
    }
    folder.writeIni(QString("[Mode]\nN_Server=2\n") + kQuickTimeouts + aliasSection("Alias", main) +
                    aliasSection("Alias_1", cluster().connectId(), TestDatabase::clusterUser()));
    auto module = startModule(folder);
    module->ShowDbErrors = false;
    ASSERT_TRUE(module->MirrorToReserve);
    {
        FrozenScope frozen(cluster());
        const auto [ok, elapsed] = insertThroughWrappers(*module, 1);
        EXPECT_TRUE(ok);
        EXPECT_LT(elapsed, kLongestCallMs);
        EXPECT_FALSE(module->MirrorToReserve);
    }
    EXPECT_EQ(main.queryInteger("SELECT COUNT(*) FROM KESTRUNS"), 1);
}

// The window's thread never waits for a check of a frozen reserve: while the
// background check hangs on it, the ticks, the warning line and a save all
// return (the save to the main server, its change left to the journal), and
// once the reserve answers again the copy brings the change over.
TEST_F(FrozenServerModule, AFrozenReserveNeverHoldsTheTickNorTheSaves)
{
    TestDatabase main(Backend::Postgres);
    setSrv(main, 0, 1, 0);
    DbSession reserve;
    nameTheClusterTheReserve(reserve);
    // Long limits, so that the check on the frozen server hangs for the
    // whole of what the window does meanwhile.
    folder.writeIni(QString("[Mode]\nN_Server=2\n[Timeouts]\nStatement=30\nConnect=30\n") + aliasSection("Alias", main) +
                    aliasSection("Alias_1", cluster().connectId(), TestDatabase::clusterUser()));
    auto module = startModule(folder);
    module->ShowDbErrors = false;
    ASSERT_TRUE(module->MirrorToReserve);
    {
        FrozenScope frozen(cluster());
        const int checksBefore = module->ServerChecksDone();
        module->TimerAutoConnectTimer();
        EXPECT_TRUE(module->ServerCheckBusy());
        QThread::msleep(1000);  // the check reaches the reserve and waits there
        ASSERT_EQ(module->ServerChecksDone(), checksBefore);

        for (int tick = 0; tick < 3; ++tick) module->TimerAutoConnectTimer();
        EXPECT_TRUE(module->ServerWarning().isEmpty());
        EXPECT_TRUE(insertThroughWrappers(*module, 1).first);
        EXPECT_EQ(main.queryInteger("SELECT COUNT(*) FROM KESTRUNS"), 1);
        // All of it returned while the check still waits for the reserve.
        EXPECT_EQ(module->ServerChecksDone(), checksBefore);
        EXPECT_TRUE(module->ServerCheckBusy());
    }
    const auto copied = [&] {
        module->TimerAutoConnectTimer();
        DbStatement count(&reserve);
        count.setSql("SELECT COUNT(*) N FROM KESTRUNS");
        count.execute();
        const bool there = count.fieldAsInteger("N") == 1;
        count.close();
        return there && module->MirrorToReserve && !module->ServerCheckBusy();
    };
    EXPECT_TRUE(waitUntil(copied, 60000));
    EXPECT_TRUE(module->ServerWarning().isEmpty());
}

// Nor for a check of a frozen main server: the ticks keep returning at once
// while the check thread waits for it, the tick after the check thread gave
// up tells it unreachable, and once it answers again the module takes it
// back as a writable main server.
TEST_F(FrozenServerModule, AFrozenMainNeverHoldsTheTick)
{
    folder.writeIni(QString(kQuickTimeouts) +
                    aliasSection("Alias", cluster().connectId(), TestDatabase::clusterUser()));
    auto module = startModule(folder);
    module->ShowDbErrors = false;
    ASSERT_TRUE(module->MainWritable);
    qint64 longestTickMs = 0;
    const auto tickUntil = [&](const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                QElapsedTimer tick;
                tick.start();
                module->TimerAutoConnectTimer();
                longestTickMs = std::max(longestTickMs, tick.elapsed());
                QThread::msleep(50);
                return done();
            },
            30000);
    };
    {
        FrozenScope frozen(cluster());
        EXPECT_TRUE(tickUntil([&] { return !module->MainAlive; }));
        EXPECT_FALSE(module->MainWritable);
        EXPECT_TRUE(module->MainUnreachable());
    }
    EXPECT_TRUE(tickUntil([&] { return module->MainAlive && module->MainWritable && !module->MainUnreachable(); }));
    EXPECT_LT(longestTickMs, 200);
    EXPECT_TRUE(insertThroughWrappers(*module, 1).first);
}

TEST_F(FrozenServerModule, AFrozenMainFailsTheStatementWithinTheLimits)
{
    folder.writeIni(QString(kQuickTimeouts) +
                    aliasSection("Alias", cluster().connectId(), TestDatabase::clusterUser()));
    auto module = startModule(folder);
    module->ShowDbErrors = false;
    ASSERT_TRUE(module->MainWritable);
    {
        FrozenScope frozen(cluster());
        const auto [ok, elapsed] = insertThroughWrappers(*module, 1);
        EXPECT_FALSE(ok);
        EXPECT_LT(elapsed, kLongestCallMs);
    }
    // Back again, the next statement logs on afresh and goes through.
    module->ADatabase.logOn();
    EXPECT_TRUE(insertThroughWrappers(*module, 2).first);
}

}  // namespace
