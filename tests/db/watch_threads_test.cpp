// The watch threads: a wake is heard only while the thread waits, the reserve
// thread keeps ReserveIdle reset while it checks, and the module's end waits
// for a check in progress.

#include "db/watch_threads.h"
#include "db/db_test_support.h"

#include <gtest/gtest.h>
#include <QThread>
#include <mutex>
#include <thread>

namespace {

class WatchThreadTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        setSrv(*servers.main, 0, 1, 0);
        setSrv(*servers.reserve, 1, 0, 0);
        base = startModule(servers.folder);
        ASSERT_TRUE(base->MirrorToReserve);
    }
    bool reserve() const { return GetParam(); }
    WatchThread& thread() const
    {
        return reserve() ? static_cast<WatchThread&>(*base->ReservThread()) : *base->MainThread();
    }
    // The session the thread checks; holding its lock keeps the check running.
    DbSession& checkedSession() const { return reserve() ? base->BDatabase : base->ADatabase; }
    // Wakes the thread until it is checking (a wake before it waits is lost).
    bool wakeUntilChecking() const
    {
        return waitUntil([this] {
            thread().Wake();
            return thread().State() == WatchThread::Checking;
        });
    }

    ServerPair servers{Backend::Sqlite};
    std::unique_ptr<TFOracleBase> base;
};

TEST_P(WatchThreadTest, WakeWhileCheckingIsLost)
{
    ASSERT_EQ(thread().ChecksDone(), 0);
    {
        std::unique_lock lock(checkedSession().mutex());
        ASSERT_TRUE(wakeUntilChecking());
        if (reserve()) EXPECT_FALSE(base->ReserveIdle.isSet());
        thread().Wake();  // lost
    }
    ASSERT_TRUE(waitUntil([this] { return thread().State() == WatchThread::Waiting; }));
    EXPECT_EQ(thread().ChecksDone(), 1);
    EXPECT_TRUE(base->ReserveIdle.isSet());
    QThread::msleep(300);
    EXPECT_EQ(thread().ChecksDone(), 1);

    // The next wake is heard again (a quick check may already have been
    // woken once more by the time the count is read).
    EXPECT_TRUE(waitUntil([this] {
        thread().Wake();
        return thread().ChecksDone() >= 2;
    }));
}

TEST_P(WatchThreadTest, ClosingWaitsForTheRunningCheck)
{
    WatchThread* watch = &thread();
    DbSession* session = &checkedSession();
    std::atomic<bool> held{false}, releasing{false};
    std::thread holder([&] {
        std::unique_lock lock(session->mutex());
        held = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (watch->State() != WatchThread::Checking && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        releasing = true;
    });
    EXPECT_TRUE(waitUntil([&] { return held.load(); }));
    const bool checking = wakeUntilChecking();
    EXPECT_TRUE(checking);

    base.reset();  // stops the threads: the one checking ends its check first
    if (checking) EXPECT_TRUE(releasing);
    holder.join();
}

INSTANTIATE_TEST_SUITE_P(Threads, WatchThreadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reserve" : "Main"; });

}  // namespace
