#pragma once
// The two server watch threads.  Each waits on its own wake event and runs one
// server check of the database module per wake: the main thread checks the
// main server, the reserve thread the reserve server (keeping ReserveIdle
// reset for the length of its check, so that a server swap does not log the
// reserve session off under it).

#include "platform/event.h"

#include <atomic>
#include <thread>

class TFOracleBase;

// The thread part both watch threads share: a std::thread, the wake event,
// the state and the stop request.
class WatchThread {
public:
    enum State { Starting = 0, Waiting = 1, Checking = 2 };

    virtual ~WatchThread();
    WatchThread(const WatchThread&) = delete;
    WatchThread& operator=(const WatchThread&) = delete;

    // Releases the thread's wait once, only when it is idle (state 1); a wake
    // while it checks, or before it has been marked idle, is lost.
    void Wake();
    // Sets the wake event (it stays set), requests the end and waits until
    // the thread has ended.  A waiting thread may run one more check.
    void StopAndWait();

    int State() const { return state_.load(); }
    void SetState(int state) { state_.store(state); }
    bool StopRequested() const { return stopRequested_.load(); }
    // Checks that have run to their end.
    int ChecksDone() const { return checksDone_.load(); }

protected:
    explicit WatchThread(TFOracleBase& base) : base_(base) {}
    // Starts the thread; called by the derived constructor, once the body's
    // class is complete.
    void Start();
    // One check and the bookkeeping around it; runs on the thread.
    virtual void RunCheck() = 0;

    TFOracleBase& base_;

private:
    void Body();

    Event wake_{false};
    std::atomic<int> state_{Starting};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> checksDone_{0};
    std::thread thread_;
};

// Checks the main server and writes MainAlive.
class TBaseMainThread final : public WatchThread {
public:
    explicit TBaseMainThread(TFOracleBase& base);
    ~TBaseMainThread() override;

protected:
    void RunCheck() override;
};

// Checks the reserve server and writes ReserveAlive; ReserveIdle is reset
// while it checks.  (Its designed priority, one step below normal, has no
// effect under the ordinary Linux scheduler and is not set.)
class TBaseReservThread final : public WatchThread {
public:
    explicit TBaseReservThread(TFOracleBase& base);
    ~TBaseReservThread() override;

protected:
    void RunCheck() override;
};
