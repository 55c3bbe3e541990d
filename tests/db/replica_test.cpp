// The reserve server kept by PostgreSQL's streaming replication: a hot standby
// of the main server is recognised as the reserve, receives no statements from
// the workstations, is judged by its replay lag, and after its promotion every
// workstation moves to it with nothing acknowledged missing.

#include "db/db_test_support.h"
#include "db/note_query.h"
#include "db/replica_support.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace {

#define SKIP_UNLESS_SHARED_PAIR(clusters) \
    if (!(clusters).ok()) GTEST_SKIP() << "no replicated pair configured (OUTAGE_PG_PRIMARY / OUTAGE_PG_STANDBY)"

QString pairIni(const QString& mainId, const QString& reserveId, const QString& extra = {})
{
    return QStringLiteral("[Mode]\nN_Server=2\nShowDbErrors=0\n") +
           aliasSection(QStringLiteral("Alias"), mainId, ReplicatedDatabase::user()) +
           aliasSection(QStringLiteral("Alias_1"), reserveId, ReplicatedDatabase::user()) + extra;
}

bool saveChange(TFOracleBase& base, int tabNum)
{
    TNoteQuery query(&base);
    query.setSql(QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (%1, 'T')").arg(tabNum));
    return query.NoteExecSQL(true);
}

QString countOf(int tabNum) { return QStringLiteral("SELECT COUNT(*) FROM USER_PSW WHERE TABNUM = %1").arg(tabNum); }

TEST(ReplicatedPair, StandbyIsTheReserveAndGetsNoCopies)
{
    const ReplicatedClusters clusters = ReplicatedClusters::shared();
    SKIP_UNLESS_SHARED_PAIR(clusters);
    ReplicatedDatabase db(clusters);
    db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)"));
    ASSERT_TRUE(db.waitForStandby());

    // Either server may be named first in sdku.ini: a standby never passes for
    // the main server, although its SRV row is the primary's own copy.
    int tabNum = 10;
    for (const bool standbyNamedFirst : {false, true}) {
        SCOPED_TRACE(standbyNamedFirst ? "standby named first" : "primary named first");
        StartFolder folder;
        folder.writeIni(standbyNamedFirst ? pairIni(db.standbyId(), db.primaryId())
                                          : pairIni(db.primaryId(), db.standbyId()));
        const auto base = startModule(folder);
        EXPECT_TRUE(base->MainAlive);
        EXPECT_TRUE(base->MainWritable);
        EXPECT_EQ(base->ADatabase.database(), db.primaryId());
        EXPECT_FALSE(base->MirrorToReserve);
        EXPECT_TRUE(base->Standby.excludesMirroring());

        ++tabNum;
        EXPECT_TRUE(saveChange(*base, tabNum));
        EXPECT_TRUE(base->CheckServers());
        EXPECT_FALSE(base->MirrorToReserve);
        EXPECT_TRUE(base->ReserveAlive);
        // The engine carried the change; the workstation's own copy would have
        // been refused by the read-only standby and switched mirroring off.
        ASSERT_TRUE(db.waitForStandby());
        EXPECT_EQ(db.queryStandby(countOf(tabNum)), 1);
        // Tests running beside this one write WAL on the same primary (a new
        // database is megabytes of it): the lag is judged once replay caught up.
        EXPECT_TRUE(waitUntil([&] {
            return db.waitForStandby() && base->CheckServers() && base->Standby.state() == ReplicaReserveState::Current;
        }));
        EXPECT_EQ(base->Standby.state(), ReplicaReserveState::Current);
        EXPECT_TRUE(base->Standby.standbyWithinLag());
    }
}

// Resumes the standby's replay however the test ends.
struct ReplayPaused {
    QString standbyAdminId;
    explicit ReplayPaused(QString id) : standbyAdminId(std::move(id))
    {
        queryInteger(standbyAdminId, QStringLiteral("SELECT 1 FROM (SELECT pg_wal_replay_pause()) p"));
    }
    ~ReplayPaused()
    {
        try {
            queryInteger(standbyAdminId, QStringLiteral("SELECT 1 FROM (SELECT pg_wal_replay_resume()) p"));
        } catch (...) {
        }
    }
};

