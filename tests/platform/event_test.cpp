// Event with set, reset, pulse and timed wait, driven by real threads.
// Waits that must be released get generous timeouts; waits that must not be
// released get short ones.

#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto kReleased = 10s;  // bound for waits that must end early
constexpr auto kNotReleased = 50ms;

TEST(Event, SetReleasesEveryWaiterAndStaysSet)
{
    Event event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.waitFor(kReleased)) ++released;
        });
    event.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.waitFor(0ms));
    event.wait();  // returns at once while set

    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(kNotReleased));
}

TEST(Event, InitiallySetEventDoesNotBlock)
{
    Event event(true);
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.waitFor(0ms));
}

TEST(Event, TimedWaitTimesOut)
{
    Event event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.waitFor(kNotReleased));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kNotReleased);
}

TEST(Event, PulseWithoutWaiterIsLost)
{
    Event event;
    event.pulse();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(kNotReleased));
}

TEST(Event, PulseLeavesASetEventNotSet)
{
    Event event;
    event.set();
    event.pulse();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(kNotReleased));
}

TEST(Event, PulseReleasesAWaitingThreadOnce)
{
    Event event;
    std::atomic<bool> firstReleased{false};
    std::atomic<bool> pulsingStopped{false};
    bool secondReleased = true;
    std::thread waiter([&] {
        firstReleased = event.waitFor(kReleased);
        while (!pulsingStopped) std::this_thread::yield();
        secondReleased = event.waitFor(kNotReleased);
    });
    // The waiter may not be waiting yet when a pulse comes, and such a pulse
    // is lost: pulse until it is released.
    const auto deadline = std::chrono::steady_clock::now() + kReleased;
    while (!firstReleased && std::chrono::steady_clock::now() < deadline) {
        event.pulse();
        std::this_thread::sleep_for(5ms);
    }
    pulsingStopped = true;
    waiter.join();
    EXPECT_TRUE(firstReleased);
    EXPECT_FALSE(secondReleased);
    EXPECT_FALSE(event.isSet());
}

TEST(Event, SetFollowedAtOnceByResetStillReleasesWaiters)
{
    Event event;
    std::atomic<bool> released{false};
    std::thread waiter([&] { released = event.waitFor(kReleased); });
    const auto deadline = std::chrono::steady_clock::now() + kReleased;
    while (!released && std::chrono::steady_clock::now() < deadline) {
        event.set();
        event.reset();
        std::this_thread::sleep_for(5ms);
    }
    waiter.join();
    EXPECT_TRUE(released);
    EXPECT_FALSE(event.isSet());
}

}  // namespace
