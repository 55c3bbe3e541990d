// One fail-over cycle with auto-connect on, against a PostgreSQL cluster of
// the test's own that it stops and starts again: the notice comes up at the
// next tick and goes at the first tick after a background check succeeded.

#include "db/db_test_support.h"
#include "db/forms/database_ui.h"
#include "db/forms/mes_connect_form.h"
#include "db/watch_threads.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

// A PostgreSQL cluster in a temporary folder, stopped again at the end.
class PrivateCluster {
public:
    PrivateCluster()
    {
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
        port_ = run({"free-port"}).trimmed();
        ok_ = !port_.isEmpty() && !run({"init", dataDir(), port_}).isNull() && start();
    }
    ~PrivateCluster() { stop(); }

    bool ok() const { return ok_; }
    QString connectId() const { return QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres").arg(port_); }
    bool start() { return !run({"start", dataDir()}).isNull(); }
    void stop() { run({"stop", dataDir()}); }

private:
    static QString script()
    {
        const QString fromEnvironment = qEnvironmentVariable("OUTAGE_PG_CLUSTER_SCRIPT");
        return fromEnvironment.isEmpty() ? QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh") : fromEnvironment;
    }
    QString dataDir() const { return dir_.filePath(QStringLiteral("cluster")); }
    // Standard output of the script; a null string when it failed.
    static QString run(const QStringList& arguments)
    {
        QProcess process;
        process.start(script(), arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            ADD_FAILURE() << "pg_cluster.sh " << arguments.join(' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral(" ");
    }

    QTemporaryDir dir_;
    QString port_;
    bool ok_ = false;
};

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
    base->TimerAutoConnectTimer();  // the first tick after the stop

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
