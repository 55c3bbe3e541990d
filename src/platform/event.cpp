#include "platform/event.h"

Event::Event(bool initiallySet) : set_(initiallySet) {}

void Event::set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        // A new generation, so that the threads waiting now are released even
        // when the event is reset before they wake.
        if (waiters_ > 0) ++pulses_;
    }
    changed_.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

void Event::pulse()
{
    {
        std::lock_guard lock(mutex_);
        set_ = false;
        // Each pulse is a new generation; a waiter is released when the
        // generation it started in has passed.  Without waiters the pulse is lost.
        if (waiters_ == 0) return;
        ++pulses_;
    }
    changed_.notify_all();
}

bool Event::isSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

void Event::wait()
{
    std::unique_lock lock(mutex_);
    if (set_) return;
    const std::uint64_t generation = pulses_;
    ++waiters_;
    changed_.wait(lock, [&] { return set_ || pulses_ != generation; });
    --waiters_;
}

bool Event::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (set_) return true;
    const std::uint64_t generation = pulses_;
    ++waiters_;
    const bool released = changed_.wait_for(lock, timeout, [&] { return set_ || pulses_ != generation; });
    --waiters_;
    return released;
}
