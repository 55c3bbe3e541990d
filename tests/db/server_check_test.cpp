// The server state rows, the flags MainWritable / MirrorToReserve and the
// exchange of the two servers, as StartSessions and the periodic check decide them.

#include "db/db_test_support.h"
#include "db/watch_threads.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

struct Row {
    int main, second, ro;
};
constexpr Row kNoRow{kModeNotRead, kModeNotRead, kModeNotRead};
constexpr Row kDown{-99, -99, -99};  // the server does not answer at all

bool isDown(const Row& row) { return row.main == kDown.main; }

// ---- one server ------------------------------------------------------------

struct OneServerCase {
    const char* name;
    Row row;
    const char* modeLines;
    bool alive;
    bool writable;
};

const OneServerCase kOneServerCases[] = {
    {"Main", {0, 1, 0}, "", true, true},
    // MAIN and SECOND play no part with one server.
    {"ReserveModeStillWritable", {1, 0, 1}, "", true, true},
    {"AutonomousModeStillWritable", {2, 2, 0}, "", true, true},
    {"ReadOnly", {0, 1, 2}, "", true, false},
    {"NoRowReadsButDoesNotChange", kNoRow, "", true, false},
    {"CServer2ChangesNothing", {1, 0, 0}, "C_Server=2\n", true, true},
    {"NServer3IsOneServer", {1, 0, 0}, "N_Server=3\n", true, true},
    {"Unreachable", kDown, "", false, false},
};

class OneServerTest : public ::testing::TestWithParam<OneServerCase> {};

