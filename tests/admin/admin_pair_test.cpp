// srv DATABASE PARTNER: both state rows side by side and the two-mains
// conflict; sync FROM TO: copying the rows a server lacks, by identifier.
#include "admin/admin_process.h"

#include <gtest/gtest.h>

namespace {

// Each test gets two databases of the same backend; the second is created with the extra true
// argument. On PostgreSQL the test is also skipped unless postgresAvailable(true) holds, and the
// skip message names the reserve cluster.
class AdminPair : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        OUTAGE_SKIP_UNLESS_AVAILABLE(GetParam());
        if (GetParam() == Backend::Postgres && !TestDatabase::postgresAvailable(true))
            GTEST_SKIP() << "no reserve cluster (OUTAGE_PG_RESERVE)";
        // The databases are created only after the skip checks, so a skipped test makes none.
        first = std::make_unique<TestDatabase>(GetParam());
        second = std::make_unique<TestDatabase>(GetParam(), true);
    }
    // These are the arguments for a two-database command: the command, FROM (first) and TO
    // (second). Only the first database's user is added.
    QStringList both(const QString& command) const
    {
        QStringList args{command, first->connectId(), second->connectId()};
        if (!first->user().isEmpty()) args << QStringLiteral("--user") << first->user();
        return args;
    }
    // Replaces the whole SRV table with a single row whose RO is 0, so each database holds exactly
    // one state row.
    static void setRow(TestDatabase& db, int main, int second)
    {
        db.exec(QStringLiteral("DELETE FROM SRV"));
        db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (%1, %2, 0)").arg(main).arg(second));
    }
    // Inserts one KESTRUNS row with HWO_EDIT set to 'WS-' plus the id; the sync test checks that
    // this mark does not travel with the row.
    static void addOutage(TestDatabase& db, int id, const QString& reason)
    {
        db.exec(QStringLiteral("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, REASON, DATE_TIME_OFF, DEL_PROP, HWO_EDIT) "
                               "VALUES (%1, 1, '%2', TO_DATE('05.03.2026 10:30','DD-MM-YYYY hh24:mi'), 0, 'WS-%1')")
                    .arg(id)
                    .arg(reason));
    }

    std::unique_ptr<TestDatabase> first, second;
};

TEST_P(AdminPair, SrvShowsBothRowsAndTheConflictOfTwoMains)
{
    // The first row has MAIN 0 and the second MAIN 1. The MAIN line must pair 0 with main and 1
    // with reserve, and no conflict is reported.
    setRow(*first, 0, 1);
    setRow(*second, 1, 0);
    AdminResult result = runAdmin(both(QStringLiteral("srv")));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = result.out.split('\n');
    // lines[0] is taken as a header, and the MAIN line follows it.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("MAIN")) << result.out.toStdString();
    EXPECT_TRUE(lines[1].contains("0 main") && lines[1].contains("1 reserve")) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("CONFLICT"));

    // Now both rows have MAIN 0, so both claim main. The tool still prints both rows but exits 3
    // and reports CONFLICT.
    setRow(*second, 0, 1);
    result = runAdmin(both(QStringLiteral("srv")));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.out.contains("CONFLICT: both rows say main")) << result.out.toStdString();
}

