// The user check at each log-on of the main session: a user disabled on the
// server that the main session reaches after a swap is refused, on the
// user-interface thread, also when a watch thread made the swap.

#include "db/db_test_support.h"
#include "db/forms/database_ui.h"
#include "db/watch_threads.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QThread>

namespace {

// The user's TABNUM, written to both servers and set as the login. It appears in the check
// statement as "TABNUM =42".
constexpr int kTabNum = 42;

// What the reserve server holds for the user: a disabled row ('F'), an enabled row ('T'), or no
// USER_PSW table at all.
enum class OnReserve { Disabled, Enabled, NoUserTable };

struct UserCheckCase {
    const char* name;
    OnReserve reserve;
    // When true, the swap is made by the woken main watch thread. Otherwise RecheckServers makes
    // it on the test thread.
    bool swapOnWatchThread;
};

const UserCheckCase kUserCheckCases[] = {
    {"DisabledRefusedInline", OnReserve::Disabled, false},
    {"DisabledRefusedFromWatchThread", OnReserve::Disabled, true},
    {"EnabledWorksOn", OnReserve::Enabled, false},
    {"FailedCheckIsReported", OnReserve::NoUserTable, true},
};

// Each backend is combined with each case.
class UserCheckTest : public ::testing::TestWithParam<std::tuple<Backend, UserCheckCase>> {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_PAIR(std::get<0>(GetParam()));
        servers = std::make_unique<ServerPair>(std::get<0>(GetParam()));
    }
    std::unique_ptr<ServerPair> servers;
};

TEST_P(UserCheckTest, LogOnAfterSwap)
{
    const UserCheckCase& c = std::get<1>(GetParam());
    ServerPair& s = *servers;
    // The two servers start with opposite settings. These are exchanged further down to swap their
    // roles.
    setSrv(*s.main, 0, 1, 0);
    setSrv(*s.reserve, 1, 0, 0);
    // %1 takes the tab number and %2 the WENABLED flag.
    const QString user = QStringLiteral("INSERT INTO USER_PSW (TABNUM, WENABLED) VALUES (%1, '%2')");
    // The main server always allows the user, so the start-up log-on is accepted.
    s.main->exec(user.arg(kTabNum).arg("T"));
    // Without the table the check statement fails on the server instead of finding a disabled row.
    if (c.reserve == OnReserve::NoUserTable)
        s.reserve->exec("DROP TABLE USER_PSW");
    else
        s.reserve->exec(user.arg(kTabNum).arg(c.reserve == OnReserve::Disabled ? "F" : "T"));

    const auto base = startModule(s.folder);
    ASSERT_TRUE(base->MainAlive);
    int endRequests = 0;
    bool endOnUiThread = false;
    // The callback counts requests to end the session and records whether the last one ran on the
    // thread that owns base.
    InstallDatabaseUi(*base, [&] {
        ++endRequests;
        endOnUiThread = QThread::currentThread() == base->thread();
    });
    // The check looks up this TABNUM with WENABLED = 'F'.
    base->UserTabNum = kTabNum;  // the login

    ScriptedDialogs dialogs;
    ErrorDialogSeen seen;
    // An error dialog is expected only when the reserve disables the user or lacks the table. With
    // the user enabled, none may appear.
    if (c.reserve != OnReserve::Enabled) expectErrorDialog(dialogs.service(), seen);

    // The servers exchange their roles.
    setSrv(*s.main, 1, 0, 0);
    setSrv(*s.reserve, 0, 1, 0);
    // The swap counts as done once the main session points at the reserve's identifier and is
    // logged on.
    const auto swapped = [&] { return base->ADatabase.database() == s.reserveId && base->ADatabase.isLoggedOn(); };
    if (c.swapOnWatchThread) {
        // The watch thread is woken repeatedly, because a wake it does not hear is lost. Waiting
        // ends after the swap once the thread is back to waiting.
        ASSERT_TRUE(waitUntil([&] {
            base->WakeMainThread();
            return swapped() && base->MainThread()->State() == WatchThread::Waiting;
        }));
        // What the thread asked of the user-interface thread is carried out there.
        waitUntil([&] { return seen.count > 0; }, 2000);
    } else {
        // The swap and the user check run here on the test thread, with no watch thread involved.
        base->RecheckServers();
    }
    ASSERT_TRUE(swapped());

    switch (c.reserve) {
        case OnReserve::Disabled:
            // Exactly one dialog and one end request appear, and both run on the user-interface
            // thread even when the watch thread made the swap.
            EXPECT_EQ(seen.count, 1);
            EXPECT_EQ(seen.caption, "Ошибка");
            EXPECT_EQ(seen.mainText, "Вам запрещена работа с сервером. Сеанс прекращен.");
            EXPECT_EQ(seen.details, "Обратитесь к администратору ОИК за допуском к работе.");
            EXPECT_TRUE(seen.onUiThread);
            EXPECT_EQ(endRequests, 1);
            EXPECT_TRUE(endOnUiThread);
            break;
        case OnReserve::NoUserTable:
            // The statement as main text, the server's message as details.
            EXPECT_EQ(seen.count, 1);
            EXPECT_EQ(seen.mainText, "SELECT * FROM USER_PSW WHERE (TABNUM =42) AND (WENABLED = 'F')");
            EXPECT_FALSE(seen.details.isEmpty());
            EXPECT_TRUE(seen.onUiThread);
            // A check that fails is only reported, and the session is not ended.
            EXPECT_EQ(endRequests, 0);
            break;
        case OnReserve::Enabled:
            EXPECT_EQ(endRequests, 0);
            EXPECT_TRUE(base->MainWritable);
            break;
    }
}

// Test names take the form "<backend>_<case name>", for example "…_DisabledRefusedInline".
INSTANTIATE_TEST_SUITE_P(Cases, UserCheckTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()), ::testing::ValuesIn(kUserCheckCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
