// user add / disable / enable and srv set, checked with the statements the
// program itself runs at login and at log-on.
#include "access/login_queries.h"
#include "access/server_roles.h"
#include "admin/admin_process.h"
#include "platform/sql/db_statement.h"

#include <gtest/gtest.h>

namespace {

// The fixture is parametrized by backend; db and session come from BackendTest.
class AdminUsers : public BackendTest {
protected:
    // Adds a user through --password-stdin. The default input is a password followed by a newline,
    // and the tests show that the trailing newline, or CR LF, is not part of the password.
    AdminResult addUser(const QStringList& options, const QByteArray& password = "Пароль-1\n")
    {
        return runAdmin(QStringList{"user", "add"} + databaseArgs(*db) + options + QStringList{"--password-stdin"},
                        password);
    }

    // Roles serve the whole cluster: the ones these tests make go with them.
    void SetUp() override
    {
        // dropRoles dereferences db, so it runs only after the base SetUp neither skipped nor
        // failed.
        BackendTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) dropRoles();
    }
    void TearDown() override
    {
        if (db && db->backend() == Backend::Postgres) dropRoles();
        BackendTest::TearDown();
    }
    void dropRoles()
    {
        if (db->backend() != Backend::Postgres) return;
        // The role names the tests' logins map to, lower-cased. They are quoted as identifiers
        // because some are Cyrillic.
        for (const char* role : {"иванов", "petrov", "сидоров", "off"})
            db->exec(QStringLiteral("DROP ROLE IF EXISTS ") + QuotedIdentifier(QString::fromUtf8(role)));
    }

    // The login's check: on PostgreSQL the server takes the password for the
    // user's login role, on SQLite the stored hash admits it; then the user
    // row (enabled, address pattern).  The ALLNAME of the user found, or
    // empty when none is.
    QString loginFinds(const QString& name, const QString& password, const QString& host)
    {
        const bool postgres = db->backend() == Backend::Postgres;
        // On PostgreSQL the role's password check comes first, and FindLoginUser then runs in
        // Server mode instead of checking the stored hash.
        if (postgres && !RolePasswordAdmits(session, LoginRoleName(name), password)) return {};
        const std::optional<LoginUser> user = FindLoginUser(
            session, name, password, host, postgres ? LoginPasswordCheck::Server : LoginPasswordCheck::StoredHash);
        return user ? user->allName : QString();
    }

    // The access group the login's rights check gives a personnel number in
    // the register program: "level name", or empty without rights.
    QString rightsOf(int tabNum)
    {
        // Looks up the id of OUTAGE-REGISTER. A user with no QVL_PROG_FOR_USER row for that
        // program has no rights at all.
        const qint64 program = db->queryInteger(
            QStringLiteral("SELECT ID_PROGRAMMEXE FROM QVL_PROGRAMMEXE WHERE PRNAME = 'OUTAGE-REGISTER'"));
        if (db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_PROG_FOR_USER WHERE TABNUM = %1 "
                                            "AND ID_PROGRAMM = %2")
                                 .arg(tabNum)
                                 .arg(program)) == 0)
            return {};
        // Joins the user's group to the program's groups on both group id and program id. A match
        // gives the group id, a space and the group name.
        DbStatement statement(&session);
        statement.addLine(QStringLiteral("SELECT QVL_GROUP_FOR_USER.ID_GROUP, GROUP_NAME"));
        statement.addLine(QStringLiteral("FROM QVL_GROUP_FOR_USER,QVL_GROUP_FOR_PROG"));
        statement.addLine(QStringLiteral("WHERE QVL_GROUP_FOR_USER.TABNUM = %1").arg(tabNum));
        statement.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_PROGRAMM = %1").arg(program));
        statement.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_GROUP = QVL_GROUP_FOR_PROG.ID_GROUP"));
        statement.addLine(QStringLiteral("AND QVL_GROUP_FOR_USER.ID_PROGRAMM = QVL_GROUP_FOR_PROG.ID_PROGRAMM"));
        statement.open();
        if (statement.eof()) return {};
        return QString::number(statement.fieldAsInteger(0)) + QLatin1Char(' ') + statement.fieldAsText(1);
    }

    qint64 count(const char* table) { return db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    // What the server's user check at log-on finds.
    bool refusedOnServer(int tabNum)
    {
        // Any USER_PSW row with WENABLED 'F' for the number counts as refused.
        return db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE (TABNUM =%1) AND (WENABLED = 'F')")
                                    .arg(tabNum)) > 0;
    }

    QStringList srv()
    {
        DbStatement statement(&session);
        statement.setSql(QStringLiteral("SELECT MAIN,SECOND,RO FROM SRV"));
        QStringList rows;
        for (statement.open(); !statement.eof(); statement.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(statement.fieldAsInteger(0))
                        .arg(statement.fieldAsInteger(1))
                        .arg(statement.fieldAsInteger(2));
        return rows;
    }
};

