// The catch-up journal: a reserve that missed changes gets them, in order and
// once, before it is mirrored to again; users are told while it lacks them;
// after a switch the new main server takes what the old one kept; two
// servers that both say main are not worked on.

#include "db/mirror_journal.h"
#include "db/change_capture.h"
#include "db/db_test_support.h"
#include "db/note_query.h"
#include "platform/sql/db_driver.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kJournalCount = QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_JOURNAL");
const QString kSetAsideCount = QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE");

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
    ASSERT_TRUE(mirror_journal::ensureTables(main));
    ASSERT_TRUE(mirror_journal::ensureTables(reserve));
    auto journalled = [&main](int tabNum) {
        DbStatement change(&main);
        change.setSql(insertUser(tabNum));
        std::vector<MirrorChange> changes = change_capture::around(main, change, [&change] { change.execute(); });
        EXPECT_EQ(changes.size(), 1u);
        changes.front().changeKey = mirror_journal::newChangeKey();
        mirror_journal::record(main, changes.front());
        return changes.front();
    };
    const MirrorChange stored = journalled(3);
    journalled(5);
    main.commit();

    // The first replay got as far as the reserve's commit of the first change.
    EXPECT_EQ(mirror_journal::apply(reserve, stored).outcome, mirror_journal::ApplyResult::Stored);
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

// The journal holds values, not statements: what the main server computed
// (its time) reaches the reserve as it was stored, not evaluated again.
TEST_P(JournalTest, ServerTimeTravelsAsStored)
{
    const auto base = startModule(servers->folder);
    reserveDb().exec(QStringLiteral("ALTER TABLE KESTRUN_GRRES RENAME TO KESTRUN_GRRES_GONE"));
    ASSERT_TRUE(save(*base, QStringLiteral("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE) "
                                           "VALUES (5, 'Северная', SYSDATE)")));
    ASSERT_FALSE(base->MirrorToReserve);
    reserveDb().exec(QStringLiteral("ALTER TABLE KESTRUN_GRRES_GONE RENAME TO KESTRUN_GRRES"));
    QThread::msleep(1100);  // a clock read again now shows another second
    ASSERT_TRUE(base->CheckServers());
    ASSERT_TRUE(base->MirrorToReserve);

    DbSession main, reserve;
    mainDb().logOn(main);
    reserveDb().logOn(reserve);
    const MirrorTable& groups = *mirror_tables::find(QStringLiteral("KESTRUN_GRRES"));
    const MirrorRows stored = mirror_rows::readByKey(main, groups, {qint64(5)}, false);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored.front()[2].isNull());
    EXPECT_TRUE(mirror_rows::sameRows(groups, stored, mirror_rows::readByKey(reserve, groups, {qint64(5)}, false)));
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

// The reserve's row changed there while the main server's change waited: the
// change is set aside with both versions, the newer row is kept, the users
// and the operator are told, and the changes after it go on.
TEST_P(JournalTest, AConflictIsSetAsideWithBothVersionsAndTheRestGoesOn)
{
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(save(*base, insertUser(1)));  // on both servers
    breakReserve();
    ASSERT_TRUE(saveBound(*base, 1, QStringLiteral("F")));
    repairReserve();
    reserveDb().exec(QStringLiteral("UPDATE USER_PSW SET WENABLED = 'X' WHERE TABNUM = 1"));
    ASSERT_TRUE(save(*base, insertUser(2)));

    ASSERT_TRUE(base->CheckServers());
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_EQ(userSum(reserveDb()), 3);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE WENABLED = 'X'")), 1);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    EXPECT_EQ(mainDb().queryInteger(kSetAsideCount), 1);
    const QString warning = base->ServerWarning();
    EXPECT_TRUE(warning.contains(QStringLiteral("не скопированные на другой сервер: 1"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("TABNUM=1"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("WENABLED=F"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("WENABLED=X"))) << warning.toStdString();
}

// A change the reserve refuses is set aside with the server's reason; it does
// not hold up the changes after it.
TEST_P(JournalTest, ARefusedChangeIsSetAsideAndTheRestGoesOn)
{
    reserveDb().exec(QStringLiteral("CREATE UNIQUE INDEX USER_PSW_ONE_STATE ON USER_PSW (WENABLED)"));
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(save(*base, insertUser(1)));
    ASSERT_TRUE(save(*base, insertUser(2)));  // 'T' again: the reserve refuses
    EXPECT_FALSE(base->MirrorToReserve);
    ASSERT_TRUE(saveBound(*base, 1, QStringLiteral("F")));

    ASSERT_TRUE(base->CheckServers());
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_EQ(userSum(reserveDb()), 1);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE WENABLED = 'F'")), 1);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    EXPECT_EQ(mainDb().queryInteger(kSetAsideCount), 1);
    EXPECT_TRUE(base->ServerWarning().contains(QStringLiteral("не принял"))) << base->ServerWarning().toStdString();
}

// Rows planted in the journal by hand are data: one that names a table or a
// column the program does not copy is never applied, and is set aside.
TEST_P(JournalTest, PlantedRowsAreNeverRunAndAreSetAside)
{
    startModule(servers->folder);  // the journal's tables exist
    const QString plant = QStringLiteral(
        "INSERT INTO OUTAGE_MIRROR_JOURNAL (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, OLD_VALUES, NEW_VALUES) "
        "VALUES ('%1', '%2', '%3', 'insert', '[]', '%4')");
    mainDb().exec(plant.arg(QStringLiteral("planted-1"), QStringLiteral("SRV; DELETE FROM SRV"),
                            QStringLiteral("{\"MAIN\":\"0\"}"), QStringLiteral("[{\"MAIN\":\"0\"}]")));
    mainDb().exec(plant.arg(QStringLiteral("planted-2"), QStringLiteral("SRV"), QStringLiteral("{\"MAIN\":\"0\"}"),
                            QStringLiteral("[{\"MAIN\":\"0\",\"SECOND\":\"0\",\"RO\":\"0\"}]")));
    mainDb().exec(plant.arg(QStringLiteral("planted-3"), QStringLiteral("USER_PSW"),
                            QStringLiteral("{\"TABNUM\":\"5\"}"),
                            QStringLiteral("[{\"TABNUM\":\"5\",\"WENABLED\":\"T\",\"1=1) OR (1\":\"x\"}]")));

    const auto base = startModule(servers->folder);
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_EQ(userCount(reserveDb()), 0);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM SRV WHERE MAIN = 1")), 1);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM SRV")), 1);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    EXPECT_EQ(mainDb().queryInteger(kSetAsideCount), 3);
    EXPECT_EQ(mainDb().queryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE WHERE REASON LIKE '%не копируется%'")),
              2);
    EXPECT_EQ(mainDb().queryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE WHERE REASON LIKE '%нет столбца%'")),
              1);
}

