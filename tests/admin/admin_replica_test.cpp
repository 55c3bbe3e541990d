// The replica commands of the admin tool against the replicated pair that
// ./test.sh starts: a new standby made by `replica init`, both servers shown by
// `replica status`, and the refusal to build a data folder as root.

#include "admin/admin_process.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The shared primary's connect identifier, trimmed. It is empty when no replicated pair is
// configured, and the status test skips then.
QString sharedPrimary() { return qEnvironmentVariable("OUTAGE_PG_PRIMARY").trimmed(); }

QString clusterScript()
{
    const QString fromEnvironment = qEnvironmentVariable("OUTAGE_PG_CLUSTER_SCRIPT");
    // Falls back to the script in the source tree when the variable is unset or empty.
    return fromEnvironment.isEmpty() ? QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh") : fromEnvironment;
}

QString portOf(const QString& connectId)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\bport=(\\d+)")).match(connectId);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Runs the admin tool as the PostgreSQL server's user, as the README tells an
// administrator to (the test itself usually runs as root).
AdminResult runAdminAsPostgres(const QStringList& args)
{
    // When not running as root the tool runs directly. As root, runuser switches to the postgres
    // user; no input is written, the password variable is left as the test's environment has it,
    // and the wait is 180 s with exitCode -1 on timeout.
    if (::geteuid() != 0) return runAdmin(args);
    QProcess process;
    process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                         QStringLiteral("--"), QStringLiteral(OUTAGE_ADMIN_TOOL)} +
                                                 args);
    AdminResult result;
    if (!process.waitForFinished(180000)) return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(AdminReplica, InitRefusesToBuildAStandbyAsRoot)
{
    if (::geteuid() != 0) GTEST_SKIP() << "not running as root";
    QTemporaryDir dir;
    // Port 1 and a data folder that does not exist. The last check confirms the refusal came
    // before any folder was made.
    const AdminResult result =
        runAdmin({"replica", "init", "host=127.0.0.1 port=1", dir.filePath("standby"), "--port", "5999"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(isOneErrorLine(result.err)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("runuser -u postgres")) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("standby")));
}

// A standby of its own made from the shared primary, stopped at the end.
class NewStandby {
public:
    // Opens the temporary folder to others for read and search. As root it also hands the folder
    // to postgres, so the tool running as that user can write the data folder and socket inside
    // it.
    NewStandby()
    {
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
        if (::geteuid() == 0) {
            const passwd* postgres = ::getpwnam("postgres");
            if (postgres)
                EXPECT_EQ(::chown(dir_.path().toLocal8Bit().constData(), postgres->pw_uid, postgres->pw_gid), 0);
        }
    }
    // The destructor body runs before the member dir_ is destroyed, so the standby is stopped
    // before its folder is removed.
    ~NewStandby() { QProcess::execute(clusterScript(), {"stop", dataDir()}); }
    QString dataDir() const { return dir_.filePath(QStringLiteral("standby")); }
    QString socketDir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

TEST(AdminReplica, InitMakesAStandbyThatStatusShowsBesideTheMain)
{
    if (sharedPrimary().isEmpty()) GTEST_SKIP() << "no replicated pair configured (OUTAGE_PG_PRIMARY)";
    NewStandby standby;
    QProcess freePort;
    // The cluster script's free-port command must print a port number; an empty reply fails the
    // test.
    freePort.start(clusterScript(), {"free-port"});
    ASSERT_TRUE(freePort.waitForFinished());
    const QString standbyPort = QString::fromLatin1(freePort.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(standbyPort.isEmpty());

    const QString mainReplication = QStringLiteral("host=127.0.0.1 port=%1").arg(portOf(sharedPrimary()));
    const AdminResult init =
        runAdminAsPostgres({"replica", "init", mainReplication, standby.dataDir(), "--port", standbyPort,
                            "--socket-dir", standby.socketDir(), "--start", "--user", "postgres"});
    ASSERT_EQ(init.exitCode, 0) << init.out.toStdString() << init.err.toStdString();
    EXPECT_TRUE(QFile::exists(standby.dataDir() + "/standby.signal"));
    EXPECT_TRUE(init.out.contains("standby started"));

    // The standby is reached through its postgres maintenance database.
    const QString standbyId = QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres").arg(standbyPort);
    const AdminResult status = runAdmin({"replica", "status", sharedPrimary(), standbyId, "--user", "postgres"});
    ASSERT_EQ(status.exitCode, 0) << status.out.toStdString() << status.err.toStdString();
    const QStringList lines = status.out.split('\n');
    // Returns the first line starting with the label, with runs of spaces collapsed, so the
    // output's column alignment does not matter.
    const auto lineStarting = [&](const QString& label) {
        for (const QString& line : lines)
            if (line.startsWith(label)) return line.simplified();
        return QString();
    };
    EXPECT_EQ(lineStarting("role"), "role primary standby");
    // The maintenance database holds no register: no SRV table on either side.
    EXPECT_EQ(lineStarting("SRV row"), "SRV row no SRV table no SRV table");
    EXPECT_TRUE(lineStarting("pair").contains("replays the main server's WAL")) << status.out.toStdString();
    // Either size unit is accepted because the lag at the moment of the check varies.
    EXPECT_TRUE(lineStarting("replay lag").contains(QStringLiteral("КБ")) ||
                lineStarting("replay lag").contains(QStringLiteral("МБ")))
        << status.out.toStdString();
    EXPECT_TRUE(lineStarting("streams to").contains("streaming")) << status.out.toStdString();
}

}  // namespace
