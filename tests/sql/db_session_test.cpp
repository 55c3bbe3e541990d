// Sessions on both servers: Oracle's transaction rules, errors, log-on
// failures and calls from several threads.

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"
#include "platform/sql/session_label.h"
#include "support/private_cluster.h"
#include "support/test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class DbSessionTest : public BackendTest {
protected:
    // Runs sql as a one-off statement on the fixture's session and lets any DbError reach the
    // test, so a call can sit inside EXPECT_THROW or be left to fail the test.
    void run(const QString& sql)
    {
        DbStatement s(&session);
        s.setSql(sql);
        s.execute();
    }
    // Counts through db instead of session, so rows the session has written but not committed are
    // not counted; the tests use this to see what a commit made visible.
    qint64 count(const char* table) { return db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
};

// A SELECT leaves inTransaction() false, and the first INSERT sets it. Commit, rollback and logOff
// each clear it. Traced: after the commit SRV holds 1 row, the rolled-back UPDATE leaves RO at 0,
// and the DELETE pending at log-off leaves the count at 1.
TEST_P(DbSessionTest, TransactionBeginsWithTheFirstChange)
{
    EXPECT_FALSE(session.inTransaction());
    run("SELECT COUNT(*) FROM KESTRUNS");
    EXPECT_FALSE(session.inTransaction());
    run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
    EXPECT_TRUE(session.inTransaction());
    EXPECT_EQ(count("SRV"), 0);  // another session does not see it yet
    run("SELECT MAIN FROM SRV");
    EXPECT_TRUE(session.inTransaction());
    session.commit();
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(count("SRV"), 1);

    run("UPDATE SRV SET RO = 1");
    EXPECT_TRUE(session.inTransaction());
    session.rollback();
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(db->queryInteger("SELECT RO FROM SRV"), 0);

    // Log-off rolls back what is pending.
    run("DELETE FROM SRV");
    // The DELETE is still uncommitted here, so after this call the row must still be counted.
    session.logOff();
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(count("SRV"), 1);
}

// A unique violation undoes only the failing statement. The uncommitted row with ID 2 survives it,
// so after the commit the table holds IDs 1, 2 and 3.
TEST_P(DbSessionTest, FailedStatementIsUndoneAloneAndReportsUniqueViolation)
{
    run("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (1, 'A')");
    session.commit();
    run("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (2, 'B')");
    try {
        // ID 1 was committed above, so this insert must hit the unique key.
        run("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (1, 'again')");
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.sqlState().toStdString() << " " << e.message().toStdString();
        // The error keeps the text of the statement that failed; the word 'again' only appears in
        // that one.
        EXPECT_TRUE(e.statementText().contains("again"));
    }
    // The earlier change of the transaction survives the failed statement.
    EXPECT_TRUE(session.inTransaction());
    run("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (3, 'C')");
    session.commit();
    // Three rows: 1 committed first, then 2 and 3 together; the duplicate added nothing.
    EXPECT_EQ(count("KESTRUN_RES"), 3);

    // A failing first change leaves no transaction open.
    EXPECT_THROW(run("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (3, 'dup')"), DbError);
    // ID 3 is now committed, so this insert fails as the first change of a new transaction, and no
    // transaction may be left open.
    EXPECT_FALSE(session.inTransaction());
    // A statement the server rejects outright, such as one on an unknown table, also ends in
    // DbError.
    EXPECT_THROW(run("SELECT * FROM NO_SUCH_TABLE"), DbError);
}