// A journal an older version left (statement texts) is taken over, never
// run: the program's own change of a copied table becomes a copy of the row
// as the main server holds it; anything else is set aside with the reason.
TEST_P(JournalTest, AnOlderJournalIsTakenOverAndNeverRun)
{
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("ran"));
    mainDb().exec(QStringLiteral("DROP TABLE OUTAGE_MIRROR_JOURNAL"));
    mainDb().exec(
        QStringLiteral("CREATE TABLE OUTAGE_MIRROR_JOURNAL (SEQ INTEGER PRIMARY KEY, CHANGE_KEY VARCHAR(40) "
                       "NOT NULL UNIQUE, SQL_TEXT TEXT NOT NULL, BINDS TEXT, CREATED TIMESTAMP)"));
    mainDb().exec(QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (7, 'F')"));
    const QString old = QStringLiteral(
        "INSERT INTO OUTAGE_MIRROR_JOURNAL (SEQ, CHANGE_KEY, SQL_TEXT, BINDS) VALUES (%1, '%2', '%3', '%4')");
    mainDb().exec(old.arg(1).arg(mirror_journal::newChangeKey(),
                                 QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (:T, ''T'')"),
                                 QStringLiteral("[{\"n\":\"T\",\"t\":0,\"v\":\"7\"}]")));
    mainDb().exec(
        old.arg(2).arg(mirror_journal::newChangeKey(), QStringLiteral("DELETE FROM SRV"), QStringLiteral("[]")));
    mainDb().exec(old.arg(3).arg(mirror_journal::newChangeKey(),
                                 QStringLiteral("COPY (SELECT 1) TO PROGRAM ''touch %1''").arg(trace),
                                 QStringLiteral("[]")));

    const auto base = startModule(servers->folder);
    EXPECT_TRUE(base->MirrorToReserve);
    EXPECT_EQ(
        reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE TABNUM = 7 AND WENABLED = 'F'")),
        1);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM SRV")), 1);
    EXPECT_EQ(mainDb().queryInteger(QStringLiteral("SELECT COUNT(*) FROM SRV")), 1);
    EXPECT_FALSE(QFile::exists(trace));
    EXPECT_EQ(mainDb().queryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE WHERE REASON LIKE '%прежней версии%'")),
              2);
    EXPECT_EQ(mainDb().queryInteger(kJournalCount), 0);
    DbSession main;
    mainDb().logOn(main);
    EXPECT_FALSE(main.driver().tableExists(QString::fromLatin1(mirror_journal::kOldJournalTable)));
}

// Each server gives out identifiers of its own class: two servers that each
// worked alone never give out the same one, and stored ones are kept.
TEST_P(JournalTest, IdentifiersOfServersThatWorkedApartNeverClash)
{
    for (TestDatabase* db : {&mainDb(), &reserveDb()})
        db->exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (40, 0, 0)"));
    startModule(servers->folder);  // both reachable: the numbers are settled
    EXPECT_EQ(mainDb().queryInteger(QStringLiteral("SELECT SERVER_NO FROM OUTAGE_SERVER")), 1);
    EXPECT_EQ(reserveDb().queryInteger(QStringLiteral("SELECT SERVER_NO FROM OUTAGE_SERVER")), 2);

    StartFolder mainAlone, reserveAlone;
    const auto onMain = startOneServer(mainAlone, mainDb());
    const auto onReserve = startOneServer(reserveAlone, reserveDb());
    QSet<int> given;
    for (int round = 0; round < 3; ++round) {
        for (TFOracleBase* base : {onMain.get(), onReserve.get()}) {
            const int id = NextId(QStringLiteral("SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS"), base);
            ASSERT_GT(id, 40);
            EXPECT_FALSE(given.contains(id)) << id;
            given << id;
            TNoteQuery insert(base);
            insert.setSql(
                QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DEL_PROP) VALUES (%1, 0, 0)").arg(id));
            ASSERT_TRUE(insert.NoteExecSQL(true));
        }
    }
    for (TestDatabase* db : {&mainDb(), &reserveDb()})
        EXPECT_EQ(db->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE ID_KESTRUNS = 40")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, JournalTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
