// The causes of database failures a person can act on: the SQLSTATE codes
// behind each, the failures the real servers give, their Russian sentences,
// and the capture through which a form hears of its own failures instead of
// the error dialog.

#include "db/db_failure.h"
#include "db/db_test_support.h"
#include "db/note_query.h"
#include "platform/sql/db_statement.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

TEST(DbFailureKinds, SqlStatesNameTheCause)
{
    const struct {
        const char* sqlState;
        DbFailureKind kind;
    } cases[] = {
        {"08006", DbFailureKind::ConnectionLost},  // connection failure
        {"08001", DbFailureKind::ConnectionLost},  // cannot connect (also a missing SQLite file)
        {"08003", DbFailureKind::ConnectionLost},  // not logged on
        {"57P01", DbFailureKind::ConnectionLost},  // the server shuts down
        {"57P03", DbFailureKind::ConnectionLost},  // the server is still starting
        {"57014", DbFailureKind::Timeout},         // statement timeout
        {"55P03", DbFailureKind::Timeout},         // lock timeout, SQLite busy
        {"40P01", DbFailureKind::Timeout},         // deadlock
        {"25006", DbFailureKind::ReadOnly},        // read-only transaction (standby, read-only file)
        {"22001", DbFailureKind::BadValue},        // text too long
        {"22003", DbFailureKind::BadValue},        // number out of range
        {"22021", DbFailureKind::BadValue},        // character code 0
        {"23505", DbFailureKind::Constraint},      // unique key
        {"23502", DbFailureKind::Constraint},      // NOT NULL
        {"23000", DbFailureKind::Constraint},      // SQLite's other constraints
        {"42501", DbFailureKind::NoPermission},    // insufficient privilege
        {"42P01", DbFailureKind::Other},           // no such table
        {"HY000", DbFailureKind::Other},          {"", DbFailureKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyDbFailure(QString::fromLatin1(c.sqlState)), c.kind) << c.sqlState;
}

TEST(DbFailureKinds, EachCauseIsOneRussianSentence)
{
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList seen;
    for (DbFailureKind kind :
         {DbFailureKind::ConnectionLost, DbFailureKind::Timeout, DbFailureKind::ReadOnly, DbFailureKind::BadValue,
          DbFailureKind::Constraint, DbFailureKind::NoPermission, DbFailureKind::Other}) {
        const QString text = DbFailureCause(kind);
        EXPECT_FALSE(text.contains(latin)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen << text;
    }
}

// ---- the failures the servers really give -------------------------------------

class RealFailures : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        setSrv(*db, 0, 1, 0);
        db->exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, DEL_PROP) VALUES (1, 0)"));
        // A lock held by another session is given up after one second.
        base = startOneServer(folder, *db, QStringLiteral("[Timeouts]\nLock=1\n"));
        base->ShowDbErrors = true;
        ASSERT_TRUE(base->MainWritable);
    }

    // The failure a changing statement met, as its capture took it.
    std::optional<DbFailure> execFailure(const QString& sql)
    {
        DbFailureCapture capture;
        TNoteQuery query(base.get());
        query.setSql(sql);
        EXPECT_FALSE(query.NoteExecSQL(true)) << sql.toStdString();
        return capture.first();
    }

    StartFolder folder;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TFOracleBase> base;
};

TEST_P(RealFailures, AreCapturedWithTheirCauseAndNoDialog)
{
    ScriptedDialogs dialogs;  // no dialog at all while captured
    ErrorDialogInstalled report;

    {
        DbFailureCapture capture;
        TNoteDataSet query(base.get());
        query.setSql(QStringLiteral("SELECT X FROM NO_SUCH_TABLE"));
        EXPECT_FALSE(query.NoteOpen());
        ASSERT_TRUE(capture.first());
        EXPECT_EQ(ClassifyDbFailure(capture.first()->sqlState), DbFailureKind::Other);
    }

    std::optional<DbFailure> failure =
        execFailure(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, DEL_PROP) VALUES (1, 0)"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(ClassifyDbFailure(failure->sqlState), DbFailureKind::Constraint) << failure->sqlState.toStdString();

    {
        // Another workstation's transaction holds the row.
        DbSession other;
        db->logOn(other);
        DbStatement hold(&other);
        hold.setSql(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'PC-B' WHERE ID_KESTRUNS = 1"));
        hold.execute();
        failure = execFailure(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'PC-A' WHERE ID_KESTRUNS = 1"));
        other.rollback();
        ASSERT_TRUE(failure);
        EXPECT_EQ(ClassifyDbFailure(failure->sqlState), DbFailureKind::Timeout) << failure->sqlState.toStdString();
    }

    if (GetParam() == Backend::Postgres) {
        failure = execFailure(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = '%1' WHERE ID_KESTRUNS = 1")
                                  .arg(QString(300, QLatin1Char('x'))));
        ASSERT_TRUE(failure);
        EXPECT_EQ(ClassifyDbFailure(failure->sqlState), DbFailureKind::BadValue) << failure->sqlState.toStdString();

        ASSERT_TRUE(db->endConnectionOf(base->ADatabase));
        failure = execFailure(QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = NULL WHERE ID_KESTRUNS = 1"));
        ASSERT_TRUE(failure);
        EXPECT_EQ(ClassifyDbFailure(failure->sqlState), DbFailureKind::ConnectionLost)
            << failure->sqlState.toStdString() << " " << failure->message.toStdString();
    }
}

TEST_P(RealFailures, TheInnermostCaptureTakesThemAndWithoutOneTheDialogShows)
{
    ScriptedDialogs dialogs;
    ErrorDialogInstalled report;
    const QString missing = QStringLiteral("SELECT X FROM NO_SUCH_TABLE");
    const QString duplicate = QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, DEL_PROP) VALUES (1, 0)");
    {
        DbFailureCapture outer;
        {
            DbFailureCapture inner;
            TNoteDataSet query(base.get());
            query.setSql(missing);
            EXPECT_FALSE(query.NoteOpen());
            EXPECT_TRUE(inner.first());
        }
        EXPECT_FALSE(outer.first());
        // The first failure is kept: the cause, not what followed from it.
        TNoteQuery insert(base.get());
        insert.setSql(duplicate);
        EXPECT_FALSE(insert.NoteExecSQL(true));
        TNoteDataSet query(base.get());
        query.setSql(missing);
        EXPECT_FALSE(query.NoteOpen());
        ASSERT_TRUE(outer.first());
        EXPECT_EQ(ClassifyDbFailure(outer.first()->sqlState), DbFailureKind::Constraint);
    }
    ErrorDialogSeen seen;
    expectErrorDialog(dialogs.service(), seen);
    TNoteDataSet query(base.get());
    query.setSql(missing);
    EXPECT_FALSE(query.NoteOpen());
    EXPECT_EQ(seen.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, RealFailures, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