// A text run again (the connection may keep its compiled form) takes its new
// values, sees the table's new shape and holds nothing that blocks others.
TEST_P(DbSessionTest, StatementRunAgainTakesNewValuesAndTheTablesNewShape)
{
    run("CREATE TABLE T_AGAIN (A INTEGER, B VARCHAR(10))");
    DbStatement insert(&session);
    insert.setSql("INSERT INTO T_AGAIN (A, B) VALUES (:a, :b)");
    insert.declareVariable("a", DbType::Integer);
    insert.declareVariable("b", DbType::Text);
    for (int i = 1; i <= 3; ++i) {
        insert.setInteger("a", i);
        // The second row binds an empty QString. The later read with from 2 expects its B to be
        // NULL.
        insert.setText("b", i == 2 ? QString() : QString::number(i * 10));
        insert.execute();
    }
    session.commit();
    DbStatement read(&session);
    read.setSql("SELECT * FROM T_AGAIN WHERE A >= :from ORDER BY A");
    read.declareVariable("from", DbType::Integer);
    // For from 1 and from 3, the first row has A equal to from and B equal to from*10; for
    // example, from 3 gives A 3 and B "30".
    for (const int from : {1, 3}) {
        read.setInteger("from", from);
        read.open();
        EXPECT_EQ(read.fieldCount(), 2);
        EXPECT_EQ(read.fieldAsInteger("A"), from);
        EXPECT_EQ(read.fieldAsText("B"), QString::number(from * 10));
    }
    // From 2 lands on the row whose text was bound empty, so its B must read as NULL.
    read.setInteger("from", 2);
    read.open();
    EXPECT_TRUE(read.fieldIsNull("B"));

    // Another session writes while the kept statements wait for their next run.
    DbSession second;
    db->logOn(second);
    DbStatement other(&second);
    other.setSql("INSERT INTO T_AGAIN (A, B) VALUES (4, 'x')");
    other.execute();
    second.commit();

    // The column is added while read still holds its text. Reopening it must report the new shape,
    // three fields, rather than the two it saw before.
    run("ALTER TABLE T_AGAIN ADD C INTEGER");
    read.setInteger("from", 4);
    read.open();
    EXPECT_EQ(read.fieldCount(), 3);
    // Row 4 was written and committed by the second session after read's earlier runs, and the
    // reopened statement must see it.
    EXPECT_EQ(read.fieldAsText("B"), QString("x"));
    read.close();
    run("DROP TABLE T_AGAIN");
    // Once the table is gone, reopening the kept statement must fail rather than return rows from
    // its earlier form.
    EXPECT_THROW(read.open(), DbError);
}

TEST_P(DbSessionTest, ALostConnectionIsMadeAgainByTheNextStatementUnlessATransactionWasOpen)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "an SQLite file has no connection to lose";
    // Without this flag the session would not log on again on its own after losing its connection.
    session.setReconnectWhenLost(true);

    // Outside a transaction: the statement that meets the lost connection
    // fails, the next one logs on again.
    ASSERT_TRUE(db->endConnectionOf(session));
    // The statement that meets the dead connection fails itself; only the one after it reconnects.
    EXPECT_THROW(run("SELECT COUNT(*) FROM SRV"), DbError);
    EXPECT_NO_THROW(run("SELECT COUNT(*) FROM SRV"));
    EXPECT_TRUE(session.isLoggedOn());

    // Inside one: its first change went with the connection, so nothing more
    // runs until the caller has rolled back (the rest alone would be stored).
    run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)");
    ASSERT_TRUE(db->endConnectionOf(session));
    // Both inserts must fail. The first insert of this transaction was lost with the connection,
    // so running later ones alone would store a partial transaction.
    EXPECT_THROW(run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 2, 0)"), DbError);
    EXPECT_THROW(run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 2, 0)"), DbError);
    EXPECT_TRUE(session.inTransaction());
    // Commit also refuses. Only the rollback below clears the transaction and lets statements run
    // again.
    EXPECT_THROW(session.commit(), DbError);
    session.rollback();
    EXPECT_FALSE(session.inTransaction());
    run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 3, 0)");
    session.commit();
    // Neither the lost insert (SECOND 1) nor the refused ones (SECOND 2) were stored, only the row
    // with SECOND 3.
    EXPECT_EQ(count("SRV"), 1);
    EXPECT_EQ(db->queryInteger("SELECT SECOND FROM SRV"), 3);
}

