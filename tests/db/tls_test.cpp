// TLS towards PostgreSQL: SslMode, SslRootCert and ChannelBinding of sdku.ini
// reach libpq, a server whose certificate does not fit is refused with a
// Russian explanation, and on a cluster with a throw-away authority the
// right authority and host name log on with verify-full.

#include "db/db_test_support.h"
#include "db/server_tls.h"
#include "platform/ini_file.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "support/tls_cluster.h"

#include <gtest/gtest.h>
#include <QFile>
#include <memory>

namespace {

// The section is looked up ignoring case ("Alias_1" finds "[alias_1]"), and so are the keys
// (sslmode, SSLROOTCERT). The value " Verify-Full " comes back trimmed and lower-cased as
// "verify-full".
TEST(ServerTls, ReadFromTheServersSection)
{
    StartFolder folder;
    // Two sections are written in different letter cases. Only the second one names
    // ChannelBinding.
    folder.writeIni(
        QStringLiteral("[Alias]\nSslMode= Verify-Full \nSslRootCert=certs/ca.crt\n"
                       "[alias_1]\nsslmode=require\nSSLROOTCERT=/etc/ssl/ca.crt\nChannelBinding=prefer\n"));
    const IniFile ini(folder.path() + QStringLiteral("/sdku.ini"));
    // The third argument is the folder that a relative SslRootCert is resolved against.
    const DbTls main = ReadServerTls(ini, QStringLiteral("Alias"), folder.path());
    EXPECT_EQ(main.sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(main.sslRootCert, folder.path() + QStringLiteral("/certs/ca.crt"));  // beside sdku.ini
    // A ChannelBinding left out of sdku.ini stays empty here. What is actually sent to the server
    // is worked out later by effectiveChannelBinding.
    EXPECT_EQ(main.channelBinding, QString());
    const DbTls reserve = ReadServerTls(ini, QStringLiteral("Alias_1"), folder.path());
    EXPECT_EQ(reserve.sslMode, QStringLiteral("require"));
    // An absolute root certificate path is kept exactly as written.
    EXPECT_EQ(reserve.sslRootCert, QStringLiteral("/etc/ssl/ca.crt"));
    EXPECT_EQ(reserve.channelBinding, QStringLiteral("prefer"));
    // A section that is not in the file yields a default DbTls with every field empty.
    EXPECT_EQ(ReadServerTls(ini, QStringLiteral("Timer"), folder.path()), DbTls{});
}

// An empty ChannelBinding becomes "require" only for require, verify-ca and verify-full. For an
// empty mode, disable or prefer it stays empty. A ChannelBinding that is given is sent as it
// stands.
TEST(ServerTls, ChannelBindingIsRequiredWheneverTlsIsInsistedOn)
{
    struct Case {
        const char* sslMode;
        const char* channelBinding;
        const char* sent;
    };
    const Case cases[] = {
        {"", "", ""},
        {"disable", "", ""},
        {"prefer", "", ""},
        {"require", "", "require"},
        {"verify-ca", "", "require"},
        {"verify-full", "", "require"},
        {"verify-full", "prefer", "prefer"},  // a server that does not log on with SCRAM
        {"prefer", "require", "require"},
    };
    for (const Case& c : cases) {
        // The fields are, in order, sslMode, sslRootCert and channelBinding. The root certificate
        // plays no part in the choice, so it is left empty.
        const DbTls tls{QString::fromLatin1(c.sslMode), {}, QString::fromLatin1(c.channelBinding)};
        EXPECT_EQ(tls.effectiveChannelBinding(), QString::fromLatin1(c.sent)) << c.sslMode << " / " << c.channelBinding;
    }
}

// libpq may report in English or in Russian, and both map to the same Russian explanation.
// Messages that are not about TLS map to an empty string.
TEST(ServerTls, RefusalsAreExplainedInEitherLanguageOfLibpq)
{
    const struct {
        const char* libpq;
        const char* explanation;  // nullptr: not a TLS matter
    } cases[] = {
        {"server certificate for \"localhost\" does not match host name \"127.0.0.1\"", "выдан на другое имя"},
        {"серверный сертификат для \"localhost\" не соответствует имени сервера \"db\"", "выдан на другое имя"},
        {"SSL error: certificate verify failed", "не подписан удостоверяющим центром"},
        {"ошибка SSL: certificate verify failed", "не подписан удостоверяющим центром"},
        {"root certificate file \"/x/ca.crt\" does not exist", "файл корневого сертификата"},
        {"файл корневых сертификатов \"/x/ca.crt\" не существует", "файл корневого сертификата"},
        {"затребовано подключение через SSL, но сервер не поддерживает SSL", "не принимает соединения TLS"},
        {"channel binding required, but server authenticated client without channel binding", "привязкой к каналу"},
        {"invalid sslmode value: \"verify_full\"", "неверное значение SslMode"},
        {"password authentication failed for user \"ivanov\"", nullptr},
        {"Connection refused", nullptr},
    };
    for (const auto& c : cases) {
        const QString explanation = TlsFailureExplanation(QString::fromUtf8(c.libpq));
        // A null expectation means the message is not about TLS, so no explanation may come back.
        if (!c.explanation) {
            EXPECT_EQ(explanation, QString()) << c.libpq;
            continue;
        }
        // Every TLS explanation starts with the same fixed Russian prefix, which is followed by
        // the specific reason.
        EXPECT_TRUE(explanation.startsWith(QStringLiteral("Защищённое соединение с сервером не установлено: ")));
        EXPECT_TRUE(explanation.contains(QString::fromUtf8(c.explanation))) << explanation.toStdString();
    }
}

// This needs the configured test cluster. The expected refusal shows the test relies on that
// cluster not accepting TLS.
TEST(ServerTls, ServerWithoutTlsIsRefusedWhenTlsIsRequired)
{
    if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL cluster configured";
    DbSession session;
    session.setLogon(TestDatabase::clusterConnectId(), TestDatabase::clusterUser(), {});
    // ChannelBinding "prefer" keeps the default "require" from being derived under sslmode
    // require. The refusal can then only come from the missing TLS.
    session.setTls({QStringLiteral("require"), {}, QStringLiteral("prefer")});
    try {
        session.logOn();
        // Reaching this line means the log-on succeeded, which must not happen.
        FAIL() << "logged on without TLS";
    } catch (const DbError& error) {
        // The DbError message carries the explanation from TlsFailureExplanation rather than the
        // bare libpq text.
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Защищённое соединение с сервером не установлено: сервер не принимает соединения TLS")))
            << error.message().toStdString();
    }
}

// One TlsCluster is shared by every test of this fixture. It is created once per suite and deleted
// after the last test.
class TlsClusterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without PostgreSQL the cluster pointer stays null, and SetUp then skips each test.
        if (!TestDatabase::postgresAvailable()) return;  // the suite runs without PostgreSQL too
        cluster = new TlsCluster;
    }
    static void TearDownTestSuite()
    {
        // When the cluster was never created this deletes a null pointer, which does nothing.
        delete cluster;
        cluster = nullptr;
    }
    void SetUp() override
    {
        if (!cluster) GTEST_SKIP() << "no PostgreSQL cluster configured";
        // A cluster that exists but failed to come up fails each test rather than skipping it.
        ASSERT_TRUE(cluster->ok());
    }

