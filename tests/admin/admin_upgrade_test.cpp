// outage-admin upgrade on a register made by the previous release's tables
// (tests/fixtures/previous_release): brought to this version with every row
// kept and every user's old password still good, the old journal's statement
// set aside unrun; a second run changes nothing; tables of a newer program
// are refused untouched.
#include "access/server_roles.h"
#include "admin/admin_process.h"
#include "db/schema_version.h"
#include "platform/password_hash.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_statement.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QFile>

namespace {

// Reads a previous-release fixture as UTF-8. An empty result means the file could not be opened,
// and SetUp fails on an empty table script.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(OUTAGE_SOURCE_DIR "/tests/fixtures/previous_release/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class AdminUpgrade : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        // The database starts without this version's tables. The previous release's tables and
        // data are then loaded by script and committed before each test.
        db = std::make_unique<TestDatabase>(GetParam(), false, false);
        DbSession session;
        db->logOn(session);
        const bool postgres = GetParam() == Backend::Postgres;
        const QString tables = fixture(postgres ? "postgresql.sql" : "sqlite.sql");
        ASSERT_FALSE(tables.isEmpty());
        session.driver().executeScript(tables);
        session.driver().executeScript(fixture("data.sql"));
        session.commit();
    }

    AdminResult upgrade() { return runAdmin(QStringList{QStringLiteral("upgrade")} + databaseArgs(*db)); }

    // Every row that a user sees and the upgrade must keep, as text.
    QString keptRows()
    {
        // Joins every field with '|' after it and ends each row with a newline, so two snapshots
        // compare as one string.
        QString rows;
        DbSession session;
        db->logOn(session);
        for (const char* sql :
             {"SELECT ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, REASON, "
              "POWER_NOT_GIVE, DEL_PROP FROM KESTRUNS ORDER BY ID_KESTRUNS",
              "SELECT TABNUM, NAME, WENABLED, ALLNAME FROM QVL_USER_PSW ORDER BY TABNUM",
              "SELECT TABNUM, ID_PROGRAMM, ID_GROUP FROM QVL_GROUP_FOR_USER ORDER BY TABNUM",
              "SELECT ID_GRRES, NAME_GRRES FROM KESTRUN_GRRES", "SELECT MAIN, SECOND, RO FROM SRV"}) {
            DbStatement query(&session);
            query.setSql(QString::fromLatin1(sql));
            query.open();
            for (; !query.eof(); query.next()) {
                for (int i = 0; i < query.fieldCount(); ++i) rows += query.fieldAsText(i) + QLatin1Char('|');
                rows += QLatin1Char('\n');
            }
        }
        return rows;
    }

    QString pwdOf(int tabNum)
    {
        DbSession session;
        db->logOn(session);
        DbStatement query(&session);
        query.setSql(QStringLiteral("SELECT PWD FROM QVL_USER_PSW WHERE TABNUM = %1").arg(tabNum));
        query.open();
        return query.fieldAsText(0);
    }

    // Whether the user's login role takes the password (PostgreSQL).
    bool serverTakes(const QString& login, const QString& password)
    {
        // Connects straight through libpq as the role LoginRoleName gives for the login. A
        // connection that reaches CONNECTION_OK means PostgreSQL accepted the password.
        const QByteArray id = db->connectId().toUtf8(), user = LoginRoleName(login).toUtf8(),
                         secret = password.toUtf8();
        const char* keys[] = {"dbname", "user", "password", nullptr};
        const char* values[] = {id.constData(), user.constData(), secret.constData(), nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 1);
        const bool ok = PQstatus(conn) == CONNECTION_OK;
        PQfinish(conn);
        return ok;
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_P(AdminUpgrade, ThePreviousReleasesRegisterIsBroughtUpOnceWithEveryRowAndPassword)
{
    const QString before = keptRows();
    AdminResult result = upgrade();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The fixture tables are version 2, and the message must name kSchemaVersion as the new
    // version.
    EXPECT_TRUE(result.out.contains(QStringLiteral("tables of version 2 brought to version %1").arg(kSchemaVersion)))
        << result.out.toStdString();
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT VERSION FROM OUTAGE_SCHEMA")), kSchemaVersion);
    EXPECT_EQ(keptRows(), before);
    // The old journal's statement was never run: set aside for the operator.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 2);
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE")), 1);

    // The old passwords still admit their users; none is left in the clear.
    const struct {
        // Personnel numbers 11 and 12, each with the login and password the fixture data gives it.
        int tabNum;
        const char* login;
        const char* password;
    } users[] = {{11, "upgr_ivanov", "Old-Pass 1"}, {12, "upgr_petrova", "пароль-2"}};
    for (const auto& u : users) {
        const QString stored = pwdOf(u.tabNum);
        EXPECT_NE(stored, QString::fromUtf8(u.password));
        // On SQLite, PWD holds a hash that PasswordMatchesHash checks. On PostgreSQL, PWD is left
        // empty and the password is checked by connecting as the login role.
        if (GetParam() == Backend::Sqlite) {
            EXPECT_TRUE(PasswordMatchesHash(stored, QString::fromUtf8(u.password))) << u.login;
            EXPECT_FALSE(PasswordMatchesHash(stored, QStringLiteral("wrong"))) << u.login;
        } else {
            EXPECT_TRUE(stored.isEmpty()) << u.login;
            EXPECT_TRUE(serverTakes(QString::fromLatin1(u.login), QString::fromUtf8(u.password))) << u.login;
            EXPECT_FALSE(serverTakes(QString::fromLatin1(u.login), QStringLiteral("wrong"))) << u.login;
        }
    }

    // Again: nothing left to do, nothing changed.
    const QString afterFirst = keptRows() + pwdOf(11) + pwdOf(12);
    result = upgrade();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("brought to version"))) << result.out.toStdString();
    EXPECT_EQ(keptRows() + pwdOf(11) + pwdOf(12), afterFirst);
}

TEST_P(AdminUpgrade, TablesOfANewerProgramAreRefusedUntouched)
{
    // Marks the tables as one version newer than this program. upgrade must then fail without
    // touching any row or user 11's stored PWD.
    db->exec(QStringLiteral("CREATE TABLE OUTAGE_SCHEMA (VERSION INTEGER NOT NULL)"));
    db->exec(QStringLiteral("INSERT INTO OUTAGE_SCHEMA (VERSION) VALUES (%1)").arg(kSchemaVersion + 1));
    const QString before = keptRows() + pwdOf(11);
    const AdminResult result = upgrade();
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("newer program"))) << result.err.toStdString();
    EXPECT_EQ(keptRows() + pwdOf(11), before);
    EXPECT_EQ(pwdOf(11), QStringLiteral("Old-Pass 1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminUpgrade, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