// The server stops and starts again: every statement meanwhile tries to log
// on again (a log-on that failed leaves the session waiting for the next
// try, not logged off for good), and the first one after the start works.
TEST(DbSessionReconnect, EveryStatementTriesAgainUntilTheServerIsBack)
{
    if (!TestDatabase::postgresAvailable()) GTEST_SKIP() << "no PostgreSQL configured (OUTAGE_PG_MAIN)";
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.ok());
    DbSession session;
    session.setLogon(cluster.connectId(), TestDatabase::clusterUser(), {});
    session.logOn();
    int tries = 0;
    // Each call counts one try. If s.logOn() throws while the server is down, the exception leaves
    // the action and the statement that started the try fails with it.
    session.setReconnect([&](DbSession& s) {
        ++tries;
        s.logOn();
        // The action's own statements do not start another try.
        DbStatement probe(&s);
        probe.setSql(QStringLiteral("SELECT 1"));
        probe.execute();
    });
    // Opens a one-column query and returns its value, so a successful call returns 1 and a failed
    // one throws.
    const auto select = [&] {
        DbStatement s(&session);
        s.setSql(QStringLiteral("SELECT 1 X"));
        s.open();
        return s.fieldAsInteger(QStringLiteral("X"));
    };

    cluster.stop();
    // The first failure only discovers the lost connection, so the action has not run yet and
    // tries stays 0.
    EXPECT_THROW(select(), DbError);  // meets the closed connection
    EXPECT_EQ(tries, 0);
    // Each select while the server is down runs the action once more. Its failed log-on leaves the
    // session logged off but still retrying, so attempt n makes tries equal n.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_THROW(select(), DbError);
        EXPECT_EQ(tries, attempt);
        EXPECT_FALSE(session.isLoggedOn());
    }
    ASSERT_TRUE(cluster.start());
    // The fourth try logs on and its probe succeeds, so this select returns 1 and tries becomes 4.
    // The select after it runs on the restored connection without a further try.
    EXPECT_EQ(select(), 1);
    EXPECT_EQ(tries, 4);
    EXPECT_TRUE(session.isLoggedOn());
    EXPECT_EQ(select(), 1);
    EXPECT_EQ(tries, 4);

    // Without an action a session stays without its connection.
    session.setReconnect({});
    session.logOff();
    EXPECT_THROW(select(), DbError);
}

TEST_P(DbSessionTest, SchemaIsDetectedAndCreatedOnce)
{
    // The fixture's database already has the schema, so creating it a second time must throw.
    EXPECT_TRUE(schemaExists(session));
    EXPECT_THROW(createSchema(session), DbError);
    EXPECT_EQ(db->queryInteger("SELECT COUNT(*) FROM DUAL"), 1);
    // A second database of the same backend that, as the next check shows, has no schema.
    // createSchema must build it and leave no transaction open.
    TestDatabase empty(GetParam(), false, false);
    DbSession other;
    empty.logOn(other);
    EXPECT_FALSE(schemaExists(other));
    createSchema(other);
    EXPECT_TRUE(schemaExists(other));
    EXPECT_FALSE(other.inTransaction());
}

// Four threads each run 40 rounds on one shared session. Each insert's id is t*1000+i, so ids
// never collide while i stays below 1000. All rows stay uncommitted until the single commit after
// the joins, so the final count must be 4*40 = 160.
TEST_P(DbSessionTest, ThreadsShareOneSessionSafely)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                try {
                    DbStatement insert(&session);
                    insert.setSql("INSERT INTO KESTRUN_RES (ID_RES, NAME_RES) VALUES (:id, :name)");
                    insert.declareVariable("id", DbType::Integer);
                    insert.declareVariable("name", DbType::Text);
                    insert.setInteger("id", t * 1000 + i);
                    insert.setText("name", QString::number(t));
                    insert.execute();
                    DbStatement read(&session);
                    read.setSql("SELECT COUNT(*) CNT FROM KESTRUN_RES WHERE NAME_RES = :n");
                    read.declareVariable("n", DbType::Text);
                    read.setText("n", QString::number(t));
                    read.open();
                    // The session sees its own uncommitted rows, so after round i a thread has i+1
                    // rows with its name; for example, round 0 must count 1.
                    if (read.fieldAsInteger("CNT") != i + 1) ++failures;
                } catch (const DbError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    session.commit();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(count("KESTRUN_RES"), kThreads * kRounds);
}

// The second session's insert must wait for the first session's pending insert instead of failing.
// The committer releases it after about 300 ms, and both rows end up stored.
TEST_P(DbSessionTest, TwoSessionsOnOneDatabaseWaitForEachOther)
{
    DbSession second;
    db->logOn(second);
    run("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 0, 0)");
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.commit();
    });
    DbStatement s(&second);
    s.setSql("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (1, 1, 1)");
    EXPECT_NO_THROW(s.execute());
    EXPECT_NO_THROW(second.commit());
    committer.join();
    EXPECT_EQ(count("SRV"), 2);
}