TEST_P(AdminUsers, AddedUserPassesTheLoginWithProgramAndGroup)
{
    const AdminResult first = addUser({"--tabnum", "17", "--login", "Иванов", "--name", "Иванов Иван Иванович",
                                       "--level", "1", "--address", "10.0.0.5;10.0.0.7"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(loginFinds(QStringLiteral("иванов"), QStringLiteral("Пароль-1"), QStringLiteral("10.0.0.7")),
              QStringLiteral("Иванов Иван Иванович"));
    EXPECT_TRUE(loginFinds(QStringLiteral("иванов"), QStringLiteral("пароль-1"), QStringLiteral("10.0.0.7")).isEmpty());
    EXPECT_TRUE(loginFinds(QStringLiteral("иванов"), QStringLiteral("Пароль-1"), QStringLiteral("10.0.0.9")).isEmpty());
    EXPECT_EQ(rightsOf(17), QStringLiteral("1 Диспетчер"));

    // The program and its groups are registered once; the second user reuses them.
    const AdminResult second =
        addUser({"--tabnum", "18", "--login", "petrov", "--name", "Петров П. П.", "--level", "4"}, "x\r\n");
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(loginFinds(QStringLiteral("PETROV"), QStringLiteral("x"), QStringLiteral("192.168.1.1")),
              QStringLiteral("Петров П. П."));
    EXPECT_EQ(rightsOf(18), QStringLiteral("4 Руководитель"));
    // After two additions there is still one program row and four groups, and the group with
    // ID_GROUP 3 carries the level-3 name.
    EXPECT_EQ(count("QVL_PROGRAMMEXE"), 1);
    EXPECT_EQ(count("QVL_GROUP_FOR_PROG"), 4);
    EXPECT_EQ(
        db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_GROUP_FOR_PROG WHERE GROUP_NAME = 'Администратор' "
                                        "AND ID_GROUP = 3")),
        1);
}

TEST_P(AdminUsers, RefusedAdditionsChangeNothing)
{
    // One valid user is added first. Each case after it must exit 1 with a single error line
    // containing the expected text.
    ASSERT_EQ(addUser({"--tabnum", "5", "--login", "Сидоров", "--name", "С", "--level", "2"}).exitCode, 0);
    const QStringList other = {"--name", "Другой", "--level", "2"};
    // The cases are a duplicate number, a login differing only in case, an empty password line, no
    // input at all, and input without --password-stdin while stdin is not a terminal.
    const struct {
        QStringList options;
        QByteArray input;
        bool passwordFromStdin;
        const char* expected;
    } cases[] = {
        {QStringList{"--tabnum", "5", "--login", "new"} + other, "p\n", true, "personnel number 5 exists"},
        {QStringList{"--tabnum", "6", "--login", "СИДОРОВ"} + other, "p\n", true, "login name 'СИДОРОВ' exists"},
        {QStringList{"--tabnum", "6", "--login", "new"} + other, "\n", true, "must not be empty"},
        {QStringList{"--tabnum", "6", "--login", "new"} + other, "", true, "no password"},
        {QStringList{"--tabnum", "6", "--login", "new"} + other, "p\np\n", false, "not a terminal"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.expected);
        const AdminResult result =
            bad.passwordFromStdin ? addUser(bad.options, bad.input)
                                  : runAdmin(QStringList{"user", "add"} + databaseArgs(*db) + bad.options, bad.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(bad.expected))) << result.err.toStdString();
    }
    // Every count stays at 1, so no refused addition left a row behind.
    EXPECT_EQ(count("QVL_USER_PSW"), 1);
    EXPECT_EQ(count("QVL_PROG_FOR_USER"), 1);
    EXPECT_EQ(count("QVL_GROUP_FOR_USER"), 1);
}

TEST_P(AdminUsers, DisabledUsersAreRefused)
{
    ASSERT_EQ(
        addUser({"--tabnum", "9", "--login", "off", "--name", "Выключенный", "--level", "3", "--disabled"}).exitCode,
        0);
    // A user added with --disabled fails the login check even with the right password.
    EXPECT_TRUE(loginFinds(QStringLiteral("off"), QStringLiteral("Пароль-1"), QStringLiteral("10.0.0.1")).isEmpty());

    const QStringList tabNum = {"--tabnum", "9"};
    // Disabling twice succeeds both times, and a single USER_PSW row remains afterwards.
    ASSERT_EQ(runAdmin(QStringList{"user", "disable"} + databaseArgs(*db) + tabNum).exitCode, 0);
    ASSERT_EQ(runAdmin(QStringList{"user", "disable"} + databaseArgs(*db) + tabNum).exitCode, 0);
    EXPECT_TRUE(refusedOnServer(9));
    EXPECT_EQ(count("USER_PSW"), 1);
    ASSERT_EQ(runAdmin(QStringList{"user", "enable"} + databaseArgs(*db) + tabNum).exitCode, 0);
    EXPECT_FALSE(refusedOnServer(9));
}

TEST_P(AdminUsers, SrvSetChangesTheGivenValuesOfTheOneRow)
{
    const QStringList target = QStringList{"srv", "set"} + databaseArgs(*db);
    // srv set changes only the columns it is given: starting from 0 0 0, --main 1 gives 1 0 0, and
    // then --second 2 --ro 3 gives 1 2 3.
    ASSERT_EQ(runAdmin(target + QStringList{"--main", "1"}).exitCode, 0);
    EXPECT_EQ(srv(), QStringList{"1 0 0"});
    ASSERT_EQ(runAdmin(target + QStringList{"--second", "2", "--ro", "3"}).exitCode, 0);
    EXPECT_EQ(srv(), QStringList{"1 2 3"});
    // This call, setting all three back to 0, also passes --force.
    ASSERT_EQ(runAdmin(target + QStringList{"--main", "0", "--second", "0", "--ro", "0", "--force"}).exitCode, 0);
    EXPECT_EQ(srv(), QStringList{"0 0 0"});
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminUsers, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
