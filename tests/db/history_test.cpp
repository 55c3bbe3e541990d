// The history the database writes: who changed an outage, from where, which
// columns from what to what; no password; the hash chain shows a row that
// the database's owner altered or removed; an older database gets its
// history with one version of each outage it held.

#include "db/history_changes.h"
#include "db/history_rows.h"
#include "db/history_setup.h"
#include "db/history_verify.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/history_author.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QThread>
#include <thread>

namespace {

struct Author {
    QString login, workstation;
};

// Runs one statement on `session` and commits at once, so each call is its own transaction and its
// history row is committed before the next step reads it from another session.
void run(DbSession& session, const QString& sql)
{
    DbStatement statement(&session);
    statement.setSql(sql);
    statement.execute();
    session.commit();
}

// Renders each column change as "COLUMN: old -> new", joined by "; "; a missing old value prints
// as empty text, which is why inserts read "ID_KESTRUNS:  -> 7" with two spaces.
QString changeText(const HistoryRow& row)
{
    QStringList parts;
    for (const HistoryColumnChange& change : HistoryColumnChanges(row.changes))
        parts << QStringLiteral("%1: %2 -> %3").arg(change.column, change.oldText, change.newText);
    return parts.join(QStringLiteral("; "));
}

// Checks the whole chain and, on failure, prints the verifier's own description of the problem.
void expectIntact(DbSession& session)
{
    const HistoryVerdict verdict = VerifyHistory(session);
    EXPECT_TRUE(verdict.intact) << verdict.problem.toStdString();
}

// Two extra sessions act as two people; every PostgreSQL role made for them is listed in `roles`
// so TearDown can remove it.
class HistoryTest : public BackendTest {
protected:
    void TearDown() override
    {
        // Both people's sessions are logged off before their roles are dropped.
        for (DbSession* s : {&first, &second}) s->logOff();
        for (const QString& role : roles) {
            try {
                // DROP OWNED BY also revokes the grants given in logOnAsPerson, which would
                // otherwise make DROP ROLE fail; errors are swallowed so one failed role does not
                // stop the rest of the cleanup.
                db->exec(QStringLiteral("DROP OWNED BY %1").arg(role));
                db->exec(QStringLiteral("DROP ROLE %1").arg(role));
            } catch (const DbError&) {
            }
        }
        BackendTest::TearDown();
    }

    // Logs `target` on as a person of its own: on PostgreSQL a login role of
    // its own that may change outages (the server names the author); on
    // SQLite the program names the author on the connection.
    Author logOnAsPerson(DbSession& target, const QString& name, const QString& workstation)
    {
        // On SQLite the login stays the person's name, the same text SetHistoryAuthor gives the
        // connection.
        Author author{name, workstation};
        if (GetParam() == Backend::Postgres) {
            // A random 24-bit suffix printed as six hex digits, for example "hist_ivanov_00a3f1",
            // keeps roles apart between runs; the name is lowercased to match how the server folds
            // an unquoted identifier.
            author.login = QStringLiteral("hist_%1_%2")
                               .arg(name.toLower())
                               .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
            // The test clusters ask every role but the superuser for its password.
            db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'history-test'").arg(author.login));
            roles << author.login;
            // Only outage rows may be changed and the history only read, so any write to the
            // history must come from the database's own triggers.
            db->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON KESTRUNS TO %1").arg(author.login));
            db->exec(QStringLiteral("GRANT SELECT ON OUTAGE_HISTORY TO %1").arg(author.login));
            target.setLogon(db->connectId(), author.login, QStringLiteral("history-test"));
        } else {
            // Every SQLite session logs on as the test database's own user; only the author named
            // below tells people apart.
            target.setLogon(db->connectId(), db->user(), {});
        }
        // The author is named before logOn, while the session is still closed.
        SetHistoryAuthor(target, name, workstation);
        target.logOn();
        return author;
    }

