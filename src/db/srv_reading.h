#pragma once
// The state rows as the check thread last read them, handed to the
// user-interface thread's tick: the tick decides on the main server from
// this reading and so never waits for a server itself.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

struct SrvReading {
    std::uint64_t serial = 0;  // given by SrvReadings::publish, from 1
    QString database;          // the main session's server when it was read
    bool answered = false;     // the main server answered the read
    bool rowsOk = false;       // what ReadSrvRow returned for the main server
    int main = -10, second = -10, ro = -10;
    // The other server's row, read when the main server's rows do not stand
    // (it did not answer, or names no usable mode): its own mode first.
    bool otherRead = false;
    int otherOwn = -10, otherRecord = -10, otherRo = -10;
};

class SrvReadings {
public:
    void publish(SrvReading reading)
    {
        {
            std::lock_guard lock(mutex_);
            reading.serial = ++serial_;
            latest_ = std::move(reading);
        }
        published_.notify_all();
    }
    std::uint64_t latestSerial() const
    {
        std::lock_guard lock(mutex_);
        return serial_;
    }
    // The latest reading when it is newer than `seen`, waiting at most `wait`
    // for one.
    std::optional<SrvReading> newerThan(std::uint64_t seen, std::chrono::milliseconds wait = {}) const
    {
        std::unique_lock lock(mutex_);
        if (wait.count() > 0) published_.wait_for(lock, wait, [&] { return serial_ > seen; });
        if (serial_ <= seen) return std::nullopt;
        return latest_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable published_;
    std::uint64_t serial_ = 0;
    SrvReading latest_;
};
