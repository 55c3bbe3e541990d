// Many workstations adding outages at the same moment on PostgreSQL, with and
// without mirroring to a reserve: every outage is stored once under an
// identifier of its own, none is refused, and the reserve gets them all.

#include "editing/editing_fixture.h"
#include "editing/save_outage.h"

#include <gtest/gtest.h>
#include <QFile>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace {

// 6 workstations with 20 adds each, so 120 outages are expected in every count below.
constexpr int kWorkstations = 6;
constexpr int kOutagesEach = 20;

// Each outage gets a station text unique to its workstation and number, so the distinct NAME_PODST
// count checks that all 120 texts reached the table.
Undersupply outage(int workstation, int number)
{
    Undersupply r;
    r.Species = 0;
    r.DateOff = at(2024, 5, 1, 8, 0);
    r.PodstText = QStringLiteral("ПС %1-%2#").arg(workstation).arg(number);
    return r;
}

class ConcurrentAdds : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentAdds, EveryOutageIsStoredOnceAndNoneIsRefused)
{
    const bool mirrored = GetParam();
    OUTAGE_SKIP_UNLESS_AVAILABLE(Backend::Postgres, mirrored);
    EditingDatabase database(Backend::Postgres);
    std::unique_ptr<TestDatabase> reserve;
    QTemporaryDir folder;
    // The settings file that every module reads from folder. It names the main server alias and,
    // with mirroring, a second alias for the reserve under N_Server=2.
    QString ini = QStringLiteral("[Alias]\nSERVER_NAME=%1\nUSER_NAME=%2\nSharedAccount=1\n")
                      .arg(database.db().connectId(), database.db().user());
    if (mirrored) {
        reserve = std::make_unique<TestDatabase>(Backend::Postgres, true);
        reserve->exec(QStringLiteral("INSERT INTO SRV (MAIN, SECOND, RO) VALUES (1, 0, 0)"));
        ini += QStringLiteral("[Mode]\nN_Server=2\n[Alias_1]\nSERVER_NAME=%1\nUSER_NAME=%2\n")
                   .arg(reserve->connectId(), reserve->user());
    }
    QFile file(folder.filePath(QStringLiteral("sdku.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini.toUtf8());
    file.close();

    // One module per workstation, each opened from the same settings folder, as separate programs
    // would be.
    std::vector<std::unique_ptr<TFOracleBase>> modules;
    for (int i = 0; i < kWorkstations; ++i) {
        modules.push_back(std::make_unique<TFOracleBase>(folder.path()));
        modules.back()->ShowDbErrors = false;
        ASSERT_TRUE(modules.back()->MainWritable);
        ASSERT_EQ(modules.back()->MirrorToReserve, mirrored);
    }

    std::vector<std::vector<SaveOutageResult>> results(kWorkstations);
    // All threads wait on the latch, so the adds begin at one moment.
    std::latch start(kWorkstations);
    std::vector<std::thread> workstations;
    for (int i = 0; i < kWorkstations; ++i) {
        workstations.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int n = 0; n < kOutagesEach; ++n)
                results[i].push_back(SaveOutage(0, outage(i, n), {}, modules[i].get()));
        });
    }
    for (std::thread& workstation : workstations) workstation.join();

    // A set drops repeats, so its size equals the total only when no two adds got the same
    // identifier.
    std::set<int> ids;
    for (const auto& own : results) {
        for (const SaveOutageResult& result : own) {
            EXPECT_EQ(result.status, SaveStatus::Saved) << result.detail.toStdString();
            ids.insert(result.id);
        }
    }
    constexpr int total = kWorkstations * kOutagesEach;
    EXPECT_EQ(static_cast<int>(ids.size()), total);
    EXPECT_EQ(database.count(), total);
    EXPECT_EQ(database.db().queryInteger(QStringLiteral("SELECT COUNT(DISTINCT NAME_PODST) FROM KESTRUNS")), total);
    if (mirrored) {
        EXPECT_EQ(reserve->queryInteger(QStringLiteral("SELECT COUNT(*) FROM KESTRUNS")), total);
        // Mirroring must still be on in every module after the load.
        for (const auto& module : modules) EXPECT_TRUE(module->MirrorToReserve);
    }
}

// false runs on the main server only and true adds the reserve; the cases are named MainOnly and
// Mirrored.
INSTANTIATE_TEST_SUITE_P(Postgres, ConcurrentAdds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Mirrored" : "MainOnly");
                         });

}  // namespace
