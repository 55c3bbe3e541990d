// The statement wrappers: routing by MainWritable / MirrorToReserve, the
// capture of failures with rollback and report, and NextId.

#include "db/db_test_support.h"
#include "db/note_query.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(IsMainOnlyStatement, Cases)
{
    const struct {
        const char* text;
        bool mainOnly;
    } cases[] = {
        {"SELECT * FROM KESTRUNS", true},
        {"  \r\n\tselect 1 from dual", true},
        {"Select", true},
        {"SELEC", false},
        {"-- read\r\nSELECT * FROM KESTRUNS", false},
        {"-- read\r\nSELECT * FROM RMT_QUERY", true},
        {"UPDATE AUTO_HOUR SET N = 1", true},
        {"update auto_hour set n = 1", false},  // the names count in exact case only
        {"INSERT INTO KESTRUN_RES (ID_RES) VALUES (1)", false},
        {"", false},
        {"\x01\x02SELECT\x03", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMainOnlyStatement(QString::fromUtf8(c.text)), c.mainOnly) << c.text;
}

QString insertUser(int tabNum)
{
    return QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (%1, 'T')").arg(tabNum);
}

qint64 userCount(TestDatabase& db) { return db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW")); }

enum class Wrapper { Query, DataSet };

// NoteExecSQL of either wrapper, with the text and one bound integer :T.
bool noteExec(TFOracleBase& base, Wrapper wrapper, const QString& text, bool commit, int boundValue = 0)
{
    auto run = [&](auto& statement) {
        statement.setSql(text);
        if (text.contains(QLatin1String(":T"))) {
            statement.declareVariable(QStringLiteral("T"), DbType::Integer);
            statement.setInteger(QStringLiteral("T"), boundValue);
        }
        return statement.NoteExecSQL(commit);
    };
    if (wrapper == Wrapper::Query) {
        TNoteQuery query(&base);
        return run(query);
    }
    TNoteDataSet dataSet(&base);
    return run(dataSet);
}

// ---- two servers -------------------------------------------------------------

class MirrorTest : public UsualRolesTest {
protected:
    void SetUp() override
    {
        UsualRolesTest::SetUp();
        if (IsSkipped()) return;
        base = startModule(servers->folder);
        ASSERT_TRUE(base->MainWritable);
        ASSERT_TRUE(base->MirrorToReserve);
    }
    TestDatabase& mainDb() { return *servers->main; }
    TestDatabase& reserveDb() { return *servers->reserve; }

    std::unique_ptr<TFOracleBase> base;
};

TEST_P(MirrorTest, ChangingStatementIsFoundOnBothServers)
{
    const QString text = QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (:T, 'T')");
    EXPECT_TRUE(noteExec(*base, Wrapper::Query, text, true, 7));
    EXPECT_TRUE(noteExec(*base, Wrapper::DataSet, text, true, 8));
    for (TestDatabase* db : {&mainDb(), &reserveDb()})
        EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT SUM(TABNUM) FROM USER_PSW")), 15);
    EXPECT_FALSE(base->ADatabase.inTransaction());
    EXPECT_FALSE(base->BDatabase.inTransaction());
    EXPECT_TRUE(base->MirrorToReserve);
}

TEST_P(MirrorTest, FailingReserveLeavesTheMirrorAndTheMainSucceeds)
{
    ScriptedDialogs dialogs;  // nothing is reported: the reserve's failure is dropped
    ErrorDialogInstalled report;
    reserveDb().exec(QStringLiteral("ALTER TABLE USER_PSW RENAME TO USER_PSW_GONE"));

    EXPECT_TRUE(noteExec(*base, Wrapper::Query, insertUser(1), true));
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_TRUE(base->MainWritable);
    EXPECT_EQ(userCount(mainDb()), 1);

    // From now on the reserve is left alone.
    reserveDb().exec(QStringLiteral("ALTER TABLE USER_PSW_GONE RENAME TO USER_PSW"));
    EXPECT_TRUE(noteExec(*base, Wrapper::DataSet, insertUser(2), true));
    EXPECT_EQ(userCount(mainDb()), 2);
    EXPECT_EQ(userCount(reserveDb()), 0);
}

TEST_P(MirrorTest, ReserveTakesTheOperationAfterTheMainCommitAndNeverHalfOfIt)
{
    ScriptedDialogs dialogs;
    ErrorDialogInstalled report;
    // A copied table the reserve lacks.
    reserveDb().exec(QStringLiteral("DROP TABLE KESTRUN_GRRES"));

    // Nothing waits on the reserve while the main server's transaction is
    // open (a silent reserve would hold the main server's locks).  At the
    // commit the first change succeeds on the reserve and the second fails
    // there: the reserve must not keep half of the operation.
    EXPECT_TRUE(noteExec(*base, Wrapper::Query, insertUser(1), false));
    EXPECT_TRUE(noteExec(*base, Wrapper::Query,
                         QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES) VALUES (1, 'Северная')"),
                         false));
    EXPECT_FALSE(base->BDatabase.inTransaction());
    EXPECT_TRUE(base->MirrorToReserve);
    base->CommitAll();
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_FALSE(base->BDatabase.inTransaction());
    EXPECT_TRUE(base->ReserveBehind());
    EXPECT_EQ(userCount(mainDb()), 1);
    EXPECT_EQ(userCount(reserveDb()), 0);
}

TEST_P(MirrorTest, AutoHourRunsOnTheMainServerOnly)
{
    for (TestDatabase* db : {&mainDb(), &reserveDb()}) {
        db->exec(QStringLiteral("CREATE TABLE AUTO_HOUR (N INTEGER)"));
        db->exec(QStringLiteral("INSERT INTO AUTO_HOUR (N) VALUES (0)"));
    }
    EXPECT_TRUE(noteExec(*base, Wrapper::Query, QStringLiteral("UPDATE AUTO_HOUR SET N = N + 1"), true));
    EXPECT_EQ(mainDb().queryInteger(QStringLiteral("SELECT N FROM AUTO_HOUR")), 1);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT N FROM AUTO_HOUR")), 0);
    EXPECT_TRUE(base->MirrorToReserve);
}

// A failure rolls both sessions back (also what an earlier statement of the
// caller left uncommitted) and answers false; with ShowDbErrors the error
// dialog reports it.
TEST_P(MirrorTest, FailureRollsBothServersBackAndIsReported)
{
    const QString failing = QStringLiteral("INSERT INTO NO_SUCH_TABLE (N)\r\nVALUES (1)");
    for (const Wrapper wrapper : {Wrapper::Query, Wrapper::DataSet}) {
        for (const bool showErrors : {true, false}) {
            SCOPED_TRACE(testing::Message() << "dataset " << (wrapper == Wrapper::DataSet) << " report " << showErrors);
            ScriptedDialogs dialogs;
            ErrorDialogInstalled report;
            ErrorDialogSeen seen;
            if (showErrors) expectErrorDialog(dialogs.service(), seen);
            base->ShowDbErrors = showErrors;

            EXPECT_TRUE(noteExec(*base, wrapper, insertUser(5), false));
            EXPECT_TRUE(base->ADatabase.inTransaction());
            EXPECT_FALSE(noteExec(*base, wrapper, failing, true));

            EXPECT_FALSE(base->ADatabase.inTransaction());
            EXPECT_FALSE(base->BDatabase.inTransaction());
            EXPECT_EQ(userCount(mainDb()), 0);
            EXPECT_EQ(userCount(reserveDb()), 0);
            if (showErrors) {
                const QString prefix =
                    wrapper == Wrapper::Query ? "NoteQuery.NoteExecSQL\r\n" : "NoteDataSet.NoteExecSQL\r\n";
                EXPECT_EQ(seen.caption, "Ошибка");
                EXPECT_TRUE(seen.mainText.startsWith(prefix)) << seen.mainText.toStdString();
                EXPECT_GT(seen.mainText.size(), prefix.size());  // the server's message follows
                EXPECT_EQ(seen.details, failing);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MirrorTest, ::testing::ValuesIn(allBackends()), backendParamName);

// ---- one server ----------------------------------------------------------------

class OneServerWrapperTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<TFOracleBase> start(int ro)
    {
        setSrv(*db, 0, 1, ro);
        return startOneServer(folder, *db);
    }

    StartFolder folder;
    std::unique_ptr<TestDatabase> db;
};

// With the main server read-only, changing statements are skipped and count
// as done; SELECT and AUTO_HOUR statements still run.
TEST_P(OneServerWrapperTest, ReadOnlyServerSkipsChangesButRunsMainOnlyStatements)
{
    db->exec(insertUser(3));
    db->exec(QStringLiteral("CREATE TABLE AUTO_HOUR (N INTEGER)"));
    db->exec(QStringLiteral("INSERT INTO AUTO_HOUR (N) VALUES (0)"));
    const auto base = start(2);
    ASSERT_TRUE(base->MainAlive);
    ASSERT_FALSE(base->MainWritable);

    EXPECT_TRUE(noteExec(*base, Wrapper::Query, QStringLiteral("UPDATE USER_PSW SET WENABLED = 'F'"), true));
    EXPECT_TRUE(noteExec(*base, Wrapper::DataSet, insertUser(4), true));
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE WENABLED = 'F'")), 0);
    EXPECT_EQ(userCount(*db), 1);

    // The main-only change is committed although the server takes no other
    // changes: it must neither hold its locks until log-off nor vanish then.
    EXPECT_TRUE(noteExec(*base, Wrapper::Query, QStringLiteral("UPDATE AUTO_HOUR SET N = N + 1"), true));
    EXPECT_FALSE(base->ADatabase.inTransaction());
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT N FROM AUTO_HOUR")), 1);
}

TEST_P(OneServerWrapperTest, NextId)
{
    const auto base = start(0);
    base->ShowDbErrors = false;
    const QString maxId = QStringLiteral("SELECT MAX(TABNUM) ID FROM USER_PSW");
    // The server took number 1 (its row says main): it gives out only
    // identifiers ending in 1, above the largest stored one.
    EXPECT_EQ(NextId(maxId, base.get()), 1);  // empty table: NULL reads as 0
    db->exec(insertUser(41));
    EXPECT_EQ(NextId(maxId, base.get()), 51);
    db->exec(insertUser(52));
    EXPECT_EQ(NextId(maxId, base.get()), 61);
    EXPECT_EQ(NextId(QStringLiteral("SELECT TABNUM ID FROM USER_PSW WHERE TABNUM = -1"), base.get()), 0);
    EXPECT_EQ(NextId(QStringLiteral("SELECT MAX(ID) ID FROM NO_SUCH_TABLE"), base.get()), -1);
}

TEST_P(OneServerWrapperTest, FailedOpenIsReported)
{
    const auto base = start(0);
    ScriptedDialogs dialogs;
    ErrorDialogInstalled report;
    ErrorDialogSeen seen;
    expectErrorDialog(dialogs.service(), seen);
    const QString text = QStringLiteral("SELECT MAX(ID) ID FROM NO_SUCH_TABLE");
    EXPECT_EQ(NextId(text, base.get()), -1);
    EXPECT_TRUE(seen.mainText.startsWith("NoteDataSet.NoteOpen\r\n")) << seen.mainText.toStdString();
    EXPECT_EQ(seen.details, text);
}

// The server restarts in the middle of an operation: the operation fails and
// is undone as a whole, and the next one works on a new connection.
TEST_P(OneServerWrapperTest, AfterALostConnectionTheNextOperationWorksAndNoHalfOfTheLastIsStored)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "an SQLite file has no connection to lose";
    const auto base = start(0);
    base->ShowDbErrors = false;
    ASSERT_TRUE(noteExec(*base, Wrapper::Query, insertUser(1), false));  // first half, not committed
    ASSERT_TRUE(db->endConnectionOf(base->ADatabase));

    EXPECT_FALSE(noteExec(*base, Wrapper::Query, insertUser(2), true));  // second half: fails, all undone
    EXPECT_TRUE(noteExec(*base, Wrapper::Query, insertUser(3), true));   // the next operation
    EXPECT_EQ(userCount(*db), 1);
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT TABNUM FROM USER_PSW")), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, OneServerWrapperTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
