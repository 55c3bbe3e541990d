// The catch-up journal: a reserve that missed changes gets them, in order and
// once, before it is mirrored to again; users are told while it lacks them;
// after a switch the new main server takes what the old one kept; two
// servers that both say main are not worked on.

#include "db/mirror_journal.h"
#include "db/db_test_support.h"
#include "db/note_query.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

const QString kJournalCount = QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_JOURNAL");

QString insertUser(int tabNum)
{
    return QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (%1, 'T')").arg(tabNum);
}

qint64 userSum(TestDatabase& db) { return db.queryInteger(QStringLiteral("SELECT SUM(TABNUM) FROM USER_PSW")); }
qint64 userCount(TestDatabase& db) { return db.queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW")); }

bool save(TFOracleBase& base, const QString& text)
{
    TNoteQuery query(&base);
    query.setSql(text);
    return query.NoteExecSQL(true);
}

// A bound update, so that the replay must carry the variables too.
bool saveBound(TFOracleBase& base, int tabNum, const QString& enabled)
{
    TNoteDataSet dataSet(&base);
    dataSet.setSql(QStringLiteral("UPDATE USER_PSW SET WENABLED = :W WHERE TABNUM = :T"));
    dataSet.declareVariable(QStringLiteral("W"), DbType::Text);
    dataSet.declareVariable(QStringLiteral("T"), DbType::Integer);
    dataSet.setText(QStringLiteral("W"), enabled);
    dataSet.setInteger(QStringLiteral("T"), tabNum);
    return dataSet.NoteExecSQL(true);
}

class JournalTest : public UsualRolesTest {
protected:
    TestDatabase& mainDb() { return *servers->main; }
    TestDatabase& reserveDb() { return *servers->reserve; }
    // The reserve fails every change to USER_PSW while it is broken.
    void breakReserve() { reserveDb().exec(QStringLiteral("ALTER TABLE USER_PSW RENAME TO USER_PSW_GONE")); }
    void repairReserve() { reserveDb().exec(QStringLiteral("ALTER TABLE USER_PSW_GONE RENAME TO USER_PSW")); }

    ScriptedDialogs dialogs;  // a dialog nobody expects fails the test
};

// The reserve fails a change: the main server keeps it and the users are told
// that the reserve is behind; mirroring does not come back by itself, and the
// next check copies every missed change in order before mirroring again.
TEST_P(JournalTest, MissedChangesAreCopiedBeforeMirroringResumes)
{
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(base->MirrorToReserve);
    QStringList warnings;
    QObject::connect(base.get(), &TFOracleBase::ServerWarningChanged,
                     [&warnings](const QString& text) { warnings << text; });

    ASSERT_TRUE(save(*base, insertUser(1)));  // mirrored at once
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    breakReserve();
    ASSERT_TRUE(save(*base, insertUser(2)));
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_TRUE(base->ReserveBehind());
    repairReserve();
    // Still left alone: the rows are journalled, not repeated.
    ASSERT_TRUE(save(*base, insertUser(4)));
    ASSERT_TRUE(saveBound(*base, 2, QStringLiteral("F")));
    EXPECT_EQ(userSum(reserveDb()), 1);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 3);
    EXPECT_TRUE(base->ServerWarning().contains(QStringLiteral("отстаёт")));
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_EQ(warnings.last(), base->ServerWarning());

    EXPECT_TRUE(base->CheckServers());
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_FALSE(base->ReserveBehind());
    EXPECT_TRUE(base->ServerWarning().isEmpty());
    EXPECT_EQ(warnings.last(), QString());
    EXPECT_EQ(userSum(reserveDb()), 7);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE WENABLED = 'F'")), 1);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);

    ASSERT_TRUE(save(*base, insertUser(8)));
    EXPECT_EQ(userSum(reserveDb()), 15);
    EXPECT_EQ(userSum(mainDb()), 15);
}

// A replay stopped by a dead workstation after the reserve stored a batch but
// before the main server forgot it: the next replay skips what is stored.
TEST_P(JournalTest, InterruptedReplayNeverAppliesTwice)
{
    DbSession main, reserve;
    mainDb().logOn(main);
    reserveDb().logOn(reserve);
    DbStatement change(&main);
    change.setSql(insertUser(3));
    const QString storedKey = mirror_journal::newChangeKey(), missingKey = mirror_journal::newChangeKey();
    change.execute();
    mirror_journal::record(main, storedKey, change);
    change.setSql(insertUser(5));
    change.execute();
    mirror_journal::record(main, missingKey, change);
    main.commit();

    // The first replay got as far as the reserve's commit of the first change.
    mirror_journal::markApplied(reserve, storedKey);
    DbStatement stored(&reserve);
    stored.setSql(insertUser(3));
    stored.execute();
    reserve.commit();

    const mirror_journal::ReplayResult result = mirror_journal::replay(main, reserve);
    EXPECT_TRUE(result.complete) << result.failure.toStdString();
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(userCount(reserveDb()), 2);
    EXPECT_EQ(userSum(reserveDb()), 8);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);

    // Nothing left: a further replay changes nothing.
    const mirror_journal::ReplayResult again = mirror_journal::replay(main, reserve);
    EXPECT_EQ(again.applied + again.skipped, 0);
    EXPECT_EQ(userCount(reserveDb()), 2);
}

