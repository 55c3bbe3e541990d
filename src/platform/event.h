#pragma once
// A manual-reset event with set, reset, pulse and timed wait, in the manner of
// the events the watch threads and the server swap coordinate on.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class Event {
public:
    explicit Event(bool initiallySet = false);

    void set();    // stays set until reset; releases every waiter
    void reset();
    // Releases the threads waiting at this moment once and leaves the event
    // not set; lost when nobody waits.
    void pulse();
    bool isSet() const;

    void wait();
    // True when the event was set (or pulsed) within the timeout.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
    std::uint64_t pulses_ = 0;
    int waiters_ = 0;
};