    // A connect identifier that reaches the cluster at 127.0.0.1 while
    // naming the server hostName (what the certificate is checked against).
    static QString connectId(const QString& hostName)
    {
        return QStringLiteral("host=%1 hostaddr=127.0.0.1 port=%2 dbname=postgres").arg(hostName, cluster->port());
    }

    // The message of a refused log-on; empty when it logged on.
    static QString logOnFailure(DbSession& session)
    {
        try {
            session.logOn();
            // An empty string stands for success, so callers compare the result with QString().
            return {};
        } catch (const DbError& error) {
            return error.message();
        }
    }

    // This is null when no PostgreSQL cluster is configured.
    static TlsCluster* cluster;
};

TlsCluster* TlsClusterTest::cluster = nullptr;

TEST_F(TlsClusterTest, VerifyFullChecksTheAuthorityAndTheHostName)
{
    struct Case {
        const char* name;
        QString connectId;
        bool rightAuthority;
        const char* sslMode;
        // Holds "name" or "authority", and chooses which expected prefix is checked.
        const char* refusal;  // start of the explanation; nullptr: logs on
    };
    const QString wrongName = QStringLiteral(
        "Защищённое соединение с сервером не установлено: сертификат сервера выдан "
        "на другое имя");
    const QString wrongAuthority =
        QStringLiteral("Защищённое соединение с сервером не установлено: сертификат сервера не подписан");
    const Case cases[] = {
        {"RightAuthorityAndName", connectId(QStringLiteral("localhost")), true, "verify-full", nullptr},
        {"NameResolvedByTheSystem",
         QStringLiteral("host=localhost port=") + cluster->port() + QStringLiteral(" dbname=postgres"), true,
         "verify-full", nullptr},
        {"AddressInsteadOfTheName",
         QStringLiteral("host=127.0.0.1 port=") + cluster->port() + QStringLiteral(" dbname=postgres"), true,
         "verify-full", "name"},
        {"OtherNameOnTheSameAddress", connectId(QStringLiteral("db.example.org")), true, "verify-full", "name"},
        {"WrongAuthority", connectId(QStringLiteral("localhost")), false, "verify-full", "authority"},
        {"WrongAuthorityAlsoForVerifyCa", connectId(QStringLiteral("localhost")), false, "verify-ca", "authority"},
        // verify-ca trusts the authority for any name: why verify-full is the setting to use.
        {"VerifyCaIgnoresTheName", connectId(QStringLiteral("db.example.org")), true, "verify-ca", nullptr},
    };
    for (const Case& c : cases) {
        // Failures report the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        DbSession session;
        // The SCRAM user logs on with a password, so the derived channel binding "require" can
        // succeed.
        session.setLogon(c.connectId, TlsCluster::scramUser(), TlsCluster::scramPassword());
        session.setTls(
            {QString::fromLatin1(c.sslMode), c.rightAuthority ? cluster->caFile() : cluster->wrongCaFile(), {}});
        const QString failure = logOnFailure(session);
        if (!c.refusal) {
            ASSERT_EQ(failure, QString());
            DbStatement query(&session);
            // The pg_stat_ssl row for this backend shows whether the session really runs over TLS.
            query.setSql(QStringLiteral("SELECT ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
            query.execute();
            ASSERT_FALSE(query.eof());
            // The boolean column is read as text, so true arrives as "t".
            EXPECT_EQ(query.fieldAsText(QStringLiteral("ssl")), QStringLiteral("t"));
            continue;
        }
        // The expected prefix is chosen from the refusal tag: "name" leads to wrongName, anything
        // else to wrongAuthority.
        const QString& expected = QLatin1String(c.refusal) == QLatin1String("name") ? wrongName : wrongAuthority;
        EXPECT_TRUE(failure.startsWith(expected)) << failure.toStdString();
        // The explanation must not carry the password that was passed to setLogon.
        EXPECT_FALSE(failure.contains(TlsCluster::scramPassword()));
        // A refused log-on leaves the session logged off.
        EXPECT_FALSE(session.isLoggedOn());
    }
}

TEST_F(TlsClusterTest, ChannelBindingRefusesALogOnWithoutScram)
{
    // postgres logs on without a password: no SCRAM exchange to bind.
    DbSession session;
    // This user logs on with no password, so there is no SCRAM exchange for the channel binding to
    // attach to.
    session.setLogon(connectId(QStringLiteral("localhost")), QStringLiteral("postgres"), {});
    // An empty ChannelBinding under verify-full is sent as "require", which refuses this log-on.
    session.setTls({QStringLiteral("verify-full"), cluster->caFile(), {}});
    const QString failure = logOnFailure(session);
    EXPECT_TRUE(failure.contains(QStringLiteral("привязкой к каналу TLS"))) << failure.toStdString();

    // The same session, once refused, logs on after only its TLS settings change.
    session.setTls({QStringLiteral("verify-full"), cluster->caFile(), QStringLiteral("prefer")});
    EXPECT_EQ(logOnFailure(session), QString());
}

TEST_F(TlsClusterTest, TheModuleLogsOnWithTheSettingsOfSdkuIni)
{
    StartFolder folder;
    // The authority is copied beside sdku.ini under another name, so that the relative SslRootCert
    // below must be resolved against the start folder.
    ASSERT_TRUE(QFile::copy(cluster->caFile(), folder.path() + QStringLiteral("/company-ca.crt")));
    // The connect string, user and password fill %1 to %3. Only SslRootCert is appended
    // afterwards, which lets the text be reused with a changed host.
    const QString alias =
        QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nPASSWORD_=%3\nSharedAccount=1\nSslMode=verify-full\n")
            .arg(connectId(QStringLiteral("localhost")), TlsCluster::scramUser(), TlsCluster::scramPassword());
    folder.writeIni(alias + QStringLiteral("SslRootCert=company-ca.crt\n"));
    {
        // The scope ends this module before the second one starts from the rewritten sdku.ini.
        const auto base = startModule(folder);
        EXPECT_TRUE(base->MainAlive);
        EXPECT_TRUE(base->MainWritable);
        // sdku.ini gives no ChannelBinding, so the session derives "require" from verify-full.
        EXPECT_EQ(base->ADatabase.tls().effectiveChannelBinding(), QStringLiteral("require"));
    }
    // The same server under a name its certificate does not carry.
    folder.writeIni(QString(alias).replace(QStringLiteral("host=localhost"), QStringLiteral("host=db.example.org")) +
                    QStringLiteral("SslRootCert=company-ca.crt\n"));
    // hostaddr still reaches 127.0.0.1. The certificate is refused for the name db.example.org,
    // yet the module still starts.
    const auto refused = startModule(folder);
    EXPECT_FALSE(refused->MainAlive);
    EXPECT_FALSE(refused->ADatabase.isLoggedOn());
}

}  // namespace
