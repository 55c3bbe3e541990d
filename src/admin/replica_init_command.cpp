// replica init MAIN_DATABASE STANDBY_DIR --port P: makes STANDBY_DIR a hot
// standby of the main server: a base backup with its WAL, standby.signal and
// primary_conninfo (pg_basebackup -R), and the standby's own settings.
//
// Run it as the operating system user that runs PostgreSQL (postgres): the
// server refuses a data folder owned by anybody else.  The password of the
// replication connection is never written by this command: give it in that
// user's ~/.pgpass, which primary_conninfo then uses too.
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/replica_tools.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::chrono::seconds kBackupTimeout{3600};
constexpr std::chrono::seconds kStartTimeout{120};

void appendSettings(const QString& dataDir, const QString& text)
{
    // postgresql.auto.conf comes last when the server reads its settings, and
    // pg_basebackup -R has just written primary_conninfo there.
    QFile file(QDir(dataDir).filePath(QStringLiteral("postgresql.auto.conf")));
    if (!file.open(QIODevice::Append | QIODevice::Text) || file.write(text.toUtf8()) < 0)
        throw AdminFailure(QStringLiteral("cannot write %1").arg(file.fileName()));
}

// A main server whose configuration lives outside its data folder (Debian
// keeps it under /etc/postgresql) leaves the copy without the files a server
// started on the folder itself (pg_ctl -D) needs.  They are written with the
// defaults of a fresh Debian cluster: this machine's users through the local
// socket (peer) and passwords over loopback.
void writeMissingConfigFiles(const QString& dataDir)
{
    const std::pair<const char*, const char*> files[] = {
        {"postgresql.conf",
         "# Written by outage-admin replica init: the main server keeps its settings\n"
         "# elsewhere; this standby's own are in postgresql.auto.conf.\n"},
        {"pg_hba.conf",
         "# Written by outage-admin replica init (the defaults of a fresh Debian cluster).\n"
         "local   all             all                                     peer\n"
         "host    all             all             127.0.0.1/32            scram-sha-256\n"
         "host    all             all             ::1/128                 scram-sha-256\n"
         "local   replication     all                                     peer\n"
         "host    replication     all             127.0.0.1/32            scram-sha-256\n"
         "host    replication     all             ::1/128                 scram-sha-256\n"},
        {"pg_ident.conf", "# Written by outage-admin replica init.\n"},
    };
    for (const auto& [name, text] : files) {
        QFile file(QDir(dataDir).filePath(QLatin1String(name)));
        if (file.exists()) continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) < 0)
            throw AdminFailure(QStringLiteral("cannot write %1").arg(file.fileName()));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A value quoted for a PostgreSQL configuration file.
QString configValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

int runReplicaInit(const AdminArguments& args)
{
    if (::geteuid() == 0)
        throw AdminFailure(QStringLiteral(
            "run it as the user that runs PostgreSQL, e.g. 'runuser -u postgres -- outage-admin replica init ...'"));
    const QString mainId = args.operand();
    const QString dataDir = QDir::cleanPath(QDir::current().absoluteFilePath(args.operands().value(1)));
    const int port = args.integer(QStringLiteral("port"), 1, 65535);
    const QString listen =
        args.has(QStringLiteral("listen")) ? args.nonBlankText(QStringLiteral("listen")) : QStringLiteral("127.0.0.1");
    if (QFileInfo::exists(dataDir) && !QDir(dataDir).isEmpty())
        throw AdminFailure(QStringLiteral("'%1' is not empty: a standby starts from a fresh folder").arg(dataDir));

    QStringList backup{QStringLiteral("--dbname=") + mainId,    QStringLiteral("--pgdata=") + dataDir,
                       QStringLiteral("--write-recovery-conf"), QStringLiteral("--wal-method=stream"),
                       QStringLiteral("--checkpoint=fast"),     QStringLiteral("--no-password")};
    if (args.has(QStringLiteral("user"))) backup << QStringLiteral("--username=") + args.text(QStringLiteral("user"));
    runProgram(postgresProgram(QStringLiteral("pg_basebackup")), backup, kBackupTimeout);

    // The copied settings are the main server's: the standby listens on its own
    // port and, once promoted, waits for no standby of its own.
    QString settings = QStringLiteral(
                           "\n# outage-admin replica init\nport = %1\nlisten_addresses = %2\nhot_standby = on\n"
                           "synchronous_standby_names = ''\n")
                           .arg(port)
                           .arg(configValue(listen));
    if (args.has(QStringLiteral("socket-dir")))
        settings += QStringLiteral("unix_socket_directories = %1\n")
                        .arg(configValue(args.nonBlankText(QStringLiteral("socket-dir"))));
    appendSettings(dataDir, settings);
    writeMissingConfigFiles(dataDir);
    printResultLine(QStringLiteral("replica init: %1 is a standby of %2, port %3")
                        .arg(dataDir, describeDatabase(mainId))
                        .arg(port));

    const QString logFile = QDir(dataDir).filePath(QStringLiteral("server.log"));
    if (args.has(QStringLiteral("start"))) {
        runProgram(postgresProgram(QStringLiteral("pg_ctl")),
                   {QStringLiteral("--pgdata=") + dataDir, QStringLiteral("--log=") + logFile, QStringLiteral("--wait"),
                    QStringLiteral("--timeout=%1").arg(kStartTimeout.count()), QStringLiteral("start")},
                   kStartTimeout + std::chrono::seconds(5));
        printResultLine(QStringLiteral("replica init: standby started"));
    } else {
        printResultLine(QStringLiteral("replica init: start it with: %1 -D %2 -l %3 start")
                            .arg(postgresProgram(QStringLiteral("pg_ctl")), dataDir, logFile));
    }
    return 0;
}

}  // namespace

AdminCommand replicaInitCommand()
{
    AdminCommand command{
        {"replica", "init"},
        "MAIN_DATABASE STANDBY_DIR",
        "Make STANDBY_DIR a hot standby of the main server (base backup with standby.signal and primary_conninfo).",
        withDatabaseOptions({{"port", "P", true, "port the standby listens on"},
                             {"listen", "ADDRESSES", false, "listen_addresses of the standby (default 127.0.0.1)"},
                             {"socket-dir", "DIR", false, "unix_socket_directories of the standby"},
                             {"start", "", false, "start the standby afterwards (pg_ctl start)"}}),
        runReplicaInit};
    return command;
}
