/*
 * Each watch thread loops in Body: it blocks on its wake event, runs one RunCheck and counts it,
 * until StopAndWait sets the event for good and requests the stop. The derived constructors start
 * the thread and their destructors join it, so no RunCheck runs while its class is being torn
 * down.
 */
#include "db/watch_threads.h"

#include "db/oracle_base.h"

WatchThread::~WatchThread() { StopAndWait(); }

void WatchThread::Start()
{
    thread_ = std::thread([this] { Body(); });
}

void WatchThread::Wake()
{
    if (state_.load() == Waiting) wake_.pulse();
}

void WatchThread::StopAndWait()
{
    wake_.set();
    stopRequested_.store(true);
    if (thread_.joinable()) thread_.join();
}

void WatchThread::Body()
{
    while (!stopRequested_.load()) {
        wake_.wait();
        RunCheck();
        ++checksDone_;
    }
}

TBaseMainThread::TBaseMainThread(TFOracleBase& base) : WatchThread(base) { Start(); }

TBaseMainThread::~TBaseMainThread() { StopAndWait(); }

void TBaseMainThread::RunCheck()
{
    SetState(Checking);
    try {
        if (!StopRequested()) base_.CheckMainServerInBackground();
    } catch (...) {
        // A failed check changes only what the check itself set.
    }
    SetState(Waiting);
}

TBaseReservThread::TBaseReservThread(TFOracleBase& base) : WatchThread(base) { Start(); }

TBaseReservThread::~TBaseReservThread() { StopAndWait(); }

void TBaseReservThread::RunCheck()
{
    base_.ReserveIdle.reset();
    SetState(Checking);
    try {
        if (!StopRequested()) base_.ReserveAlive = base_.CheckReserveServer();
    } catch (...) {
    }
    // Set only after ReserveAlive is written, so whoever waits on ReserveIdle sees the result of
    // this check.
    base_.ReserveIdle.set();
    SetState(Waiting);
}