TEST(ReplicatedPair, StandbyBeyondTheLagLimitIsBehind)
{
    const ReplicatedClusters clusters = ReplicatedClusters::shared();
    SKIP_UNLESS_SHARED_PAIR(clusters);
    ReplicatedDatabase db(clusters);
    db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)"));
    ASSERT_TRUE(db.waitForStandby());
    StartFolder folder;
    folder.writeIni(pairIni(db.primaryId(), db.standbyId(), QStringLiteral("[Replica]\nMaxLagKB=64\n")));
    const auto base = startModule(folder);
    ASSERT_TRUE(base->MainWritable);
    EXPECT_EQ(base->Standby.maxLagBytes(), 64 * 1024);
    // Other tests' WAL on the shared primary may briefly lag the standby.
    ASSERT_TRUE(waitUntil([&] {
        return db.waitForStandby() && base->CheckServers() && base->Standby.state() == ReplicaReserveState::Current;
    }));

    {
        ReplayPaused paused(clusters.standbyId());
        // Far more than 64 KB of WAL that the standby does not replay.
        db.exec(QStringLiteral(
            "INSERT INTO USER_PSW (TABNUM, WENABLED) SELECT g, 'T' FROM generate_series(1000, 20000) g"));
        EXPECT_TRUE(base->CheckServers());
        EXPECT_EQ(base->Standby.state(), ReplicaReserveState::Behind);
        EXPECT_FALSE(base->Standby.standbyWithinLag());
        EXPECT_GT(base->Standby.lagBytes(), 64 * 1024);
        EXPECT_TRUE(base->Standby.stateText().contains(QStringLiteral("отстаёт")));
        // Still a standby: behind or not, nothing is copied to it.
        EXPECT_FALSE(base->MirrorToReserve);
        EXPECT_TRUE(base->MainWritable);
    }
    EXPECT_TRUE(waitUntil([&] {
        base->CheckServers();
        return base->Standby.state() == ReplicaReserveState::Current;
    }));
}

// How the standby becomes the main server.
enum class Promotion {
    CrashThenPgCtl,      // main crashed, `pg_ctl promote` by hand: the SRV rows are the copied ones
    CrashThenAdmin,      // main crashed, `outage-admin srv promote`
    AdminWithMainAlive,  // planned switch: the old main is fenced first
};

std::string promotionName(const ::testing::TestParamInfo<Promotion>& info)
{
    switch (info.param) {
        case Promotion::CrashThenPgCtl:
            return "CrashThenPgCtl";
        case Promotion::CrashThenAdmin:
            return "CrashThenAdmin";
        case Promotion::AdminWithMainAlive:
            return "AdminWithMainAlive";
    }
    return "Unknown";
}