TEST_P(AdminPair, SyncCopiesMissingRowsAndOverwritesOnlyWhenAsked)
{
    // FROM holds ids 1, 2 and 3, and TO holds ids 3 and 4. So 1 and 2 are missing on TO, 3 exists
    // on both with different reasons, and 4 is only on TO.
    addOutage(*first, 1, "общий");
    addOutage(*first, 2, "только на первом");
    addOutage(*first, 3, "изменён на первом");
    addOutage(*second, 3, "старый");
    addOutage(*second, 4, "только на втором");
    const QString reasons = QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE REASON = '%1'");

    // --dry-run only reports: it exits 3 because the databases differ, and TO still has its 2
    // rows.
    AdminResult result = runAdmin(both(QStringLiteral("sync")) << QStringLiteral("--dry-run"));
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_EQ(second->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 2);

    result = runAdmin(both(QStringLiteral("sync")));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Worked through: ids 1 and 2 are copied, id 3 is counted as differing, and id 4 is kept, so
    // TO ends with 4 rows.
    EXPECT_TRUE(result.out.contains("KESTRUNS: 3 rows on FROM, 2 on TO; 2 copied; 1 differ: 3; 1 only on TO (kept)"))
        << result.out.toStdString();
    EXPECT_EQ(second->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), 4);
    EXPECT_EQ(second->queryInteger(reasons.arg("только на первом")), 1);
    // Without --update the differing row 3 keeps TO's own reason.
    EXPECT_EQ(second->queryInteger(reasons.arg("старый")), 1);
    // Copied rows keep their dates; a busy mark is not copied.
    EXPECT_EQ(second->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS WHERE ID_KESTRUNS = 2 AND "
                                                  "DATE_TIME_OFF = TO_DATE('05.03.2026 10:30','DD-MM-YYYY hh24:mi') "
                                                  "AND HWO_EDIT IS NULL")),
              1);

    // --update overwrites row 3 with FROM's reason. The row that exists only on TO is still kept.
    result = runAdmin(both(QStringLiteral("sync")) << QStringLiteral("--update"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(second->queryInteger(reasons.arg("изменён на первом")), 1);
    EXPECT_EQ(second->queryInteger(reasons.arg("только на втором")), 1);
    result = runAdmin(both(QStringLiteral("sync")) << QStringLiteral("--dry-run"));
    EXPECT_EQ(result.exitCode, 3);  // the row only on TO is kept, so they still differ
    // TO now has all of FROM's ids and nothing is missing, but id 4 still makes the two differ.
    EXPECT_TRUE(result.out.contains("KESTRUNS: 3 rows on FROM, 4 on TO; 0 missing on TO; 1 only on TO (kept)"))
        << result.out.toStdString();
}

// What the catch-up set aside is listed with both versions and the reason
// until the operator, having settled it, drops it.
TEST_P(AdminPair, SyncListsWhatTheCatchUpSetAside)
{
    // A set-aside record on FROM. NEW_VALUES holds the row as FROM has it and TARGET_VALUES as the
    // reserve has it, each a JSON array of column values.
    first->exec(QStringLiteral(
        "INSERT INTO OUTAGE_MIRROR_SET_ASIDE (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, NEW_VALUES, TARGET_VALUES, "
        "TARGET_SERVER, REASON) VALUES ('k', 'KESTRUN_GRRES', '{\"ID_GRRES\":\"7\"}', 'update', "
        "'[{\"ID_GRRES\":\"7\",\"NAME_GRRES\":\"Север\",\"CREATE_DATE\":null,\"DEL_PROP\":\"0\",\"DELETE_DATE\":null}]'"
        ", "
        "'[{\"ID_GRRES\":\"7\",\"NAME_GRRES\":\"Юг\",\"CREATE_DATE\":null,\"DEL_PROP\":\"0\",\"DELETE_DATE\":null}]', "
        "'reserve', 'конфликт')"));
    AdminResult result = runAdmin(both(QStringLiteral("sync")) << QStringLiteral("--dry-run"));
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    // The dry run reports the count, then the table, key, operation and reason, followed by both
    // versions with the tool's own labels.
    EXPECT_TRUE(result.out.contains("sync: 1 changes set aside on FROM")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("KESTRUN_GRRES ID_GRRES=7 (update): конфликт; здесь: {NAME_GRRES=Север"))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("на сервере reserve: {NAME_GRRES=Юг")) << result.out.toStdString();

    // --forget-set-aside empties the set-aside table on FROM.
    result = runAdmin(both(QStringLiteral("sync")) << QStringLiteral("--forget-set-aside"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(first->queryInteger(QStringLiteral("SELECT COUNT(*) FROM OUTAGE_MIRROR_SET_ASIDE")), 0);
}

// The reserve is made main only once the operator has heard what it lacks:
// the changes the old main still holds in its journal or set aside.
TEST_P(AdminPair, MakingAServerMainNamesWhatItLacksAndNeedsForceForThat)
{
    setRow(*first, 0, 1);
    setRow(*second, 1, 0);
    // srv set names only the second database and asks for --main 0. withOther adds the old main
    // through --other so the tool can count what that server still holds.
    QStringList makeMain{QStringLiteral("srv"), QStringLiteral("set"), second->connectId(), QStringLiteral("--main"),
                         QStringLiteral("0")};
    if (!first->user().isEmpty()) makeMain << QStringLiteral("--user") << first->user();
    const QStringList withOther = makeMain + QStringList{QStringLiteral("--other"), first->connectId()};
    // Reads the second database's MAIN; it stays 1 whenever the change is refused.
    auto mainOfSecond = [&] { return second->queryInteger(QStringLiteral("SELECT MAIN FROM SRV")); };

    // Not told where to look: refused.
    AdminResult result = runAdmin(makeMain);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("is not known")) << result.err.toStdString();
    EXPECT_EQ(mainOfSecond(), 1);

    // Two changes waiting in the old main's journal and one set aside.
    first->exec(QStringLiteral("INSERT INTO OUTAGE_MIRROR_JOURNAL (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, "
                               "NEW_VALUES) VALUES ('a', 'KESTRUNS', '{}', 'insert', '[]')"));
    first->exec(QStringLiteral("INSERT INTO OUTAGE_MIRROR_JOURNAL (CHANGE_KEY, TABLE_NAME, ROW_KEY, OPERATION, "
                               "NEW_VALUES) VALUES ('b', 'KESTRUNS', '{}', 'insert', '[]')"));
    first->exec(QStringLiteral("INSERT INTO OUTAGE_MIRROR_SET_ASIDE (CHANGE_KEY, REASON) VALUES ('c', 'конфликт')"));
    result = runAdmin(withOther);
    EXPECT_NE(result.exitCode, 0);
    // Two journal entries plus one set-aside record make 3 lacking changes. Without --force the
    // change is refused and MAIN stays 1.
    EXPECT_TRUE(result.err.contains("lacks 3 change(s)")) << result.err.toStdString();
    EXPECT_EQ(mainOfSecond(), 1);

    result = runAdmin(withOther + QStringList{QStringLiteral("--force")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // With --force the same count goes to standard output and MAIN becomes 0.
    EXPECT_TRUE(result.out.contains("lacks 3 change(s)")) << result.out.toStdString();
    EXPECT_EQ(mainOfSecond(), 0);

    // Nothing lacking: made main without --force.
    setRow(*second, 1, 0);
    first->exec(QStringLiteral("DELETE FROM OUTAGE_MIRROR_JOURNAL"));
    first->exec(QStringLiteral("DELETE FROM OUTAGE_MIRROR_SET_ASIDE"));
    result = runAdmin(withOther);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("lacks 0 change(s)")) << result.out.toStdString();
    EXPECT_EQ(mainOfSecond(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminPair, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