    DbSession first, second;
    QStringList roles;
};

TEST_P(HistoryTest, AnOutageChangedByTwoPeopleListsBothWithTheirColumns)
{
    const Author ivanov = logOnAsPerson(first, QStringLiteral("IVANOV"), QStringLiteral("DISP-1"));
    const Author petrov = logOnAsPerson(second, QStringLiteral("PETROV"), QStringLiteral("DISP-2"));
    run(first, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, NAME_PODST, POWER_NOT_GIVE, "
                              "DEL_PROP) VALUES (7, 1, TO_DATE('05-03-2026 10:30','DD-MM-YYYY hh24:mi'), 'ПС Южная#', "
                              "1.5, 0)"));
    // The busy mark alone is no change of the outage.
    run(second, QStringLiteral("UPDATE KESTRUNS SET HWO_EDIT = 'DISP-2' WHERE ID_KESTRUNS = 7"));
    // HWO_EDIT is cleared in this same statement, yet the expected update row lists only
    // NAME_PODST and POWER_NOT_GIVE.
    run(second, QStringLiteral("UPDATE KESTRUNS SET NAME_PODST = 'ПС Северная#', POWER_NOT_GIVE = 2.25, "
                               "HWO_EDIT = NULL WHERE ID_KESTRUNS = 7"));
    // Setting DEL_PROP to 1 is a soft delete, and the history records it with the operation
    // "delete".
    run(first, QStringLiteral("UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = 7"));

    HistoryFilter filter;
    filter.outageId = 7;
    const std::vector<HistoryRow> rows = ReadHistory(session, filter);
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        Author author;
        const char* operation;
        QString changes;
    };
    // Values appear as the history formats them: a decimal comma ("1,5") and dates as "dd.MM.yyyy
    // hh:mm:ss".
    const Expected expected[] = {
        {ivanov, "insert",
         QStringLiteral("ID_KESTRUNS:  -> 7; SPECIES:  -> 1; DATE_TIME_OFF:  -> 05.03.2026 10:30:00; NAME_PODST:  -> "
                        "ПС Южная#; POWER_NOT_GIVE:  -> 1,5; DEL_PROP:  -> 0")},
        {petrov, "update", QStringLiteral("NAME_PODST: ПС Южная# -> ПС Северная#; POWER_NOT_GIVE: 1,5 -> 2,25")},
        {ivanov, "delete", QStringLiteral("DEL_PROP: 0 -> 1")},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].login.value_or(QString()), expected[i].author.login);
        EXPECT_EQ(rows[i].workstation.value_or(QString()), expected[i].author.workstation);
        EXPECT_EQ(rows[i].operation, QLatin1String(expected[i].operation));
        EXPECT_EQ(changeText(rows[i]), expected[i].changes);
    }
    // The filter is reset so that only the login condition applies; Petrov wrote one row, the
    // update.
    filter = {};
    filter.login = petrov.login;
    EXPECT_EQ(ReadHistory(session, filter).size(), 1u);
    expectIntact(session);
}

