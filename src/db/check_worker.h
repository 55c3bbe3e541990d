#pragma once
// The thread that runs the database module's periodic server check (the read
// of the state rows, the reserve's check and log-on, the catch-up to it) off
// the user-interface thread.  Requests made while a check runs are gathered into one more check
// after it; none is lost, so a copy asked for by a save is always started.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CheckWorker {
public:
    explicit CheckWorker(std::function<void()> check);
    ~CheckWorker();  // Stop
    CheckWorker(const CheckWorker&) = delete;
    CheckWorker& operator=(const CheckWorker&) = delete;

    // Asks for a check; returns at once.
    void Request();
    // A check runs or is asked for.
    bool Busy() const;
    // Checks that have run to their end.
    int ChecksDone() const { return checksDone_.load(); }
    // Returns when no check runs or is asked for.  Not from the check itself.
    void WaitIdle();
    // Waits for the running check to end (a request not yet started is
    // dropped) and ends the thread.
    void Stop();

private:
    void Body();

    std::function<void()> check_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool requested_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::atomic<int> checksDone_{0};
    std::thread thread_;
};