bool promoteByAdmin(const ReplicatedDatabase& db, bool withOldMain, QString& output, bool force = false)
{
    QStringList args{"srv", "promote", db.standbyId(), "--user", ReplicatedDatabase::user()};
    if (withOldMain) args << "--old-main" << db.primaryId();
    if (force) args << "--force";
    QProcess process;
    process.start(QStringLiteral(OUTAGE_ADMIN_TOOL), args);
    const bool finished = process.waitForFinished(180000);
    output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class ReplicatedPairPromotion : public ::testing::TestWithParam<Promotion> {};

TEST_P(ReplicatedPairPromotion, EveryWorkstationFollowsAndNoAcknowledgedChangeIsLost)
{
    if (!ReplicatedClusters::shared().ok()) GTEST_SKIP() << "no replicated pair configured (OUTAGE_PG_PRIMARY)";
    const auto clusters = ReplicatedClusters::makePrivate(/*synchronous=*/true);
    ASSERT_TRUE(clusters->ok());
    ReplicatedDatabase db(*clusters);
    db.exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, 0)"));
    ASSERT_TRUE(db.waitForStandby());

    constexpr int kWorkstations = 3;
    std::vector<std::unique_ptr<StartFolder>> folders;
    std::vector<std::unique_ptr<TFOracleBase>> bases;
    for (int i = 0; i < kWorkstations; ++i) {
        folders.push_back(std::make_unique<StartFolder>());
        folders.back()->writeIni(pairIni(db.primaryId(), db.standbyId()));
        bases.push_back(startModule(*folders.back()));
        ASSERT_TRUE(bases.back()->MainWritable);
        ASSERT_FALSE(bases.back()->MirrorToReserve);
        // Acknowledged on the main server: with remote_apply it is on the
        // standby too, whatever happens to the main server next.
        ASSERT_TRUE(saveChange(*bases.back(), 100 + i));
    }

    const Promotion how = GetParam();
    if (how != Promotion::AdminWithMainAlive) ASSERT_TRUE(clusters->killPrimary());
    QString adminOutput;
    if (how == Promotion::CrashThenPgCtl) {
        ASSERT_TRUE(clusters->promoteStandby());
    } else if (how == Promotion::CrashThenAdmin) {
        // With the main server dead, what the standby lacks is not known:
        // refused, and the standby stays a standby, until the operator forces it.
        ASSERT_FALSE(promoteByAdmin(db, true, adminOutput)) << adminOutput.toStdString();
        EXPECT_TRUE(adminOutput.contains(QStringLiteral("lacks is not known"))) << adminOutput.toStdString();
        EXPECT_TRUE(adminOutput.contains(QStringLiteral("--force"))) << adminOutput.toStdString();
        EXPECT_EQ(db.queryStandby(QStringLiteral("SELECT CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END")), 1);
        ASSERT_TRUE(promoteByAdmin(db, true, adminOutput, true)) << adminOutput.toStdString();
    } else {
        ASSERT_TRUE(promoteByAdmin(db, true, adminOutput)) << adminOutput.toStdString();
    }

    for (int i = 0; i < kWorkstations; ++i) {
        TFOracleBase& base = *bases[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(waitUntil(
            [&] {
                base.CheckServers();
                return base.MainAlive && base.MainWritable && base.ADatabase.database() == db.standbyId();
            },
            60000));
        EXPECT_FALSE(base.MirrorToReserve);
        EXPECT_TRUE(saveChange(base, 200 + i));
    }
    for (int i = 0; i < kWorkstations; ++i) {
        EXPECT_EQ(db.queryStandby(countOf(100 + i)), 1) << "acknowledged before the promotion, workstation " << i;
        EXPECT_EQ(db.queryStandby(countOf(200 + i)), 1) << "saved after the promotion, workstation " << i;
    }
    EXPECT_EQ(db.queryStandby(QStringLiteral("SELECT MAIN * 100 + SECOND * 10 + RO FROM SRV")), 10);
    if (how == Promotion::CrashThenPgCtl) {
        // The crashed main server comes back as it was: a primary whose copied
        // SRV row still calls it the main server.  A workstation that starts
        // there sees that its reserve was promoted after it, and moves on.
        ASSERT_TRUE(clusters->startPrimary());
        StartFolder lateFolder;
        lateFolder.writeIni(pairIni(db.primaryId(), db.standbyId()));
        const auto late = startModule(lateFolder);
        EXPECT_EQ(late->Standby.state(), ReplicaReserveState::Diverged);
        EXPECT_EQ(late->ADatabase.database(), db.standbyId());
        EXPECT_TRUE(late->MainWritable);
        EXPECT_FALSE(late->MirrorToReserve);
        EXPECT_TRUE(saveChange(*late, 300));
        EXPECT_TRUE(late->CheckServers());
        EXPECT_EQ(late->ADatabase.database(), db.standbyId());
        EXPECT_EQ(db.queryStandby(countOf(300)), 1);
        EXPECT_EQ(db.queryPrimary(countOf(300)), 0);
    }
    if (how == Promotion::AdminWithMainAlive) {
        // The old main is told it is a read-only reserve now, and refuses writes.
        EXPECT_EQ(db.queryPrimary(QStringLiteral("SELECT MAIN * 100 + SECOND * 10 + RO FROM SRV")), 102);
        EXPECT_EQ(db.queryPrimary(countOf(200)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ReplicatedPairPromotion,
                         ::testing::Values(Promotion::CrashThenPgCtl, Promotion::CrashThenAdmin,
                                           Promotion::AdminWithMainAlive),
                         promotionName);

}  // namespace
