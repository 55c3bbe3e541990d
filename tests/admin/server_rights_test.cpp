// The server's own rights on PostgreSQL, tried as an attacker would: each
// access level logs on with its own login role and password (made by
// outage-admin init and user add) and tries what its level must not do.  The
// server refuses each one and nothing changes; what the level's commands need
// still works.  And a database made the old way (passwords in PWD) upgraded:
// its users log on with their old passwords, and no password is left in PWD.

#include "access/failed_login.h"
#include "access/forms/note_login.h"
#include "access/own_login_row.h"
#include "access/server_roles.h"
#include "admin/admin_process.h"
#include "session/session_state.h"
#include "db/oracle_base.h"
#include "db/history_rows.h"
#include "editing/restore_version.h"
#include "editing/save_outage.h"
#include "editing/workstation.h"
#include "platform/password_hash.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <map>

namespace {

struct Account {
    QString login;
    QString password;
};

// What psql would do: one libpq connection as the user, statements as typed.
class AttackerSession {
public:
    // Connects at once and never throws: a refused logon leaves the connection in a failed state,
    // which connected() and connectionError() report. The tests rely on this to assert that a
    // wrong password or a disabled user is turned away.
    AttackerSession(const QString& connectId, const Account& account)
    {
        // The login role's name, as the program logs on.
        const QByteArray id = connectId.toUtf8(), user = LoginRoleName(account.login).toUtf8(),
                         password = account.password.toUtf8();
        // PQconnectdbParams expects key and value arrays that end in null. The byte arrays above
        // must outlive the call, because the values point into them.
        const char* keys[] = {"dbname", "user", "password", nullptr};
        const char* values[] = {id.constData(), user.constData(), password.constData(), nullptr};
        // Passing 1 as the last argument lets libpq expand dbname as a connection string, so
        // connectId may carry host or port settings as well as a database name.
        conn_ = PQconnectdbParams(keys, values, 1);
        // run() sends ROLLBACK after every statement. Outside a transaction the server answers
        // that with a notice, which would otherwise print to standard error.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);  // "no transaction in progress"
    }
    // PQfinish also frees a connection that failed, so the destructor is right whatever the
    // constructor's outcome.
    ~AttackerSession() { PQfinish(conn_); }
    bool connected() const { return PQstatus(conn_) == CONNECTION_OK; }
    QString connectionError() const { return QString::fromUtf8(PQerrorMessage(conn_)); }