// The main server is lost with changes the reserve never got; the operator
// makes the reserve main.  Once the old main server answers again, the new
// one takes the changes it missed, and the old one gets what was saved since.
TEST_P(JournalTest, AfterASwitchTheNewMainTakesWhatTheOldOneKept)
{
    {
        const auto before = startModule(servers->folder);
        breakReserve();
        ASSERT_TRUE(save(*before, insertUser(1)));
        ASSERT_TRUE(before->ReserveBehind());
        repairReserve();
    }
    EXPECT_EQ(userCount(reserveDb()), 0);
    // The switch: the reserve says main, the old main (back now) says reserve.
    setSrv(reserveDb(), 0, 1, 0);
    setSrv(mainDb(), 1, 0, 0);

    const auto after = startModule(servers->folder);
    ASSERT_TRUE(after->MainWritable);
    EXPECT_EQ(after->ADatabase.database(), servers->reserveId);
    EXPECT_EQ(userSum(reserveDb()), 1);  // copied before anything else
    EXPECT_TRUE(after->MirrorToReserve);
    ASSERT_TRUE(save(*after, insertUser(2)));
    EXPECT_EQ(userSum(mainDb()), 3);
    EXPECT_EQ(userSum(reserveDb()), 3);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    EXPECT_EQ(reserveDb().queryInteger(kJournalCount), 0);
}

// The old main server returns with its row still saying main while the
// reserve has been made main: neither is worked on, the users are told which
// servers conflict, and work goes on once the old main's row is corrected.
TEST_P(JournalTest, TwoMainsAreRefusedUntilTheRowsAgree)
{
    setSrv(reserveDb(), 0, 1, 0);
    const auto base = startModule(servers->folder);
    EXPECT_TRUE(base->TwoMains());
    EXPECT_FALSE(base->MainWritable);
    const QString warning = base->ServerWarning();
    EXPECT_TRUE(warning.contains(QStringLiteral("Оба сервера считают себя основными"))) << warning.toStdString();
    ASSERT_TRUE(save(*base, insertUser(9)));  // skipped, as on a read-only server
    EXPECT_EQ(userCount(mainDb()) + userCount(reserveDb()), 0);

    setSrv(reserveDb(), 1, 0, 0);
    EXPECT_TRUE(base->CheckServers());
    EXPECT_FALSE(base->TwoMains());
    EXPECT_TRUE(base->MainWritable);
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_TRUE(base->ServerWarning().isEmpty());
}

// A check that cannot reach the reserve tells how many saved changes it
// lacks; a background check never switches mirroring on by itself.
TEST_P(JournalTest, UnreachableReserveIsReportedBehindAndNotMirroredTo)
{
    servers->writeIni({}, {}, {}, unreachableConnectId(servers->backend, servers->folder));
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(base->MainWritable);
    ASSERT_TRUE(base->JournalChanges);
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_FALSE(base->ReserveBehind());  // nothing saved yet

    ASSERT_TRUE(save(*base, insertUser(1)));
    ASSERT_TRUE(save(*base, insertUser(2)));
    EXPECT_TRUE(base->ServerWarning().contains(QStringLiteral("(2)"))) << base->ServerWarning().toStdString();
    base->WakeReserveThread();
    EXPECT_TRUE(base->CheckServers());
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_TRUE(base->ReserveBehind());
}

INSTANTIATE_TEST_SUITE_P(Backends, JournalTest, ::testing::ValuesIn(allBackends()), backendParamName);

TEST(JournalVariables, RoundTrip)
{
    TestDatabase db;
    DbSession session;
    db.logOn(session);
    DbStatement original(&session);
    original.declareVariable(QStringLiteral("I"), DbType::Integer);
    original.declareVariable(QStringLiteral("T"), DbType::Text);
    original.declareVariable(QStringLiteral("D"), DbType::Date);
    original.declareVariable(QStringLiteral("F"), DbType::Float);
    original.declareVariable(QStringLiteral("N"), DbType::Text);
    original.setInteger(QStringLiteral("I"), 9007199254740993LL);  // beyond a double's exact range
    original.setText(QStringLiteral("T"), QStringLiteral("Фидер \"10\"\r\nстрока 'два'"));
    original.setDate(QStringLiteral("D"), 45123.5625);
    original.setFloat(QStringLiteral("F"), 0.1);
    original.setNull(QStringLiteral("N"));

    DbStatement copy(&session);
    mirror_journal::decodeVariables(mirror_journal::encodeVariables(original.variables()), copy);
    ASSERT_EQ(copy.variables().size(), original.variables().size());
    for (size_t i = 0; i < copy.variables().size(); ++i) {
        EXPECT_EQ(copy.variables()[i].name, original.variables()[i].name);
        EXPECT_EQ(copy.variables()[i].type, original.variables()[i].type);
        EXPECT_EQ(copy.variables()[i].value, original.variables()[i].value) << i;
    }
}

}  // namespace