TEST_P(OneServerTest, FlagsFromTheStateRow)
{
    const OneServerCase& c = GetParam();
    TestDatabase db(Backend::Sqlite);
    StartFolder folder;
    if (!isDown(c.row)) setSrv(db, c.row.main, c.row.second, c.row.ro);
    const QString connectId = isDown(c.row) ? unreachableConnectId(Backend::Sqlite, folder) : db.connectId();
    folder.writeIni(QStringLiteral("[Mode]\n") + QString::fromUtf8(c.modeLines) +
                    aliasSection(QStringLiteral("Alias"), connectId, db.user()));

    const auto base = startModule(folder);
    EXPECT_EQ(base->MainAlive, c.alive);
    EXPECT_EQ(base->ADatabase.isLoggedOn(), c.alive);
    EXPECT_EQ(base->MainWritable, c.writable);
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_EQ(base->ADatabase.database(), connectId);
    EXPECT_NE(base->MainThread(), nullptr);
    EXPECT_FALSE(base->HasReserveThread());

    // The periodic check decides the same again.
    base->RecheckServers();
    EXPECT_EQ(base->MainWritable, c.writable);
    EXPECT_FALSE(base->MirrorToReserve);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, OneServerTest, ::testing::ValuesIn(kOneServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- two servers -----------------------------------------------------------

struct TwoServerCase {
    const char* name;
    Row mainRow;
    Row reserveRow;
    const char* modeLines;
    bool swapped;
    bool alive;
    bool writable;
    bool mirror;
};

const TwoServerCase kTwoServerCases[] = {
    {"Main0Second1ReserveUp", {0, 1, 0}, {1, 0, 0}, "", false, true, true, true},
    {"Main0Second1ReserveDown", {0, 1, 0}, kDown, "", false, true, true, false},
    {"Main0Second0ReserveUp", {0, 0, 0}, {1, 0, 0}, "", false, true, true, true},
    // Both servers' own rows say main: neither takes changes.
    {"BothSayMainNeitherWritable", {0, 1, 0}, {0, 1, 0}, "", false, true, false, false},
    {"BothSayMainSecond0NeitherWritable", {0, 0, 0}, {0, 0, 0}, "", false, true, false, false},
    {"Main1Second0Swaps", {1, 0, 0}, {0, 1, 0}, "", true, true, true, true},
    {"Main1Second2NoSwap", {1, 2, 0}, {0, 1, 0}, "", false, false, false, false},
    {"Main0ReadOnly", {0, 1, 5}, {1, 0, 0}, "", false, true, false, false},
    // MAIN = 2 counts as a failed read in normal mode: the reserve's row decides.
    {"Main2ReserveSaysMainSwaps", {2, 0, 0}, {0, 2, 0}, "", true, true, true, false},
    {"Main2ReserveSaysReserveNoSwap", {2, 0, 0}, {1, 0, 0}, "", false, false, false, false},
    {"MainNoRowReserveSaysMainSwaps", kNoRow, {0, 1, 0}, "", true, true, true, false},
    {"MainDownReserveSaysMainSwaps", kDown, {0, 1, 0}, "", true, true, true, false},
    {"MainDownReserveSaysReserveNoSwap", kDown, {1, 0, 0}, "", false, false, false, false},
    {"AutonomousOnMain", {2, 0, 1}, {0, 1, 0}, "C_Server=2\n", false, true, true, false},
    {"AutonomousOnReserveSwaps", {0, 1, 0}, {2, 0, 0}, "C_Server=2\n", true, true, true, false},
    {"AutonomousNowhere", {0, 1, 0}, {1, 0, 0}, "C_Server=2\n", true, false, false, false},
};

class TwoServerTest : public ::testing::TestWithParam<std::tuple<Backend, TwoServerCase>> {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_PAIR(backend());
        servers = std::make_unique<ServerPair>(backend());
    }
    Backend backend() const { return std::get<0>(GetParam()); }

    std::unique_ptr<ServerPair> servers;
};

TEST_P(TwoServerTest, StartSessionsDecidesFlagsAndSwap)
{
    const TwoServerCase& c = std::get<1>(GetParam());
    ServerPair& s = *servers;
    if (!isDown(c.mainRow)) setSrv(*s.main, c.mainRow.main, c.mainRow.second, c.mainRow.ro);
    if (!isDown(c.reserveRow)) setSrv(*s.reserve, c.reserveRow.main, c.reserveRow.second, c.reserveRow.ro);
    s.writeIni(QString::fromUtf8(c.modeLines), {},
               isDown(c.mainRow) ? unreachableConnectId(s.backend, s.folder) : QString(),
               isDown(c.reserveRow) ? unreachableConnectId(s.backend, s.folder) : QString());

    const auto base = startModule(s.folder);
    EXPECT_EQ(base->MainAlive, c.alive);
    EXPECT_EQ(base->MainWritable, c.writable);
    EXPECT_EQ(base->MirrorToReserve, c.mirror);
    const bool twoMains = c.mainRow.main == kModeMain && c.reserveRow.main == kModeMain;
    EXPECT_EQ(base->ReserveAlive, c.mirror || twoMains);
    EXPECT_EQ(base->TwoMains(), twoMains);
    EXPECT_EQ(base->ServerWarning().contains(QStringLiteral("Оба сервера считают себя основными")), twoMains);
    EXPECT_TRUE(base->HasReserveThread());

    // A swap exchanges all three logon values.
    const QString expectedMain = c.swapped ? s.reserveId : s.mainId;
    const QString expectedReserve = c.swapped ? s.mainId : s.reserveId;
    EXPECT_EQ(base->ADatabase.database(), expectedMain);
    EXPECT_EQ(base->ADatabase.password(), c.swapped ? "reserve-pw" : "main-pw");
    EXPECT_EQ(base->BDatabase.database(), expectedReserve);
    EXPECT_EQ(base->BDatabase.password(), c.swapped ? "main-pw" : "reserve-pw");
    if (c.alive) EXPECT_TRUE(base->ADatabase.isLoggedOn());
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoServerTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()), ::testing::ValuesIn(kTwoServerCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---- the periodic check ------------------------------------------------------

using PeriodicCheckTest = UsualRolesTest;

// The reserve leaves the mirror when its check fails and comes back once a
// background check of the reserve thread has found it again.
TEST_P(PeriodicCheckTest, MirroringFollowsTheReserveCheck)
{
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(base->MirrorToReserve);

    setSrv(*servers->reserve, kModeNotRead, 0, 0);  // the reserve answers no state row
    EXPECT_TRUE(base->CheckServers());
    EXPECT_FALSE(base->ReserveAlive);
    EXPECT_FALSE(base->MirrorToReserve);
    EXPECT_TRUE(base->MainWritable);

    setSrv(*servers->reserve, 1, 0, 0);
    // Each check wakes the reserve thread; once its check succeeded the
    // mirror is back.
    EXPECT_TRUE(waitUntil([&] {
        base->CheckServers();
        return base->MirrorToReserve.load();
    }));
    EXPECT_TRUE(base->ReserveAlive);
    EXPECT_GE(base->ReservThread()->ChecksDone(), 1);
}

// Once MainAlive is false the periodic check leaves the flags alone and only
// wakes the main thread, whose check brings the main server back.
TEST_P(PeriodicCheckTest, LostMainServerIsCheckedInTheBackground)
{
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(base->MainAlive);

    setSrv(*servers->main, 1, 2, 0);  // the main server refuses to be main
    EXPECT_FALSE(base->CheckServers());
    EXPECT_FALSE(base->MainAlive);
    EXPECT_FALSE(base->MainWritable);

    setSrv(*servers->main, 0, 1, 0);
    const int checksBefore = base->MainThread()->ChecksDone();
    EXPECT_TRUE(waitUntil([&] {
        base->CheckServers();
        return base->MainAlive.load();
    }));
    EXPECT_GT(base->MainThread()->ChecksDone(), checksBefore);
    EXPECT_TRUE(base->CheckServers());
    EXPECT_TRUE(base->MainWritable);
}

TEST_P(PeriodicCheckTest, RecheckClearsTheFlagsFirst)
{
    const auto base = startModule(servers->folder);
    ASSERT_TRUE(base->MirrorToReserve);
    base->MainAlive = false;
    {
        // The woken main thread waits for the session meanwhile.
        std::unique_lock lock(base->ADatabase.mutex());
        base->RecheckServers();  // only wakes the main thread
        EXPECT_FALSE(base->MainWritable);
        EXPECT_FALSE(base->MirrorToReserve);
    }
    // The background check decides them again.
    EXPECT_TRUE(waitUntil([&] {
        base->RecheckServers();
        return base->MainAlive && base->MainWritable;
    }));
}

INSTANTIATE_TEST_SUITE_P(Backends, PeriodicCheckTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
