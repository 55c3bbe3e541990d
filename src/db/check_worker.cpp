/*
 * Runs a given check function on its own thread whenever it is asked to. requested_, running_ and
 * stopping_ are shared under one mutex. Request sets requested_ and wakes the thread, which clears
 * the flag before each run, so any number of requests made during a run collapse into one more
 * run. idle_ is signalled when a run ends with no new request, and on stop.
 */
#include "db/check_worker.h"

#include <utility>

CheckWorker::CheckWorker(std::function<void()> check) : check_(std::move(check))
{
    // Started in the constructor's body, after check_ and the flags already hold their values.
    thread_ = std::thread([this] { Body(); });
}

CheckWorker::~CheckWorker() { Stop(); }

void CheckWorker::Request()
{
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

bool CheckWorker::Busy() const
{
    std::lock_guard lock(mutex_);
    return requested_ || running_;
}

void CheckWorker::WaitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (!requested_ && !running_) || stopping_; });
}

void CheckWorker::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void CheckWorker::Body()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        // Stopping wins over a pending request, which is dropped without running.
        if (stopping_) {
            idle_.notify_all();
            return;
        }
        requested_ = false;
        running_ = true;
        // The mutex is released during the check, so Request, Busy and WaitIdle never block on a
        // running check.
        lock.unlock();
        try {
            check_();
        } catch (...) {
            // A failed check changes only what the check itself set.
        }
        ++checksDone_;
        lock.lock();
        running_ = false;
        // When a request arrived during the run, idle waiters are not woken; the loop goes
        // straight on to the next run.
        if (!requested_) idle_.notify_all();
    }
}