TEST_P(HistoryTest, APersonCannotChangeOrRemoveHistory)
{
    // SQLite has no roles, so the owner's rights are the only rights there.
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "SQLite enforces nothing between users";
    logOnAsPerson(first, QStringLiteral("IVANOV"), QStringLiteral("DISP-1"));
    run(first, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (1, 0, 0)"));
    for (const char* attack : {"UPDATE OUTAGE_HISTORY SET LOGIN = 'X'", "DELETE FROM OUTAGE_HISTORY",
                               "INSERT INTO OUTAGE_HISTORY SELECT * FROM OUTAGE_HISTORY",
                               "UPDATE OUTAGE_HISTORY_HEAD SET SEQ = 0", "TRUNCATE OUTAGE_HISTORY"}) {
        SCOPED_TRACE(attack);
        DbStatement statement(&first);
        statement.setSql(QString::fromLatin1(attack));
        EXPECT_THROW(statement.execute(), DbError);
        // Each refused statement is rolled back so the session can run the next one.
        first.rollback();
    }
    // The history still holds just the row from the insert above.
    EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_HISTORY")), 1);
    expectIntact(session);
}

TEST_P(HistoryTest, TwoWritersAtOnceMakeOneChain)
{
    logOnAsPerson(first, QStringLiteral("IVANOV"), QStringLiteral("DISP-1"));
    logOnAsPerson(second, QStringLiteral("PETROV"), QStringLiteral("DISP-2"));
    run(first, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (1, 0, 0)"));
    run(first, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (2, 0, 0)"));
    // The first writer's change stays open while the second one writes
    // another outage; the second one's history row waits for it.
    DbStatement open(&first);
    // This update is executed but not committed, so the first writer's transaction stays open.
    open.setSql(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Гроза#' WHERE ID_KESTRUNS = 1"));
    open.execute();
    QString otherFailure;
    // The second writer runs on its own thread because its commit is expected to block until the
    // first one commits.
    std::thread other([&] {
        try {
            run(second, QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер#' WHERE ID_KESTRUNS = 2"));
        } catch (const DbError& e) {
            otherFailure = e.message();
        }
    });
    // The pause gives the other thread time to reach its write and wait before the first writer
    // commits.
    QThread::msleep(300);
    first.commit();
    other.join();
    EXPECT_TRUE(otherFailure.isEmpty()) << otherFailure.toStdString();
    const std::vector<HistoryRow> rows = ReadHistory(session);
    ASSERT_EQ(rows.size(), 4u);
    // Rows 0 and 1 are the two inserts; the update of outage 1 comes before that of outage 2
    // because the first writer committed first.
    EXPECT_EQ(rows[2].rowKey, QStringLiteral("[1]"));
    EXPECT_EQ(rows[3].rowKey, QStringLiteral("[2]"));
    expectIntact(session);
}

TEST_P(HistoryTest, TheChainHeadNamesTheLastRowWhateverASessionSetsForIt)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "only the PostgreSQL triggers keep a mark on the session";
    logOnAsPerson(first, QStringLiteral("IVANOV"), QStringLiteral("DISP-1"));
    run(first, QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (1, 0, 0), (2, 0, 0), "
                              "(3, 0, 0)"));
    expectIntact(session);
    // The counter makes every update write a new value, so each one produces a history row.
    int serial = 0;
    for (const char* forged : {"moved", "yes", "anything", ""}) {
        SCOPED_TRACE(forged);
        // The final false makes the setting last for the whole session rather than one
        // transaction, so every later write on `first` sees the forged value.
        run(first, QStringLiteral("SELECT set_config('outage.history_head_due', '%1', false)")
                       .arg(QLatin1String(forged)));
        run(first, QStringLiteral("UPDATE KESTRUNS SET POWER_NOT_GIVE = %1 WHERE ID_KESTRUNS = 1").arg(++serial));
        expectIntact(session);
        // Every outage, then one of them, in one transaction.
        DbStatement all(&first);
        // Left open so that the next run() commits this update together with the single-outage
        // update.
        all.setSql(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Гроза %1#'").arg(++serial));
        all.execute();
        run(first, QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер#' WHERE ID_KESTRUNS = 2"));
        expectIntact(session);
    }
    // 3 inserts, then 5 rows in each of the 4 rounds: one for outage 1 alone, three for the update
    // of every outage, one more for outage 2; 3 + 4 × 5 = 23.
    EXPECT_EQ(ReadHistory(session).size(), 3u + 4u * 5u);
}

TEST_P(HistoryTest, NoPasswordIsRecorded)
{
    db->exec(
        QStringLiteral("INSERT INTO QVL_USER_PSW (TABNUM, NAME, PWD, WENABLED) VALUES (3, 'SIDOROV', "
                       "'Tajna-1', 'T')"));
    db->exec(QStringLiteral("UPDATE QVL_USER_PSW SET PWD = 'Tajna-2' WHERE TABNUM = 3"));
    db->exec(QStringLiteral("UPDATE QVL_USER_PSW SET IP = '10.0.0.5' WHERE TABNUM = 3"));
    const std::vector<HistoryRow> rows = ReadHistory(session);
    ASSERT_EQ(rows.size(), 3u);
    // The password text must appear in no row, neither as an old value nor as a new one.
    for (const HistoryRow& row : rows)
        EXPECT_FALSE(row.changes.contains(QLatin1String("Tajna"))) << row.changes.toStdString();
    // A change of PWD is still recorded, with both sides masked.
    EXPECT_EQ(changeText(rows[1]), QStringLiteral("PWD: *** -> ***"));
    EXPECT_EQ(changeText(rows[2]), QStringLiteral("IP:  -> 10.0.0.5"));
}

// The first case alters the CHANGES column of row 2, the second the LOGIN of row 3, and the last
// two remove rows 2 and 4.
TEST_P(HistoryTest, TheChainNamesTheFirstRowAlteredOrRemovedByTheOwner)
{
    struct Case {
        const char* tampering;
        qint64 brokenAt;
        const char* word;
    };
    const Case cases[] = {
        {"UPDATE OUTAGE_HISTORY SET CHANGES = '{\"REASON\": [null, \"x\"]}' WHERE SEQ = 2", 2, "altered"},
        {"UPDATE OUTAGE_HISTORY SET LOGIN = 'SOMEONE' WHERE SEQ = 3", 3, "altered"},
        {"DELETE FROM OUTAGE_HISTORY WHERE SEQ = 2", 2, "removed"},
        {"DELETE FROM OUTAGE_HISTORY WHERE SEQ = 4", 4, "removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tampering);
        // Every case gets a new database, so one case's tampering cannot spill into the next.
        TestDatabase fresh(GetParam());
        DbSession owner;
        fresh.logOn(owner);
        for (int id = 1; id <= 2; ++id)
            run(owner,
                QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (%1, 0, 0)").arg(id));
        // Two inserts and one update of both outages give four rows; the expected numbers assume
        // they are SEQ 1 to 4.
        run(owner, QStringLiteral("UPDATE KESTRUNS SET REASON = 'Гроза#'"));
        ASSERT_EQ(ReadHistory(owner).size(), 4u);
        expectIntact(owner);
        run(owner, QString::fromLatin1(c.tampering));
        const HistoryVerdict verdict = VerifyHistory(owner);
        EXPECT_FALSE(verdict.intact);
        // brokenAt is the first row the chain no longer vouches for; removing the last row, SEQ 4,
        // is found too.
        EXPECT_EQ(verdict.brokenAt, c.brokenAt);
        EXPECT_TRUE(verdict.problem.contains(QLatin1String(c.word))) << verdict.problem.toStdString();
    }
}

TEST_P(HistoryTest, AnOlderDatabaseGetsItsHistoryWithOneVersionOfEachOutage)
{
    // A database as the previous release made it: no history.
    const QString drop = GetParam() == Backend::Postgres
                             ? QStringLiteral(
                                   "DROP TABLE OUTAGE_HISTORY, OUTAGE_HISTORY_HEAD; "
                                   "DROP FUNCTION outage_history_record() CASCADE; "
                                   "DROP FUNCTION IF EXISTS outage_history_record_outage() CASCADE; "
                                   "DROP FUNCTION outage_history_head() CASCADE; "
                                   "DROP FUNCTION outage_history_append(TEXT, TEXT, TEXT, TEXT); "
                                   "DROP FUNCTION outage_history_field(TEXT);")
                             : QString();
    if (GetParam() == Backend::Postgres) {
        // Each statement is sent on its own, split on ';'.
        for (const QString& statement : drop.split(QLatin1Char(';'), Qt::SkipEmptyParts)) db->exec(statement.trimmed());
    } else {
        DbStatement list(&session);
        // On SQLite this picks every trigger and view in the schema, not only the history ones,
        // together with any object named like OUTAGE_HISTORY.
        list.setSql(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                           "OR name LIKE 'OUTAGE_HISTORY%' ORDER BY type DESC"));
        list.open();
        QStringList drops;
        for (; !list.eof(); list.next())
            if (list.fieldAsText(0) != QLatin1String("index"))
                drops << QStringLiteral("DROP %1 IF EXISTS %2").arg(list.fieldAsText(0).toUpper(), list.fieldAsText(1));
        list.close();
        for (const QString& statement : drops) db->exec(statement);
    }
    ASSERT_FALSE(HistoryPresent(session));
    db->exec(
        QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, REASON, DEL_PROP) VALUES "
                       "(11, 2, TO_DATE('01-02-2025 06:00','DD-MM-YYYY hh24:mi'), 'Гроза#', 0)"));
    db->exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (12, 3, 0)"));

    // Adding the history reports true when it does the work; the second call finds it there and
    // reports false.
    EXPECT_TRUE(AddHistory(session));
    EXPECT_FALSE(AddHistory(session));  // a second run keeps what is there
    db->exec(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Ветер#' WHERE ID_KESTRUNS = 11"));

    HistoryFilter filter;
    filter.outageId = 11;
    const std::vector<HistoryRow> rows = ReadHistory(session, filter);
    ASSERT_EQ(rows.size(), 2u);
    // The older row comes first with a special operation, holding the whole outage as it was when
    // the history was added.
    EXPECT_EQ(rows[0].operation, QLatin1String(kBeforeHistoryOperation));
    EXPECT_EQ(changeText(rows[0]), QStringLiteral("ID_KESTRUNS:  -> 11; SPECIES:  -> 2; DATE_TIME_OFF:  -> "
                                                  "01.02.2025 06:00:00; REASON:  -> Гроза#; DEL_PROP:  -> 0"));
    EXPECT_EQ(changeText(rows[1]), QStringLiteral("REASON: Гроза# -> Ветер#"));
    // One snapshot each for outages 11 and 12, plus the later update of 11.
    EXPECT_EQ(ReadHistory(session).size(), 3u);
    expectIntact(session);
}

// Every test runs once for each backend in allBackends().
INSTANTIATE_TEST_SUITE_P(Backends, HistoryTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