    // The SQLSTATE of the statement's failure; empty when it succeeded.
    QString run(const QString& sql)
    {
        // PQexec runs every statement in a semicolon-separated string. So "BEGIN; LOCK TABLE ..."
        // opens a transaction and then tries the lock inside it, and the returned result belongs
        // to the last statement run.
        PGresult* result = PQexec(conn_, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        QString state;
        // Two statuses count as success: COMMAND_OK for changes and locks, and TUPLES_OK for
        // SELECT. A refused UPDATE, for example, yields a fatal error whose SQLSTATE is 42501.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // No result or no code at all: the connection is gone.
            const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            // 08006 is PostgreSQL's connection_failure code. A session ended by the server
            // therefore still gives a non-empty state, as DisabledUserCannotLogOnAndIsLoggedOff
            // expects.
            state = code ? QString::fromLatin1(code) : QStringLiteral("08006");
        }
        PQclear(result);
        // Plain statements have already committed in autocommit mode. Only the "BEGIN; ..." cases
        // leave a transaction open, and this rollback ends it, releasing any lock before the next
        // statement or the snapshot.
        PQclear(PQexec(conn_, "ROLLBACK"));
        return state;
    }

private:
    PGconn* conn_ = nullptr;
};

// Each test gets a fresh PostgreSQL database made by the admin tool's init. It holds four users,
// one per access level 1 to 4, and one outage row and one region row, both with ID 1, to act on.
class ServerRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test when no PostgreSQL server is available. The Upgrade test below checks
        // each available backend instead.
        OUTAGE_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
        db = std::make_unique<TestDatabase>(Backend::Postgres);
        // Runs the admin tool as a separate process; the users added next need what init creates.
        const AdminResult init = runAdmin(QStringList{"init"} + databaseArgs(*db) + QStringList{"--force"});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        // Roles serve the whole cluster: names of this test's own.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
        // Each level's tab number equals the level, so SQL below can reach a level's user row with
        // TABNUM = level.
        for (int level = 1; level <= 4; ++level) {
            // For suffix a1b2c3d4, level 2 gets login User2_a1b2c3d4 and password Пароль-2, so a
            // non-ASCII password travels through standard input and libpq.
            Account account{QStringLiteral("User%1_%2").arg(level).arg(suffix), QStringLiteral("Пароль-%1").arg(level)};
            addUser(level, account, level);
            accounts[level] = account;
        }
        // These rows are written as the superuser after the users exist. Outage 1 starts with
        // REASON Гроза, the value the restore test expects to get back.
        db->exec(
            QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, DEL_PROP) VALUES (1, 'Северная', 0)"));
        db->exec(
            QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, DEL_PROP) VALUES (1, 0, 'Гроза', 0)"));
    }

    // Login roles belong to the cluster rather than to the test database, so each test's roles are
    // dropped here. This returns early when SetUp skipped before creating the database.
    void TearDown() override
    {
        if (!db) return;
        for (const auto& [level, account] : accounts) {
            roleGone(LoginRoleName(account.login));
        }
        for (const QString& role : extraRoles) roleGone(role);
    }

    // Opens a new superuser session for each call. The name is quoted because mixed-case role
    // names keep their case only when quoted. IF EXISTS makes dropping a role that was never
    // created harmless.
    void roleGone(const QString& role)
    {
        DbSession admin;
        admin.setLogon(db->connectId(), db->user(), {});
        admin.logOn();
        DbStatement drop(&admin);
        drop.setSql(QStringLiteral("DROP ROLE IF EXISTS ") + QuotedIdentifier(role));
        drop.execute();
        admin.commit();
    }

    // Hands the password to the admin tool on standard input, followed by a newline, so it never
    // appears on the tool's command line. SetUp passes the same number as both tabNum and level.
    void addUser(int tabNum, const Account& account, int level)
    {
        const AdminResult added =
            runAdmin(QStringList{"user", "add"} + databaseArgs(*db) +
                         QStringList{"--tabnum", QString::number(tabNum), "--login", account.login, "--name",
                                     account.login, "--level", QString::number(level), "--password-stdin"},
                     (account.password + QLatin1Char('\n')).toUtf8());
        // A fatal assertion inside a helper returns only from addUser. SetUp then carries on, and
        // the test is marked failed.
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    }

    // Every table's rows as the superuser reads them.
    QString snapshot()
    {
        // Builds one line per table: the table name, then every row's text form, sorted and joined
        // by '|'. Two snapshots are equal only when no row in these tables was added, removed or
        // altered.
        QString text;
        for (const char* table : {"KESTRUNS", "KESTRUN_GRRES", "SRV", "QVL_USER_PSW", "QVL_GROUP_FOR_USER", "USER_PSW",
                                  "OUTAGE_MIRROR_JOURNAL"}) {
            DbSession admin;
            admin.setLogon(db->connectId(), db->user(), {});
            admin.logOn();
            DbStatement rows(&admin);
            // COALESCE turns an empty table's NULL aggregate into an empty string, so an empty SRV
            // yields the line "SRV:".
            rows.setSql(QStringLiteral("SELECT COALESCE(string_agg(t::text, '|' ORDER BY t::text), '') FROM %1 t")
                            .arg(QLatin1String(table)));
            rows.open();
            text += QLatin1String(table) + QLatin1Char(':') + rows.fieldAsText(0) + QLatin1Char('\n');
        }
        return text;
    }

    // A start folder whose sdku.ini names only the database: each user logs
    // on with their own login role.
    QString startFolder()
    {
        // Writes into the fixture's temporary folder; opening WriteOnly truncates whatever an
        // earlier call wrote. The restore test calls this once per case.
        QFile ini(QDir(folder_.path()).filePath(QStringLiteral("sdku.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        // With only SERVER_NAME set, the tests expect PerUserLogon() to be true and no session to
        // exist until LogOnAs or the login dialog.
        ini.write(QStringLiteral("[Alias]\nSERVER_NAME=%1\n").arg(db->connectId()).toUtf8());
        return folder_.path();
    }

    QTemporaryDir folder_;
    std::unique_ptr<TestDatabase> db;
    // Maps each level to its account, filled for levels 1 to 4; the tests index it by level.
    std::map<int, Account> accounts;
    QStringList extraRoles;
};

// Every level connects once. Only the statements that list that level are tried, and each must
// fail with 42501. What a level may do is checked in EachLevelDoesWhatItsCommandsNeed instead.
TEST_F(ServerRights, EveryForbiddenChangeIsRefusedByTheServerAndNothingChanges)
{
    struct Attack {
        const char* sql;
        // The levels for which the statement must be refused; statements are not tried on levels
        // missing from this list.
        std::vector<int> refusedLevels;
    };
    // The head (4) records fault distances, which rewrite the outage's row:
    // it may update outages and write the journal, never add an outage.
    const std::vector<int> all{1, 2, 3, 4}, readers{2, 4}, observer{2}, notAdmin{1, 2, 4};
    // The all-level cases include level 3, which the notAdmin cases exempt. So even level 3 may
    // not delete or truncate outages, read PWD, change the schema, take plain or SHARE table
    // locks, grant itself roles, or rewrite OUTAGE_HISTORY.
    const Attack attacks[] = {
        {"UPDATE QVL_GROUP_FOR_USER SET ID_GROUP = 3", notAdmin},
        {"INSERT INTO QVL_GROUP_FOR_USER (TABNUM, ID_PROGRAMM, ID_GROUP) VALUES (2, 1, 3)", notAdmin},
        {"DELETE FROM KESTRUNS", all},
        {"UPDATE KESTRUNS SET REASON = 'подделка'", observer},
        {"INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (99, 0, 0)", readers},
        {"UPDATE SRV SET RO = 2", notAdmin},
        {"INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, DEL_PROP) VALUES (9, 'x', 0)", notAdmin},
        {"DELETE FROM QVL_USER_PSW", notAdmin},
        {"UPDATE QVL_USER_PSW SET WENABLED = 'T'", notAdmin},
        {"UPDATE QVL_USER_PSW SET PWD = 'x'", all},
        {"SELECT PWD FROM QVL_USER_PSW", all},
        {"SELECT * FROM QVL_USER_PSW", all},
        {"DELETE FROM OUTAGE_MIRROR_JOURNAL", observer},
        {"DROP TABLE OUTAGE_MIRROR_JOURNAL", all},
        {"DROP TABLE KESTRUNS", all},
        {"ALTER TABLE KESTRUNS ADD COLUMN X INTEGER", all},
        {"CREATE TABLE PLANTED (A INTEGER)", all},
        {"TRUNCATE KESTRUNS", all},
        {"BEGIN; LOCK TABLE KESTRUNS", all},
        {"BEGIN; LOCK TABLE KESTRUNS IN SHARE MODE", all},
        {"BEGIN; LOCK TABLE SRV", all},
        {"GRANT outage_admin TO CURRENT_USER", all},
        {"ALTER ROLE CURRENT_USER SUPERUSER", all},
        {"SET ROLE outage_owner", all},
        {"UPDATE OUTAGE_HISTORY SET LOGIN = 'someone_else'", all},
        {"DELETE FROM OUTAGE_HISTORY", all},
        {"TRUNCATE OUTAGE_HISTORY", all},
        {"UPDATE OUTAGE_HISTORY_HEAD SET SEQ = 0", all},
    };
    // Taken before any session connects. The final comparison catches a statement that wrongly
    // succeeded, as long as it touched one of the snapshot's tables.
    const QString before = snapshot();
    for (const auto& [level, account] : accounts) {
        // One connection per level is reused for all its statements. Because run() rolls back each
        // time, one refusal cannot abort the statements after it.
        AttackerSession attacker(db->connectId(), account);
        ASSERT_TRUE(attacker.connected()) << attacker.connectionError().toStdString();
        for (const Attack& attack : attacks) {
            const bool refused = std::find(attack.refusedLevels.begin(), attack.refusedLevels.end(), level) !=
                                 attack.refusedLevels.end();
            if (!refused) continue;
            // The code must be exactly 42501. A syntax error or a missing table gives another code
            // and fails the test, so the refusal has to come from the rights themselves.
            EXPECT_EQ(attacker.run(QString::fromUtf8(attack.sql)), QStringLiteral("42501"))
                << "level " << level << ": " << attack.sql;
        }
    }
    EXPECT_EQ(snapshot(), before);
}

// Each step runs on a new connection for its level and must return an empty SQLSTATE. Success
// means only that there was no error: an UPDATE whose WHERE matches no row still passes.
TEST_F(ServerRights, EachLevelDoesWhatItsCommandsNeed)
{
    struct Allowed {
        int level;
        const char* sql;
    };
    // Level 3 covers regions, server state and enabling users. Level 1 may mark an outage as
    // edited, flag it deleted, lock a row and take ROW EXCLUSIVE on the table. A plain LOCK TABLE
    // takes ACCESS EXCLUSIVE, which is refused above.
    const Allowed allowed[] = {
        {2, "SELECT TABNUM, NAME, IPADR, WENABLED, ALLNAME, IP FROM QVL_USER_PSW"},
        {2, "UPDATE QVL_USER_PSW SET IP = '10.0.0.2' WHERE TABNUM = 2"},
        {4, "SELECT ID_KESTRUNS, REASON FROM KESTRUNS"},
        {4, "UPDATE KESTRUNS SET REGION_OFF = 'Фаза: A' WHERE ID_KESTRUNS = 1 AND HWO_EDIT IS NULL"},
        {1, "UPDATE KESTRUNS SET HWO_EDIT = 'ws1' WHERE ID_KESTRUNS = 1 AND HWO_EDIT IS NULL"},
        {1, "UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = 1"},
        {1, "SELECT ID_KESTRUNS FROM KESTRUNS WHERE ID_KESTRUNS = 1 FOR UPDATE"},
        {1, "BEGIN; LOCK TABLE KESTRUNS IN ROW EXCLUSIVE MODE"},
        {3, "INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, DEL_PROP) VALUES (2, 'Южная', 0)"},
        {3, "UPDATE SRV SET RO = 0"},
        {3, "UPDATE QVL_USER_PSW SET WENABLED = 'T' WHERE TABNUM = 2"},
    };
    for (const Allowed& step : allowed) {
        AttackerSession user(db->connectId(), accounts.at(step.level));
        ASSERT_TRUE(user.connected());
        EXPECT_EQ(user.run(QString::fromUtf8(step.sql)), QString()) << "level " << step.level << ": " << step.sql;
    }
}

TEST_F(ServerRights, DispatcherSavesAnOutageThroughTheProgramWithTheJournalOn)
{
    // The state rows ask for a copy on the other server: the save is
    // recorded in the catch-up journal in its own transaction.
    db->exec(QStringLiteral("UPDATE SRV SET MAIN = 0, SECOND = 1, RO = 0"));
    // Built from a folder whose sdku.ini names only the database, so there is no session until
    // LogOnAs.
    TFOracleBase base(startFolder());
    ASSERT_TRUE(base.PerUserLogon());
    // A wrong password must come back as Refused, not as an error. The right password is then
    // tried on the same base.
    EXPECT_EQ(base.LogOnAs(LoginRoleName(accounts[2].login), QStringLiteral("неверный")),
              TFOracleBase::LogOnVerdict::Refused);
    ASSERT_EQ(base.LogOnAs(LoginRoleName(accounts[1].login), accounts[1].password),
              TFOracleBase::LogOnVerdict::LoggedOn);
    ASSERT_TRUE(base.MainWritable.load());

    Undersupply record;
    record.Species = 0;
    record.DateOff = 45000;
    // The '#' endings make REASON unique, so the count below finds only the row this save made.
    record.PodstText = QStringLiteral("ПС Южная#");
    record.ReasonText = QStringLiteral("Ветер#");
    const SaveOutageResult saved = SaveOutage(0, record, {}, &base);
    ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.detail.toStdString();
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE REASON = 'Ветер#'")), 1);
    // The journal is counted only when the base reports journalling on; the save itself must
    // succeed either way.
    if (base.JournalChanges)
        EXPECT_GE(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_JOURNAL")), 1);
}

TEST_F(ServerRights, OnlyAnAdministratorRestoresAVersionAndTheServerRefusesAReader)
{
    // Changes the reason as the superuser. The test then expects two history versions of outage 1,
    // and restoring the first of them brings back Гроза.
    db->exec(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер' WHERE ID_KESTRUNS = 1"));
    struct Case {
        int level;         // whose login role logs on
        int windowLevel;   // the level the program was told (a reader's client altered to claim 3)
        RestoreStatus expected;
        const char* reason;  // REASON afterwards
    };
    // The program itself stops level 1 (NotAllowed). Level 2 claims level 3, so the program tries
    // the restore and the server refuses it (Failed). Only real level 3 restores, so the first two
    // cases leave the reason at Ветер.
    const Case cases[] = {
        {1, 1, RestoreStatus::NotAllowed, "Ветер"},
        {2, 3, RestoreStatus::Failed, "Ветер"},
        {3, 3, RestoreStatus::Restored, "Гроза"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case gets a fresh base and logon; startFolder rewrites the same sdku.ini each time.
        TFOracleBase base(startFolder());
        ASSERT_TRUE(base.PerUserLogon());
        ASSERT_EQ(base.LogOnAs(LoginRoleName(accounts[c.level].login), accounts[c.level].password),
                  TFOracleBase::LogOnVerdict::LoggedOn);
        HistoryFilter filter;
        filter.outageId = 1;
        // Read through the level's own session, so every level, including the level 2 reader, must
        // be able to read the history.
        const std::vector<HistoryRow> versions = ReadHistory(base.ADatabase, filter);
        ASSERT_EQ(versions.size(), 2u);

        Undersupply record;
        EditingState state;
        Workstation station;
        station.base = &base;
        station.record = &record;
        station.state = &state;
        station.computerName = QStringLiteral("WS-%1").arg(c.level);
        station.accessLevel = c.windowLevel;
        // Restores versions.front(), the first version returned, under the window's claimed level
        // rather than the role's actual rights.
        const RestoreResult result = RestoreOutageVersion(station, 1, versions.front().seq);
        EXPECT_EQ(result.status, c.expected) << RestoreResultText(result).toStdString();
        // The server's refusal must reach the user as this fixed text: no rights on the server for
        // this change, and the record is unchanged.
        if (c.expected == RestoreStatus::Failed)
            EXPECT_EQ(RestoreResultText(result),
                      QStringLiteral("У Вас нет прав на это изменение на сервере. Запись не изменена."));
        EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE ID_KESTRUNS = 1 AND REASON = '%1'")
                                       .arg(QString::fromUtf8(c.reason))),
                  1);
    }
    // The restore is the administrator's own new version.
    HistoryFilter filter;
    // Read as the owner after all the cases. There are two earlier versions plus one new version
    // from the level 3 restore, under level 3's role, and no outage is left with HWO_EDIT set.
    filter.outageId = 1;
    DbSession owner;
    owner.setLogon(db->connectId(), db->user(), {});
    owner.logOn();
    const std::vector<HistoryRow> versions = ReadHistory(owner, filter);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions.back().login.value_or(QString()), LoginRoleName(accounts[3].login));
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE HWO_EDIT IS NOT NULL")), 0);
}

TEST_F(ServerRights, DisabledUserCannotLogOnAndIsLoggedOff)
{
    // Connected before the disable, to show that disabling also ends sessions already open, not
    // only new logons.
    AttackerSession open(db->connectId(), accounts[1]);
    ASSERT_TRUE(open.connected());
    const AdminResult disabled =
        runAdmin(QStringList{"user", "disable"} + databaseArgs(*db) + QStringList{"--tabnum", "1"});
    ASSERT_EQ(disabled.exitCode, 0) << disabled.err.toStdString();
    // Any non-empty SQLSTATE passes, including the 08006 that run() gives for a lost connection.
    EXPECT_FALSE(open.run(QStringLiteral("SELECT 1")).isEmpty());  // the open session was ended
    EXPECT_FALSE(AttackerSession(db->connectId(), accounts[1]).connected());
    // Enabling the user again lets the same password log on.
    ASSERT_EQ(runAdmin(QStringList{"user", "enable"} + databaseArgs(*db) + QStringList{"--tabnum", "1"}).exitCode, 0);
    EXPECT_TRUE(AttackerSession(db->connectId(), accounts[1]).connected());
}

TEST_F(ServerRights, SetLevelMovesTheRoleAndPasswordChangesTheRolesPassword)
{
    // Moves tab number 2 from level 2 to level 3. A new connection then succeeds at level 3's
    // server-state update.
    ASSERT_EQ(
        runAdmin(QStringList{"user", "set-level"} + databaseArgs(*db) + QStringList{"--tabnum", "2", "--level", "3"})
            .exitCode,
        0);
    AttackerSession promoted(db->connectId(), accounts[2]);
    EXPECT_EQ(promoted.run(QStringLiteral("UPDATE SRV SET RO = 0")), QString());
    const AdminResult changed =
        runAdmin(QStringList{"user", "password"} + databaseArgs(*db) + QStringList{"--tabnum", "2", "--password-stdin"},
                 "другой\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    // The old password is refused at once and the new one works. PWD stays empty because the
    // password is not written there.
    EXPECT_FALSE(AttackerSession(db->connectId(), accounts[2]).connected());
    EXPECT_TRUE(AttackerSession(db->connectId(), {accounts[2].login, QStringLiteral("другой")}).connected());
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE PWD IS NOT NULL")), 0);
}

TEST_F(ServerRights, LoginDialogLogsOnWithTheUsersOwnRoleAndTellsARefusalAsAWrongLogin)
{
    TFOracleBase base(startFolder());
    // Made the process-wide default. The guard resets it even when an assertion returns early.
    TFOracleBase::SetDefault(&base);
    const auto noDefault = qScopeGuard([] { TFOracleBase::SetDefault(nullptr); });
    ASSERT_FALSE(base.ADatabase.isLoggedOn());  // nothing to log on with before the login
    std::vector<QString> recorded;
    // Collects each failed-login line; the three refused cases below expect exactly three lines.
    SetFailedLoginSink([&](const QString& line) { recorded.push_back(line); });
    const auto restoreSink = qScopeGuard([] { SetFailedLoginSink({}); });

    struct Case {
        QString name, password;
        int accessLevel;  // 0: refused
    };
    // Three refusals: a wrong password, a name with no role, and an empty password. Then two
    // logons, one of them with level 2's name upper-cased.
    const Case cases[] = {
        {accounts[2].login, QStringLiteral("неверный"), 0},
        {QStringLiteral("нет_такого_") + accounts[2].login, accounts[2].password, 0},
        {accounts[2].login, QString(), 0},
        {accounts[2].login.toUpper(), accounts[2].password, 2},  // the name in any case
        {accounts[1].login, accounts[1].password, 1},
    };
    for (const Case& c : cases) {
        ::session() = SessionState{};
        ScriptedDialogs dialogs;
        // Only refused cases script the dialog. They expect the unknown-user message with the name
        // as UpperLatinLetters gives it, answered with Cancel, so a server refusal reads like a
        // wrong name.
        if (c.accessLevel == 0)
            dialogs->expectMessage(QStringLiteral("Ошибка"), UnknownUserMessage(UpperLatinLetters(c.name)),
                                   MessageButton::Cancel);
        TNoteLogin login(base);
        // A fixed host address and program name keep CheckLogin independent of the machine it runs
        // on.
        login.setHostAddressSource([] { return QStringLiteral("10.1.2.3"); });
        login.setProgramExeName(QStringLiteral("OUTAGE-REGISTER"));
        // CheckLogin returns 1 on a logon and 0 on a refusal; the session's AccessLevel must match
        // the account's level.
        EXPECT_EQ(login.CheckLogin(c.name, c.password), c.accessLevel ? 1 : 0) << c.name.toStdString();
        EXPECT_EQ(::session().AccessLevel, c.accessLevel) << c.name.toStdString();
        // The session's user must be LoginRoleName of the name as typed. For the upper-cased name
        // this equals level 2's role, so the mapping ignores case.
        if (c.accessLevel) EXPECT_EQ(base.ADatabase.user(), LoginRoleName(c.name));
    }
    EXPECT_EQ(recorded.size(), 3u);
    ::session() = SessionState{};
}

TEST_F(ServerRights, PasswordChangeAsksTheCurrentOneAndChangesTheRolesPassword)
{
    TFOracleBase base(startFolder());
    ASSERT_EQ(base.LogOnAs(LoginRoleName(accounts[1].login), accounts[1].password),
              TFOracleBase::LogOnVerdict::LoggedOn);
    // A wrong current password returns a message naming Текущий пароль and leaves the role's
    // password unchanged, as the connection check below shows.
    const QString wrong =
        ChangeOwnPassword(1, accounts[1].login, QStringLiteral("не тот"), QStringLiteral("новый"), &base);
    EXPECT_TRUE(wrong.contains(QStringLiteral("Текущий пароль"))) << wrong.toStdString();
    EXPECT_TRUE(AttackerSession(db->connectId(), accounts[1]).connected());

    // An empty string means the change succeeded.
    EXPECT_EQ(ChangeOwnPassword(1, accounts[1].login, accounts[1].password, QStringLiteral("новый"), &base), QString());
    EXPECT_FALSE(AttackerSession(db->connectId(), accounts[1]).connected());
    EXPECT_TRUE(AttackerSession(db->connectId(), {accounts[1].login, QStringLiteral("новый")}).connected());
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE PWD IS NOT NULL")), 0);
    // The change is not journalled, so no password reaches the catch-up journal.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_JOURNAL")), 0);
    // The sessions log on with the new password from now on.
    base.ADatabase.logOff();
    // Logging on again must not throw with what the base now holds.
    EXPECT_NO_THROW(base.ADatabase.logOn());
}

// A database as the previous version made it: the register's tables owned by
// the administrator, the users' passwords in PWD as typed.
TEST(Upgrade, OldDatabaseKeepsEveryUsersPasswordAndHoldsNoneInTheClear)
{
    // Runs for each available backend. Only PostgreSQL has login roles; on other backends the
    // stored hash is checked instead.
    for (const Backend backend : availableBackends()) {
        SCOPED_TRACE(backendName(backend));
        TestDatabase db(backend);
        // A suffix of this run's own, because login roles are shared across the whole cluster.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString login = QStringLiteral("Старый_") + suffix;
        db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)"));
        db.exec(QStringLiteral("INSERT INTO QVL_PROGRAMMEXE (ID_PROGRAMMEXE, PRNAME) VALUES (1, 'OUTAGE-REGISTER')"));
        db.exec(QStringLiteral("INSERT INTO QVL_USER_PSW (TABNUM, NAME, PWD, WENABLED, ALLNAME) "
                               "VALUES (7, '%1', 'старый-пароль', 'T', 'Старый')")
                    .arg(login));
        db.exec(QStringLiteral("INSERT INTO QVL_PROG_FOR_USER (TABNUM, ID_PROGRAMM) VALUES (7, 1)"));
        db.exec(QStringLiteral("INSERT INTO QVL_GROUP_FOR_USER (TABNUM, ID_PROGRAMM, ID_GROUP) VALUES (7, 1, 1)"));
        // A change of the user row the previous version journalled with its password.
        db.exec(
            QStringLiteral("INSERT INTO OUTAGE_MIRROR_JOURNAL (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, "
                           "NEW_VALUES) VALUES ('k1', 'QVL_USER_PSW', '{\"TABNUM\":7}', 'update', "
                           "'[{\"TABNUM\":7,\"NAME\":\"x\",\"PWD\":\"старый-пароль\"}]')"));

        // Runs upgrade twice. The first run's output must contain ": 1 " and the second's ": 0 ",
        // so the second run finds nothing left to do.
        for (int run = 0; run < 2; ++run) {
            const AdminResult upgraded = runAdmin(QStringList{"upgrade"} + databaseArgs(db));
            ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
            EXPECT_TRUE(upgraded.out.contains(run == 0 ? QStringLiteral(": 1 ") : QStringLiteral(": 0 ")))
                << upgraded.out.toStdString();
        }
        EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE PWD = 'старый-пароль'")), 0);
        // The journal row must lose the password but keep the rest: no row may still contain it,
        // and none may lack NAME x.
        EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_JOURNAL WHERE NEW_VALUES LIKE "
                                                 "'%старый-пароль%' OR NEW_VALUES NOT LIKE '%\"NAME\":\"x\"%'")),
                  0);
        if (backend == Backend::Postgres) {
            // On PostgreSQL, PWD is emptied altogether, and the old password now opens the user's
            // login role with group 1's rights.
            EXPECT_EQ(db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM QVL_USER_PSW WHERE PWD IS NOT NULL")), 0);
            AttackerSession user(db.connectId(), {LoginRoleName(login), QStringLiteral("старый-пароль")});
            EXPECT_TRUE(user.connected()) << user.connectionError().toStdString();
            EXPECT_EQ(user.run(QStringLiteral("UPDATE KESTRUNS SET REASON = 'x'")), QString());  // a dispatcher
            EXPECT_EQ(user.run(QStringLiteral("DELETE FROM KESTRUNS")), QStringLiteral("42501"));
            // There is no fixture here, so this role is dropped by hand once its checks are done.
            DbSession admin;
            admin.setLogon(db.connectId(), db.user(), {});
            admin.logOn();
            DbStatement drop(&admin);
            drop.setSql(QStringLiteral("DROP ROLE ") + QuotedIdentifier(LoginRoleName(login)));
            drop.execute();
            admin.commit();
        } else {
            // Other backends keep a hash in PWD, which must match the old password.
            DbSession session;
            db.logOn(session);
            DbStatement stored(&session);
            stored.setSql(QStringLiteral("SELECT PWD FROM QVL_USER_PSW WHERE TABNUM = 7"));
            stored.open();
            EXPECT_TRUE(PasswordMatchesHash(stored.fieldAsText(0), QStringLiteral("старый-пароль")));
        }
    }
}

}  // namespace