TEST_P(DbSessionTest, SessionLabelNamesModuleActionAndClient)
{
    // The label joins module, action and client info with single spaces, as the expected text on
    // the server shows.
    session.setModule("Outage register", "10.0.0.5");
    session.setClientInfo("4711");
    EXPECT_FALSE(session.inTransaction());
    if (GetParam() != Backend::Postgres) return;  // SQLite has no session label
    DbStatement s(&session);
    s.setSql("SELECT current_setting('application_name') A FROM dual");
    s.open();
    EXPECT_EQ(s.fieldAsText("A"), QString("Outage register 10.0.0.5 4711"));
    // The server keeps 63 bytes; the Cyrillic title takes 45 of them, yet the
    // address and the whole personnel number must survive.
    session.setModule(QStringLiteral("Отключения потребителей"), QStringLiteral("192.168.100.200"));
    session.setClientInfo(QStringLiteral("12345678"));
    s.open();
    // (The server shows each byte of a non-ASCII character as "?".)
    const QString label = s.fieldAsText("A");
    EXPECT_TRUE(label.endsWith(QStringLiteral(" 192.168.100.200 12345678"))) << label.toStdString();
    EXPECT_EQ(label.toUtf8().size(), 62) << label.toStdString();
}

TEST(SessionLabel, AddressAndPersonnelNumberSurviveTheCut)
{
    struct Case {
        const char* module;
        const char* action;
        const char* client;
        int maxBytes;
        const char* label;
    };
    for (const Case& c : {
             Case{"Outage register", "10.0.0.5", "4711", 63, "Outage register 10.0.0.5 4711"},
             Case{"Отключения потребителей", "192.168.100.200", "12345678", 63,
                  "Отключения потребит 192.168.100.200 12345678"},
             Case{"Отключения потребителей", "Неизвестный", "-2147483648", 63,
                  "Отключения пот Неизвестный -2147483648"},
             Case{"Отключения", "192.168.1.1", "", 63, "Отключения 192.168.1.1"},
             Case{"Отключения", "10.0.0.1", "123", 14, "10.0.0.1 123"},  // no room for a letter (2 bytes)
             Case{"Отключения", "10.0.0.1", "123", 15, "О 10.0.0.1 123"},
             Case{"Title", "10.0.0.1", "123456789", 12, "10.0.0.1 123"},  // the pair alone is too long: cut at the end
         }) {
        // maxBytes counts UTF-8 bytes, so each Cyrillic letter costs 2. In the third case the tail
        // " Неизвестный -2147483648" takes 35 bytes, and 63-35 = 28 leaves room for "Отключения
        // пот" (27 bytes).
        const QString label = sessionLabel(QString::fromUtf8(c.module), QString::fromUtf8(c.action),
                                           QString::fromUtf8(c.client), c.maxBytes);
        EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.module << " " << c.action << " " << c.client;
        EXPECT_LE(label.toUtf8().size(), c.maxBytes);
    }
}

