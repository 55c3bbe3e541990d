/*
 * Builds a test PostgreSQL cluster that speaks TLS, inside a temporary directory owned by the
 * object, by running an external cluster script and the openssl command. The constructor runs its
 * steps in a fixed order: free port, certificates, init, server configuration, start, and then the
 * SCRAM role. The first step that fails stops the chain and leaves ok_ false. started_ is set as
 * soon as the start command succeeds, so the destructor stops any server that was started, even
 * when a later step failed. Helper failures are recorded with ADD_FAILURE and returned as false or
 * a null string, not thrown.
 */
#include "support/tls_cluster.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString clusterScript()
{
    // A non-empty OUTAGE_PG_CLUSTER_SCRIPT overrides the path; otherwise the script is found under
    // the source directory fixed at build time.
    const QString fromEnvironment = qEnvironmentVariable("OUTAGE_PG_CLUSTER_SCRIPT");
    return fromEnvironment.isEmpty() ? QStringLiteral(OUTAGE_SOURCE_DIR "/scripts/pg_cluster.sh") : fromEnvironment;
}

// Standard output of the program; a null string when it failed.
QString run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A run counts as failed if it takes over two minutes, crashes or exits non-zero; its standard
    // error goes into the test failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    // The appended space makes every successful result non-null, even with empty output, so
    // callers can test isNull() for success; the constructor trims the port.
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QLatin1Char(' ');
}

bool openssl(const QStringList& arguments, const QString& folder)
{
    return !run(QStringLiteral("openssl"), arguments, folder).isNull();
}

bool writeFile(const QString& path, const QByteArray& text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    // A short write fails just as a failed open does.
    return file.open(mode) && file.write(text) == text.size();
}

// The server reads its files as postgres, the key only when no one else may.
bool giveToPostgres(const QString& path, mode_t mode)
{
    // Returns false when there is no postgres account; chmod runs only after chown has succeeded.
    const passwd* postgres = getpwnam("postgres");
    const QByteArray name = QFile::encodeName(path);
    return postgres && ::chown(name.constData(), postgres->pw_uid, postgres->pw_gid) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

}  // namespace

TlsCluster::TlsCluster()
{
    // Other users get read and search permission on the directory so the server, running as
    // postgres, can reach the data directory and the files copied into it.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
    port_ = run(clusterScript(), {QStringLiteral("free-port")}).trimmed();
    // && short-circuits, so init runs only with a port and the certificates already made, and
    // configureServer only after init.
    ok_ = !port_.isEmpty() && makeCertificates() &&
          !run(clusterScript(), {QStringLiteral("init"), dataDir(), port_}).isNull() && configureServer();
    if (!ok_) return;
    // Kept apart from ok_ so that a failing createScramUser still leaves the started server to be
    // stopped by the destructor.
    started_ = !run(clusterScript(), {QStringLiteral("start"), dataDir()}).isNull();
    ok_ = started_ && createScramUser();
}

TlsCluster::~TlsCluster()
{
    if (started_) run(clusterScript(), {QStringLiteral("stop"), dataDir()});
}

QString TlsCluster::dataDir() const { return dir_.filePath(QStringLiteral("cluster")); }
QString TlsCluster::caFile() const { return dir_.filePath(QStringLiteral("ca.crt")); }
QString TlsCluster::wrongCaFile() const { return dir_.filePath(QStringLiteral("other-ca.crt")); }

bool TlsCluster::makeCertificates()
{
    const QString folder = dir_.path();
    // Options shared by every req call: a new P-256 EC key, written without a passphrase (-nodes)
    // so it can be used unattended.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Makes a self-signed CA certificate valid for two days, written as NAME.key and NAME.crt in
    // the temporary folder.
    const auto authority = [&](const QString& name, const QString& subject) {
        return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                           QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                       name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                       QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
                                       QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       folder);
    };
    // Both authorities get the same subject, so the wrong one differs only in its key. The server
    // request for CN=localhost is signed by "ca" alone, with the subjectAltName from server.ext;
    // -CAcreateserial writes the serial file on first use.
    return authority(QStringLiteral("ca"), QStringLiteral("/CN=Outage test CA")) &&
           authority(QStringLiteral("other-ca"), QStringLiteral("/CN=Outage test CA")) &&
           openssl(
               QStringList{QStringLiteral("req")} + ecKey +
                   QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                               QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
               folder) &&
           writeFile(dir_.filePath(QStringLiteral("server.ext")), "subjectAltName=DNS:localhost\n") &&
           openssl(
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
               folder);
}

bool TlsCluster::configureServer()
{
    const QString data = dataDir();
    for (const char* name : {"server.crt", "server.key"}) {
        const QString target = QDir(data).filePath(QLatin1String(name));
        if (!QFile::copy(dir_.filePath(QLatin1String(name)), target) || !giveToPostgres(target, 0600)) return false;
    }
    // The password role only over TLS; the rest as initdb left it (trust).
    QFile hba(QDir(data).filePath(QStringLiteral("pg_hba.conf")));
    if (!hba.open(QIODevice::ReadOnly)) return false;
    const QByteArray rules =
        "hostssl all tls_user 127.0.0.1/32 scram-sha-256\n"
        "host    all tls_user 127.0.0.1/32 reject\n" +
        hba.readAll();
    hba.close();
    // Appending the settings means they come after initdb's own; the certificate and key file
    // names are relative to the data directory.
    return writeFile(hba.fileName(), rules) &&
           writeFile(QDir(data).filePath(QStringLiteral("postgresql.conf")),
                     "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n"
                     "password_encryption = 'scram-sha-256'\n",
                     QIODevice::Append);
}

bool TlsCluster::createScramUser()
{
    try {
        DbSession session;
        // Logs on without TLS as postgres with an empty password, which works only because of the
        // trust rules initdb left.
        session.setLogon(QStringLiteral("host=127.0.0.1 sslmode=disable dbname=postgres port=") + port_,
                         QStringLiteral("postgres"), {});
        session.logOn();
        // The state row, so that the database module counts the server as
        // main and writable.
        session.driver().executeScript(QStringLiteral("CREATE ROLE tls_user LOGIN PASSWORD '%1';"
                                                      "CREATE TABLE SRV (MAIN INTEGER, SECOND INTEGER, RO INTEGER);"
                                                      "INSERT INTO SRV VALUES (0, 1, 0);"
                                                      "GRANT SELECT ON SRV TO tls_user")
                                           .arg(scramPassword()));
        return true;
    } catch (const DbError& error) {
        // A database error during log-on or the script becomes a test failure carrying its
        // message, and the cluster is reported not ok.
        ADD_FAILURE() << error.message().toStdString();
        return false;
    }
}
