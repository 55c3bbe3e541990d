// One fail-over cycle with auto-connect on, against a PostgreSQL cluster of
// the test's own that it stops and starts again: the notice comes up at the
// next tick and goes at the first tick after a background check succeeded.

#include "db/db_test_support.h"
#include "db/forms/database_ui.h"
#include "db/forms/mes_connect_form.h"
#include "db/watch_threads.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "support/private_cluster.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>

namespace {

TEST(FailOverCycle, NoticeWhileTheMainServerIsDown)
{
    if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.ok());
    {
        DbSession setup;
        setup.setLogon(cluster.connectId(), TestDatabase::clusterUser(), {});
        setup.logOn();
        createSchema(setup);
        DbStatement row(&setup);
        row.setSql("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
        row.execute();
        setup.commit();
    }
    StartFolder folder;
    folder.writeIni("[Timer]\nAutoConnect=1\n" +
                    aliasSection(QStringLiteral("Alias"), cluster.connectId(), TestDatabase::clusterUser()));
    const auto base = startModule(folder);
    ASSERT_TRUE(base->MainAlive);
    ASSERT_TRUE(base->MainWritable);
    ASSERT_TRUE(base->Timer().isActive());
    base->Timer().stop();  // the test drives the ticks itself
    int endRequests = 0;
    InstallDatabaseUi(*base, [&] { ++endRequests; });

    cluster.stop();

    ScriptedDialogs dialogs;
    bool noticeShown = false;
    std::vector<bool> aliveBeforeTick;
    dialogs->expectModal("FMesConnect", [&](QDialog& dialog) {
        noticeShown = true;
        EXPECT_FALSE(base->MainAlive);
        // Still away: the tick only wakes the main thread, the notice stays.
        base->TimerAutoConnectTimer();
        EXPECT_TRUE(dialog.isVisible());

        EXPECT_TRUE(cluster.start());
        QElapsedTimer clock;
        clock.start();
        while (dialog.isVisible() && clock.elapsed() < 60000) {
            aliveBeforeTick.push_back(base->MainAlive);
            base->TimerAutoConnectTimer();
            QThread::msleep(50);
        }
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    // The ticks after the stop: the first one whose server check has found
    // the server gone shows the notice.
    for (int tick = 0; tick < 100 && !noticeShown; ++tick) {
        base->TimerAutoConnectTimer();
        QThread::msleep(50);
    }

    EXPECT_TRUE(noticeShown);
    ASSERT_FALSE(aliveBeforeTick.empty());
    // The closing tick is the first one that found MainAlive set by a
    // background check of the main thread.
    EXPECT_TRUE(aliveBeforeTick.back());
    EXPECT_EQ(std::count(aliveBeforeTick.begin(), aliveBeforeTick.end(), true), 1);
    EXPECT_GE(base->MainThread()->ChecksDone(), 1);
    EXPECT_TRUE(base->MainAlive);
    EXPECT_TRUE(base->MainWritable);
    EXPECT_FALSE(base->Hooks().noticeShown());
    EXPECT_EQ(endRequests, 0);
}

}  // namespace