// Each TEST_P of this fixture runs once per backend that allBackends() yields.
INSTANTIATE_TEST_SUITE_P(Backends, DbSessionTest, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(DbSessionLogon, ConnectIdentifierChoosesTheServer)
{
    EXPECT_EQ(DbSession::kindOf("SERVER_OIK"), DbServerKind::Sqlite);
    EXPECT_EQ(DbSession::kindOf("data/register.sqlite"), DbServerKind::Sqlite);
    EXPECT_EQ(DbSession::kindOf("host=db1 port=5432 dbname=oik"), DbServerKind::Postgres);
    EXPECT_EQ(DbSession::kindOf("postgresql://db1/oik"), DbServerKind::Postgres);
    EXPECT_EQ(DbSession::kindOf("Postgres://db1/oik"), DbServerKind::Postgres);
    EXPECT_EQ(DbSession::kindOf("  "), DbServerKind::None);
    EXPECT_EQ(DbSession::sqliteFilePath("SERVER_OIK", "/srv/app"), QString("/srv/app/SERVER_OIK.db"));
    EXPECT_EQ(DbSession::sqliteFilePath("data/x.sqlite", "/srv/app"), QString("/srv/app/data/x.sqlite"));
    EXPECT_EQ(DbSession::sqliteFilePath("/var/oik/main", "/srv/app"), QString("/var/oik/main.db"));
    EXPECT_EQ(DbSession::sqliteFilePath("host=x", "/srv/app"), QString());
}

TEST(DbSessionLogon, MissingSqliteFileFailsAndIsNotCreated)
{
    QTemporaryDir dir;
    DbSession session;
    session.setBaseFolder(dir.path());
    session.setLogon("SERVER_OIK", "USER_OIK", "secret");
    try {
        session.logOn();
        FAIL() << "logged on to a missing file";
    } catch (const DbError& e) {
        // A missing file fails with 08001 and creates nothing, not even an empty database file.
        EXPECT_EQ(e.sqlState(), QString("08001"));
    }
    EXPECT_FALSE(session.isLoggedOn());
    EXPECT_FALSE(QFile::exists(dir.filePath("SERVER_OIK.db")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A file that is not a database fails the same way.
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // "junk" resolves to junk.db in the base folder, which holds 4096 bytes that are not an SQLite
    // database.
    session.setDatabase("junk");
    EXPECT_THROW(session.logOn(), DbError);
    EXPECT_FALSE(session.isLoggedOn());
}

TEST(DbSessionLogon, ClosedPostgresPortFailsQuicklyWithoutThePassword)
{
    // A port nobody listens on: take a free one and release it.
    quint16 port = 0;
    {
        // Binding to port 0 makes the kernel pick a free loopback port, which getsockname reads
        // back. Closing the socket without listen leaves the port with no listener, so a
        // connection there is refused.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        close(fd);
    }
    const QString password = "Sup3r-Secret_pw";
    DbSession session;
    session.setLogon(QStringLiteral("host=127.0.0.1 port=%1 dbname=oik").arg(port), "USER_OIK", password);
    QElapsedTimer timer;
    timer.start();
    try {
        session.logOn();
        FAIL() << "logged on to a closed port";
    } catch (const DbError& e) {
        // The password must appear neither in the error message nor in the statement text carried
        // by the error.
        EXPECT_FALSE(e.message().contains(password));
        EXPECT_FALSE(e.statementText().contains(password));
        EXPECT_EQ(e.sqlState(), QString("08001"));
    }
    // A refused connection has to fail well inside the 5 s bound instead of waiting out a longer
    // connect timeout.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(session.isLoggedOn());
}

TEST(DbSessionLogon, PostgresErrorsNeverShowThePassword)
{
    OUTAGE_SKIP_UNLESS_AVAILABLE(Backend::Postgres);
    // The server names the missing database in its message; here that name is
    // the password itself (in the logon values and in the connect identifier).
    const QString password = "pw_shown_nowhere_42";
    // First pass: the password is given as the log-on value. Second pass: it is given inside the
    // connect identifier as a password= pair. Both times the database name equals the password.
    for (const QString& inIdentifier : {QString(), QStringLiteral(" password=") + password}) {
        DbSession session;
        session.setLogon(TestDatabase::withDatabaseName(TestDatabase::clusterConnectId(), password) + inIdentifier,
                         TestDatabase::clusterUser(), inIdentifier.isEmpty() ? password : QString());
        try {
            session.logOn();
            FAIL() << "logged on to a missing database";
        } catch (const DbError& e) {
            EXPECT_FALSE(e.message().contains(password)) << e.message().toStdString();
            // The server's "does not exist" message must still come through, only without the name
            // it would show.
            EXPECT_TRUE(e.message().contains("does not exist")) << e.message().toStdString();
        }
    }
}

// A statement on a session that never logged on throws and opens no transaction; logging off such
// a session must not throw.
TEST(DbSessionLogon, StatementsNeedALoggedOnSession)
{
    DbSession session;
    DbStatement s(&session);
    s.setSql("SELECT 1 FROM dual");
    EXPECT_THROW(s.execute(), DbError);
    EXPECT_FALSE(session.inTransaction());
    EXPECT_NO_THROW(session.logOff());
}

// The callback gets the new session and can run statements on it. A logOn on a session that is
// already logged on does not run it again, so calls stays 1.
TEST(DbSessionLogon, AfterLogonCallbackReceivesTheSession)
{
    TestDatabase db;
    DbSession session;
    int calls = 0;
    session.setAfterLogon([&](DbSession& s) {
        ++calls;
        DbStatement st(&s);
        st.setSql("SELECT COUNT(*) CNT FROM DUAL");
        st.open();
        EXPECT_EQ(st.fieldAsInteger("CNT"), 1);
    });
    db.logOn(session);
    session.logOn();  // already logged on: nothing happens
    EXPECT_EQ(calls, 1);
}

}  // namespace
